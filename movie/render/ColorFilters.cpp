#include "movie/render/ColorFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace movie {

namespace {

using Channels = std::array<float, 4>;  // red, green, blue, alpha: 0..255

// Scripts may give weights that are not numbers (they count for nothing) or that no
// picture needs (held where sums of them stay finite).
float usable(double value, float otherwise = 0)
{
    constexpr double kLargest = 1e9;
    return std::isfinite(value) ? static_cast<float>(std::clamp(value, -kLargest, kLargest)) : otherwise;
}

Channels channelsOf(std::uint32_t pixel)
{
    return {static_cast<float>((pixel >> 16) & 0xFF), static_cast<float>((pixel >> 8) & 0xFF),
            static_cast<float>(pixel & 0xFF), static_cast<float>(pixel >> 24)};
}

std::uint8_t toByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

std::uint32_t packed(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

// Premultiplied to straight colour: what the colour filters of the era worked on.
std::uint32_t straight(std::uint32_t pixel)
{
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 0)
        return 0;
    const auto channel = [&](int shift) {
        return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha));
    };
    return packed(channel(16), channel(8), channel(0), static_cast<std::uint8_t>(alpha));
}

std::uint32_t premultiplied(Channels c)
{
    return premultiply(Rgba{toByte(c[0]), toByte(c[1]), toByte(c[2]), toByte(c[3])});
}

std::uint32_t clampedPremultiplied(Channels c)
{
    const std::uint8_t alpha = toByte(c[3]);
    const auto channel = [&](float value) { return std::min(toByte(value), alpha); };
    return packed(channel(c[0]), channel(c[1]), channel(c[2]), alpha);
}

// The image with a border for the kernel to reach into: copies of the edge pixels, or the
// default colour. Straight colour when alpha is kept apart, premultiplied otherwise.
class PaddedSource {
public:
    PaddedSource(const FilteredImage& image, const ConvolutionFilter& filter)
        : width_(image.width + filter.columns - 1), height_(image.height + filter.rows - 1),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_))
    {
        const int left = filter.columns / 2;
        const int top = filter.rows / 2;
        const Rgba edge = filter.defaultColor;
        const std::uint32_t outside = filter.preserveAlpha ? packed(edge.r, edge.g, edge.b, edge.a) : premultiply(edge);
        for (int y = 0; y < height_; ++y) {
            const int sourceY = y - top;
            for (int x = 0; x < width_; ++x) {
                const int sourceX = x - left;
                const bool inside = sourceX >= 0 && sourceX < image.width && sourceY >= 0 && sourceY < image.height;
                std::uint32_t& pixel = pixels_[static_cast<std::size_t>(y) * width_ + x];
                pixel = inside || filter.clamp ? sourcePixel(image, filter, sourceX, sourceY) : outside;
            }
        }
    }

    const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_; }

private:
    // The nearest pixel of the image.
    static std::uint32_t sourcePixel(const FilteredImage& image, const ConvolutionFilter& filter, int x, int y)
    {
        const std::uint32_t pixel = image.pixels[static_cast<std::size_t>(std::clamp(y, 0, image.height - 1)) * image.width
                                                 + static_cast<std::size_t>(std::clamp(x, 0, image.width - 1))];
        return filter.preserveAlpha ? straight(pixel) : pixel;
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

Channels convolveAt(const PaddedSource& source, const ConvolutionFilter& filter, int x, int y)
{
    Channels sum{};
    for (int row = 0; row < filter.rows; ++row) {
        const std::uint32_t* pixels = source.row(y + row) + x;
        const double* weights = filter.matrix.data() + static_cast<std::ptrdiff_t>(row) * filter.columns;
        for (int column = 0; column < filter.columns; ++column) {
            const Channels c = channelsOf(pixels[column]);
            const float weight = usable(weights[column]);
            for (std::size_t k = 0; k < sum.size(); ++k)
                sum[k] += c[k] * weight;
        }
    }
    return sum;
}

}

void applyConvolution(FilterTarget& target, const ConvolutionFilter& filter)
{
    FilteredImage& image = target.image;
    if (image.pixels.empty() || filter.matrix.empty() || filter.matrix.size() != static_cast<std::size_t>(filter.columns * filter.rows))
        return;
    const PaddedSource source(image, filter);
    const float divisor = usable(filter.divisor, 1);
    const float scale = divisor != 0 ? 1 / divisor : 1.0f;
    const float bias = usable(filter.bias);
    for (int y = 0; y < image.height; ++y) {
        std::uint32_t* row = image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            Channels c = convolveAt(source, filter, x, y);
            for (float& channel : c)
                channel = channel * scale + bias;
            if (filter.preserveAlpha) {
                c[3] = static_cast<float>(row[x] >> 24);
                row[x] = premultiplied(c);
            } else {
                row[x] = clampedPremultiplied(c);
            }
        }
    }
    target.content = {0, 0, image.width, image.height};
}

void applyColorMatrix(FilterTarget& target, const ColorMatrixFilter& filter)
{
    std::array<float, 20> m{};
    std::transform(filter.matrix.begin(), filter.matrix.end(), m.begin(), [](double v) { return usable(v); });
    // Flat fills repeat one colour: remember the last one worked out.
    std::uint32_t lastIn = 0;
    std::uint32_t lastOut = 0;
    bool known = false;
    for (std::uint32_t& pixel : target.image.pixels) {
        if (!known || pixel != lastIn) {
            lastIn = pixel;
            const Channels c = channelsOf(straight(pixel));
            Channels out{};
            for (std::size_t row = 0; row < 4; ++row)
                out[row] = m[row * 5] * c[0] + m[row * 5 + 1] * c[1] + m[row * 5 + 2] * c[2] + m[row * 5 + 3] * c[3] + m[row * 5 + 4];
            lastOut = premultiplied(out);
            known = true;
        }
        pixel = lastOut;
    }
    target.content = {0, 0, target.image.width, target.image.height};
}

}
