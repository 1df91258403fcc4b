#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "movie/format/Filters.h"
#include "movie/format/Movie.h"
#include "support/SwfButtonWriter.h"
#include "support/MovieTestSupport.h"

namespace movie::test {
namespace {

void fixed16(swf::BitWriter& out, double value)
{
    out.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value * 65536))));
}

void fixed8(swf::BitWriter& out, double value)
{
    out.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 256))));
}

void float32(swf::BitWriter& out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    out.u32(bits);
}

void rgba(swf::BitWriter& out, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    out.u8(r);
    out.u8(g);
    out.u8(b);
    out.u8(a);
}

void convolution(swf::BitWriter& out, std::uint8_t columns, std::uint8_t rows, std::size_t weightsWritten)
{
    out.u8(5);
    out.u8(columns);
    out.u8(rows);
    float32(out, 2);
    float32(out, 1);
    for (std::size_t i = 0; i < weightsWritten; ++i)
        float32(out, static_cast<float>(i));
}

// One of each kind, with values no default has.
swf::Bytes everyKind()
{
    swf::BitWriter out;
    out.u8(8);
    out.u8(0);  // drop shadow: inner, knockout, hidden object, 2 passes
    rgba(out, 1, 2, 3, 4);
    fixed16(out, 5.5);
    fixed16(out, 6.25);
    fixed16(out, 0.5);
    fixed16(out, 7);
    fixed8(out, 1.5);
    out.u8(0xC2);
    out.u8(1);  // blur: 17 passes fit its five bits
    fixed16(out, 10);
    fixed16(out, 3);
    out.u8(17 << 3);
    out.u8(2);  // glow: composite source, 31 passes
    rgba(out, 255, 0, 0, 128);
    fixed16(out, 8);
    fixed16(out, 9);
    fixed8(out, 2);
    out.u8(0x3F);
    out.u8(3);  // bevel: highlight green first, shadow blue; on top, 15 passes
    rgba(out, 0, 255, 0, 255);
    rgba(out, 0, 0, 255, 255);
    fixed16(out, 4);
    fixed16(out, 4);
    fixed16(out, -1);
    fixed16(out, 3);
    fixed8(out, 0.75);
    out.u8(0x3F);
    out.u8(4);  // gradient glow: two stops
    out.u8(2);
    rgba(out, 255, 255, 255, 0);
    rgba(out, 0, 0, 255, 255);
    out.u8(0);
    out.u8(255);
    fixed16(out, 2);
    fixed16(out, 2);
    fixed16(out, 0);
    fixed16(out, 0);
    fixed8(out, 1);
    out.u8(0x81);
    convolution(out, 3, 2, 6);  // 3 columns by 2 rows
    rgba(out, 9, 8, 7, 6);
    out.u8(0x02);
    out.u8(6);  // colour matrix
    for (int i = 0; i < 20; ++i)
        float32(out, static_cast<float>(i) / 4);
    out.u8(7);  // gradient bevel: three stops, knockout
    out.u8(3);
    rgba(out, 255, 255, 255, 255);
    rgba(out, 0, 0, 0, 0);
    rgba(out, 0, 0, 0, 255);
    out.u8(0);
    out.u8(128);
    out.u8(255);
    fixed16(out, 1);
    fixed16(out, 1);
    fixed16(out, 0.25);
    fixed16(out, 2);
    fixed8(out, 3);
    out.u8(0x61);
    return out.take();
}

std::optional<std::vector<Filter>> read(const swf::Bytes& bytes)
{
    ByteReader reader(bytes);
    return readFilterList(reader);
}

TEST(FilterListTest, ReadsEveryKindWithItsFields)
{
    const auto filters = read(everyKind());
    ASSERT_TRUE(filters);
    ASSERT_EQ(filters->size(), 8u);

    const auto& shadow = std::get<DropShadowFilter>((*filters)[0]);
    EXPECT_EQ(shadow.color, (Rgba{1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(shadow.blur.x, 5.5);
    EXPECT_DOUBLE_EQ(shadow.blur.y, 6.25);
    EXPECT_DOUBLE_EQ(shadow.angle, 0.5);
    EXPECT_DOUBLE_EQ(shadow.distance, 7);
    EXPECT_DOUBLE_EQ(shadow.strength, 1.5);
    EXPECT_TRUE(shadow.inner && shadow.knockout && !shadow.compositeSource);
    EXPECT_EQ(shadow.blur.passes, 2);

    const auto& blur = std::get<BlurFilter>((*filters)[1]);
    EXPECT_DOUBLE_EQ(blur.blur.x, 10);
    EXPECT_DOUBLE_EQ(blur.blur.y, 3);
    EXPECT_EQ(blur.blur.passes, 17);

    const auto& glow = std::get<GlowFilter>((*filters)[2]);
    EXPECT_EQ(glow.color, (Rgba{255, 0, 0, 128}));
    EXPECT_DOUBLE_EQ(glow.strength, 2);
    EXPECT_TRUE(!glow.inner && !glow.knockout && glow.compositeSource);
    EXPECT_EQ(glow.blur.passes, 31);

    const auto& bevel = std::get<BevelFilter>((*filters)[3]);
    EXPECT_EQ(bevel.highlightColor, (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(bevel.shadowColor, (Rgba{0, 0, 255, 255}));
    EXPECT_DOUBLE_EQ(bevel.angle, -1);
    EXPECT_DOUBLE_EQ(bevel.distance, 3);
    EXPECT_DOUBLE_EQ(bevel.strength, 0.75);
    EXPECT_TRUE(bevel.onTop && !bevel.inner && bevel.compositeSource);
    EXPECT_EQ(bevel.blur.passes, 15);

    const auto& gradientGlow = std::get<GradientGlowFilter>((*filters)[4]);
    ASSERT_EQ(gradientGlow.stops.size(), 2u);
    EXPECT_EQ(gradientGlow.stops[1].color, (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(gradientGlow.stops[1].ratio, 255);
    EXPECT_TRUE(gradientGlow.inner && !gradientGlow.onTop);
    EXPECT_EQ(gradientGlow.blur.passes, 1);

    const auto& convolution = std::get<ConvolutionFilter>((*filters)[5]);
    EXPECT_EQ(convolution.columns, 3);
    EXPECT_EQ(convolution.rows, 2);
    EXPECT_DOUBLE_EQ(convolution.divisor, 2);
    EXPECT_DOUBLE_EQ(convolution.bias, 1);
    EXPECT_EQ(convolution.matrix, (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(convolution.defaultColor, (Rgba{9, 8, 7, 6}));
    EXPECT_TRUE(convolution.clamp && !convolution.preserveAlpha);

    const auto& matrix = std::get<ColorMatrixFilter>((*filters)[6]);
    EXPECT_DOUBLE_EQ(matrix.matrix[0], 0);
    EXPECT_DOUBLE_EQ(matrix.matrix[19], 4.75);

    const auto& gradientBevel = std::get<GradientBevelFilter>((*filters)[7]);
    ASSERT_EQ(gradientBevel.stops.size(), 3u);
    EXPECT_EQ(gradientBevel.stops[1].ratio, 128);
    EXPECT_EQ(gradientBevel.stops[1].color, (Rgba{0, 0, 0, 0}));
    EXPECT_TRUE(gradientBevel.knockout && !gradientBevel.inner);
    EXPECT_DOUBLE_EQ(gradientBevel.strength, 3);
}

TEST(FilterListTest, DamagedListsAreRefusedWithoutReadingPastThem)
{
    const swf::Bytes whole = everyKind();
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const swf::Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(read(cut)) << size;
    }
    swf::Bytes unknown = whole;
    unknown[1] = 8;
    EXPECT_FALSE(read(unknown));
    // 255 gradient stops announced, two given.
    swf::BitWriter stops;
    stops.u8(1);
    stops.u8(4);
    stops.u8(255);
    stops.append(swf::Bytes(10, 0));
    EXPECT_FALSE(read(stops.take()));
}

TEST(FilterListTest, OversizedKernelsAreReadPastAndLeftOut)
{
    swf::BitWriter out;
    out.u8(2);
    convolution(out, 255, 255, 255 * 255);
    rgba(out, 0, 0, 0, 0);
    out.u8(0);
    out.u8(1);
    fixed16(out, 2);
    fixed16(out, 2);
    out.u8(1 << 3);
    const auto filters = read(out.take());
    ASSERT_TRUE(filters);
    ASSERT_EQ(filters->size(), 1u);
    EXPECT_TRUE(std::holds_alternative<BlurFilter>(filters->front()));

    swf::BitWriter cut;
    cut.u8(1);
    convolution(cut, 255, 255, 100);
    EXPECT_FALSE(read(cut.take()));
}

TEST(FilterListTest, WeightsThatAreNotNumbersReadAsZero)
{
    swf::BitWriter out;
    out.u8(1);
    out.u8(6);
    for (int i = 0; i < 20; ++i)
        float32(out, i % 2 ? std::nanf("") : INFINITY);
    const auto filters = read(out.take());
    ASSERT_TRUE(filters);
    for (double value : std::get<ColorMatrixFilter>(filters->front()).matrix)
        EXPECT_EQ(value, 0);
}

// Placed objects and button records keep their lists; a damaged list on a button ends its
// records, as any damaged record does.
TEST(FilterListTest, PlacesAndButtonRecordsCarryTheirFilters)
{
    swf::Movie movie(100, 100);
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(0, 0, px(20), px(20), kRed));
    swf::ButtonRecord filtered{swf::kUp | swf::kHitTest, 1, 1};
    filtered.filters = everyKind();
    swf::ButtonRecord damaged{swf::kUp, 1, 2};
    damaged.filters = swf::Bytes{1, 9};
    swf::ButtonBuilder button;
    button.add(filtered).add(damaged).add({swf::kUp, 1, 3});
    movie.tag(swf::kDefineButton2, button.encode2(2));
    swf::Place place;
    place.depth = 1;
    place.character = 1;
    place.filters = everyKind();
    movie.place(place, 3).showFrame();

    std::unique_ptr<Movie> loaded;
    ASSERT_EQ(Movie::load(movie.finish(), loaded), LoadResult::Ok);
    const auto& commands = loaded->timeline().frames.front().commands;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].filters.size(), 8u);
    EXPECT_TRUE(std::holds_alternative<GradientBevelFilter>(commands[0].filters.back()));

    const auto* definition = std::get_if<ButtonDefinition>(loaded->character(2));
    ASSERT_NE(definition, nullptr);
    const auto& up = definition->state(ButtonState::Up).frames.front().commands;
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].filters.size(), 8u);
}

}
}
