/*
 * Renders one-frame movies that fill a rectangle with a bitmap fill, then checks stage pixels
 * against known colours. A Scene lists raw definition tags, the fill, stage size, version,
 * background, an optional colour transform and an optional full-stage underlay. build() turns it
 * into a movie with the underlay at depth 1 and the filled rectangle, character 100, at depth 2,
 * and draw() renders that movie at the stage size. The placed() matrices choose how many device
 * pixels one bitmap pixel covers, so the tests sample at texel centres.
 */
#include <gtest/gtest.h>

#include <optional>

#include "support/MovieTestSupport.h"
#include "support/SwfBitmapWriter.h"

namespace movie::test {
namespace {

// One definition tag, written into the movie before any shape, so that fills can name its
// character id.
struct Tag {
    std::uint16_t code = 0;
    swf::Bytes body;
};

// The tests initialise it in field order; e.g. {tags, fill, 80, 40} sets width and height and
// keeps version 8 and the black background.
struct Scene {
    std::vector<Tag> tags;
    swf::Fill fill;
    int width = 40;  // stage and filled rectangle, in pixels
    int height = 40;
    int version = 8;
    swf::Color background = kBlack;
    // Applied only to the filled rectangle's place, never to the underlay.
    std::optional<swf::ColorTransform> colors;
    std::optional<swf::Fill> underlay;  // drawn full-stage below the bitmap
};

swf::Bytes build(const Scene& scene)
{
    // Frame rate 12. The version decides whether unsmoothed fills are honoured; see
    // SmoothingBlendsNeighboursOnlyWhereTheFileAsksForIt.
    swf::Movie movie(scene.width, scene.height, 12, scene.version);
    movie.background(scene.background);
    for (const auto& tag : scene.tags)
        movie.tag(tag.code, tag.body);
    if (scene.underlay) {
        swf::ShapeBuilder under;
        // Character 101 at depth 1, below the bitmap rectangle at depth 2.
        under.fill1(under.addFill(*scene.underlay)).rectangle(0, 0, px(scene.width), px(scene.height));
        movie.defineShape(101, under).placeObject(1, 101);
    }
    swf::ShapeBuilder shape;
    shape.fill1(shape.addFill(scene.fill)).rectangle(0, 0, px(scene.width), px(scene.height));
    movie.defineShape(100, shape);
    swf::Place place;
    place.depth = 2;
    place.character = 100;
    place.colorTransform = scene.colors;
    movie.place(place).showFrame();
    return movie.finish();
}

Image draw(const Scene& scene) { return renderMovie(build(scene), scene.width, scene.height); }

swf::Image solidImage(int width, int height, swf::Color color)
{
    return {width, height, std::vector<swf::Color>(static_cast<std::size_t>(width * height), color)};
}

// `pixelsPerTexel` device pixels a bitmap pixel, bitmap corner at (x, y) pixels.
swf::Matrix placed(double pixelsPerTexel, double x = 0, double y = 0)
{
    // Twenty twips make one device pixel, so a scale of 20 · pixelsPerTexel stretches one bitmap
    // pixel over pixelsPerTexel pixels. For example, placed(20) spreads a 2 × 2 bitmap over the
    // whole 40 × 40 stage.
    return swf::Matrix::scale(20 * pixelsPerTexel, 20 * pixelsPerTexel, px(x), px(y));
}

constexpr swf::Color kHalfWhite{255, 255, 255, 128};
constexpr swf::Color kYellow{255, 255, 0};

TEST(BitmapTest, LosslessFormatsKeepTheirColours)
{
    struct Case {
        const char* name;
        std::uint16_t code;
        int format;
        bool alpha;
    };
    // Format 3 is paletted, 4 is 15-bit, and 5 is 24-bit, or 32-bit with alpha; format 4 appears
    // here only without alpha.
    const Case cases[] = {
        {"paletted", swf::kDefineBitsLossless, 3, false},   {"15-bit", swf::kDefineBitsLossless, 4, false},
        {"24-bit", swf::kDefineBitsLossless, 5, false},     {"paletted alpha", swf::kDefineBitsLossless2, 3, true},
        {"32-bit alpha", swf::kDefineBitsLossless2, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fourth pixel is half-transparent white where the format carries alpha, and opaque
        // yellow where it does not.
        const swf::Color last = c.alpha ? kHalfWhite : kYellow;
        const swf::Image image{2, 2, {kRed, kGreen, kBlue, last}};
        // Paletted bodies get the four colours as a table indexed 0..3, one index per pixel.
        const swf::Bytes body = c.format == 3 ? swf::palettedBody(1, 2, 2, image.pixels, {0, 1, 2, 3}, c.alpha)
                                              : swf::losslessBody(1, image, c.format, c.alpha);
        // With 20 × 20 pixels per texel, (10, 10), (30, 10), (10, 30) and (30, 30) are the centres
        // of the four bitmap pixels.
        const Image out = draw({{{c.code, body}}, swf::bitmapFill(1, placed(20), false, false)});
        EXPECT_TRUE(near(out.at(10, 10), kRed)) << out.at(10, 10);
        EXPECT_TRUE(near(out.at(30, 10), kGreen)) << out.at(30, 10);
        EXPECT_TRUE(near(out.at(10, 30), kBlue)) << out.at(10, 30);
        // Half-transparent white over black.
        const swf::Color expected = c.alpha ? swf::Color{128, 128, 128} : kYellow;
        EXPECT_TRUE(near(out.at(30, 30), expected)) << out.at(30, 30);
    }
}

TEST(BitmapTest, PaletteIndicesPastTheTableDrawNothing)
{
    // A two-colour palette indexed by 0, 1, 2 and 255; the last two point past the table.
    const swf::Bytes body = swf::palettedBody(1, 2, 2, {kRed, kGreen}, {0, 1, 2, 255}, false);
    // A white background, so pixels that draw nothing show white rather than blending into black.
    const Image out = draw({{{swf::kDefineBitsLossless, body}}, swf::bitmapFill(1, placed(20), false, false),
                            40, 40, 8, kWhite});
    EXPECT_TRUE(near(out.at(10, 10), kRed));
    EXPECT_TRUE(near(out.at(30, 10), kGreen));
    EXPECT_TRUE(near(out.at(10, 30), kWhite)) << out.at(10, 30);
    EXPECT_TRUE(near(out.at(30, 30), kWhite)) << out.at(30, 30);
}

TEST(BitmapTest, JpegTagVariantsDecode)
{
    constexpr swf::Color kBrick{200, 60, 30};
    const swf::Image image = solidImage(16, 16, kBrick);
    const swf::Bytes jpeg = swf::encodeJpeg(image);
    const swf::SplitJpeg split = swf::splitJpeg(jpeg);
    // FF D9 FF D8 are the JPEG end-of-image and start-of-image markers, prepended to the real
    // stream.
    swf::Bytes strayHeader = jpeg;
    strayHeader.insert(strayHeader.begin(), {0xFF, 0xD9, 0xFF, 0xD8});
    struct Case {
        const char* name;
        std::vector<Tag> tags;
    };
    // The "tables and image apart" case splits one encoded JPEG into a JPEGTables tag and a
    // DefineBits body, which must be joined to decode. JPEG3 adds an alpha plane taken from the
    // opaque image.
    const Case cases[] = {
        {"JPEG2", {{swf::kDefineBitsJpeg2, swf::jpegBody(1, jpeg)}}},
        {"JPEG2 with the old stray end-start header", {{swf::kDefineBitsJpeg2, swf::jpegBody(1, strayHeader)}}},
        {"tables and image apart",
         {{swf::kJpegTables, split.tables}, {swf::kDefineBits, swf::jpegBody(1, split.image)}}},
        {"JPEG3", {{swf::kDefineBitsJpeg3, swf::jpeg3Body(1, jpeg, image)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // placed(2) stretches the 16 × 16 image to 32 pixels. (16, 16) is well inside it, and the
        // tolerance of 6 allows for JPEG loss.
        const Image out = draw({c.tags, swf::bitmapFill(1, placed(2), false, true)});
        EXPECT_TRUE(near(out.at(16, 16), kBrick, 6)) << out.at(16, 16);
    }
}

TEST(BitmapTest, JpegAlphaPlaneBlendsOverWhatIsBelow)
{
    swf::Image image = solidImage(16, 16, kRed);
    // Columns 8..15 get alpha 64, about a quarter; the left half stays opaque.
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            image.at(x, y).a = 64;
    // On an 80 × 40 stage with placed(5), the 16-texel image covers all 80 pixels across, so x
    // from 40 up is the translucent half.
    Scene scene{{{swf::kDefineBitsJpeg3, swf::jpeg3Body(1, swf::encodeJpeg(image), image)}},
                swf::bitmapFill(1, placed(5), false, false), 80, 40};
    // Gradient space is 32768 twips wide, so this scale makes it 80 · 20 twips wide, running black
    // to white across the stage and centred at x = 40.
    scene.underlay = swf::Fill::linear(swf::Matrix::scale(80.0 * 20 / 32768, 1, px(40), 0), {{0, kBlack}, {255, kWhite}});
    const Image out = draw(scene);
    // The same scene with a fully transparent fill, rendered to measure the underlay alone at each
    // sample.
    Scene plain = scene;
    plain.fill = swf::Fill::solid({0, 0, 0, 0});
    const Image below = draw(plain);

    EXPECT_TRUE(near(out.at(20, 20), kRed, 6)) << out.at(20, 20);
    for (int x : {45, 60, 75}) {
        SCOPED_TRACE(x);
        const Pixel under = below.at(x, 20);
        ASSERT_GT(under.g, 60);  // the gradient really is there
        const Pixel p = out.at(x, 20);
        // Red at alpha 64 keeps 64 of its 255 and lets 191 / 255 of the underlay through.
        EXPECT_NEAR(p.r, 255 * 64 / 255 + under.r * 191 / 255, 6);
        EXPECT_NEAR(p.g, under.g * 191 / 255, 6);
        EXPECT_NEAR(p.b, under.b * 191 / 255, 6);
    }
}

TEST(BitmapTest, ClippedFillsStretchTheEdgesWhileRepeatingFillsTile)
{
    // Red and blue bitmap pixels, 10 device pixels each, starting at x = 20.
    const swf::Bytes body = swf::losslessBody(1, {2, 1, {kRed, kBlue}}, 5, false);
    struct Case {
        bool repeat;
        int x;
        swf::Color expected;
    };
    // Clipped fills repeat the edge texel beyond either end: red left of 20, blue from 30 on.
    // Repeating fills have a 20-pixel period starting at 20. So x = 5 sits 5 into a period (red),
    // x = 15 sits at 15 (blue), and x = 45 sits at 5 again (red).
    const Case cases[] = {
        {false, 5, kRed}, {false, 25, kRed}, {false, 35, kBlue}, {false, 55, kBlue}, {false, 75, kBlue},
        {true, 5, kRed},   {true, 15, kBlue},  {true, 35, kBlue},  {true, 45, kRed},   {true, 55, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "repeat " << c.repeat << " x " << c.x);
        const Image out = draw({{{swf::kDefineBitsLossless, body}}, swf::bitmapFill(1, placed(10, 20, 0), c.repeat, false),
                                80, 20});
        EXPECT_TRUE(near(out.at(c.x, 10), c.expected)) << out.at(c.x, 10);
        EXPECT_TRUE(near(out.at(c.x, 0), c.expected)) << "rows beyond the bitmap too";
    }
}

TEST(BitmapTest, SmoothingBlendsNeighboursOnlyWhereTheFileAsksForIt)
{
    const swf::Bytes body = swf::losslessBody(1, {2, 1, {kRed, kBlue}}, 5, false);
    struct Case {
        int version;
        bool smooth;
        bool blended;
    };
    // Files before version 8 cannot ask for unsmoothed fills.
    const Case cases[] = {{8, true, true}, {8, false, false}, {7, true, true}, {7, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " smooth " << c.smooth);
        const Image out = draw({{{swf::kDefineBitsLossless, body}}, swf::bitmapFill(1, placed(10), false, c.smooth),
                                20, 10, c.version});
        // Either side of the edge between the two pixels.
        const Pixel left = out.at(9, 5);
        const Pixel right = out.at(10, 5);
        // Pixel 9's centre, 9.5, is texel coordinate 0.95. Between texel centres 0.5 and 1.5 that
        // weights blue 0.45, giving red ≈ 255 · 0.55 ≈ 140 and blue ≈ 115. Pixel 10 mirrors this.
        if (c.blended) {
            EXPECT_NEAR(left.r, 140, 4) << left;
            EXPECT_NEAR(left.b, 115, 4) << left;
            EXPECT_NEAR(right.r, 115, 4) << right;
            EXPECT_NEAR(right.b, 140, 4) << right;
        } else {
            EXPECT_TRUE(near(left, kRed)) << left;
            EXPECT_TRUE(near(right, kBlue)) << right;
        }
        // Clipped fills hold the edge colours towards the outside.
        EXPECT_TRUE(near(out.at(2, 5), kRed)) << out.at(2, 5);
        EXPECT_TRUE(near(out.at(17, 5), kBlue)) << out.at(17, 5);
    }
}

TEST(BitmapTest, ColourTransformAppliesToBitmapPixels)
{
    // The second pixel is half-transparent blue, which the 32-bit format with alpha keeps.
    const swf::Image image{2, 1, {{200, 40, 0, 255}, {0, 0, 255, 128}}};
    Scene scene{{{swf::kDefineBitsLossless2, swf::losslessBody(1, image, 5, true)}},
                swf::bitmapFill(1, placed(10), false, false), 20, 10};
    // Fields are the red, green, blue and alpha multipliers in 1/256, then the red, green, blue
    // and alpha offsets. Red halves (200 → 100) and green gains 100 (40 → 140).
    scene.colors = swf::ColorTransform{128, 256, 256, 256, 0, 100, 0, 0};
    const Image out = draw(scene);
    EXPECT_TRUE(near(out.at(5, 5), {100, 140, 0})) << out.at(5, 5);
    // (0, 100, 255) at half alpha over black.
    EXPECT_TRUE(near(out.at(15, 5), {0, 50, 128})) << out.at(15, 5);

    // An alpha multiplier of 0 hides the rectangle, leaving the black background.
    scene.colors = swf::ColorTransform{256, 256, 256, 0, 0, 0, 0, 0};
    const Image hidden = draw(scene);
    EXPECT_TRUE(near(hidden.at(5, 5), kBlack)) << hidden.at(5, 5);
}

TEST(BitmapTest, ColourTransformsSeeTheJpegColoursUnderItsAlphaPlane)
{
    // Left half invisible, right half nearly so; the alpha offset brings both back whole.
    const swf::Color olive{200, 100, 50};
    swf::Image image = solidImage(16, 16, olive);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.at(x, y).a = x < 8 ? 0 : 3;
    // Both nearest and smoothed sampling must give the same result.
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        Scene scene{{{swf::kDefineBitsJpeg3, swf::jpeg3Body(1, swf::encodeJpeg(image), image)}},
                    swf::bitmapFill(1, placed(5), false, smooth), 80, 40};
        // Premultiplied by alpha 0 or 3, olive would be lost or cut to a few levels. Getting olive
        // back after adding 255 to alpha needs the straight JPEG colour.
        scene.colors = swf::ColorTransform{256, 256, 256, 256, 0, 0, 0, 255};
        const Image out = draw(scene);
        EXPECT_TRUE(near(out.at(20, 20), olive, 8)) << out.at(20, 20);
        EXPECT_TRUE(near(out.at(60, 20), olive, 8)) << out.at(60, 20);
    }
}

TEST(BitmapTest, FillsNamingNoBitmapDrawNothing)
{
    const swf::Bytes body = swf::losslessBody(1, solidImage(2, 2, kRed), 5, false);
    for (std::uint16_t id : {2, 100}) {
        SCOPED_TRACE(id);
        // Id 100 names a shape, not a bitmap.
        Scene scene{{{swf::kDefineBitsLossless, body}}, swf::bitmapFill(id, placed(20), true, true), 40, 40, 8, kWhite};
        // A fully transparent underlay, so the white background must still show wherever the fill
        // draws nothing.
        scene.underlay = swf::Fill::solid({0, 0, 0, 0});
        const Image out = draw(scene);
        EXPECT_TRUE(near(out.at(20, 20), kWhite)) << out.at(20, 20);
    }
}

}
}
