/*
 * Exercises the script-facing BitmapData class and the pixel routines beneath it. The fixture
 * builds a small version 8 movie, loads it into a Player and keeps the root timeline's script
 * object. Tests then construct flash.display.BitmapData, call its methods through the script
 * Machine, and read pixels back with getPixel32 or from a rendered stage buffer. Stage checks call
 * redraw(), which renders into the fixture's 100 × 100 buffer, before shown() reads it. The
 * BitmapPixelsTest cases call the BitmapPixels and BitmapNoise functions directly on Bitmap
 * structs, with no movie.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "movie/render/BitmapNoise.h"
#include "movie/render/BitmapPixels.h"
#include "movie/script/MovieHost.h"
#include "support/MovieTestSupport.h"
#include "support/SwfBitmapWriter.h"
#include "support/SwfScriptWriter.h"

namespace movie::test {
namespace {

// Tag code of the SWF ExportAssets tag, which binds a character id to a name so that loadBitmap
// can find the bitmap as "tile".
constexpr std::uint16_t kExportAssets = 56;

// A version 8 movie of 100 × 100 white pixels with a 2 × 2 bitmap exported as "tile"
// (red, green / blue, half-transparent white), loaded, its root's scripts at hand.
class BitmapDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        swf::Movie movie(100, 100);
        movie.background(kWhite);
        swf::Image image{2, 2, {kRed, kGreen, kBlue, swf::Color{255, 255, 255, 128}}};
        // Character id 5, format 5 (32-bit pixels), with alpha; the export body below must name
        // the same id 5.
        movie.tag(swf::kDefineBitsLossless2, swf::losslessBody(5, image, 5, true), true);
        // ExportAssets body: a little-endian count of 1, then id 5 as two bytes, then the
        // null-terminated name appended below.
        swf::Bytes exports{1, 0, 5, 0};
        for (const char c : std::string_view("tile"))
            exports.push_back(static_cast<std::uint8_t>(c));
        exports.push_back(0);
        movie.tag(kExportAssets, exports);
        movie.showFrame();
        player = std::make_unique<Player>();
        // A fatal assertion in SetUp ends the test before root is read if the movie fails to load.
        ASSERT_EQ(player->load(movie.finish()), LoadResult::Ok);
        // The root clip's script object is the target of attachBitmap, beginBitmapFill and
        // createEmptyMovieClip in the tests.
        root = player->scripts()->objectOf(const_cast<Playhead&>(*player->mainTimeline()));
    }

    script::Machine& machine() { return player->scripts()->machine(); }
    script::Value call(const script::Value& self, const char* method, std::vector<script::Value> args)
    {
        return machine().callMethod(self, method, args);
    }
    script::Value bitmapClass()
    {
        script::Machine& m = machine();
        // Walks global.flash.display.BitmapData on every call, so the class comes from the loaded
        // movie's realm.
        return m.get(m.get(m.get(m.realm().global, "flash"), "display"), "BitmapData");
    }
    script::Value newBitmap(std::vector<script::Value> args) { return machine().construct(bitmapClass(), args); }
    std::uint32_t pixel32(const script::Value& bitmap, const script::Value& x, const script::Value& y)
    {
        // toInt32 yields a signed value; casting it to uint32 lets colours with alpha above 0x7F
        // compare equal to hex constants such as 0xFF0000FF.
        return static_cast<std::uint32_t>(machine().toInt32(call(bitmap, "getPixel32", {x, y})));
    }
    script::Value rectangle(double x, double y, double width, double height)
    {
        // The BitmapData methods are handed a plain object carrying the four rectangle fields, so
        // the tests need no Rectangle class.
        script::Object* rect = machine().newObject();
        machine().set(rect, "x", x);
        machine().set(rect, "y", y);
        machine().set(rect, "width", width);
        machine().set(rect, "height", height);
        return rect;
    }
    // The stage's colour at a pixel, and whether the last frame redrew anything.
    std::uint32_t shown(int x, int y) { return pixels[static_cast<std::size_t>(y) * 100 + x] & 0xFFFFFF; }
    // A stride of 400 is 100 pixels of 4 bytes each. renderUpdate returns the regions it redrew,
    // so an empty result means the frame changed nothing on screen.
    bool redraw() { return !player->renderUpdate(pixels.data(), 100, 100, 400).empty(); }

    std::unique_ptr<Player> player;
    script::Object* root = nullptr;
    // Stage buffer, row-major, one uint32 per pixel; shown() reads it after each redraw().
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(100 * 100);
};

TEST_F(BitmapDataTest, AnAttachedBitmapShowsItsPixelsAndEveryLaterChangeUntilDisposed)
{
    // A 10 × 10 opaque bitmap filled with ARGB 0xFF0000FF: alpha FF and blue FF, which is why
    // shown(5, 5) reads 0x0000FF.
    const script::Value bitmap = newBitmap({10, 10, false, double{0xFF0000FF}});
    call(root, "attachBitmap", {bitmap, 1});
    redraw();
    EXPECT_EQ(shown(5, 5), 0x0000FFu);
    // Beyond the 10-pixel bitmap the white background still shows.
    EXPECT_EQ(shown(15, 5), 0xFFFFFFu);
    EXPECT_TRUE(machine().toBoolean(call(root, "hitTest", {5, 5, true})));
    EXPECT_EQ(machine().toNumber(machine().get(root, "_width")), 10);

    // Covers 5..10 on both axes, the bitmap's lower-right quarter; (2, 2) lies outside it and
    // keeps the blue.
    call(bitmap, "fillRect", {rectangle(5, 5, 5, 5), double{0xFF00FF00}});
    EXPECT_TRUE(redraw());
    EXPECT_EQ(shown(7, 7), 0x00FF00u);
    EXPECT_EQ(shown(2, 2), 0x0000FFu);

    call(bitmap, "setPixel", {0, 0, 0xFF0000});
    EXPECT_TRUE(redraw());
    EXPECT_EQ(shown(0, 0), 0xFF0000u);

    // After dispose the bitmap clip draws nothing, so the stage turns white again, and the next
    // redraw has nothing left to change.
    call(bitmap, "dispose", {});
    EXPECT_TRUE(redraw());
    EXPECT_EQ(shown(7, 7), 0xFFFFFFu);
    EXPECT_FALSE(redraw());
}

TEST_F(BitmapDataTest, ABitmapFillTilesThroughItsMatrixAndFollowsChangesToTheBitmap)
{
    // Finds the bitmap by the export name set in SetUp. Pixel (0, 1) is the third image pixel,
    // blue; (1, 1) is the half-transparent white with alpha 0x80.
    const script::Value bitmap = call(bitmapClass(), "loadBitmap", {machine().string("tile")});
    ASSERT_TRUE(bitmap.isObject());
    EXPECT_EQ(pixel32(bitmap, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(pixel32(bitmap, 1, 1) >> 24, 0x80u);

    // Each bitmap pixel covers 10 × 10 stage pixels; the fill tiles over 0..40.
    script::Object* matrix = machine().newObject();
    for (const auto& [name, value] : {std::pair{"a", 10}, {"b", 0}, {"c", 0}, {"d", 10}, {"tx", 0}, {"ty", 0}})
        machine().set(matrix, name, value);
    call(root, "beginBitmapFill", {bitmap, matrix});
    call(root, "moveTo", {0, 0});
    // The filled square spans 0..40, twice the 20-pixel tile, so the fill repeats once on each
    // axis.
    for (const auto& [x, y] : {std::pair{40, 0}, {40, 40}, {0, 40}})
        call(root, "lineTo", {x, y});
    call(root, "endFill", {});
    redraw();
    // Stage (x, y) maps to bitmap ((x / 10) mod 2, (y / 10) mod 2). So (15, 5) is column 1, row 0,
    // green; (25, 15) wraps to column 0, row 1, blue; (45, 5) lies outside the drawn square.
    EXPECT_EQ(shown(5, 5), 0xFF0000u);
    EXPECT_EQ(shown(15, 5), 0x00FF00u);
    EXPECT_EQ(shown(25, 15), 0x0000FFu);  // the next tile
    EXPECT_EQ(shown(45, 5), 0xFFFFFFu);

    // Blackens bitmap pixel (0, 0). Both its first copy at (5, 5) and its repeat at (25, 25) must
    // change, so the fill has to follow the bitmap's current pixels.
    call(bitmap, "setPixel32", {0, 0, double{0xFF000000}});
    EXPECT_TRUE(redraw());
    EXPECT_EQ(shown(5, 5), 0x000000u);
    EXPECT_EQ(shown(25, 25), 0x000000u);
}

TEST_F(BitmapDataTest, DrawRendersAClipThroughTheMatrixWithinTheClipRectangle)
{
    // A 10 × 10 red square drawn into a new clip at depth 1.
    script::Object* clip = call(root, "createEmptyMovieClip", {machine().string("clip"), 1}).asObject();
    call(clip, "beginFill", {0xFF0000});
    call(clip, "moveTo", {0, 0});
    for (const auto& [x, y] : {std::pair{10, 0}, {10, 10}, {0, 10}})
        call(clip, "lineTo", {x, y});
    call(clip, "endFill", {});
    machine().set(clip, "_x", 50);  // its own place does not count

    // A 20 × 20 transparent bitmap filled with 0, so every untouched pixel reads back as 0.
    const script::Value bitmap = newBitmap({20, 20, true, 0});
    script::Object* matrix = machine().newObject();
    for (const auto& [name, value] : {std::pair{"a", 2}, {"b", 0}, {"c", 0}, {"d", 2}, {"tx", 0}, {"ty", 0}})
        machine().set(matrix, name, value);
    // draw returns 0. The scale-2 matrix maps the 10-pixel square onto bitmap pixels 0..20, and
    // the clip rectangle keeps only x below 15.
    EXPECT_EQ(machine().toNumber(call(bitmap, "draw", {clip, matrix, script::Value(), script::Value(),
                                                        rectangle(0, 0, 15, 20)})),
              0);
    EXPECT_EQ(pixel32(bitmap, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(pixel32(bitmap, 12, 12), 0xFFFF0000u);  // scaled twice
    EXPECT_EQ(pixel32(bitmap, 17, 2), 0u);           // outside the clip rectangle
}

TEST_F(BitmapDataTest, FiltersAreReadFromTheirObjectsFieldsToBlurAndToGrowTheFilterRectangle)
{
    script::Machine& m = machine();
    // The BlurFilter is built with no arguments and given its fields afterwards, so applyFilter
    // has to read blurX, blurY and quality from the object's current fields.
    const script::Value blurClass = m.get(m.get(m.get(m.realm().global, "flash"), "filters"), "BlurFilter");
    const script::Value blur = m.construct(blurClass, {});
    for (const char* name : {"blurX", "blurY"})
        m.set(blur.asObject(), name, 4);
    m.set(blur.asObject(), "quality", 1);

    const script::Value bitmap = newBitmap({9, 9, true, 0});
    // One opaque white pixel in the middle of a transparent 9 × 9 bitmap, filtered in place into
    // itself from the corner.
    call(bitmap, "setPixel32", {4, 4, double{0xFFFFFFFF}});
    script::Object* corner = m.newObject();
    m.set(corner, "x", 0);
    m.set(corner, "y", 0);
    EXPECT_EQ(m.toNumber(call(bitmap, "applyFilter", {bitmap, rectangle(0, 0, 9, 9), corner, blur})), 0);
    EXPECT_LT(pixel32(bitmap, 4, 4) >> 24, 0xFFu);  // spread out
    EXPECT_GT(pixel32(bitmap, 5, 4) >> 24, 0u);
    EXPECT_EQ(pixel32(bitmap, 8, 8), 0u);  // beyond the blur's reach

    // generateFilterRect reports the area a filter would touch. A blur widens the rectangle, so x
    // drops below 10 and width grows past 5.
    const script::Value grown = call(bitmap, "generateFilterRect", {rectangle(10, 10, 5, 5), blur});
    EXPECT_LT(m.toNumber(m.get(grown, "x")), 10);
    EXPECT_GT(m.toNumber(m.get(grown, "width")), 5);
    // Anything that is no filter is refused and leaves the rectangle as it was.
    EXPECT_EQ(m.toNumber(call(bitmap, "applyFilter", {bitmap, rectangle(0, 0, 9, 9), corner, m.newObject()})), -1);
    // Passing the number 3 as the filter also returns the rectangle unchanged, width 5.
    EXPECT_EQ(m.toNumber(m.get(call(bitmap, "generateFilterRect", {rectangle(10, 10, 5, 5), 3}), "width")), 5);
}

// Premultiplying rounds and unmultiplying goes through a fixed-point reciprocal, so translucent
// colours read back as the platform's did.
TEST(BitmapPixelsTest, TranslucentColoursReadBackWithThePlatformsRounding)
{
    // Pairs of a written straight ARGB value and what reads back. For 0xAABBCCDD, blue 221
    // premultiplies by alpha 170 to 147 and unmultiplies to 220, 0xDC. At alpha 0 the colour is
    // dropped entirely, giving 0.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0xAABBCCDD, 0xAABBCCDC}, {0x80FFFFFF, 0x80FFFFFF}, {0x01FFFFFF, 0x01FFFFFF},
        {0x00FFFFFF, 0x00000000}, {0xFF123456, 0xFF123456}, {0x12345678, 0x12395571},
    };
    for (const auto& [written, read] : cases)
        EXPECT_EQ(toStraight(toPremultiplied(written)), read) << std::hex << written;
}

TEST(BitmapPixelsTest, CopiesClipNegativeAndOversizedRectanglesToBothBitmaps)
{
    // A transparent 4 × 4 target and an opaque red source of the same size.
    Bitmap to = makeBitmap(4, 4, true, 0);
    const Bitmap from = makeBitmap(4, 4, true, 0xFFFF0000);
    // Rectangles list their edges as left, top, right, bottom, the same way the within() call
    // below builds them, so {3, 3, 1, 1} has its right and bottom before its left and top. The
    // last case puts the destination near INT_MAX, where adding a width would overflow an int.
    const PixelCopy cases[] = {
        clipCopy(to, from, {-10, -10, 2, 2}, 0, 0),
        clipCopy(to, from, {0, 0, 100000, 100000}, -3, -3),
        clipCopy(to, from, {3, 3, 1, 1}, 0, 0),  // negative size
        clipCopy(to, from, {0, 0, 4, 4}, std::numeric_limits<int>::max() - 2, 0),
    };
    for (const PixelCopy& copy : cases) {
        // clipCopy must shrink source and destination together: the destination rectangle, cut to
        // the target bitmap, keeps exactly the source's area.
        EXPECT_TRUE(within(to, {copy.x, copy.y, copy.x + copy.source.width(), copy.y + copy.source.height()}).area() ==
                    copy.source.area());
        copyPixels(to, from, copy, false, true);
    }
    // Red reaches (0, 0), but no copy reaches (3, 3), which stays transparent.
    EXPECT_EQ(pixelAt(to, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(to, 3, 3), 0u);
}

TEST(BitmapPixelsTest, FloodFillStopsAtOtherColoursAndCoversALargeMazeInOnePass)
{
    Bitmap small = makeBitmap(5, 5, true, 0xFFFFFFFF);
    // A black column at x = 2 splits the white bitmap, so the fill from (0, 0) must stay within
    // the two left columns.
    for (int y = 0; y < 5; ++y)
        pixelAt(small, 2, y) = 0xFF000000;
    floodFill(small, 0, 0, 0xFFFF0000);
    EXPECT_EQ(pixelAt(small, 1, 4), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(small, 3, 0), 0xFFFFFFFFu);

    // A serpentine of one-pixel corridors over the largest bitmap: every run is queued once.
    Bitmap maze = makeBitmap(2880, 2880, true, 0xFFFFFFFF);
    // Odd rows are walls with a single gap. The gap is at the right end (x = width - 1) when y / 2
    // is even and at the left end (x = 0) when it is odd, so the 1440 even rows form one corridor
    // snaking downward.
    for (int y = 1; y < maze.height; y += 2)
        for (int x = 0; x < maze.width - 1; ++x)
            pixelAt(maze, (y / 2) % 2 ? x + 1 : x, y) = 0xFF000000;
    floodFill(maze, 0, 0, 0xFF00FF00);
    // (1000, 2878) lies on the last corridor, which is reached only after every earlier one.
    EXPECT_EQ(pixelAt(maze, 1000, maze.height - 2), 0xFF00FF00u);
}

TEST(BitmapPixelsTest, NoiseDrawsTheMinimalStandardSequenceChannelByChannel)
{
    // Three opaque pixels in one row, so every pixel reads back with alpha FF.
    Bitmap bitmap = makeBitmap(3, 1, false, 0);
    // With seed 1 the low bytes of the first three values are: 16807 = 0x41A7 → A7, 16807² =
    // 0x10D63AF1 → F1, and 16807³ mod (2³¹ - 1) = 0x60B7ACD9 → D9. With the range 0..255 these
    // land unchanged in red, green and blue.
    noise(bitmap, 1, 0, 255, NoiseChannels{}, false);
    // 16807, 16807², ... taken byte by byte as red, green, blue.
    EXPECT_EQ(toStraight(pixelAt(bitmap, 0, 0)), 0xFFA7F1D9u);
    // Pixel 1 is expected to hold F1 in red and 0 elsewhere. F1 is the second value of the same
    // sequence, so seed 0 here gives what seed 1 did, and the chosen channel set leaves green and
    // blue at 0.
    noise(bitmap, 0, 0, 255, NoiseChannels{1, false}, false);
    EXPECT_EQ(toStraight(pixelAt(bitmap, 1, 0)), 0xFFF10000u);
}

TEST_F(BitmapDataTest, BadSizesAndArgumentsAreRefusedQuietlyAndMemoryStaysBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each size is refused: too wide, too tall, zero, negative, NaN, overflowing doubles, and no
    // arguments at all. The constructor then yields undefined instead of throwing.
    const std::vector<script::Value> sizes[] = {
        {2881, 1}, {1, 100000}, {0, 5}, {-5, 5}, {nan, 5}, {1e300, 1e300}, {},
    };
    for (const auto& args : sizes)
        EXPECT_TRUE(newBitmap(args).isUndefined());

    // Given only width and height, the bitmap's default fill reads back as opaque white,
    // 0xFFFFFFFF.
    const script::Value bitmap = newBitmap({4, 4});
    EXPECT_EQ(pixel32(bitmap, nan, nan), 0xFFFFFFFFu);  // NaN reads as 0
    // fillRect returns 0 even for NaN or enormous edges. A negative width and height fill nothing,
    // so (3, 3) keeps its white.
    EXPECT_EQ(machine().toNumber(call(bitmap, "fillRect", {rectangle(nan, -1e12, 1e12, nan), 0})), 0);
    EXPECT_EQ(machine().toNumber(call(bitmap, "fillRect", {rectangle(3, 3, -10, -10), 0})), 0);
    EXPECT_EQ(pixel32(bitmap, 3, 3), 0xFFFFFFFFu);
    // Offsets at the int32 limits are accepted and return 0.
    EXPECT_EQ(machine().toNumber(call(bitmap, "scroll", {2147483647, -2147483647})), 0);
    EXPECT_EQ(machine().toNumber(call(bitmap, "perlinNoise", {nan, 0, 1e9, nan, true, true, nan, true, nan})), 0);
    // At four bytes a pixel, each 2880 × 2880 bitmap takes 2880 · 2880 · 4 = 33,177,600 bytes, so
    // a hundred of them would pass 3.3 GB.
    const script::Value large = newBitmap({2880, 2880});
    // Fifteen octaves over the largest bitmap are expected to abort the running script with
    // script::Abort.
    EXPECT_THROW(call(large, "perlinNoise", {100, 100, 32, 1, false, true, 15, false}), script::Abort);
    // The colour 0x12345678 is stored premultiplied, so it reads back as 0x12395571, the same
    // value the BitmapPixelsTest table lists.
    call(bitmap, "pixelDissolve", {bitmap, rectangle(0, 0, 4, 4), rectangle(0, 0, 0, 0), nan, 1e15, 0x12345678});
    EXPECT_EQ(pixel32(bitmap, 3, 3), 0x12395571u);  // every pixel once, however many were asked for

    // Bitmaps clips show count after their objects went: only so many are made.
    bool refused = false;
    // Each bitmap is attached at a new depth, so its clip keeps it alive through collectNow. The
    // loop ends once the constructor refuses one.
    for (int depth = 0; depth < 100 && !refused; ++depth) {
        const script::Value shown = newBitmap({2880, 2880});
        refused = shown.isUndefined();
        call(root, "attachBitmap", {shown, depth});
        player->scripts()->collectNow();
    }
    EXPECT_TRUE(refused);
    // Putting a 1 × 1 bitmap at each depth releases the large ones, so the kept-array check below
    // starts without them.
    for (int depth = 0; depth < 100; ++depth)
        call(root, "attachBitmap", {newBitmap({1, 1}), depth});  // the large ones are let go

    // Bitmaps a script keeps are bounded too: the heap runs out, or no more are made.
    script::Object* kept = machine().newArray();
    int made = 0;
    // Either limit may end the loop: HeapExhausted thrown from the script heap, or undefined
    // returned by the constructor.
    try {
        for (; made < 100; ++made) {
            const script::Value bitmap = newBitmap({2880, 2880});
            if (bitmap.isUndefined())
                break;
            call(kept, "push", {bitmap});
        }
    } catch (const script::HeapExhausted&) {
    }
    EXPECT_LT(made, 100);
}

}
}
