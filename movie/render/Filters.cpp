/*
 * Runs a chain of filters over an object's pixels. It first finds how far the chain can reach by
 * spreading a one-pixel area through each filter, then refuses sources that are empty or results
 * that are too large or too costly. It copies the source into a transparent image grown by those
 * margins and applies each filter in order. A FilterTarget carries the image and the area that may
 * hold content; each filter works on that area and replaces it with how far it spread. Filter
 * kinds are dispatched with std::visit over Overloaded lambdas, and the generic handler takes
 * every remaining kind through makeEffect.
 */
#include "movie/render/Filters.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "movie/render/ColorFilters.h"
#include "movie/render/EffectFilters.h"
#include "movie/render/FilterGeometry.h"
#include "movie/render/FilterTarget.h"

namespace movie {

namespace {

// Merges several lambdas into one visitor whose call operator overloads on the filter kind; the
// deduction guide below lets it be built from a braced list.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// The largest image a chain may make, and how much work it may do: pixels times the
// passes over them each filter makes (a convolution counts its every weight).
constexpr std::int64_t kMaxSide = 8191;
constexpr std::int64_t kMaxPixels = 16'777'215;
// Example: a 1000 by 1000 image with one blur of 3 passes costs 1,000,000 × 7 = 7,000,000 units,
// far under this limit of 536,870,912.
constexpr std::int64_t kMaxWork = std::int64_t{1} << 29;

// Counts how many times a filter touches each pixel: a blur two per pass plus one, a convolution
// one per weight plus one, an effect two per pass plus four. A blur of 3 passes gives 7. Passes
// are clamped to 0..15, as deviceBlur does.
std::int64_t passesOver(const Filter& filter)
{
    return std::visit(Overloaded{
                          [](const BlurFilter& f) { return std::int64_t{2} * std::clamp(f.blur.passes, 0, 15) + 1; },
                          [](const ConvolutionFilter& f) { return std::int64_t{f.columns} * f.rows + 1; },
                          [](const ColorMatrixFilter&) { return std::int64_t{2}; },
                          [](const auto& effect) { return std::int64_t{2} * std::clamp(effect.blur.passes, 0, 15) + 4; },
                      },
                      filter);
}

// Where a filter may leave content, given where there was some before it.
PixelArea spreadOf(const Filter& filter, FilterScale scale, PixelArea content)
{
    // Convolution and colour matrix leave the area as it was; a blur grows it by its reach, and
    // effects ask effectArea with the shape makeEffect builds.
    return std::visit(Overloaded{
                          [&](const BlurFilter& f) {
                              const DeviceBlur blur = deviceBlur(f.blur, scale);
                              return grow(content, blur.reachX(), blur.reachY());
                          },
                          [&](const ConvolutionFilter&) { return content; },
                          [&](const ColorMatrixFilter&) { return content; },
                          [&](const auto& effect) { return effectArea(makeEffect(effect, scale).shape, content); },
                      },
                      filter);
}

void applyBlur(FilterTarget& target, const BlurFilter& filter, FilterScale scale)
{
    const DeviceBlur blur = deviceBlur(filter.blur, scale);
    // The blur runs over the grown area so pixels just outside the old content pick up its spread;
    // clipping keeps it inside the image, and that clipped area becomes the new content.
    const PixelArea area = clip(grow(target.content, blur.reachX(), blur.reachY()), target.image.width, target.image.height);
    boxBlur(target.bytes(), area, blur.x, blur.y, blur.passes);
    target.content = area;
}

void applyFilter(FilterTarget& target, const Filter& filter, FilterScale scale)
{
    std::visit(Overloaded{
                   [&](const BlurFilter& f) { applyBlur(target, f, scale); },
                   [&](const ConvolutionFilter& f) { applyConvolution(target, f); },
                   [&](const ColorMatrixFilter& f) { applyColorMatrix(target, f); },
                   [&](const auto& effect) { applyEffect(target, makeEffect(effect, scale)); },
               },
               filter);
}

// The side and pixel limits are checked first, then the work of every filter is summed at the full
// grown size.
bool affordable(std::int64_t width, std::int64_t height, std::span<const Filter> filters)
{
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return false;
    std::int64_t work = 0;
    for (const Filter& filter : filters)
        work += width * height * passesOver(filter);
    return work <= kMaxWork;
}

class Fingerprint {
public:
    // The raw bit pattern is mixed, so any change to a double, even 0 against -0, changes the
    // print.
    void add(double value) { mix(std::bit_cast<std::uint64_t>(value)); }
    void add(Rgba color) { mix(std::uint64_t{color.r} << 24 | std::uint64_t{color.g} << 16 | std::uint64_t{color.b} << 8 | color.a); }
    void add(const FilterBlur& blur)
    {
        add(blur.x);
        add(blur.y);
        mix(static_cast<std::uint64_t>(blur.passes));
    }
    std::uint64_t value() const { return hash_; }

    // Each word is xored in and the sum multiplied by a fixed constant, so order matters: the same
    // fields in another order give another value.
    void mix(std::uint64_t bits) { hash_ = (hash_ ^ bits) * 1099511628211ull; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

// Every field a filter kind has, whichever kind it is.
void addFields(Fingerprint& print, const auto& f)
{
    // Each test is decided at compile time, so a kind mixes in only the fields it has; the inner,
    // knockout and compositeSource flags share one word.
    if constexpr (requires { f.blur; })
        print.add(f.blur);
    if constexpr (requires { f.color; })
        print.add(f.color);
    if constexpr (requires { f.highlightColor; }) {
        print.add(f.highlightColor);
        print.add(f.shadowColor);
    }
    if constexpr (requires { f.distance; }) {
        print.add(f.angle);
        print.add(f.distance);
    }
    if constexpr (requires { f.strength; })
        print.add(f.strength);
    if constexpr (requires { f.knockout; })
        print.mix(std::uint64_t{f.inner} | std::uint64_t{f.knockout} << 1 | std::uint64_t{f.compositeSource} << 2);
    if constexpr (requires { f.onTop; })
        print.mix(f.onTop);
    if constexpr (requires { f.stops; })
        for (const GradientStop& stop : f.stops) {
            print.add(stop.color);
            print.mix(stop.ratio);
        }
    if constexpr (requires { f.matrix; })
        for (const double weight : f.matrix)
            print.add(weight);
    if constexpr (requires { f.divisor; }) {
        print.mix(static_cast<std::uint64_t>(f.columns) << 8 | static_cast<std::uint64_t>(f.rows));
        print.add(f.divisor);
        print.add(f.bias);
        print.add(f.defaultColor);
        print.mix(std::uint64_t{f.clamp} | std::uint64_t{f.preserveAlpha} << 1);
    }
}

}

std::uint64_t filterFingerprint(std::span<const Filter> filters)
{
    Fingerprint print;
    for (const Filter& filter : filters) {
        // The kind's variant index goes in first, so two kinds with identical field values still
        // print differently.
        print.mix(filter.index());
        std::visit([&](const auto& f) { addFields(print, f); }, filter);
    }
    return print.value();
}

FilterMargins filterMargins(std::span<const Filter> filters, FilterScale scale)
{
    // Spreads a one-pixel area at the origin through the chain; the margins are how far it ended
    // past that pixel. Example: a blur reaching 6 across and 3 down ends at {-6, -3, 7, 4}, giving
    // margins 6, 3, 6, 3.
    PixelArea area{0, 0, 1, 1};
    for (const Filter& filter : filters)
        area = spreadOf(filter, scale, area);
    return {-area.x0, -area.y0, area.x1 - 1, area.y1 - 1};
}

std::optional<FilteredImage> applyFilters(const Canvas& source, std::span<const Filter> filters, FilterScale scale)
{
    const FilterMargins margins = filterMargins(filters, scale);
    const std::int64_t width = std::int64_t{source.width} + margins.left + margins.right;
    const std::int64_t height = std::int64_t{source.height} + margins.top + margins.bottom;
    // The grown size is summed in 64 bits, so adding the margins cannot overflow int before
    // affordable judges it.
    if (source.width <= 0 || source.height <= 0 || !affordable(width, height, filters))
        return std::nullopt;
    FilterTarget target;
    FilteredImage& image = target.image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.offsetX = -margins.left;
    image.offsetY = -margins.top;
    // A zero pixel has zero alpha, so everything outside the copied rows starts transparent.
    image.pixels.assign(static_cast<std::size_t>(width * height), 0);
    // Each source row lands margins.top rows down and margins.left pixels in, so the source sits
    // at (-offsetX, -offsetY) in the result.
    for (int y = 0; y < source.height; ++y)
        std::memcpy(image.pixels.data() + (y + margins.top) * width + margins.left, source.row(y),
                    static_cast<std::size_t>(source.width) * 4);
    // Only the copied rectangle may hold content before the first filter runs.
    target.content = {margins.left, margins.top, margins.left + source.width, margins.top + source.height};
    for (const Filter& filter : filters)
        applyFilter(target, filter, scale);
    return std::move(target.image);
}

}
