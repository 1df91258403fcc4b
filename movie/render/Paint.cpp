/*
 * Fills spans of device pixels for one fill style: a solid premultiplied colour, a bitmap fill
 * that does its own shading, or a linear, radial or focal gradient looked up in a colour ramp. The
 * constructor picks the case once. For gradients it inverts the fill's matrix so each pixel centre
 * maps into gradient space, where the gradient box spans -1 to 1 after dividing by kGradientHalf.
 * Ramps come from gradientRamp, are mirrored to 512 entries for reflection, and are kept in a
 * small per-thread cache keyed on stops and colour transform. shade turns each row into ramp
 * indices, with the spread mode fixed at compile time.
 */
#include "movie/render/Paint.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace movie {

namespace {

constexpr double kGradientHalf = 16384.0;

// weight in 1/65536ths of the way from a to b.
Rgba mix(Rgba a, Rgba b, std::int32_t weight)
{
    auto channel = [weight](std::int32_t x, std::int32_t y) {
        // Example: from 0 to 255 at weight 32768, (255 × 32768 + 32768) >> 16 gives 128.
        return static_cast<std::uint8_t>(x + (((y - x) * weight + 32768) >> 16));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

std::array<std::int32_t, 8> terms(const ColorTransform& t)
{
    return {t.mulR, t.mulG, t.mulB, t.mulA, t.addR, t.addG, t.addB, t.addA};
}

// The same gradients are drawn frame after frame: their ramps are kept, a few per thread,
// each found by its stops and colour transform.
class RampCache {
public:
    std::shared_ptr<const Paint::Ramp> find(std::span<const GradientStop> stops, const ColorTransform& transform)
    {
        // Each key has one slot: a different gradient hashing to the same slot replaces it, and
        // holds rejects false matches, so a collision costs only a rebuild.
        Entry& entry = entries_[slot(stops, transform)];
        if (!entry.ramp || !entry.holds(stops, transform))
            entry = {{stops.begin(), stops.end()}, transform, build(stops, transform)};
        // Handing out a shared pointer keeps a paint's ramp alive after its slot is reused.
        return entry.ramp;
    }

private:
    struct Entry {
        std::vector<GradientStop> stops;
        ColorTransform transform;
        std::shared_ptr<const Paint::Ramp> ramp;

        bool holds(std::span<const GradientStop> other, const ColorTransform& otherTransform) const
        {
            // The four-iterator form also compares the lengths of the two stop lists.
            return std::equal(stops.begin(), stops.end(), other.begin(), other.end(),
                              [](const GradientStop& a, const GradientStop& b) {
                                  return a.ratio == b.ratio && a.color == b.color;
                              }) &&
                   transform == otherTransform;
        }
    };

    static std::size_t slot(std::span<const GradientStop> stops, const ColorTransform& transform)
    {
        std::uint32_t hash = 2166136261u;
        const auto add = [&hash](std::uint32_t value) { hash = (hash ^ value) * 16777619u; };
        for (const GradientStop& stop : stops)
            add((std::uint32_t{stop.ratio} << 24) ^ premultiply(stop.color));
        for (const std::int32_t term : terms(transform))
            add(static_cast<std::uint32_t>(term));
        return hash % kEntries;
    }

    static std::shared_ptr<const Paint::Ramp> build(std::span<const GradientStop> stops, const ColorTransform& transform)
    {
        auto ramp = std::make_shared<Paint::Ramp>();
        const auto period = gradientRamp(stops, transform);
        // Indices 0 to 255 hold the ramp and 256 to 511 the same ramp backwards, so index 256
        // repeats colour 255 and 511 repeats colour 0; pad and repeat read only the first half.
        for (std::size_t i = 0; i < period.size(); ++i) {
            (*ramp)[i] = period[i];
            (*ramp)[511 - i] = period[i];
        }
        return ramp;
    }

    static constexpr std::size_t kEntries = 64;
    std::array<Entry, kEntries> entries_;
};

}

Paint::Paint(const FillStyle& style, const Matrix& toDevice, const ColorTransform& transform, const Bitmap* bitmap)
{
    kind_ = style.kind;
    if (style.kind == FillKind::Solid) {
        color_ = premultiply(transform.apply(style.color));
        visible_ = (color_ >> 24) != 0;
        return;
    }
    if (style.kind == FillKind::Bitmap) {
        solid_ = false;
        // Without a bitmap nothing is emplaced and the fill is invisible.
        if (bitmap)
            bitmap_.emplace(*bitmap, toDevice * style.matrix, style.repeat, style.smooth, transform);
        visible_ = bitmap_ && bitmap_->visible();
        return;
    }
    const Matrix toGradient = toDevice * style.matrix;
    // With one stop, or a matrix that cannot be inverted such as one scaled to zero width, the
    // fill becomes one flat colour from the last stop.
    if (style.stops.size() <= 1 || !toGradient.invert(deviceToGradient_)) {
        // A gradient without colours fills opaque black.
        color_ = premultiply(transform.apply(style.stops.empty() ? Rgba{} : style.stops.back().color));
        visible_ = (color_ >> 24) != 0;
        return;
    }
    solid_ = false;
    spread_ = style.spread;
    // Keeping the focal point strictly inside the unit circle keeps the square root in shadeSpread
    // real and its denominator positive.
    focal_ = std::clamp(style.focalPoint, -0.98, 0.98);
    thread_local RampCache ramps;
    // thread_local gives each thread its own cache, so find needs no locking.
    ramp_ = ramps.find(style.stops, transform);
}


std::array<std::uint32_t, 256> gradientRamp(std::span<const GradientStop> stops, const ColorTransform& transform)
{
    std::array<std::uint32_t, 256> ramp{};
    if (stops.empty())
        return ramp;
    // The lookup walks the stops in file order and never past the last pair, so stops out of
    // order or at one position pick their colours as the file lists them.
    const bool recolor = !transform.isIdentity();
    std::size_t next = 0;
    for (int i = 0; i < 256; ++i) {
        // Advancing while the stop lies before i leaves next at the first stop at or past i, or at
        // the last stop.
        while (next + 1 < stops.size() && stops[next].ratio < i)
            ++next;
        Rgba color = stops[next].color;
        if (next > 0) {
            const auto& a = stops[next - 1];
            const int range = stops[next].ratio - a.ratio;
            // Example: stops at 0 and 255 with i = 128 give weight 128 × 65536 / 255 = 32896, just
            // past halfway. Past the last stop the weight is capped at 65536; before the first
            // stop next is 0, so the first colour is used.
            color = range <= 0 ? a.color : mix(a.color, color, std::min(65536, (i - a.ratio) * 65536 / range));
        }
        // The colour transform works on each straight colour of the ramp, before premultiplying.
        ramp[static_cast<std::size_t>(i)] = premultiply(recolor ? transform.apply(color) : color);
    }
    return ramp;
}

namespace {

// Ramp index for a position in 1/256ths of the gradient: pad clamps, repeat wraps,
// reflect wraps over the doubled ramp.
template <SpreadMode spread>
inline std::size_t rampIndex(std::int64_t position)
{
    // Repeat relies on two's complement masking, so position -1 wraps to 255.
    if constexpr (spread == SpreadMode::Pad)
        return static_cast<std::size_t>(position < 0 ? 0 : position > 255 ? 255 : position);
    else if constexpr (spread == SpreadMode::Repeat)
        return static_cast<std::size_t>(position & 255);
    else
        return static_cast<std::size_t>(position & 511);
}

// Positions are kept in a range where the integer conversions stay exact; beyond it,
// a padded gradient is flat and a repeating one is a blur at less than a pixel anyway.
inline std::int64_t toPosition(double t)
{
    constexpr double limit = 1e12;
    // Written as a negated comparison so NaN also takes this branch and lands at the low end.
    if (!(t > -limit))
        return static_cast<std::int64_t>(-limit);
    if (t > limit)
        return static_cast<std::int64_t>(limit);
    return static_cast<std::int64_t>(std::floor(t * 256.0));
}

}

template <SpreadMode spread>
void Paint::shadeSpread(double gx, double gy, int count, std::uint32_t* out) const
{
    const Matrix& m = deviceToGradient_;
    // Per-pixel change in gradient space along a row: one device pixel to the right adds m.a and
    // m.b before scaling.
    const double stepX = m.a / kGradientHalf;
    const double stepY = m.b / kGradientHalf;
    switch (kind_) {
    case FillKind::LinearGradient: {
        // Maps gradient x from -1..1 onto 0..1, so gx = -1 gives position 0 and gx = 1 gives 256,
        // which pad holds at 255 and repeat wraps to 0.
        const double start = (gx + 1) * 0.5;
        const double step = stepX * 0.5;
        const double end = start + step * count;
        // Below 1e6 the fixed-point value, at most about 1.7e13, and its sums along the row stay
        // well inside 64 bits.
        if (std::fabs(start) < 1e6 && std::fabs(end) < 1e6) {
            // 16.16 fixed point along the row.
            auto fixed = static_cast<std::int64_t>(std::floor(start * 256.0 * 65536.0));
            const auto fixedStep = static_cast<std::int64_t>(std::floor(step * 256.0 * 65536.0));
            // fixed >> 16 drops the fraction and leaves the position in 1/256ths.
            for (int i = 0; i < count; ++i, fixed += fixedStep)
                out[i] = (*ramp_)[rampIndex<spread>(fixed >> 16)];
        } else {
            for (int i = 0; i < count; ++i)
                out[i] = (*ramp_)[rampIndex<spread>(toPosition(start + step * i))];
        }
        break;
    }
    case FillKind::RadialGradient: {
        float x = static_cast<float>(gx);
        float y = static_cast<float>(gy);
        const auto sx = static_cast<float>(stepX);
        const auto sy = static_cast<float>(stepY);
        int i = 0;
#if defined(__SSE2__)
        // The four lanes hold four neighbouring pixels; each step adds four pixel steps.
        __m128 vx = _mm_setr_ps(x, x + sx, x + 2 * sx, x + 3 * sx);
        __m128 vy = _mm_setr_ps(y, y + sy, y + 2 * sy, y + 3 * sy);
        const __m128 stepX4 = _mm_set1_ps(4 * sx);
        const __m128 stepY4 = _mm_set1_ps(4 * sy);
        alignas(16) std::int32_t positions[4];
        for (; i + 4 <= count; i += 4) {
            __m128 t = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)));
            // Padding clamps here already, so the lookups need no more checks.
            const float limit = spread == SpreadMode::Pad ? 255.0f : 1e9f;
            // Non-pad positions are capped at 1e9 so the truncating conversion to int32 cannot
            // overflow; distances are never negative, so truncation equals floor.
            t = _mm_min_ps(_mm_mul_ps(t, _mm_set1_ps(256.0f)), _mm_set1_ps(limit));
            _mm_store_si128(reinterpret_cast<__m128i*>(positions), _mm_cvttps_epi32(t));
            if constexpr (spread == SpreadMode::Pad) {
                for (int k = 0; k < 4; ++k)
                    out[i + k] = (*ramp_)[static_cast<std::size_t>(positions[k])];
            } else {
                for (int k = 0; k < 4; ++k)
                    out[i + k] = (*ramp_)[rampIndex<spread>(positions[k])];
            }
            vx = _mm_add_ps(vx, stepX4);
            vy = _mm_add_ps(vy, stepY4);
        }
        // The scalar loop resumes at the first pixel the vector loop left.
        x += sx * static_cast<float>(i);
        y += sy * static_cast<float>(i);
#endif
        for (; i < count; ++i, x += sx, y += sy) {
            const float t = std::sqrt(x * x + y * y) * 256.0f;
            // The same 1e9 cap as the vector path keeps the conversion in range.
            out[i] = (*ramp_)[rampIndex<spread>(t < 1e9f ? static_cast<std::int64_t>(t) : std::int64_t{1000000000})];
        }
        break;
    }
    default:
        // Distance from the focal point, relative to where its ray meets the circle.
        for (int i = 0; i < count; ++i, gx += stepX, gy += stepY) {
            const double dx = gx - focal_;
            const double dd = dx * dx + gy * gy;
            const double fd = focal_ * dx;
            const double root = std::sqrt(fd * fd - dd * (focal_ * focal_ - 1));
            // With focal 0, fd is 0 and root is the distance, so t is dd over the distance, which
            // is the distance itself, as in the radial case; at the focal point dd is 0 and t is
            // 0.
            const double t = dd > 0 ? dd / (root - fd) : 0;
            out[i] = (*ramp_)[rampIndex<spread>(toPosition(t))];
        }
        break;
    }
}

void Paint::shade(int y, int x, int count, std::uint32_t* out) const
{
    if (solid_) {
        std::fill(out, out + count, color_);
        return;
    }
    if (bitmap_) {
        bitmap_->shade(y, x, count, out);
        return;
    }
    const Matrix& m = deviceToGradient_;
    // Samples at the pixel centre.
    const double px = x + 0.5;
    const double py = y + 0.5;
    // Dividing by kGradientHalf puts the edges of the gradient box at -1 and 1.
    const double gx = (m.a * px + m.c * py + m.tx) / kGradientHalf;
    const double gy = (m.b * px + m.d * py + m.ty) / kGradientHalf;
    // The switch picks one template instance per span, so the spread test stays out of the
    // per-pixel loop.
    switch (spread_) {
    case SpreadMode::Pad: shadeSpread<SpreadMode::Pad>(gx, gy, count, out); break;
    case SpreadMode::Repeat: shadeSpread<SpreadMode::Repeat>(gx, gy, count, out); break;
    case SpreadMode::Reflect: shadeSpread<SpreadMode::Reflect>(gx, gy, count, out); break;
    }
}

}
