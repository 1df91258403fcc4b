#include <benchmark/benchmark.h>

#include <vector>

#include "BenchMovies.h"
#include "movie/Player.h"

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 800;

// Steps through the movie drawing every frame whole.
void playWhole(benchmark::State& state, const swf::Bytes& file)
{
    movie::Player player;
    if (player.load(file) != movie::LoadResult::Ok) {
        state.SkipWithError("load failed");
        return;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        player.step();
        player.render(pixels.data(), kWidth, kHeight, kWidth * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The flat halves alone, to tell what the discs cost.
void blendBackdropOnly(benchmark::State& state)
{
    playWhole(state, movie::bench::blendMovie(1, false));
}
BENCHMARK(blendBackdropOnly)->Unit(benchmark::kMillisecond);

// Thirty large discs in one blend mode: 1 normal, 2 layer, 3 multiply, 4 screen, 7 difference,
// 8 add, 12 erase, 13 overlay, 14 hardlight.
void blendDiscs(benchmark::State& state)
{
    playWhole(state, movie::bench::blendMovie(static_cast<std::uint8_t>(state.range(0))));
}
BENCHMARK(blendDiscs)->ArgName("mode")->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(7)->Arg(8)->Arg(12)->Arg(13)->Arg(14)
    ->Unit(benchmark::kMillisecond);

// Two hundred gradient discs in one moving clip, drawn afresh or from its cached bitmap.
void moveClip(benchmark::State& state)
{
    playWhole(state, movie::bench::cachedClipMovie(state.range(0) != 0));
}
BENCHMARK(moveClip)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
