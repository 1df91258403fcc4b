#pragma once

#include <cstdint>
#include <span>

#include "movie/format/Bitmap.h"
#include "movie/render/BitmapPixels.h"

namespace movie {

// The platform's random numbers for noise: the minimal standard generator, so that a seed gives
// the same pixels it gave there.
class ParkMiller {
public:
    explicit ParkMiller(std::int64_t seed);
    std::uint32_t next();

private:
    std::uint32_t state_;
};

// Channel bits as scripts name them: 1 red, 2 green, 4 blue, 8 alpha.
struct NoiseChannels {
    int bits = 7;
    bool gray = false;
};

// Random straight colours between low and high in the channels chosen; the others take 0
// (255 for alpha).
void noise(Bitmap& bitmap, std::int64_t seed, int low, int high, NoiseChannels channels, bool transparent);

struct PerlinOptions {
    double baseX = 1;
    double baseY = 1;
    int octaves = 1;
    std::int64_t seed = 0;
    bool stitch = false;
    bool fractal = false;
    NoiseChannels channels;
    // Per octave, the offsets of its sampling grid in pixels.
    std::span<const double> offsets;
};
void perlinNoise(Bitmap& bitmap, const PerlinOptions& options, bool transparent);

// Sets `count` pixels of the copy's rectangle from the source (or to `color` when copying a
// bitmap onto itself), in an order that visits each pixel once before any twice; returns the
// seed that goes on where this call stopped.
std::int64_t pixelDissolve(Bitmap& to, const Bitmap& from, const PixelCopy& copy, std::int64_t seed,
                           std::int64_t count, std::uint32_t color, bool toTransparent);

}
