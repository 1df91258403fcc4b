/*
 * Tests the script side of clip hit testing and coordinate conversion: hitTest on a point with and
 * without the shape flag, hitTest against another clip, masking by clip layers and by setMask,
 * static and edit text, and localToGlobal on points with inherited members. Stage wraps a loaded
 * Player so that a test reaches a clip by a dotted path from the root and calls its methods
 * through the script machine. Each test builds its movie with the swf writers and then compares
 * hitTest results for a list of probes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "movie/script/MovieHost.h"
#include "support/MovieTestSupport.h"
#include "support/SwfScriptWriter.h"
#include "support/SwfTextWriter.h"

namespace movie::test {
namespace {

using swf::ShapeBuilder;

// A loaded movie whose clips a test calls methods on.
class Stage {
public:
    // A load failure throws, ending the test before any clip lookup.
    explicit Stage(const swf::Movie& movie)
    {
        if (player_.load(movie.finish()) != LoadResult::Ok)
            throw std::runtime_error("movie did not load");
    }

    script::Machine& machine() { return player_.scripts()->machine(); }
    // mainTimeline hands out a const playhead while objectOf takes a non-const one, hence the
    // cast.
    script::Object* root() { return player_.scripts()->objectOf(const_cast<Playhead&>(*player_.mainTimeline())); }
    // Walks the path one member at a time from the root, so "a.b" reads a from the root and then b
    // from it.
    script::Object* clip(const char* path)
    {
        script::Object* at = root();
        for (const std::string& name : split(path))
            at = machine().get(at, name).asObject();
        return at;
    }
    script::Value call(script::Object* object, const char* method, std::vector<script::Value> args)
    {
        return machine().callMethod(object, method, args);
    }
    // Calls hitTest(x, y, shape) on the clip at the path; as the tests below show, shape false
    // tests the bounding box and true the drawn shapes.
    bool hits(const char* path, double x, double y, bool shape)
    {
        return machine().toBoolean(call(clip(path), "hitTest", {x, y, shape}));
    }

private:
    // Splits on dots and keeps empty pieces; the empty path gives one empty name because the loop
    // runs while start <= size. For "a.b": dot 1 gives "a" and start 2; find then returns npos,
    // clamped to 3, giving "b" and start 4, which ends the loop.
    static std::vector<std::string> split(const std::string& path)
    {
        std::vector<std::string> names;
        for (std::size_t start = 0; start <= path.size();) {
            const std::size_t dot = std::min(path.find('.', start), path.size());
            names.push_back(path.substr(start, dot - start));
            start = dot + 1;
        }
        return names;
    }

    Player player_;
};

// One probe: the point, the shape flag and the expected hitTest result.
struct Hit {
    double x, y;
    bool shape;
    bool expected;
};

// A 20 px square at (40, 40) on a root a script turns by 45 degrees about its origin.
TEST(ClipHitTest, ThePointIsTheRootsAndTheBoxIsTakenOntoTheStage)
{
    swf::Movie movie(100, 100);
    movie.defineShape(1, ShapeBuilder::filledRectangle(0, 0, px(20), px(20), kRed));
    swf::Timeline sprite;
    sprite.placeObject(1, 1).showFrame();
    movie.defineSprite(10, sprite);
    movie.place(named(1, 10, "square", swf::Matrix::translate(px(40), px(40)))).showFrame();
    Stage stage(movie);
    // The root turns, so (x, y) maps to ((x − y)/√2, (x + y)/√2). The square's corners land at (0,
    // 56.6), (14.1, 70.7), (−14.1, 70.7) and (0, 84.9), giving a stage box of −14.1 to 14.1 across
    // and 56.6 to 84.9 down. The root point (50, 39) maps to about (7.8, 62.9), inside that box
    // though off the square; (38, 38) maps to (0, 53.7), above it.
    stage.machine().set(stage.root(), "_rotation", 45);

    // Just above the square: inside the upright box around the turned square, not on it.
    for (const Hit& hit : {Hit{50, 39, false, true}, Hit{50, 39, true, false}, Hit{50, 50, true, true},
                           Hit{38, 38, false, false}})
        EXPECT_EQ(stage.hits("square", hit.x, hit.y, hit.shape), hit.expected) << hit.x << "," << hit.y << " " << hit.shape;

    script::Machine& machine = stage.machine();
    script::Object* square = stage.clip("square");
    // With one argument hitTest tests against the clip named by the path; "/" reaches the root,
    // which holds the square, while the empty string gives false.
    EXPECT_TRUE(machine.toBoolean(stage.call(square, "hitTest", {machine.string("/")})));
    EXPECT_FALSE(machine.toBoolean(stage.call(square, "hitTest", {machine.string("")})));
}

// Left of x = 10 is shown, right of it masked away: by a clip layer over the children of
// `layered`, and by setMask on `masked`.
TEST(ClipHitTest, ShapesAreHitOnlyWhereTheirMasksLetThemShow)
{
    swf::Movie movie(100, 100);
    movie.defineShape(1, ShapeBuilder::filledRectangle(0, 0, px(20), px(20), kRed));
    movie.defineShape(2, ShapeBuilder::filledRectangle(0, 0, px(10), px(20), kBlue));
    swf::Timeline layered;
    swf::Place layer;
    layer.depth = 1;
    layer.character = 2;
    // clipDepth 2 makes the blue 10 px shape at depth 1 mask the content up to depth 2, the red
    // square placed next.
    layer.clipDepth = 2;
    layered.place(layer).placeObject(2, 1).showFrame();
    movie.defineSprite(10, layered);
    swf::Timeline plain;
    plain.placeObject(1, 1).showFrame();
    movie.defineSprite(11, plain);
    swf::Timeline maskShape;
    maskShape.placeObject(1, 2).showFrame();
    movie.defineSprite(12, maskShape);
    movie.place(named(1, 10, "layered"));
    // masked and masker share the 50 px move, so the mask covers x 0 to 10 of that red square.
    movie.place(named(2, 11, "masked", swf::Matrix::translate(0, px(50))));
    movie.place(named(3, 12, "masker", swf::Matrix::translate(0, px(50)))).showFrame();
    Stage stage(movie);
    script::Machine& machine = stage.machine();
    stage.call(stage.clip("masked"), "setMask", {stage.clip("masker")});

    // Shape tests honour the mask: x 5 is under it and x 15 is cut away, yet the box test at x 15
    // still hits because the box ignores the mask.
    for (const Hit& hit : {Hit{5, 10, true, true}, Hit{15, 10, true, false}, Hit{15, 10, false, true}})
        EXPECT_EQ(stage.hits("layered", hit.x, hit.y, hit.shape), hit.expected) << "layered " << hit.x;
    // The same split holds for setMask at y 60, inside the moved square.
    for (const Hit& hit : {Hit{5, 60, true, true}, Hit{15, 60, true, false}})
        EXPECT_EQ(stage.hits("masked", hit.x, hit.y, hit.shape), hit.expected) << "masked " << hit.x;
}

// One square glyph, 10 px on a 20 px advance, drawn 20 px high on the baseline y = 20.
swf::Glyph squareGlyph()
{
    swf::Glyph glyph;
    // Negative y is above the baseline, so the glyph stands on it.
    glyph.outline.rectangle(0, -1024, 512, 0);
    glyph.code = 'A';
    glyph.advance = 1024;
    return glyph;
}

swf::Movie textMovie(const swf::Matrix& textPlacement)
{
    swf::Movie movie(200, 200);
    swf::FontOptions options;
    options.layout = swf::FontLayout{1024, 0, 0};
    movie.tag(swf::kDefineFont2, swf::defineFont2(1, {squareGlyph()}, options));
    swf::TextRecord run;
    run.font = 1;
    run.height = px(20);
    run.color = kBlack;
    run.x = 0;
    run.y = px(20);
    // Two copies of glyph 0, each advancing 20 px, put glyphs at x 0 to 10 and 20 to 30.
    run.glyphs = {{0, px(20)}, {0, px(20)}};
    // The text's bounds span 0 to 30 across and 0 to 20 down, covering the gap between the glyphs.
    movie.tag(swf::kDefineText, swf::defineText(2, {0, px(30), 0, px(20)}, {}, {run}, false));
    swf::EditText field;
    field.bounds = {0, px(40), 0, px(20)};
    // The field has no text, so any hit inside it comes from its box.
    field.text = "";
    movie.tag(swf::kDefineEditText, swf::defineEditText(3, field));
    swf::Timeline texts;
    // The text takes the caller's placement; the field moves 100 px down, to y 100 to 120.
    texts.placeObject(1, 2, textPlacement).placeObject(2, 3, swf::Matrix::translate(0, px(100))).showFrame();
    movie.defineSprite(10, texts);
    movie.place(named(1, 10, "texts")).showFrame();
    return movie;
}

TEST(ClipHitTest, StaticTextIsHitOnItsGlyphsAndAFieldAnywhereInItsBox)
{
    // (15, 10) lies between the glyphs, so the shape test misses and the box test hits; the empty
    // field is hit at (35, 110) even with the shape flag, while (45, 110) is past its 40 px width.
    Stage stage(textMovie({}));
    // Glyphs cover 0-10 and 20-30 across, 0-20 down; the field 0-40 by 100-120.
    for (const Hit& hit : {Hit{5, 10, true, true}, Hit{15, 10, true, false}, Hit{25, 10, true, true},
                           Hit{15, 10, false, true}, Hit{35, 110, true, true}, Hit{45, 110, true, false}})
        EXPECT_EQ(stage.hits("texts", hit.x, hit.y, hit.shape), hit.expected) << hit.x << "," << hit.y;
}

TEST(ClipHitTest, TurnedStaticTextIsHitAnywhereInTheUprightBoxAroundIt)
{
    // Turned a quarter round about its origin: the text's box spans -20 to 0 across, 0 to 30 down.
    Stage stage(textMovie({0, 1, -1, 0, 0, 0}));
    // The turn puts the first glyph at 0 to 10 down and the second at 20 to 30 down, both −20 to 0
    // across; (−10, 15) falls in the gap between them yet hits, because turned text is tested on
    // its upright box, while (−10, 35) is below that box.
    EXPECT_TRUE(stage.hits("texts", -10, 15, true));
    EXPECT_FALSE(stage.hits("texts", -10, 35, true));
}

TEST(ClipHitTest, PointsMoveOnlyByTheirOwnCoordinates)
{
    swf::Movie movie(100, 100);
    swf::Timeline empty;
    empty.showFrame();
    movie.defineSprite(10, empty);
    movie.place(named(1, 10, "clip", swf::Matrix::translate(px(30), px(40)))).showFrame();
    Stage stage(movie);
    script::Machine& machine = stage.machine();
    script::Object* prototype = machine.newObject();
    machine.set(prototype, "y", 2);
    script::Object* point = machine.newObject();
    machine.set(point, "x", 1);
    machine.set(point, "__proto__", prototype);
    // The point has its own x but gets y only through its prototype; after this call x is still 1.
    stage.call(stage.clip("clip"), "localToGlobal", {point});
    EXPECT_EQ(machine.toNumber(machine.get(point, "x")), 1);
    machine.set(point, "y", 2);
    // With y now set on the point itself, both coordinates move by the clip's (30, 40)
    // translation: (1, 2) becomes (31, 42).
    stage.call(stage.clip("clip"), "localToGlobal", {point});
    EXPECT_EQ(machine.toNumber(machine.get(point, "x")), 31);
    EXPECT_EQ(machine.toNumber(machine.get(point, "y")), 42);
}

}
}
