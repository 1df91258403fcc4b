#pragma once
#include <cstdint>

// Where an object sits relative to its reference rectangle: the placement strings of the
// layout cells and the text alignment of the toolkit's text wrapper share these codes.
enum PositionCode : int32_t {
    atLeft = 0,
    atRight = 1,
    atTop = 2,
    atBottom = 3,
    atLeftTop = 4,
    atLeftBottom = 5,
    atRightTop = 6,
    atRightBottom = 7,
    atCenter = 8,
};
