/*
 * Checks that scripts acting on the root clip itself change both what is drawn and what the root's
 * transform properties report. Each test builds a two-frame movie with rootMovie, in which the
 * first frame places a red square and the second runs the given bytecode on _root. A Player loads
 * the movie and is stepped once into the second frame. The drawing test renders incrementally with
 * renderUpdate and also compares against a full render, so a change to the root has to mark the
 * area it affects as changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MovieTestSupport.h"
#include "support/SwfScriptWriter.h"

namespace movie::test {
namespace {

constexpr std::uint8_t kActionTrace = 0x26;
constexpr std::uint8_t kActionInitObject = 0x43;
constexpr std::uint8_t kActionNewMethod = 0x53;

// A red 20 px square at (10, 20) on the main timeline; the second frame runs `script` on it.
swf::Bytes rootMovie(const swf::Bytecode& script)
{
    swf::Movie movie(100, 60);
    movie.background(kWhite);
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(0, 0, px(20), px(20), kRed));
    movie.placeObject(1, 1, swf::Matrix::translate(px(10), px(20))).showFrame();
    // The script sits in the second frame, so the first frame draws the square untouched before
    // any script runs; stop keeps the player on the second frame.
    swf::script(movie, swf::Bytecode(script).op(swf::kActionStop)).showFrame();
    return movie.finish();
}

// _root.transform.colorTransform = new ColorTransform(0, 0, 0, 1, 0, 0, 255, 0): all blue.
swf::Bytecode blueRoot()
{
    swf::Bytecode code;
    code.get("_root").push("transform").op(swf::kActionGetMember).push("colorTransform");
    // Values are pushed in reverse with their count last, so the last value pushed here, 0,
    // becomes the constructor's first argument.
    code.push(0).push(255).push(0).push(0).push(1).push(0).push(0).push(0).push(8);
    // NewMethod finds the class by name on flash.geom and takes the arguments below it, leaving
    // the new object for SetMember to store.
    code.get("flash").push("geom").op(swf::kActionGetMember).push("ColorTransform").op(kActionNewMethod);
    return code.op(swf::kActionSetMember);
}

TEST(RootPlacementTest, TheRootIsDrawnWhereAndHowScriptsPlaceIt)
{
    struct Case {
        const char* name;
        swf::Bytecode script;
        int squareX;
        swf::Color square;
    };
    // Moving _root by 30 shifts the square from x 10–30 to 40–60, so its middle is sampled at x
    // 50. When hidden, the square's own middle at x 20 must show the background.
    const Case cases[] = {
        {"moved and recoloured", swf::Bytecode(blueRoot()).get("_root").push("_x").push(30).op(swf::kActionSetMember),
         50, kBlue},
        {"hidden", swf::Bytecode().get("_root").push("_visible").pushBool(false).op(swf::kActionSetMember), 20,
         kWhite},
    };
    for (const Case& c : cases) {
        Player player;
        ASSERT_EQ(player.load(rootMovie(c.script)), LoadResult::Ok) << c.name;
        // Drawn the way the window draws, only what changed after the first time.
        Image shown(100, 60);
        // The first update draws the whole first frame. The update after step is correct only if
        // moving, recolouring or hiding the root reports the area it affected.
        player.renderUpdate(shown.data(), shown.width(), shown.height(), shown.stride());
        player.step();
        player.renderUpdate(shown.data(), shown.width(), shown.height(), shown.stride());
        EXPECT_TRUE(near(shown.at(c.squareX, 30), c.square)) << c.name << " " << shown.at(c.squareX, 30);
        // Samples whichever of x 20 and x 50 the square should not cover, which must be background
        // either way.
        EXPECT_TRUE(near(shown.at(c.squareX == 20 ? 50 : 20, 30), kWhite)) << c.name;
        // An incremental picture that matches a fresh full render shows that nothing stale was
        // left behind.
        EXPECT_EQ(differingPixels(shown, render(player, 100, 60)), 0) << c.name;
    }
}

TEST(RootPlacementTest, TheRootsPlaceCountsInWhatItsClipsReport)
{
    swf::Bytecode code = blueRoot();
    code.get("_root").push("_x").push(30).op(swf::kActionSetMember);
    const auto traceTransform = [&](const char* member) {
        code.get("_root").push("transform").op(swf::kActionGetMember).push(member).op(swf::kActionGetMember);
        code.op(kActionTrace);
    };
    traceTransform("matrix");
    traceTransform("concatenatedMatrix");
    traceTransform("colorTransform");
    traceTransform("pixelBounds");
    // _x traces 30, the same offset as tx=30 in matrix and concatenatedMatrix, which agree because
    // nothing above the root adds to it.
    code.get("_root").push("_x").op(swf::kActionGetMember).op(kActionTrace);
    // A point of the root on the stage: localToGlobal({x: 5, y: 0}).x
    code.push("point").push("x").push(5).push("y").push(0).push(2).op(kActionInitObject).op(swf::kActionSetVariable);
    // The call's result is popped and the point is read back afterwards, so localToGlobal must
    // change its argument in place: 5 plus the root's offset of 30 gives 35.
    code.get("point").callMethod("_root", "", "localToGlobal", 1).op(swf::kActionPop);
    code.get("point").push("x").op(swf::kActionGetMember).op(kActionTrace);
    Player player;
    std::vector<std::string> lines;
    player.setTraceHandler([&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_EQ(player.load(rootMovie(code)), LoadResult::Ok);
    // One step runs the second frame, whose script produces all six trace lines.
    player.step();
    // pixelBounds puts the square at x 40, its own 10 plus the root's 30, with y 20 and size 20
    // unchanged. The colour transform reads back the values blueRoot set.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "(a=1, b=0, c=0, d=1, tx=30, ty=0)",
                         "(a=1, b=0, c=0, d=1, tx=30, ty=0)",
                         "(redMultiplier=0, greenMultiplier=0, blueMultiplier=0, alphaMultiplier=1, redOffset=0, "
                         "greenOffset=0, blueOffset=255, alphaOffset=0)",
                         "(x=40, y=20, w=20, h=20)",
                         "30",
                         "35",
                     }));
}

}
}
