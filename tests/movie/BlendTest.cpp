/*
 * Checks how blend modes, group layers, masks, buttons, scripted display properties and cached
 * bitmaps composite. Most tests render small movies over a fixed backdrop and sample pixels.
 * backdropMovie() gives every movie the same two halves, while placed() and spriteOf() wrap a
 * placement with an optional blend mode, so each test varies only the object and how it is placed.
 * The last two tests compare rendering paths against each other and, for the separable modes, call
 * the row compositors directly against floating-point formulas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "movie/render/BlendModes.h"

#include "support/MovieTestSupport.h"
#include "support/SwfButtonWriter.h"
#include "support/SwfScriptWriter.h"

namespace movie::test {
namespace {

using swf::ShapeBuilder;

constexpr swf::Color kBackground{10, 20, 30};
constexpr swf::Color kLeft{200, 100, 50};
constexpr swf::Color kRight{30, 160, 240};
constexpr swf::Color kObject{120, 60, 200};

// Numbered as the PlaceObject3 blend-mode byte, from 1 for normal to 14 for hardlight; the tests
// write these values straight into tags and button records.
enum Mode : std::uint8_t {
    kNormal = 1,
    kLayer,
    kMultiply,
    kScreen,
    kLighten,
    kDarken,
    kDifference,
    kAdd,
    kSubtract,
    kInvert,
    kAlpha,
    kErase,
    kOverlay,
    kHardlight,
};

// A 100 × 60 stage: its left half one colour, its right half another, at depths 1 and 2.
swf::Movie backdropMovie()
{
    swf::Movie movie(100, 60);
    movie.background(kBackground);
    movie.defineShape(1, ShapeBuilder::filledRectangle(0, 0, px(50), px(60), kLeft));
    movie.defineShape(2, ShapeBuilder::filledRectangle(px(50), 0, px(100), px(60), kRight));
    movie.placeObject(1, 1).placeObject(2, 2);
    return movie;
}

swf::Place placed(std::uint16_t depth, std::uint16_t character, std::optional<std::uint8_t> mode)
{
    swf::Place p;
    p.depth = depth;
    p.character = character;
    // An explicit identity matrix. A mode of std::nullopt leaves the blend mode out of the place.
    p.matrix = swf::Matrix{};
    p.blendMode = mode;
    return p;
}

swf::Timeline spriteOf(std::initializer_list<swf::Place> places)
{
    swf::Timeline sprite;
    for (const swf::Place& p : places)
        sprite.place(p, 3);
    sprite.showFrame();
    return sprite;
}

struct ModeCase {
    std::uint8_t mode;
    swf::Color left;
    swf::Color right;
};

TEST(BlendTest, EachModeOverTwoColours)
{
    // Opaque kObject over kLeft and kRight; alpha keeps what is under, erase shows the background.
    const ModeCase cases[] = {
        {kNormal, kObject, kObject},
        {kLayer, kObject, kObject},
        {kMultiply, {94, 24, 39}, {14, 38, 188}},
        {kScreen, {226, 136, 211}, {136, 182, 252}},
        {kLighten, {200, 100, 200}, {120, 160, 240}},
        {kDarken, {120, 60, 50}, {30, 60, 200}},
        {kDifference, {80, 40, 150}, {90, 100, 40}},
        {kAdd, {255, 160, 250}, {150, 220, 255}},
        {kSubtract, {80, 40, 0}, {0, 100, 40}},
        {kInvert, {55, 155, 205}, {225, 95, 15}},
        {kAlpha, kLeft, kRight},
        {kErase, kBackground, kBackground},
        {kOverlay, {197, 47, 78}, {28, 110, 249}},
        {kHardlight, {188, 47, 167}, {28, 75, 249}},
    };
    // Multiply over kLeft, for example: 120 · 200 / 255 ≈ 94, 60 · 100 / 255 ≈ 24, 200 · 50 / 255
    // ≈ 39. Invert ignores the object and gives 255 minus the backdrop: 55, 155, 205. Each mode
    // runs once on the shape itself and once on sprite 4, which holds the shape unblended.
    for (const bool inSprite : {false, true}) {
        for (const ModeCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << (inSprite ? " in a sprite" : ""));
            swf::Movie movie = backdropMovie();
            movie.defineShape(3, ShapeBuilder::filledRectangle(px(20), px(20), px(80), px(40), kObject));
            movie.defineSprite(4, spriteOf({placed(1, 3, std::nullopt)}));
            // Depth 3 holds the object over 20..80 × 20..40, straddling both halves; (10, 10) and
            // (90, 50) lie outside it and must stay untouched.
            movie.place(placed(3, inSprite ? 4 : 3, c.mode), 3).showFrame();
            const Image image = renderMovie(movie.finish(), 100, 60);
            // Overlay is hardlight with object and backdrop swapped. Backdrop 200 is above half,
            // so the result is 255 · screen(2 · 200/255 - 1, 120/255) ≈ 197.
            EXPECT_TRUE(near(image.at(30, 30), c.left)) << image.at(30, 30);
            EXPECT_TRUE(near(image.at(70, 30), c.right)) << image.at(70, 30);
            EXPECT_TRUE(near(image.at(10, 10), kLeft)) << image.at(10, 10);
            EXPECT_TRUE(near(image.at(90, 50), kRight)) << image.at(90, 50);
        }
    }
}

struct ExtrasCase {
    const char* name;
    std::uint8_t flags3;
    swf::Bytes extras;
    swf::Color left;
};

TEST(BlendTest, OddExtrasOfThePlaceTagDrawAsWellAsTheyCan)
{
    // flags3 0x02 announces a blend-mode byte and 0x04 a cache-as-bitmap byte, in that order after
    // the matrix. An unknown mode or a missing byte draws as normal, while a complete pair still
    // applies multiply.
    const ExtrasCase cases[] = {
        {"unknown mode", 0x02, {200}, kObject},
        {"mode cut off", 0x02, {}, kObject},
        {"caching without its byte", 0x04, {}, kObject},
        {"mode and caching", 0x06, {kMultiply, 1}, {94, 24, 39}},
    };
    for (const ExtrasCase& c : cases) {
        SCOPED_TRACE(c.name);
        swf::Movie movie = backdropMovie();
        movie.defineShape(3, ShapeBuilder::filledRectangle(px(20), px(20), px(80), px(40), kObject));
        swf::BitWriter body;
        body.u8(0x06);  // a character and a matrix
        body.u8(c.flags3);
        // Depth 3, then character 3.
        body.u16(3);
        body.u16(3);
        // An identity matrix, then whatever extra bytes the case supplies, possibly none.
        body.matrix({});
        body.append(c.extras);
        movie.tag(swf::kPlaceObject3, body.take()).showFrame();
        const Image image = renderMovie(movie.finish(), 100, 60);
        EXPECT_TRUE(near(image.at(30, 30), c.left)) << image.at(30, 30);
    }
}

// Each case puts a red square and a second shape into sprite 5. The second shape is blended within
// the group, and the group is blended over the backdrop.
struct GroupCase {
    const char* name;
    std::uint8_t groupMode;
    // Applied to the group as a whole when set.
    std::optional<swf::ColorTransform> groupColors;
    // The second shape of the group and its mode: the first is kRed over 20..60, 20..40.
    ShapeBuilder second;
    std::uint8_t secondMode;
    swf::Color at30;
    swf::Color at45;
};

TEST(BlendTest, AlphaAndEraseWorkOnTheNearestLayer)
{
    // Three choices of second shape: blue over 40..80, overlapping the red's right part; an opaque
    // black 25..35 square for erase; and the same square at alpha 128 for the alpha mode.
    const auto blueRight = ShapeBuilder::filledRectangle(px(40), px(20), px(80), px(40), kBlue);
    const auto eraser = ShapeBuilder::filledRectangle(px(25), px(25), px(35), px(35), kBlack);
    const auto halfAlpha = ShapeBuilder::filledRectangle(px(25), px(25), px(35), px(35), {0, 0, 0, 128});
    swf::ColorTransform half;
    half.mulA = 128;
    // For alpha in a layer, the 128 alpha leaves the red at about half over kLeft: 255 · 128/255 +
    // 200 · 127/255 ≈ 227 in red. In the transparent plain clip the children fade separately, so
    // at x = 45 blue lies at half over a red already at half: b ≈ 128 + 25 · 127/255 ≈ 140.
    const GroupCase cases[] = {
        // The hole goes through the layer to what is under it, not through the stage.
        {"erase in a layer", kLayer, std::nullopt, eraser, kErase, kLeft, kRed},
        {"erase in a plain clip", kNormal, std::nullopt, eraser, kErase, kBackground, kRed},
        {"alpha in a layer", kLayer, std::nullopt, halfAlpha, kAlpha, {227, 50, 25}, kRed},
        // The group is made transparent as a whole: red does not show through blue.
        {"transparent layer", kLayer, half, blueRight, kNormal, {227, 50, 25}, {100, 50, 152}},
        {"transparent plain clip", kNormal, half, blueRight, kNormal, {227, 50, 25}, {114, 25, 140}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        swf::Movie movie = backdropMovie();
        movie.defineShape(3, ShapeBuilder::filledRectangle(px(20), px(20), px(60), px(40), kRed));
        movie.defineShape(4, c.second);
        movie.defineSprite(5, spriteOf({placed(1, 3, std::nullopt), placed(2, 4, c.secondMode)}));
        swf::Place group = placed(3, 5, c.groupMode);
        group.colorTransform = c.groupColors;
        movie.place(group, 3).showFrame();
        const Image image = renderMovie(movie.finish(), 100, 60);
        // A tolerance of 3 absorbs the half-alpha rounding.
        EXPECT_TRUE(near(image.at(30, 30), c.at30, 3)) << image.at(30, 30);
        EXPECT_TRUE(near(image.at(45, 30), c.at45, 3)) << image.at(45, 30);
        EXPECT_TRUE(near(image.at(10, 10), kLeft)) << image.at(10, 10);
    }
}

TEST(BlendTest, MaskLimitsABlendedObject)
{
    for (const bool inSprite : {false, true}) {
        SCOPED_TRACE(inSprite ? "sprite" : "shape");
        swf::Movie movie = backdropMovie();
        movie.defineShape(3, ShapeBuilder::filledRectangle(px(20), px(20), px(80), px(40), kObject));
        movie.defineShape(4, ShapeBuilder::filledRectangle(0, 0, px(40), px(60), kBlack));
        movie.defineSprite(5, spriteOf({placed(1, 3, std::nullopt)}));
        swf::Place mask = placed(3, 4, std::nullopt);
        // clipDepth 5 makes the depth-3 shape a mask for the depths above it up to 5. The
        // multiplied object at depth 4 therefore shows only over 0..40.
        mask.clipDepth = 5;
        movie.place(mask, 3).place(placed(4, inSprite ? 5 : 3, kMultiply), 3).showFrame();
        const Image image = renderMovie(movie.finish(), 100, 60);
        EXPECT_TRUE(near(image.at(30, 30), {94, 24, 39})) << image.at(30, 30);
        // x = 45 is under the object but outside the mask, so kLeft shows unchanged.
        EXPECT_TRUE(near(image.at(45, 30), kLeft)) << image.at(45, 30);
        EXPECT_TRUE(near(image.at(70, 30), kRight)) << image.at(70, 30);
    }
}

TEST(BlendTest, ButtonRecordsCarryTheirBlendMode)
{
    swf::Movie movie = backdropMovie();
    movie.defineShape(3, ShapeBuilder::filledRectangle(px(20), px(20), px(80), px(40), kObject));
    // Here the difference mode travels in the DefineButton2 record rather than in a place tag. The
    // button, character 4, is placed at depth 3, and the expected pixels are those of difference
    // in EachModeOverTwoColours.
    swf::ButtonBuilder button;
    swf::ButtonRecord record;
    record.character = 3;
    record.depth = 1;
    record.blendMode = kDifference;
    button.add(record);
    movie.tag(swf::kDefineButton2, button.encode2(4));
    movie.placeObject(3, 4).showFrame();
    const Image image = renderMovie(movie.finish(), 100, 60);
    EXPECT_TRUE(near(image.at(30, 30), {80, 40, 150})) << image.at(30, 30);
    EXPECT_TRUE(near(image.at(70, 30), {90, 100, 40})) << image.at(70, 30);
}

// A clip of two squares, 20..30 and 70..80 across, 20..40 down, named "clip"; its first frame
// sets one of its properties.
swf::Bytes scriptedClipMovie(const std::string& property, const swf::Bytecode& value)
{
    swf::Movie movie = backdropMovie();
    ShapeBuilder squares;
    squares.fill1(squares.addFill(swf::Fill::solid(kObject)))
        .rectangle(px(20), px(20), px(30), px(40))
        .rectangle(px(70), px(20), px(80), px(40));
    movie.defineShape(3, squares);
    movie.defineSprite(4, spriteOf({placed(1, 3, std::nullopt)}));
    swf::Place clip = placed(3, 4, std::nullopt);
    clip.name = "clip";
    movie.place(clip);
    swf::Bytecode code;
    // Gets the clip, pushes the property name and then the value, and SetMember assigns
    // clip[property] = value in the first frame's script.
    code.get("clip").push(property).append(value).op(swf::kActionSetMember);
    swf::script(movie, code);
    movie.showFrame();
    return movie.finish();
}

TEST(BlendTest, ScriptsSetHowAClipIsComposited)
{
    const Image difference = renderMovie(scriptedClipMovie("blendMode", swf::Bytecode().push("difference")), 100, 60);
    EXPECT_TRUE(near(difference.at(25, 30), {80, 40, 150})) << difference.at(25, 30);
    EXPECT_TRUE(near(difference.at(75, 30), {90, 100, 40})) << difference.at(75, 30);
    // By number too: 3 is multiply.
    const Image multiply = renderMovie(scriptedClipMovie("blendMode", swf::Bytecode().push(3)), 100, 60);
    EXPECT_TRUE(near(multiply.at(25, 30), {94, 24, 39})) << multiply.at(25, 30);
    // The clip's box is filled between its squares.
    const Image opaque = renderMovie(scriptedClipMovie("opaqueBackground", swf::Bytecode().push(0x00FF00)), 100, 60);
    EXPECT_TRUE(near(opaque.at(50, 30), kGreen)) << opaque.at(50, 30);
    EXPECT_TRUE(near(opaque.at(25, 30), kObject)) << opaque.at(25, 30);
    // (50, 10) is above the squares' rows 20..40, outside the box, so the backdrop's right half
    // shows there.
    EXPECT_TRUE(near(opaque.at(50, 10), kRight)) << opaque.at(50, 10);
    // cacheAsBitmap must leave the picture as it was: the squares keep their colour, and the gap
    // at x = 45 still shows kLeft.
    const Image cached = renderMovie(scriptedClipMovie("cacheAsBitmap", swf::Bytecode().pushBool(true)), 100, 60);
    EXPECT_TRUE(near(cached.at(25, 30), kObject)) << cached.at(25, 30);
    EXPECT_TRUE(near(cached.at(45, 30), kLeft)) << cached.at(45, 30);
}

// A sprite of a gradient and a translucent circle, moved, recoloured and scaled frame by frame.
swf::Bytes cachedMovie(bool cached)
{
    swf::Movie movie = backdropMovie();
    ShapeBuilder art;
    // The gradient spans 32768 · 0.001 ≈ 33 twips centred at x = 15, so red turns to green sharply
    // inside the 30 × 20 rectangle.
    art.fill1(art.addFill(swf::Fill::linear(swf::Matrix::scale(0.001, 0.001, px(15), px(10)),
                                            {{0, kRed}, {255, kGreen}})))
        .rectangle(0, 0, px(30), px(20));
    art.newStyles();
    // A translucent blue circle at alpha 160, drawn with a second style set over the gradient.
    art.fill1(art.addFill(swf::Fill::solid({0, 0, 255, 160}))).circle(px(20), px(12), px(9));
    movie.defineShape(3, art);
    movie.defineSprite(4, spriteOf({placed(1, 3, std::nullopt)}));
    swf::Place p = placed(3, 4, kNormal);
    p.matrix = swf::Matrix::translate(px(10), px(10));
    p.cacheAsBitmap = cached;
    movie.place(p, 3).showFrame();
    const auto move = [&](const swf::Matrix& matrix, std::optional<swf::ColorTransform> colors = std::nullopt) {
        swf::Place next;
        next.depth = 3;
        next.move = true;
        next.matrix = matrix;
        next.colorTransform = colors;
        movie.place(next).showFrame();
    };
    // The frames are: a whole-pixel move, the same place again (so nothing moves), a sub-pixel
    // move, a move with a colour transform, and a 1.5 × 1.2 scale.
    move(swf::Matrix::translate(px(13), px(12)));
    move(swf::Matrix::translate(px(13), px(12)));
    move(swf::Matrix::translate(px(13.35), px(12.5)));
    move(swf::Matrix::translate(px(40), px(30)), swf::ColorTransform{128, 256, 256, 200, 40, 0, 0, 0});
    move(swf::Matrix::scale(1.5, 1.2, px(40), px(30)));
    return movie.finish();
}

// Translucent parts are put over what is under them in two steps instead of one: the last
// bit may round the other way.
bool same(const Pixel& a, const Pixel& b)
{
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 && std::abs(a.a - b.a) <= 1;
}

TEST(BlendTest, CachedBitmapDrawsTheSamePixelsAsWithout)
{
    // plain renders without the cache and is the reference. cached renders each frame whole.
    // updated renders only changed regions into kept.
    Player plain;
    Player cached;
    // Redrawn only where things changed, as the window does.
    Player updated;
    ASSERT_EQ(plain.load(cachedMovie(false)), LoadResult::Ok);
    ASSERT_EQ(cached.load(cachedMovie(true)), LoadResult::Ok);
    ASSERT_EQ(updated.load(cachedMovie(true)), LoadResult::Ok);
    // kept persists across frames, so stale pixels left from an earlier frame show up as
    // differences.
    Image kept(100, 60);
    for (int frame = 0; frame < plain.totalFrames(); ++frame) {
        SCOPED_TRACE(frame);
        for (Player* player : {&plain, &cached, &updated})
            player->gotoFrame(frame);
        updated.renderUpdate(kept.data(), kept.width(), kept.height(), kept.stride());
        const Image expected = render(plain, 100, 60);
        const Image whole = render(cached, 100, 60);
        int differences = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                differences += !same(whole.at(x, y), expected.at(x, y)) + !same(kept.at(x, y), expected.at(x, y));
        EXPECT_EQ(differences, 0);
    }
}


// Every level of an opaque backdrop under a few object colours, solid and pixel by pixel, against
// the modes' formulas on straight colours: (1 - sa)·d + sa·B(s, d). The rows are long enough to
// take every fast path the compositor has.
TEST(BlendTest, SeparableModesOverAnOpaqueBackdropFollowTheirFormulas)
{
    using Formula = std::function<double(double s, double d)>;
    const auto screen = [](double s, double d) { return s + d - s * d; };
    // Hardlight multiplies by doubled s when s is at most half, and screens with 2s - 1 above
    // half.
    const auto hardlight = [screen](double s, double d) { return s <= 0.5 ? 2 * s * d : screen(2 * s - 1, d); };
    const struct {
        BlendMode mode;
        Formula formula;
    } cases[] = {
        {BlendMode::Multiply, [](double s, double d) { return s * d; }},
        {BlendMode::Screen, screen},
        {BlendMode::Lighten, [](double s, double d) { return std::max(s, d); }},
        {BlendMode::Darken, [](double s, double d) { return std::min(s, d); }},
        {BlendMode::Difference, [](double s, double d) { return std::abs(s - d); }},
        {BlendMode::Add, [](double s, double d) { return std::min(1.0, s + d); }},
        {BlendMode::Subtract, [](double s, double d) { return std::max(0.0, d - s); }},
        {BlendMode::Overlay, [hardlight](double s, double d) { return hardlight(d, s); }},
        {BlendMode::Hardlight, hardlight},
    };
    // Premultiplied: a channel, then the alpha.
    const std::pair<int, int> objects[] = {{0, 255},   {255, 255}, {127, 255}, {128, 255},
                                           {40, 160},  {120, 160}, {81, 161},  {3, 7}};
    // Each object is tried over all 256 opaque grey levels. For multiply with 128/255 over level
    // 200: 255 · (200/255) · (128/255) ≈ 100.4.
    std::vector<std::uint32_t> levels(256);
    for (std::uint32_t level = 0; level < 256; ++level)
        levels[level] = 0xFF000000u | level * 0x010101u;
    for (const auto& c : cases) {
        for (const auto& [channel, alpha] : objects) {
            SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << ", object " << channel << "/" << alpha);
            // Packs the object as premultiplied ARGB with the same channel in red, green and blue.
            const std::uint32_t color = std::uint32_t(alpha) << 24 | std::uint32_t(channel) * 0x010101u;
            std::vector<std::uint32_t> solid = levels;
            std::vector<std::uint32_t> each = levels;
            const std::vector<std::uint32_t> objectRow(256, color);
            // Each compositor writes into its own copy of the levels. The solid path takes one
            // colour for the whole row, the other a row of object pixels, and both are checked
            // against the same formula.
            compositeRowSolid(c.mode, solid.data(), color, nullptr, 256);
            compositeRow(c.mode, each.data(), objectRow.data(), nullptr, 256);
            const double sa = alpha / 255.0;
            for (int level = 0; level < 256; ++level) {
                const double d = level / 255.0;
                const double expected = 255 * ((1 - sa) * d + sa * c.formula(channel / double(alpha), d));
                for (const std::uint32_t got : {solid[level], each[level]}) {
                    // 1.5 allows one level of rounding either way. Over an opaque backdrop the
                    // result's alpha must stay 255.
                    ASSERT_NEAR(double(got & 0xFF), expected, 1.5) << "backdrop " << level;
                    ASSERT_EQ(got >> 24, 255u) << "backdrop " << level;
                }
            }
        }
    }
}
}
}
