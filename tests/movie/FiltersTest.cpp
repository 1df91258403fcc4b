#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "movie/render/Filters.h"
#include "support/MovieTestSupport.h"

namespace movie::test {
namespace {

constexpr std::uint32_t kOpaqueRed = 0xFFFF0000u;
constexpr std::uint32_t kOpaqueGrey = 0xFF808080u;

Pixel unpack(std::uint32_t p)
{
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF),
            static_cast<int>(p >> 24)};
}

bool close(Pixel a, Pixel b, int tolerance = 2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance
           && std::abs(a.a - b.a) <= tolerance;
}

// The filtered image read at the source's coordinates; transparent beyond it.
class Result {
public:
    explicit Result(FilteredImage image) : image_(std::move(image)) {}

    Pixel at(int x, int y) const
    {
        const int column = x - image_.offsetX;
        const int row = y - image_.offsetY;
        if (column < 0 || row < 0 || column >= image_.width || row >= image_.height)
            return {};
        return unpack(image_.pixels[static_cast<std::size_t>(row * image_.width + column)]);
    }

    const FilteredImage& image() const { return image_; }

private:
    FilteredImage image_;
};

// An object that is one `size` × `size` square filling its buffer.
Result filterSquare(const std::vector<Filter>& filters, FilterScale scale = {}, std::uint32_t color = kOpaqueRed, int size = 8)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size), color);
    auto image = applyFilters({pixels.data(), size, size, size * 4}, filters, scale);
    EXPECT_TRUE(image);
    if (!image)
        return Result({});
    for (std::uint32_t p : image->pixels) {
        const Pixel c = unpack(p);
        EXPECT_TRUE(c.r <= c.a && c.g <= c.a && c.b <= c.a) << "not premultiplied: " << c;
    }
    return Result(std::move(*image));
}

FilterBlur noBlur()
{
    return {0, 0, 1};
}

TEST(FiltersTest, MarginsCoverWhereEachFilterSpreads)
{
    BlurFilter blur;
    BlurFilter highBlur;
    highBlur.blur.passes = 3;
    DropShadowFilter shadow;
    shadow.blur = noBlur();
    shadow.angle = 0;
    DropShadowFilter innerShadow = shadow;
    innerShadow.inner = true;
    BevelFilter outerBevel;
    outerBevel.blur = noBlur();
    outerBevel.angle = 0;
    outerBevel.distance = 1;
    outerBevel.inner = false;
    const struct {
        const char* name;
        std::vector<Filter> filters;
        FilterScale scale;
        FilterMargins expected;
    } cases[] = {
        {"blur of 4 reaches 2", {blur}, {}, {2, 2, 2, 2}},
        {"three passes", {highBlur}, {}, {6, 6, 6, 6}},
        {"on screen at twice the size", {blur}, {2, 1}, {4, 2, 4, 2}},
        {"shadow thrown right", {shadow}, {}, {0, 0, 4, 0}},
        {"inner shadow", {innerShadow}, {}, {}},
        {"outer bevel both ways", {outerBevel}, {}, {1, 0, 1, 0}},
        {"colour matrix", {ColorMatrixFilter{}}, {}, {}},
        {"a chain adds up", {blur, shadow}, {}, {2, 2, 6, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterMargins m = filterMargins(c.filters, c.scale);
        EXPECT_EQ(m.left, c.expected.left);
        EXPECT_EQ(m.top, c.expected.top);
        EXPECT_EQ(m.right, c.expected.right);
        EXPECT_EQ(m.bottom, c.expected.bottom);
    }
}

// A box 4 pixels wide weighs the pixel and its neighbours fully and the next ones by half.
TEST(FiltersTest, BlurSpreadsCoverageWithoutLosingAny)
{
    BlurFilter blur;
    const struct {
        double scale;
        int x;
        int alpha;
    } cases[] = {
        {1, 4, 255}, {1, 0, 159}, {1, -1, 96}, {1, -2, 32},
        // Twice the size on screen: a box of 8 over a square of 16.
        {2, 8, 255}, {2, 0, 143}, {2, -1, 112}, {2, -4, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " x " << c.x);
        const int size = static_cast<int>(8 * c.scale);
        const Result result = filterSquare({blur}, {c.scale, c.scale}, kOpaqueRed, size);
        const Pixel p = result.at(c.x, size / 2);
        EXPECT_NEAR(p.a, c.alpha, 1);
        EXPECT_EQ(p.r, p.a);
    }
    blur.blur.passes = 3;
    const Result result = filterSquare({blur});
    long total = 0;
    for (std::uint32_t p : result.image().pixels)
        total += p >> 24;
    EXPECT_NEAR(total, 64 * 255, 64 * 255 / 100);
    EXPECT_GT(result.at(-5, 4).a, 0);

    // Boxes wider than 256 pixels keep their sums in 32 bits: 64 opaque pixels over 510.
    BlurFilter wide;
    wide.blur = {255, 0, 1};
    const Result spread = filterSquare({wide}, {2, 2}, kOpaqueRed, 64);
    EXPECT_EQ(spread.image().width, 64 + 2 * 255);
    EXPECT_NEAR(spread.at(32, 4).a, 32, 1);
    EXPECT_NEAR(spread.at(-190, 4).a, 32, 1);
    EXPECT_EQ(spread.at(-255, 4).a, 0);
}

// A sharp shadow of the 8 × 8 square thrown 4 pixels right.
TEST(FiltersTest, DropShadowVariants)
{
    const Pixel red{255, 0, 0, 255};
    const Pixel black{0, 0, 0, 255};
    const Pixel none{};
    const struct {
        const char* name;
        bool inner;
        bool knockout;
        bool hideObject;
        Pixel left;    // object only
        Pixel middle;  // object and shadow
        Pixel right;   // shadow only
    } cases[] = {
        {"under the object", false, false, false, red, red, black},
        {"knocked out", false, true, false, none, none, black},
        {"object hidden", false, false, true, none, black, black},
        {"inner", true, false, false, black, red, none},
        {"inner knocked out", true, true, false, black, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DropShadowFilter shadow;
        shadow.blur = noBlur();
        shadow.angle = 0;
        shadow.inner = c.inner;
        shadow.knockout = c.knockout;
        shadow.compositeSource = !c.hideObject;
        const Result result = filterSquare({shadow});
        EXPECT_TRUE(close(result.at(1, 3), c.left)) << result.at(1, 3);
        EXPECT_TRUE(close(result.at(6, 3), c.middle)) << result.at(6, 3);
        EXPECT_TRUE(close(result.at(10, 3), c.right)) << result.at(10, 3);
    }
}

// The glow's coverage is the blurred square's: 96 one pixel out, 159 on the edge.
TEST(FiltersTest, GlowVariants)
{
    const struct {
        const char* name;
        bool inner;
        bool knockout;
        double strength;
        Pixel edge;
        Pixel outside;
        Pixel centre;
    } cases[] = {
        {"outer", false, false, 1, {255, 0, 0, 255}, {0, 96, 0, 96}, {255, 0, 0, 255}},
        {"strong", false, false, 2, {255, 0, 0, 255}, {0, 192, 0, 192}, {255, 0, 0, 255}},
        {"knocked out", false, true, 1, {0, 0, 0, 0}, {0, 96, 0, 96}, {0, 0, 0, 0}},
        {"inner", true, false, 1, {159, 96, 0, 255}, {0, 0, 0, 0}, {255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlowFilter glow;
        glow.color = {0, 255, 0, 255};
        glow.blur = {4, 4, 1};
        glow.strength = c.strength;
        glow.inner = c.inner;
        glow.knockout = c.knockout;
        const Result result = filterSquare({glow});
        EXPECT_TRUE(close(result.at(0, 4), c.edge)) << result.at(0, 4);
        EXPECT_TRUE(close(result.at(-1, 4), c.outside)) << result.at(-1, 4);
        EXPECT_TRUE(close(result.at(4, 4), c.centre)) << result.at(4, 4);
    }
}

// Lit from the left, one pixel deep and sharp: white on the left edge, black on the right.
TEST(FiltersTest, BevelVariants)
{
    const Pixel white{255, 255, 255, 255};
    const Pixel black{0, 0, 0, 255};
    const Pixel grey{128, 128, 128, 255};
    const Pixel none{};
    const struct {
        const char* name;
        bool inner;
        bool onTop;
        bool knockout;
        Pixel outLeft, inLeft, middle, inRight, outRight;
    } cases[] = {
        {"inner", true, false, false, none, white, grey, black, none},
        {"outer", false, false, false, white, grey, grey, grey, black},
        {"full", false, true, false, white, white, grey, black, black},
        {"inner knocked out", true, false, true, none, white, none, black, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BevelFilter bevel;
        bevel.blur = noBlur();
        bevel.angle = 0;
        bevel.distance = 1;
        bevel.inner = c.inner;
        bevel.onTop = c.onTop;
        bevel.knockout = c.knockout;
        const Result result = filterSquare({bevel}, {}, kOpaqueGrey);
        EXPECT_TRUE(close(result.at(-1, 4), c.outLeft)) << result.at(-1, 4);
        EXPECT_TRUE(close(result.at(0, 4), c.inLeft)) << result.at(0, 4);
        EXPECT_TRUE(close(result.at(4, 4), c.middle)) << result.at(4, 4);
        EXPECT_TRUE(close(result.at(7, 4), c.inRight)) << result.at(7, 4);
        EXPECT_TRUE(close(result.at(8, 4), c.outRight)) << result.at(8, 4);
    }
}

TEST(FiltersTest, GradientEffectsColourByTheRamp)
{
    GradientGlowFilter glow;
    glow.stops = {{0, {0, 0, 255, 0}}, {255, {0, 0, 255, 255}}};
    glow.blur = {4, 4, 1};
    glow.distance = 0;
    Result result = filterSquare({glow});
    EXPECT_TRUE(close(result.at(-1, 4), {0, 0, 96, 96})) << result.at(-1, 4);
    EXPECT_TRUE(close(result.at(4, 4), {255, 0, 0, 255})) << result.at(4, 4);

    // Highlight at ratio 0, a clear base at 128, shadow at 255.
    GradientBevelFilter bevel;
    bevel.stops = {{0, {255, 255, 255, 255}}, {128, {0, 0, 0, 0}}, {255, {0, 0, 0, 255}}};
    bevel.blur = noBlur();
    bevel.angle = 0;
    bevel.distance = 1;
    bevel.inner = true;
    result = filterSquare({bevel}, {}, kOpaqueGrey);
    EXPECT_TRUE(close(result.at(0, 4), {255, 255, 255, 255})) << result.at(0, 4);
    EXPECT_TRUE(close(result.at(4, 4), {128, 128, 128, 255})) << result.at(4, 4);
    EXPECT_TRUE(close(result.at(7, 4), {0, 0, 0, 255})) << result.at(7, 4);
}

ConvolutionFilter rowAverage()
{
    ConvolutionFilter filter;
    filter.columns = 3;
    filter.rows = 1;
    filter.matrix = {1, 1, 1};
    filter.divisor = 3;
    filter.preserveAlpha = false;
    return filter;
}

TEST(FiltersTest, ConvolutionAtTheEdges)
{
    ConvolutionFilter clamped = rowAverage();
    EXPECT_TRUE(close(filterSquare({clamped}).at(0, 4), {255, 0, 0, 255}));

    ConvolutionFilter transparentEdge = rowAverage();
    transparentEdge.clamp = false;
    EXPECT_TRUE(close(filterSquare({transparentEdge}).at(0, 4), {170, 0, 0, 170}));

    ConvolutionFilter blueEdge = transparentEdge;
    blueEdge.defaultColor = {0, 0, 255, 255};
    EXPECT_TRUE(close(filterSquare({blueEdge}).at(0, 4), {170, 0, 85, 255}));

    // Colour only, with a bias; the alpha stays.
    ConvolutionFilter identity;
    identity.columns = 1;
    identity.rows = 1;
    identity.matrix = {0.5};
    identity.bias = 20;
    identity.preserveAlpha = true;
    EXPECT_TRUE(close(filterSquare({identity}, {}, 0x80800000u).at(4, 4), {74, 10, 10, 128}));
}

TEST(FiltersTest, ColourMatrixWorksOnStraightColour)
{
    ColorMatrixFilter swap;
    swap.matrix = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_TRUE(close(filterSquare({swap}).at(4, 4), {0, 0, 255, 255}));

    // Half-transparent black with full red added: straight red, so half red once premultiplied.
    ColorMatrixFilter addRed;
    addRed.matrix[4] = 255;
    EXPECT_TRUE(close(filterSquare({addRed}, {}, 0x80000000u).at(4, 4), {128, 0, 0, 128}));

    // An alpha offset shows what was clear, blur margins included.
    ColorMatrixFilter opaque;
    opaque.matrix[19] = 255;
    const Result result = filterSquare({BlurFilter{}, opaque});
    EXPECT_EQ(result.at(-2, -2).a, 255);
}

TEST(FiltersTest, HostileValuesStayBounded)
{
    std::vector<std::uint32_t> pixels(16, kOpaqueRed);
    const Canvas source{pixels.data(), 4, 4, 16};
    BlurFilter huge;
    huge.blur = {1e9, 1e9, 31};
    EXPECT_FALSE(applyFilters(source, std::vector<Filter>{huge}, {64, 64})) << "too large to make";
    EXPECT_FALSE(applyFilters({pixels.data(), 0, 4, 16}, std::vector<Filter>{BlurFilter{}}, {}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    DropShadowFilter wild;
    wild.distance = 1e300;
    wild.angle = nan;
    wild.strength = -5;
    GlowFilter noNumber;
    noNumber.blur = {nan, -4, -3};
    noNumber.strength = nan;
    for (FilterScale scale : {FilterScale{nan, nan}, FilterScale{-1, 0}, FilterScale{1, 1}}) {
        const auto image = applyFilters(source, std::vector<Filter>{wild, noNumber}, scale);
        ASSERT_TRUE(image);
        EXPECT_TRUE(close(Result(*image).at(0, 0), {255, 0, 0, 255}));
    }
}

}
}
