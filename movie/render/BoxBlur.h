#pragma once

#include <cstddef>
#include <cstdint>

namespace movie {

// One box of a blur along one axis: `width` pixels wide, centred. A width that is not an
// odd whole number gets fractional weights on its two outermost taps, so blurs grow
// smoothly with scale.
class BoxWidth {
public:
    explicit BoxWidth(double width);

    bool blurs() const { return radius_ > 0 || edgeWeight_ > 0; }
    // Narrow boxes sum a column of bytes in 16 bits, with these weights in 1/65536ths.
    bool narrow() const { return width_ <= 256; }
    std::uint16_t reciprocal16() const { return reciprocal16_; }
    std::uint16_t edge16() const { return edge16_; }
    std::uint16_t half() const { return half_; }
    // How far one pass spreads a pixel.
    int reach() const { return radius_ + (edgeWeight_ > 0 ? 1 : 0); }
    int radius() const { return radius_; }
    float fullWeight() const { return fullWeight_; }
    float edgeWeight() const { return edgeWeight_; }

private:
    double width_ = 1;
    int radius_ = 0;
    float fullWeight_ = 1;
    float edgeWeight_ = 0;
    std::uint16_t reciprocal16_ = 0;
    std::uint16_t edge16_ = 0;
    std::uint16_t half_ = 0;
};

// Interleaved 8-bit channels: 4 for premultiplied pixels or 1 for a coverage plane.
struct ByteImage {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int channels = 4;
    std::ptrdiff_t stride = 0;
};

// Columns x0 up to x1 and rows y0 up to y1, the ends excluded.
struct PixelArea {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// Blurs the pixels of `area` in place with `passes` boxes along each axis; everything outside
// it counts as transparent and stays as it is, so the area must hold all the content and room
// for it to spread. Time is linear in the pixels whatever the widths.
void boxBlur(const ByteImage& image, PixelArea area, BoxWidth x, BoxWidth y, int passes);

}
