/*
 * Tests drawing properties that scripts set on a clip or on the root, chiefly filters and blend
 * modes, along with caching and scale-9 grids. Every movie starts from boxMovie, a red square
 * inside a sprite named box at (10, 20), and scripts are assembled as bytecode. The tests compare
 * a scripted shadow with one carried by the file and check that incremental drawing catches
 * changes to filters and looks. They also check that duplicateMovieClip and the root keep the
 * values set on them, that a look on _root draws like the same look on box, and that out-of-range
 * filter settings are held to bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/MovieTestSupport.h"
#include "support/SwfScriptWriter.h"

namespace movie::test {
namespace {

constexpr std::uint8_t kActionTrace = 0x26;
constexpr std::uint8_t kActionInitArray = 0x42;
constexpr std::uint8_t kActionInitObject = 0x43;
constexpr std::uint8_t kActionNewMethod = 0x53;

// Pushes `new flash.filters.<kind>(args)` with the arguments already pushed, last first.
swf::Bytecode& newFilter(swf::Bytecode& code, const std::string& kind, int args)
{
    // The argument count goes on last so that NewMethod finds it on top, above the arguments the
    // caller already pushed.
    return code.push(args).get("flash").push("filters").op(swf::kActionGetMember).push(kind).op(kActionNewMethod);
}

// box.filters = [new DropShadowFilter(distance, 0, black, 1, no blur, strength 1, one pass)].
swf::Bytecode scriptedShadow(double distance)
{
    swf::Bytecode code;
    code.get("box").push("filters");
    // Pushed last to first, so distance becomes the first argument and the two leading 1s become
    // the last two.
    code.push(1).push(1).push(0).push(0).push(1).push(0).push(0).push(distance);
    newFilter(code, "DropShadowFilter", 8);
    // InitArray with a count of 1 wraps the filter below it into a one-element array, which
    // SetMember stores as box.filters.
    return code.push(1).op(kActionInitArray).op(swf::kActionSetMember);
}

// A red square in a clip "box" over white; `place` adds what the placing tag carries.
swf::Movie boxMovie(const swf::Place& place)
{
    swf::Movie movie(100, 60);
    movie.background(kWhite);
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(0, 0, px(20), px(20), kRed));
    swf::Timeline sprite;
    sprite.placeObject(1, 1).showFrame();
    movie.defineSprite(2, sprite);
    // The second argument to place depends on whether the placement carries filters; boxPlace
    // leaves filters unset.
    movie.place(place, place.filters ? 3 : 2);
    return movie;
}

swf::Place boxPlace()
{
    swf::Place place;
    place.character = 2;
    place.name = "box";
    // The sprite's origin at (10, 20) makes the square cover x 10 to 30 and y 20 to 40.
    place.matrix = swf::Matrix::translate(px(10), px(20));
    return place;
}

TEST(ScriptFilterTest, AShadowFromAScriptDrawsAsTheSameShadowPlacedByTheFile)
{
    swf::Place placed = boxPlace();
    // rightShadowList(10) is the shadow the file carries, and scriptedShadow(10) builds the same
    // settings from a script, so the two pictures must be equal.
    placed.filters = swf::rightShadowList(10);
    swf::Movie fromFile = boxMovie(placed);
    fromFile.showFrame();
    swf::Movie fromScript = boxMovie(boxPlace());
    swf::script(fromScript, scriptedShadow(10)).showFrame();

    const Image expected = renderMovie(fromFile.finish(), 100, 60);
    const Image scripted = renderMovie(fromScript.finish(), 100, 60);
    // The shadow falls 10 px to the right, covering x 20 to 40, so x 35 lies outside the square
    // but inside the shadow.
    EXPECT_TRUE(near(scripted.at(35, 25), kBlack)) << scripted.at(35, 25);
    EXPECT_EQ(differingPixels(scripted, expected), 0);
}

TEST(ScriptFilterTest, FiltersAScriptReplacesShowWhenOnlyWhatChangedIsDrawn)
{
    swf::Movie movie = boxMovie(boxPlace());
    swf::script(movie, scriptedShadow(10)).showFrame();
    swf::script(movie, swf::Bytecode(scriptedShadow(30)).op(swf::kActionStop)).showFrame();
    Player player;
    ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
    Image kept(100, 60);
    // The full render draws frame one with the distance 10 shadow; after the step, only the areas
    // that changed are redrawn.
    player.render(kept.data(), kept.width(), kept.height(), kept.stride());
    player.step();
    player.renderUpdate(kept.data(), kept.width(), kept.height(), kept.stride());
    // The old shadow's strip at x 30 to 40 beside the square must be cleared to white, while the
    // new shadow at distance 30 covers x 40 to 60.
    EXPECT_TRUE(near(kept.at(35, 25), kWhite)) << kept.at(35, 25);
    EXPECT_TRUE(near(kept.at(55, 25), kBlack)) << kept.at(55, 25);
    EXPECT_EQ(differingPixels(kept, render(player, 100, 60)), 0);
}

// A property of how a clip is drawn, a value a script gives it and how that value traces.
struct LookCase {
    const char* property;
    swf::Bytecode value;
    const char* traced;
};

std::vector<LookCase> lookCases()
{
    swf::Bytecode grid;
    // Four values with count 4 reach Rectangle as (5, 5, 10, 10), which traces as x=5, y=5, w=10,
    // h=10.
    grid.push(10).push(10).push(5).push(5).push(4).get("flash").push("geom").op(swf::kActionGetMember);
    grid.push("Rectangle").op(kActionNewMethod);
    swf::Bytecode filters;
    // DropShadowFilter(7) in a one-element array, which traces as its single filter object.
    newFilter(filters.push(7), "DropShadowFilter", 1).push(1).op(kActionInitArray);
    return {
        {"scale9Grid", grid, "(x=5, y=5, w=10, h=10)"},
        {"filters", filters, "[object Object]"},
        {"blendMode", swf::Bytecode().push("multiply"), "multiply"},
        {"cacheAsBitmap", swf::Bytecode().pushBool(true), "true"},
        {"opaqueBackground", swf::Bytecode().push(255), "255"},
    };
}

// Sets every look on the clip `setOn` names, runs `between`, then traces each from `readFrom`.
std::vector<std::string> looksTraced(const std::string& setOn, const swf::Bytecode& between, const std::string& readFrom)
{
    swf::Bytecode code;
    // lookCases() builds fresh bytecode on every call, so the set and read loops see the same five
    // cases in the same order as lookTraces. Everything is set in frame one's script before
    // between runs.
    for (const LookCase& c : lookCases())
        code.get(setOn).push(c.property).append(c.value).op(swf::kActionSetMember);
    code.append(between);
    for (const LookCase& c : lookCases())
        code.get(readFrom).push(c.property).op(swf::kActionGetMember).op(kActionTrace);
    swf::Movie movie = boxMovie(boxPlace());
    swf::script(movie, code.op(swf::kActionStop)).showFrame();
    Player player;
    std::vector<std::string> lines;
    player.setTraceHandler([&](std::string_view line) { lines.emplace_back(line); });
    // EXPECT is used here because gtest's ASSERT macros only work in functions returning void.
    // Loading runs frame one's script, so the lines are complete without a step.
    EXPECT_EQ(player.load(movie.finish()), LoadResult::Ok);
    return lines;
}

std::vector<std::string> lookTraces()
{
    std::vector<std::string> traced;
    for (const LookCase& c : lookCases())
        traced.emplace_back(c.traced);
    return traced;
}

TEST(ScriptFilterTest, ADuplicateTakesTheLookAScriptGaveItsOriginal)
{
    swf::Bytecode duplicate;
    // Pushed last to first, this calls duplicateMovieClip("copy", 1) and pops the return value.
    duplicate.push(1).push("copy").callMethod("box", "", "duplicateMovieClip", 2).op(swf::kActionPop);
    // The looks are set on box before the copy exists and are read from copy, so every one must be
    // carried over.
    EXPECT_EQ(looksTraced("box", duplicate, "copy"), lookTraces());
}

TEST(ScriptFilterTest, TheRootTakesALookAsAnyClipDoes)
{
    // An empty between reads each look straight back from the clip it was set on.
    EXPECT_EQ(looksTraced("_root", {}, "_root"), lookTraces());
}

// A look that draws an object apart, and whether it changes how a plain red square looks.
struct ApartCase {
    const char* name;
    const char* property;
    swf::Bytecode value;
    // The value that draws it as usual again.
    swf::Bytecode none;
    bool showsChange;
};

std::vector<ApartCase> apartCases()
{
    swf::Bytecode blur;
    // BlurFilter(8, 8, 1) wrapped in a one-element array.
    newFilter(blur.push(1).push(8).push(8), "BlurFilter", 3).push(1).op(kActionInitArray);
    swf::Bytecode shadow;
    newFilter(shadow.push(1).push(1).push(0).push(0).push(1).push(0).push(0).push(10), "DropShadowFilter", 8);
    shadow.push(1).op(kActionInitArray);
    // An empty array takes the filters away again.
    const swf::Bytecode noFilters = swf::Bytecode().push(0).op(kActionInitArray);
    // Caching the plain square as a bitmap gives the same pixels, so it is the only case that
    // expects no visible change.
    return {
        {"blur", "filters", blur, noFilters, true},
        {"drop shadow", "filters", shadow, noFilters, true},
        {"difference over the background", "blendMode", swf::Bytecode().push("difference"),
         swf::Bytecode().push("normal"), true},
        {"cached", "cacheAsBitmap", swf::Bytecode().pushBool(true), swf::Bytecode().pushBool(false), false},
    };
}

swf::Bytecode setLook(const std::string& target, const ApartCase& look, bool on = true)
{
    // With on false, the none value is used, which draws the object as usual again.
    return swf::Bytecode().get(target).push(look.property).append(on ? look.value : look.none).op(swf::kActionSetMember);
}

// The root shows the box; the box shows the square: either drawn apart makes the same pixels.
TEST(ScriptFilterTest, ALookOnTheRootDrawsAsOnAClipHoldingWhatTheRootShows)
{
    swf::Movie plainMovie = boxMovie(boxPlace());
    plainMovie.showFrame();
    const Image plain = renderMovie(plainMovie.finish(), 100, 60);
    // Each case makes two comparisons: the root with the look against box with the look, and the
    // root against the plain movie, which must differ exactly when showsChange says so.
    for (const ApartCase& c : apartCases()) {
        swf::Movie onRoot = boxMovie(boxPlace());
        swf::script(onRoot, setLook("_root", c)).showFrame();
        swf::Movie onClip = boxMovie(boxPlace());
        swf::script(onClip, setLook("box", c)).showFrame();
        const Image root = renderMovie(onRoot.finish(), 100, 60);
        EXPECT_EQ(differingPixels(root, renderMovie(onClip.finish(), 100, 60)), 0) << c.name;
        EXPECT_EQ(differingPixels(root, plain) > 0, c.showsChange) << c.name;
    }
}

TEST(ScriptFilterTest, ALookOnTheRootShowsWhenOnlyWhatChangedIsDrawn)
{
    for (const ApartCase& c : apartCases()) {
        swf::Movie movie = boxMovie(boxPlace());
        // Frame one is plain, so the first renderUpdate draws no look at all.
        movie.showFrame();
        // Frame two puts the look on the root; frame three then moves the square to x 60 through
        // 80 while that look still applies.
        swf::script(movie, setLook("_root", c)).showFrame();
        // What the root shows moves under its look, and the look goes.
        swf::script(movie, swf::Bytecode().get("box").push("_x").push(60).op(swf::kActionSetMember)).showFrame();
        // Frame four moves the look from the root to box in a single script, and stop holds it
        // there.
        swf::script(movie, setLook("box", c).append(setLook("_root", c, false)).op(swf::kActionStop)).showFrame();
        Player player;
        ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
        Image kept(100, 60);
        player.renderUpdate(kept.data(), kept.width(), kept.height(), kept.stride());
        // After each of frames 2 to 4, the kept picture must match a full render of the same
        // frame.
        for (int frame = 2; frame <= 4; ++frame) {
            player.step();
            player.renderUpdate(kept.data(), kept.width(), kept.height(), kept.stride());
            EXPECT_EQ(differingPixels(kept, render(player, 100, 60)), 0) << c.name << " frame " << frame;
        }
    }
}

swf::Bytecode hostileFilters(const std::string& target)
{
    swf::Bytecode code;
    // An object with a length of 1e12 and no elements, stored in huge.
    code.push("huge").push("length").push(1e12).push(1).op(kActionInitObject).op(swf::kActionSetVariable);
    // Assigning it as filters must leave a list of length 0, the first trace.
    code.get(target).push("filters").get("huge").op(swf::kActionSetMember);
    code.get(target).push("filters").op(swf::kActionGetMember).push("length").op(swf::kActionGetMember).op(kActionTrace);
    code.push("kernel");
    // A ConvolutionFilter built with no arguments, whose matrix and sizes are then set far beyond
    // any usable range.
    newFilter(code, "ConvolutionFilter", 0).op(swf::kActionSetVariable);
    code.get("kernel").push("matrix").get("huge").op(swf::kActionSetMember);
    code.get("kernel").push("matrixX").push(1e9).op(swf::kActionSetMember);
    code.get("kernel").push("matrixY").push(1e9).op(swf::kActionSetMember);
    code.push("blur");
    // BlurFilter(1e300, 1e300, 15).
    newFilter(code.push(15).push(1e300).push(1e300), "BlurFilter", 3).op(swf::kActionSetVariable);
    code.get(target).push("filters").get("kernel").get("blur").push(2).op(kActionInitArray).op(swf::kActionSetMember);
    // An _xscale of 5000 makes the clip fifty times as wide.
    code.get(target).push("_xscale").push(5000).op(swf::kActionSetMember);
    // These reads come after the kernel went into the list, so they show what it kept.
    code.get("kernel").push("matrix").op(swf::kActionGetMember).push("length").op(swf::kActionGetMember).op(kActionTrace);
    code.get("kernel").push("matrixX").op(swf::kActionGetMember).op(kActionTrace);
    code.get(target).push("filters").op(swf::kActionGetMember).push(0).op(swf::kActionGetMember);
    code.push("blurX").op(swf::kActionGetMember).op(kActionTrace);
    return code.op(swf::kActionStop);
}

// Sizes no picture needs and lists no script could fill are held to bounds, quietly.
TEST(ScriptFilterTest, HostileFilterSettingsStayBounded)
{
    // Each target gets a fresh movie, player and trace list.
    for (const char* target : {"box", "_root"}) {
        swf::Movie movie = boxMovie(boxPlace());
        swf::script(movie, hostileFilters(target)).showFrame();
        Player player;
        std::vector<std::string> lines;
        player.setTraceHandler([&](std::string_view line) { lines.emplace_back(line); });
        ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
        // In order: the list's length, the kernel matrix's length, matrixX, and the blurX read
        // from the list's first entry. The render after it is never compared; it only has to
        // complete.
        EXPECT_EQ(lines, (std::vector<std::string>{"0", "65536", "15", "255"})) << target;
        // The widest blur over a clip fifty times its size, after a kernel of 225 weights.
        render(player, 100, 60);
    }
}

}
}
