#include <gtest/gtest.h>

#include "movie/script/MovieHost.h"
#include "support/MovieTestSupport.h"

namespace movie::test {
namespace {

using swf::ShapeBuilder;

// Two 20 × 20 px clips of sprite 10: "left" over (10, 10) to (30, 30), "right" over
// (50, 10) to (70, 30).
class PointerTest : public ::testing::Test {
protected:
    void SetUp() override { reload(); }

    void reload()
    {
        swf::Movie movie(100, 100);
        movie.defineShape(1, ShapeBuilder::filledRectangle(0, 0, px(20), px(20), kRed));
        swf::Timeline sprite;
        sprite.placeObject(1, 1).showFrame();
        movie.defineSprite(10, sprite);
        for (const auto& [depth, name, x] : {std::tuple{1, "left", 10}, std::tuple{2, "right", 50}}) {
            swf::Place place;
            place.depth = static_cast<std::uint16_t>(depth);
            place.character = 10;
            place.name = name;
            place.matrix = swf::Matrix::translate(px(x), px(10));
            movie.place(place);
        }
        movie.showFrame();
        ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
        machine().set(global(), "heard", machine().string(""));
    }

    script::Machine& machine() { return player.scripts()->machine(); }
    script::Object* global() { return machine().realm().global; }
    script::Object* named(const char* name)
    {
        return player.scripts()->objectOf(*player.mainTimeline()->child(name, true));
    }
    std::string heard() { return machine().toStdString(machine().get(global(), "heard")); }

    // Each handler adds "<clip>.<event> " to the global `heard`.
    void listen(const char* name)
    {
        const auto record = [](script::Call& call) {
            script::Machine& m = call.machine;
            const std::string line = m.toStdString(m.get(call.self, "_name")) + "." +
                                     m.toStdString(m.get(call.callee, "event")) + " ";
            m.set(m.realm().global, "heard", m.string(m.toStdString(m.get(m.realm().global, "heard")) + line));
            return script::Value();
        };
        for (const char* event : {"Press", "Release", "ReleaseOutside", "RollOver", "RollOut", "DragOver", "DragOut"}) {
            script::Function* handler = machine().newNative(record);
            machine().set(handler, "event", machine().string(event));
            machine().set(named(name), std::string("on") + event, handler);
        }
    }

    Player player;
};

TEST_F(PointerTest, ClipsWithHandlersActAsButtons)
{
    enum class Setup { Plain, LeftDisabled, BothMenus, NoHandCursor, HiddenRightIsLeftsHitArea, RootMoved };
    struct Case {
        const char* name;
        Setup setup;
        std::vector<std::pair<int, int>> path;  // down at the first point, up at the last
        const char* heard;
        bool handOverLeft;
    };
    const Case cases[] = {
        {"click", Setup::Plain, {{15, 15}}, "left.RollOver left.Press left.Release ", true},
        {"released outside", Setup::Plain, {{15, 15}, {90, 90}},
         "left.RollOver left.Press left.DragOut left.ReleaseOutside ", true},
        {"the press keeps its clip over another",
         Setup::Plain,
         {{15, 15}, {55, 15}},
         "left.RollOver left.Press left.DragOut left.ReleaseOutside right.RollOver ",
         true},
        {"a disabled clip hears nothing", Setup::LeftDisabled, {{15, 15}, {90, 90}}, "", false},
        {"menus hand the press on",
         Setup::BothMenus,
         {{15, 15}, {55, 15}},
         "left.RollOver left.Press left.DragOut right.DragOver right.Release ",
         true},
        {"no hand cursor", Setup::NoHandCursor, {{15, 15}}, "left.RollOver left.Press left.Release ", false},
        {"a hidden clip as another's hit area",
         Setup::HiddenRightIsLeftsHitArea,
         {{55, 15}, {15, 15}},
         "left.RollOver left.Press left.DragOut left.ReleaseOutside ",
         true},
        {"the root moved by a script", Setup::RootMoved, {{55, 15}}, "left.RollOver left.Press left.Release ", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        reload();
        listen("left");
        listen("right");
        if (test.setup == Setup::LeftDisabled)
            machine().set(named("left"), "enabled", false);
        if (test.setup == Setup::NoHandCursor)
            machine().set(named("left"), "useHandCursor", false);
        if (test.setup == Setup::HiddenRightIsLeftsHitArea) {
            machine().set(named("right"), "_visible", false);
            machine().set(named("left"), "hitArea", named("right"));
        }
        if (test.setup == Setup::RootMoved)
            machine().set(machine().get(named("left"), "_parent").asObject(), "_x", 40);
        for (const char* name : {"left", "right"})
            machine().set(named(name), "trackAsMenu", test.setup == Setup::BothMenus);
        player.mouseMove(test.path.front().first, test.path.front().second);
        EXPECT_EQ(player.cursorIsHand(), test.handOverLeft);
        player.mouseDown();
        for (const auto& [x, y] : test.path)
            player.mouseMove(x, y);
        player.mouseUp();
        EXPECT_EQ(heard(), test.heard);
    }
}

TEST_F(PointerTest, ADraggedClipStaysInItsBoundsAndKnowsWhereItWasDropped)
{
    script::Object* left = named("left");
    const auto at = [&](const char* property) { return machine().toNumber(machine().get(left, property)); };
    const auto dropTarget = [&] { return machine().toStdString(machine().get(left, "_droptarget")); };
    player.mouseMove(15, 15);
    const std::vector<script::Value> bounds{true, 0, 0, 80, 40};
    machine().callMethod(left, "startDrag", bounds);
    EXPECT_EQ(at("_x"), 15);
    player.mouseMove(95, 90);
    EXPECT_EQ(at("_x"), 80);
    EXPECT_EQ(at("_y"), 40);
    EXPECT_EQ(dropTarget(), "");
    player.mouseMove(55, 15);
    machine().callMethod(left, "stopDrag", {});
    EXPECT_EQ(dropTarget(), "/right");
    player.mouseMove(5, 5);
    player.step();
    EXPECT_EQ(at("_x"), 55);
    EXPECT_EQ(dropTarget(), "/right");
}

}
}
