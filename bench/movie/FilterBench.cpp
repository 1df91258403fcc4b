#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "movie/render/Filters.h"

namespace {

// An ellipse with soft edges filling a width × height buffer, as a shape would be drawn offscreen.
std::vector<std::uint32_t> ellipse(int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const double rx = width / 2.0;
    const double ry = height / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5 - rx) / rx;
            const double dy = (y + 0.5 - ry) / ry;
            const double inside = (1 - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry);
            const auto alpha = static_cast<std::uint32_t>(std::clamp(inside + 0.5, 0.0, 1.0) * 255);
            pixels[static_cast<std::size_t>(y) * width + x] = movie::scalePixel(0xFF3080E0u, alpha);
        }
    }
    return pixels;
}

// A 400 × 300 object on a 550 × 400 stage shown at 1100 × 800: 800 × 600 device pixels,
// blurred by 10 at quality 3 and given the default drop shadow, anew every frame.
void filterBlurredObjectWithShadow(benchmark::State& state)
{
    constexpr int width = 800;
    constexpr int height = 600;
    std::vector<std::uint32_t> pixels = ellipse(width, height);
    const movie::Canvas source{pixels.data(), width, height, width * 4};
    movie::BlurFilter blur;
    blur.blur = {10, 10, 3};
    const std::vector<movie::Filter> filters{blur, movie::DropShadowFilter{}};
    const movie::FilterScale scale{2, 2};
    for (auto _ : state) {
        auto result = movie::applyFilters(source, filters, scale);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(filterBlurredObjectWithShadow)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
