/*
 * Fills bitmaps with seeded random pixels: uniform noise, gradient noise summed over octaves, and
 * a dissolve that copies pixels in a scrambled order. Every routine draws its randomness from a
 * ParkMiller generator seeded by the caller, so a seed always gives the same pixels. A ChannelPlan
 * picks which channels take drawn values and in what order. colorOf packs those values into a
 * straight ARGB colour, which is then premultiplied. Perlin noise builds one Lattice per planned
 * channel from a single generator, while the dissolve walks pixel indices with a full-period step
 * over a power-of-two range.
 */
#include "movie/render/BitmapNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace movie {

namespace {

constexpr std::uint32_t kModulus = 2147483647;
// Bit positions of red, green, blue and alpha in an ARGB word, indexed 0 to 3.
constexpr int kShifts[4] = {16, 8, 0, 24};

// The channels a noise call draws numbers for, in the order it draws them.
struct ChannelPlan {
    std::array<int, 4> order{};
    int count = 0;
    bool gray = false;
    bool alpha = false;
};

// Gray draws one value, which colorOf spreads over red, green and blue, and the colour bits are
// then ignored. Alpha is drawn last, and only for a transparent bitmap with bit 8 set. For bits 5
// (red and blue) without gray or alpha, the order is {0, 2} with count 2.
ChannelPlan planOf(NoiseChannels channels, bool transparent)
{
    ChannelPlan plan;
    plan.gray = channels.gray;
    plan.alpha = transparent && (channels.bits & 8);
    if (plan.gray) {
        plan.order[plan.count++] = 0;
    } else {
        for (int i = 0; i < 3; ++i)
            if (channels.bits & (1 << i))
                plan.order[plan.count++] = i;
    }
    if (plan.alpha)
        plan.order[plan.count++] = 3;
    return plan;
}

// A straight colour from the values drawn for the plan's channels, in its order.
std::uint32_t colorOf(const ChannelPlan& plan, const std::array<std::uint32_t, 4>& values)
{
    // Without a drawn alpha the colour is opaque; with one, alpha starts at 0 and takes the drawn
    // value.
    std::uint32_t out = plan.alpha ? 0 : 0xFF000000u;
    for (int i = 0; i < plan.count; ++i) {
        const int index = plan.order[static_cast<std::size_t>(i)];
        const std::uint32_t value = values[static_cast<std::size_t>(i)];
        // values are indexed by position in the plan, not by channel, so the i-th drawn value goes
        // to channel order[i].
        if (plan.gray && index == 0)
            out |= value << 16 | value << 8 | value;
        else
            out |= value << kShifts[index];
    }
    return out;
}

// Smallest power of two at or above `n`.
std::uint64_t powerOfTwoAbove(std::uint64_t n)
{
    // 0 and 1 give 1, 5 gives 8, and 8 gives 8.
    std::uint64_t size = 1;
    while (size < n)
        size <<= 1;
    return size;
}

// Gradient noise on a lattice, one permutation per channel from the seed.
class Lattice {
public:
    explicit Lattice(ParkMiller& random)
    {
        // A Fisher–Yates shuffle of 0..255 driven by the generator. Each lattice consumes 255
        // numbers, so lattices built one after another from the same generator get different
        // tables.
        std::iota(permutation_.begin(), permutation_.begin() + 256, 0);
        for (int i = 255; i > 0; --i)
            std::swap(permutation_[static_cast<std::size_t>(i)], permutation_[random.next() % (i + 1)]);
        // The second half repeats the first, so gradient can index permutation_[p + (y & 255)] up
        // to 510 without wrapping.
        std::copy_n(permutation_.begin(), 256, permutation_.begin() + 256);
    }

    // In -1..1; `period` (cells, 0 for none) wraps the lattice so that tiles join.
    double at(double x, double y, int periodX, int periodY) const
    {
        const double fx = std::floor(x);
        const double fy = std::floor(y);
        const double u = x - fx;
        const double v = y - fy;
        const int x0 = cellOf(fx, periodX);
        const int y0 = cellOf(fy, periodY);
        const int x1 = cellOf(fx + 1, periodX);
        const int y1 = cellOf(fy + 1, periodY);
        // Bilinear blend of the four corner gradients, weighted by the fade curve of the
        // fractional position so that slopes meet smoothly at cell edges.
        const double a = lerp(fade(u), gradient(x0, y0, u, v), gradient(x1, y0, u - 1, v));
        const double b = lerp(fade(u), gradient(x0, y1, u, v - 1), gradient(x1, y1, u - 1, v - 1));
        return lerp(fade(v), a, b);
    }

private:
    // The lattice cell of a coordinate, wrapped at the period or at the table's size.
    static int cellOf(double f, int period)
    {
        // Without a period, cells wrap at 256, the permutation's size. With a period, cell period
        // - 1 is followed by cell 0, so noise at a tile's right edge matches its left edge.
        const double size = period > 0 ? period : 256;
        double cell = std::fmod(f, size);
        if (cell < 0)
            cell += size;
        // A non-finite coordinate makes fmod return NaN, which fails both tests and falls back to
        // cell 0.
        return cell >= 0 && cell < size ? static_cast<int>(cell) : 0;
    }
    // 6t^5 - 15t^4 + 10t^3: 0 at 0, 1 at 1, and flat at both ends.
    static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double lerp(double t, double a, double b) { return a + t * (b - a); }
    double gradient(int x, int y, double u, double v) const
    {
        const int hash = permutation_[static_cast<std::size_t>(permutation_[static_cast<std::size_t>(x & 255)] + (y & 255))];
        // The low two bits of the hashed cell pick one of four diagonal gradients, dotted with the
        // offset (u, v) from that corner.
        switch (hash & 3) {
        case 0: return u + v;
        case 1: return -u + v;
        case 2: return u - v;
        default: return -u - v;
        }
    }

    std::array<int, 512> permutation_{};
};

}

ParkMiller::ParkMiller(std::int64_t seed)
{
    // The generator stays at 0 from 0, so seeds from 0 down count up from 1.
    const std::int64_t folded = (seed <= 0 ? 1 - (seed % kModulus) : seed) % kModulus;
    // Folding -5 gives 1 - (-5) = 6. A seed equal to the modulus folds to 0 and is moved to 1, so
    // the generator never starts at its fixed point.
    state_ = static_cast<std::uint32_t>(folded == 0 ? 1 : folded);
}

std::uint32_t ParkMiller::next()
{
    // The minimal standard step, state * 16807 mod 2^31 - 1, done in 64 bits so the product cannot
    // overflow; results lie in 1..2^31 - 2.
    state_ = static_cast<std::uint32_t>(std::uint64_t{state_} * 16807 % kModulus);
    return state_;
}

void noise(Bitmap& bitmap, std::int64_t seed, int low, int high, NoiseChannels channels, bool transparent)
{
    low = std::clamp(low, 0, 255);
    high = std::clamp(high, 0, 255);
    // low 10 and high 20 give span 11 and values 10..20. When high is below low, span is 1, so
    // every value is low.
    const std::uint32_t span = high >= low ? static_cast<std::uint32_t>(high - low + 1) : 1;
    const ChannelPlan plan = planOf(channels, transparent);
    ParkMiller random(seed);
    // One generator runs over all pixels in row order, drawing plan.count numbers per pixel, so
    // the seed fixes the whole image.
    for (std::uint32_t& pixel : bitmap.pixels) {
        std::array<std::uint32_t, 4> values{};
        for (int i = 0; i < plan.count; ++i)
            values[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(low) + random.next() % span;
        pixel = toPremultiplied(colorOf(plan, values));
    }
}

namespace {

// Cells of the lattice across a side at an octave's scale, for stitching; none without stitching.
int stitchPeriod(bool stitch, int side, double scale, double base)
{
    // Width 100 at scale 2 over base 50 gives 4 cells. The cast drops any fraction, and a count
    // that is non-finite or below 1 becomes 1.
    const double cells = side * scale / base;
    return stitch ? static_cast<int>(std::isfinite(cells) ? std::clamp(cells, 1.0, 65536.0) : 1.0) : 0;
}

// The octaves summed at a pixel: in -1..1 for fractal noise, 0..1 for turbulence.
double octaveSum(const Lattice& lattice, const PerlinOptions& options, const Bitmap& bitmap, int x, int y,
                 double baseX, double baseY)
{
    double sum = 0;
    double amplitude = 1;
    double scale = 1;
    for (int octave = 0; octave < options.octaves; ++octave) {
        // Offsets come in x, y pairs per octave; octaves past the span's end sample at no offset.
        const auto at = static_cast<std::size_t>(octave) * 2;
        const double ox = at < options.offsets.size() ? options.offsets[at] : 0;
        const double oy = at + 1 < options.offsets.size() ? options.offsets[at + 1] : 0;
        const double n = lattice.at((x + ox) * scale / baseX, (y + oy) * scale / baseY,
                                    stitchPeriod(options.stitch, bitmap.width, scale, baseX),
                                    stitchPeriod(options.stitch, bitmap.height, scale, baseY));
        // Turbulence sums absolute values, so it never goes below 0. Each octave doubles the
        // frequency and halves the weight: 1, 0.5, 0.25 and so on.
        sum += amplitude * (options.fractal ? n : std::fabs(n));
        amplitude /= 2;
        scale *= 2;
    }
    return sum;
}

}

void perlinNoise(Bitmap& bitmap, const PerlinOptions& options, bool transparent)
{
    const ChannelPlan plan = planOf(options.channels, transparent);
    ParkMiller random(options.seed);
    std::vector<Lattice> lattices;
    // Each lattice draws its shuffle from the same generator in turn, so a channel's pattern
    // depends on how many channels precede it in the plan.
    for (int i = 0; i < plan.count; ++i)
        lattices.emplace_back(random);
    // A zero or non-finite base would turn coordinates into infinities or NaN, so it is taken as
    // 1.
    const double baseX = options.baseX != 0 && std::isfinite(options.baseX) ? options.baseX : 1;
    const double baseY = options.baseY != 0 && std::isfinite(options.baseY) ? options.baseY : 1;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            std::array<std::uint32_t, 4> values{};
            for (int c = 0; c < plan.count; ++c) {
                const double sum = octaveSum(lattices[static_cast<std::size_t>(c)], options, bitmap, x, y, baseX, baseY);
                // Fractal sums are moved from -1..1 into 0..1; a sum of 0 becomes 0.5, and 0.5 *
                // 255 truncates to 127.
                const double unit = options.fractal ? (sum + 1) / 2 : sum;
                values[static_cast<std::size_t>(c)] =
                    std::isfinite(unit) ? static_cast<std::uint32_t>(std::clamp(unit, 0.0, 1.0) * 255) : 0;
            }
            pixelAt(bitmap, x, y) = toPremultiplied(colorOf(plan, values));
        }
    }
}

std::int64_t pixelDissolve(Bitmap& to, const Bitmap& from, const PixelCopy& copy, std::int64_t seed,
                           std::int64_t count, std::uint32_t color, bool toTransparent)
{
    const auto area = static_cast<std::uint64_t>(copy.source.area());
    // An empty rectangle touches nothing and hands back the seed unchanged.
    if (area == 0)
        return seed;
    const bool selfCopy = &to == &from;
    // Copying a bitmap onto itself sets pixels to this colour rather than to themselves. For an
    // opaque destination, the colour's alpha is forced to 255 first.
    const std::uint32_t fill = toPremultiplied(toTransparent ? color : color | 0xFF000000u);
    const auto dissolve = [&](std::uint64_t index) {
        // Indices between the area and the power of two name no pixel; returning false tells the
        // loop not to count them.
        if (index >= area)
            return false;
        const auto width = static_cast<std::uint64_t>(copy.source.width());
        const int dx = static_cast<int>(index % width);
        const int dy = static_cast<int>(index / width);
        const std::uint32_t source = pixelAt(from, copy.source.x0 + dx, copy.source.y0 + dy);
        pixelAt(to, copy.x + dx, copy.y + dy) =
            selfCopy ? fill : (toTransparent ? source : source | 0xFF000000u);
        return true;
    };
    // The pixel the seed names goes first, then `count` more. A full-period step over the next
    // power of two visits every pixel once per period; indices past the rectangle are passed
    // over, at most as many as there are pixels.
    const std::uint64_t mask = powerOfTwoAbove(area) - 1;
    // Area 6 rounds up to 8, giving mask 7. Seed 3 dissolves pixel 3 first, then the step gives 0,
    // 1, 6, 7 (skipped), 4, 5, 2 and back to 3.
    std::uint64_t index = static_cast<std::uint64_t>(seed) & mask;
    dissolve(index);
    // count is held to 0..area, so a call never goes past one full period and the loop always
    // ends.
    const auto wanted = static_cast<std::uint64_t>(std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(area)));
    for (std::uint64_t done = 0; done < wanted;) {
        index = (index * 5 + 1) & mask;
        done += dissolve(index) ? 1 : 0;
    }
    // The last index visited becomes the next call's seed. That call dissolves this pixel again
    // first, then carries on around the same cycle.
    return static_cast<std::int64_t>(index);
}

}
