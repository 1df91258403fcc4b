#include <gtest/gtest.h>

#include "movie/display/Keyboard.h"
#include "support/MovieTestSupport.h"
#include "support/SwfButtonWriter.h"
#include "support/SwfScriptWriter.h"

namespace movie::test {
namespace {

using swf::Bytecode;
using swf::ShapeBuilder;

constexpr std::uint8_t kTrace = 0x26;
constexpr std::uint16_t kKeyPressEnter = 13 << 9;

struct Traced {
    std::unique_ptr<Player> player = std::make_unique<Player>();
    std::string lines;

    explicit Traced(const swf::Movie& movie)
    {
        player->setTraceHandler([this](std::string_view line) { lines += std::string(line) + ","; });
        if (player->load(movie.finish()) != LoadResult::Ok)
            throw std::runtime_error("movie did not load");
    }

    std::string take() { return std::exchange(lines, {}); }
};

struct Handler {
    std::string name;
    Bytecode body;
    std::vector<std::string> parameters = {};
};

Bytecode traceCall(const std::string& object, const std::string& name, std::optional<int> argument = {})
{
    Bytecode code;
    if (argument)
        code.push(*argument);
    return code.callMethod(object, "", name, argument ? 1 : 0).op(kTrace);
}

// A listener `l` added to `broadcaster`, with the handlers given.
Bytecode listener(const std::string& broadcaster, const std::vector<Handler>& handlers)
{
    Bytecode code;
    code.set("l", Bytecode().push(0).push("Object").op(swf::kActionNewObject));
    for (const Handler& handler : handlers)
        code.get("l").push(handler.name).defineFunction("", handler.parameters, handler.body).op(swf::kActionSetMember);
    return code.get("l").callMethod(broadcaster, "", "addListener", 1).op(swf::kActionPop);
}

// PlaceObject2 of sprite `id` at `depth` with one onClipEvent handler tracing `text`.
swf::Bytes placeWithClipEvent(std::uint16_t id, std::uint16_t depth, std::uint32_t event, const std::string& text)
{
    swf::BitWriter out;
    out.u8(0x82);
    out.u16(depth);
    out.u16(id);
    out.u16(0);
    out.u32(event);
    const swf::Bytes code = Bytecode().push(text).op(kTrace).encode();
    out.u32(event);
    out.u32(static_cast<std::uint32_t>(code.size()));
    for (const std::uint8_t byte : code)
        out.u8(byte);
    out.u32(0);
    return out.bytes();
}

// A key down is heard by Key's listeners, then by every onClipEvent(keyDown), then by the
// button listening for it by keyPress; a key up by the listeners and onClipEvent(keyUp).
TEST(KeyboardTest, KeysReachListenersClipEventsAndAButtonsKeyPress)
{
    swf::Movie movie(100, 100, 12, 6);
    movie.defineShape(1, ShapeBuilder::filledRectangle(px(0), px(0), px(20), px(20), kRed));
    swf::ButtonBuilder button;
    button.add({swf::kUp | swf::kHitTest, 1, 1}).on(kKeyPressEnter, swf::Actions().gotoFrame(1));
    movie.tag(swf::kDefineButton2, button.encode2(10));
    movie.defineSprite(11, swf::Timeline().showFrame());
    movie.placeObject(1, 10);
    movie.tag(swf::kPlaceObject2, placeWithClipEvent(11, 2, ClipEvent::KeyDown, "clip down"));
    movie.tag(swf::kPlaceObject2, placeWithClipEvent(11, 3, ClipEvent::KeyUp, "clip up"));
    swf::script(movie, listener("Key", {{"onKeyDown", traceCall("Key", "getCode").append(traceCall("Key", "isDown", 65))},
                                        {"onKeyUp", traceCall("Key", "isDown", 65)}})
                           .op(swf::kActionStop));
    movie.showFrame().showFrame();
    Traced run(movie);

    run.player->keyDown('A');
    EXPECT_EQ(run.take(), "65,true,clip down,");
    run.player->keyUp('A');
    EXPECT_EQ(run.take(), "false,clip up,");
    EXPECT_EQ(run.player->currentFrame(), 0);
    run.player->keyDown(KeyCode::Enter);
    EXPECT_EQ(run.take(), "13,false,clip down,");
    EXPECT_EQ(run.player->currentFrame(), 1);
}

// Clips at (40, 0), (0, 0) and (0, 40): Tab goes row by row and round, Shift+Tab back, and
// each move tells Selection's listeners where the focus went.
TEST(KeyboardTest, TabMovesTheFocusRowByRowAndShiftTabGoesBack)
{
    swf::Movie movie(100, 100, 12, 6);
    movie.defineShape(1, ShapeBuilder::filledRectangle(px(0), px(0), px(10), px(10), kRed));
    swf::Timeline square;
    square.placeObject(1, 1).showFrame();
    movie.defineSprite(2, square);
    const std::pair<const char*, swf::Matrix> clips[] = {
        {"a", swf::Matrix::translate(px(40), 0)}, {"b", {}}, {"c", swf::Matrix::translate(0, px(40))}};
    Bytecode code;
    std::uint16_t depth = 1;
    for (const auto& [name, matrix] : clips) {
        movie.place({.depth = depth++, .character = 2, .matrix = matrix, .name = std::string(name)});
        code.get(name).push("tabEnabled").pushBool(true).op(swf::kActionSetMember);
    }
    const Handler onSetFocus{"onSetFocus", Bytecode().get("newFocus").op(kTrace), {"oldFocus", "newFocus"}};
    code.append(listener("Selection", {onSetFocus}));
    swf::script(movie, code.op(swf::kActionStop)).showFrame();
    Traced run(movie);

    for (int i = 0; i < 4; ++i)
        run.player->keyDown(KeyCode::Tab);
    EXPECT_EQ(run.take(), "_level0.b,_level0.a,_level0.c,_level0.b,");
    run.player->keyDown(KeyCode::Shift);
    run.player->keyDown(KeyCode::Tab);
    run.player->keyDown(KeyCode::Tab);
    EXPECT_EQ(run.take(), "_level0.c,_level0.a,");
}

// Which clips Tab visits: a tabIndex alone makes a plain clip a stop (tabEnabled false
// still keeps it out), and the root's tabChildren false leaves no stop at all.
TEST(KeyboardTest, TabVisitsClipsWithATabIndexUnlessTheRootHidesItsChildren)
{
    struct Case {
        // A property set false before Tab is pressed, if any.
        std::optional<std::pair<const char*, const char*>> unset;
        const char* visits;
    };
    const Case cases[] = {
        {std::nullopt, "_level0.b,_level0.a,_level0.b,"},
        {std::pair("b", "tabEnabled"), "_level0.a,"},
        {std::pair("_root", "tabChildren"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visits);
        swf::Movie movie(100, 100, 12, 6);
        movie.defineSprite(2, swf::Timeline().showFrame());
        movie.place({.depth = 1, .character = 2, .name = std::string("a")});
        movie.place({.depth = 2, .character = 2, .name = std::string("b")});
        Bytecode code;
        code.get("a").push("tabIndex").push(2).op(swf::kActionSetMember);
        code.get("b").push("tabIndex").push(1).op(swf::kActionSetMember);
        if (c.unset)
            code.get(c.unset->first).push(c.unset->second).pushBool(false).op(swf::kActionSetMember);
        const Handler onSetFocus{"onSetFocus", Bytecode().get("newFocus").op(kTrace), {"oldFocus", "newFocus"}};
        code.append(listener("Selection", {onSetFocus}));
        swf::script(movie, code.op(swf::kActionStop)).showFrame();
        Traced run(movie);
        for (int i = 0; i < 3; ++i)
            run.player->keyDown(KeyCode::Tab);
        EXPECT_EQ(run.take(), c.visits);
    }
}

// A script's focus shows as a roll over once its scripts are done, each call moving it even
// to the focus again; moving the pointer takes it away, without taking the focus.
TEST(KeyboardTest, AFocusAScriptGivesShowsAfterItsScriptsAndGoesWhenThePointerMoves)
{
    swf::Movie movie(100, 100, 12, 6);
    movie.defineSprite(2, swf::Timeline().showFrame());
    movie.place({.depth = 1, .character = 2, .name = std::string("a")});
    Bytecode code;
    code.get("a").push("focusEnabled").pushBool(true).op(swf::kActionSetMember);
    for (const char* handler : {"onSetFocus", "onKillFocus", "onRollOver", "onRollOut"})
        code.get("a").push(handler).defineFunction("", {}, Bytecode().push(handler).op(kTrace)).op(swf::kActionSetMember);
    for (int i = 0; i < 2; ++i)
        code.get("a").callMethod("Selection", "", "setFocus", 1).op(swf::kActionPop).push("called").op(kTrace);
    swf::script(movie, code.op(swf::kActionStop)).showFrame();
    Traced run(movie);
    EXPECT_EQ(run.take(), "onSetFocus,called,called,onRollOver,onRollOut,onRollOver,");

    run.player->mouseMove(50, 50);
    run.player->mouseMove(50, 50);
    EXPECT_EQ(run.take(), "onRollOut,");
    run.player->keyboardLost();
    EXPECT_EQ(run.take(), "onKillFocus,");
}

// Hiding the focused clip or removing it takes the focus away at once.
TEST(KeyboardTest, AFocusedClipLosesTheFocusWhenHiddenOrRemoved)
{
    swf::Movie movie(100, 100, 12, 6);
    Bytecode code;
    code.push(1).push("a").callMethod("_root", "", "createEmptyMovieClip", 2).op(swf::kActionPop);
    code.get("a").push("focusEnabled").pushBool(true).op(swf::kActionSetMember);
    const Bytecode change = Bytecode().get("oldFocus").push(">").op(swf::kActionAdd2).get("newFocus").op(swf::kActionAdd2);
    code.append(listener("Selection", {{"onSetFocus", Bytecode(change).op(kTrace), {"oldFocus", "newFocus"}}}));
    const auto visible = [](bool shown) {
        return Bytecode().get("a").push("_visible").pushBool(shown).op(swf::kActionSetMember);
    };
    const Bytecode focusA = Bytecode().get("a").callMethod("Selection", "", "setFocus", 1).op(swf::kActionPop);
    code.append(focusA).append(visible(false)).append(visible(true)).append(focusA);
    code.callMethod("a", "", "removeMovieClip", 0).op(swf::kActionPop);
    swf::script(movie, code.op(swf::kActionStop)).showFrame();
    Traced run(movie);
    EXPECT_EQ(run.take(), "null>_level0.a,_level0.a>null,null>_level0.a,_level0.a>null,");
}

// Enter and Space click the focused clip that acts as a button, unless _focusrect hides the
// focus: the clip's own setting from version 6, else the movie's.
TEST(KeyboardTest, EnterAndSpaceClickTheFocusWhileTheFocusRectangleShows)
{
    struct Case {
        std::optional<bool> movie;
        std::optional<bool> own;
        bool clicks;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true}, {false, std::nullopt, false}, {std::nullopt, false, false},
        {false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.movie.value_or(true) << c.own.value_or(true));
        swf::Movie movie(100, 100, 12, 6);
        movie.defineSprite(2, swf::Timeline().showFrame());
        movie.place({.depth = 1, .character = 2, .name = std::string("a")});
        Bytecode code;
        for (const char* handler : {"onPress", "onRelease"})
            code.get("a").push(handler).defineFunction("", {}, Bytecode().push(handler).op(kTrace)).op(swf::kActionSetMember);
        if (c.movie)
            code.set("_focusrect", Bytecode().pushBool(*c.movie));
        if (c.own)
            code.get("a").push("_focusrect").pushBool(*c.own).op(swf::kActionSetMember);
        swf::script(movie, code.op(swf::kActionStop)).showFrame();
        Traced run(movie);
        run.player->keyDown(KeyCode::Tab);
        run.player->keyDown(KeyCode::Enter);
        run.player->keyDown(KeyCode::Space);
        EXPECT_EQ(run.take(), c.clicks ? "onPress,onRelease,onPress,onRelease," : "");
    }
}

// Once the mouse reports a move, even to where the pointer already is, the focus hears no
// keys and they click it no more, until the focus is given again.
TEST(KeyboardTest, AMouseMoveTakesTheKeysOffTheFocusUntilItIsGivenAgain)
{
    swf::Movie movie(100, 100, 12, 6);
    movie.defineSprite(2, swf::Timeline().showFrame());
    movie.place({.depth = 1, .character = 2, .name = std::string("a")});
    Bytecode code;
    for (const char* handler : {"onKeyDown", "onPress", "onMouseMove"})
        code.get("a").push(handler).defineFunction("", {}, Bytecode().push(handler).op(kTrace)).op(swf::kActionSetMember);
    swf::script(movie, code.op(swf::kActionStop)).showFrame();
    Traced run(movie);
    run.player->keyDown(KeyCode::Tab);
    run.player->keyDown(KeyCode::Enter);
    EXPECT_EQ(run.take(), "onKeyDown,onPress,");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        run.player->mouseMove(50, 50);
        run.player->keyDown(KeyCode::Enter);
        EXPECT_EQ(run.take(), "onMouseMove,");
        run.player->keyDown(KeyCode::Tab);
        run.player->keyDown(KeyCode::Enter);
        EXPECT_EQ(run.take(), "onKeyDown,onPress,");
    }
}

TEST(KeyboardTest, TheLastKeysCharacterFollowsShiftAndCapsLockUntilTheHostSendsOne)
{
    struct Case {
        std::vector<int> held;
        int key;
        int ascii;
    };
    const Case cases[] = {
        {{}, 'A', 'a'},
        {{KeyCode::Shift}, 'A', 'A'},
        {{KeyCode::CapsLock}, 'A', 'A'},
        {{KeyCode::CapsLock, KeyCode::Shift}, 'A', 'a'},
        {{KeyCode::Shift}, '2', '@'},
        {{}, 222, '\''},
        {{}, KeyCode::Enter, 13},
        {{}, KeyCode::Left, 0},
    };
    for (const Case& c : cases) {
        Keyboard keyboard;
        for (const int key : c.held)
            keyboard.keyDown(key);
        keyboard.release(KeyCode::CapsLock);
        keyboard.keyDown(c.key);
        EXPECT_EQ(keyboard.lastAscii(), c.ascii) << c.key;
        EXPECT_EQ(keyboard.lastCode(), c.key);
    }
    Keyboard keyboard;
    keyboard.keyDown(222);
    keyboard.typed(U'ä');
    EXPECT_EQ(keyboard.lastAscii(), 0xE4);
}

}
}
