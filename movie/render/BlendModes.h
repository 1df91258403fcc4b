#pragma once

#include <cstdint>

#include "movie/format/Timeline.h"

namespace movie {

// Composites a row of an object's premultiplied pixels onto the row under it with `mode`.
// `coverage` (one byte a pixel, or null for full) weighs the result against what was there,
// as masks do. Normal and layer put the object over; alpha and erase keep or clear what is
// under by the object's alpha; invert inverts what is under where the object is; the rest
// mix the two colours channel by channel and cover with the union of both alphas.
void compositeRow(BlendMode mode, std::uint32_t* dst, const std::uint32_t* src, const std::uint8_t* coverage,
                  int count);
// The same with one colour for the whole row.
void compositeRowSolid(BlendMode mode, std::uint32_t* dst, std::uint32_t color, const std::uint8_t* coverage,
                       int count);

}
