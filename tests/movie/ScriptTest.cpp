/*
 * Tests of the player's script support: each one builds a small movie with the swf builders
 * (frames on a Movie, sprites defined as Timelines, Bytecode attached to frames), loads it into a
 * Player and checks what the scripts left behind. Results are read back through the MovieHost.
 * value and variable look up a timeline's variable on the script object the host pairs with a
 * playhead, and clip walks to named children; other tests read traces, rendered pixels or the
 * display list instead. Loading already runs the first frame's scripts, so tests that capture
 * traces install their handler before Player::load, and checks made right after load see that
 * frame's effects. Player::currentFrame counts from 0, while gotoAndStop, gotoAndPlay, GotoFrame2
 * and _currentframe count from 1; the Bytecode gotoFrame index counts from 0.
 */
#include <gtest/gtest.h>

#include <limits>

#include "movie/script/MovieHost.h"
#include "support/MovieTestSupport.h"
#include "support/SwfScriptWriter.h"

namespace movie::test {
namespace {

using swf::Bytecode;
using swf::ShapeBuilder;

// Fetches the raw script value of a timeline variable: the host maps the playhead to its script
// object and the machine reads the named member from it. Tests use it when they need the number
// itself, such as the loop counter or a scale, rather than its printed form.
script::Value value(Player& player, const Playhead& timeline, const std::string& name)
{
    script::MovieHost& host = *player.scripts();
    // Reading a variable changes nothing; the host takes clips as the scripts, which may change them.
    return host.machine().get(host.objectOf(const_cast<Playhead&>(timeline)), name);
}

// A timeline variable as "type value", which shows a wrong one best: "number 2", "string yes".
std::string variable(Player& player, const Playhead& timeline, const std::string& name)
{
    // A missing variable prints as the bare word "undefined", with no type in front. Expectations
    // for unset variables therefore read just "undefined", and they cannot tell an unset name from
    // one set to undefined.
    const script::Value found = value(player, timeline, name);
    if (found.isUndefined())
        return "undefined";
    // Otherwise the machine's type name and its string conversion are joined by one space. A
    // boolean true gives "boolean true", and an empty string gives "string " with a trailing
    // space, as one conversion case expects.
    script::Machine& machine = player.scripts()->machine();
    return std::string(machine.typeOf(found)) + " " + machine.toStdString(found);
}

// Looks up a child of parent by instance name and throws when there is none. A misnamed or missing
// clip then fails the test with its name instead of dereferencing an empty result. Nested clips
// are reached by chaining calls, as clip(clip(root, "clip"), "inner").
const Playhead& clip(const Playhead& parent, const std::string& name)
{
    const auto found = parent.child(name, true);
    if (!found)
        throw std::runtime_error("no clip " + name);
    return *found;
}

// A sprite of `frames` empty frames, with `code` on its first one.
swf::Timeline spriteWithScript(int frames, const Bytecode& code)
{
    // The script is attached before any frame is shown, so it lands on the sprite's first frame
    // and every later frame is empty. spriteWithScript(2, code) gives a two-frame sprite with code
    // on its first frame only.
    swf::Timeline sprite;
    swf::script(sprite, code);
    for (int i = 0; i < frames; ++i)
        sprite.showFrame();
    return sprite;
}

// Finishes the movie into bytes and loads them, throwing unless the result is LoadResult::Ok, so
// every caller gets a loaded player. Tests that collect traces build the Player themselves,
// because the first frame's scripts already run inside load.
std::unique_ptr<Player> load(const swf::Movie& movie)
{
    auto player = std::make_unique<Player>();
    if (player->load(movie.finish()) != LoadResult::Ok)
        throw std::runtime_error("movie did not load");
    return player;
}

using ClipHandlers = std::vector<std::pair<std::uint32_t, const char*>>;

// PlaceObject2 of sprite 10 at depth 1 with handlers that trace their names; `lying` makes
// the enterFrame record claim more bytes than the tag holds.
swf::Bytes placeWithClipEvents(int version, bool lying,
                               const ClipHandlers& handlers = {{0x1u, "load"}, {0x2u, "enterFrame"}, {0x4u, "unload"}})
{
    // The body opens with a flag byte, followed by depth 1 and character 10, each as a
    // little-endian 16-bit value.
    swf::Bytes body{0x82, 1, 0, 10, 0};
    // Writes an event mask little-endian in the width the file version uses: 2 bytes up to version
    // 5, and 4 bytes from version 6. For the enterFrame mask 0x2 that is 02 00 in version 5 and 02
    // 00 00 00 in version 6, so the same handlers give different byte layouts per version.
    const auto flags = [&](std::uint32_t value) {
        const int width = version <= 5 ? 2 : 4;
        for (int i = 0; i < width; ++i)
            body.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // Two zero bytes come before the combined event mask.
    body.insert(body.end(), {0, 0});
    // The union of the records' events: the player runs no event missing from it.
    std::uint32_t all = 0;
    for (const auto& handler : handlers)
        all |= handler.first;
    flags(all);
    for (const auto& [event, name] : handlers) {
        // Each handler body pushes its own name and runs action 0x26, the action the later tests
        // name kActionTrace. Running a handler therefore adds its name to the traced output.
        const swf::Bytes code = Bytecode().push(name).op(0x26).encode();
        flags(event);
        // Each record holds its event mask, a 4-byte little-endian body length and the body. In
        // the lying case only the enterFrame record claims 1000 bytes, far past the tag's end. The
        // load record before it is intact, which is why the broken case still traces load but
        // loses enterFrame and unload.
        const auto size = static_cast<std::uint32_t>(lying && event == 0x2 ? 1000 : code.size());
        for (int i = 0; i < 4; ++i)
            body.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        body.insert(body.end(), code.begin(), code.end());
    }
    // A zero mask of the same width ends the record list.
    flags(0);
    return body;
}

// A clip removed on a frame unloads before that frame's scripts and misses its enterFrame.
TEST(ScriptTest, ClipEventsRunAroundTheClipsOwnScriptsAndABrokenRecordEndsTheList)
{
    struct Case {
        int version;
        bool lying;
        std::string expected;
    };
    // The version 5 case uses the 2-byte masks and the version 6 cases the 4-byte ones. All three
    // build the same movie, so only the tag encoding differs between them.
    for (const Case& c : {Case{6, false, "load,frame,enterFrame,unload,"},
                          Case{5, false, "load,frame,enterFrame,unload,"},
                          Case{6, true, "load,frame,"}}) {
        // Labels each case by version and lying flag: 60, 50 and 61.
        SCOPED_TRACE(c.version * 10 + c.lying);
        swf::Movie movie(100, 100, 12, c.version);
        // The sprite has one frame whose script traces "frame", so the expected order puts the
        // clip's load handler before the sprite's own frame script.
        movie.defineSprite(10, spriteWithScript(1, Bytecode().push("frame").op(0x26)));
        movie.tag(swf::kPlaceObject2, placeWithClipEvents(c.version, c.lying)).showFrame();
        movie.showFrame();
        // The clip placed on the first frame stays through the second and is removed on the third,
        // where a script also runs; the unload trace comes from this removal.
        movie.remove(1);
        swf::script(movie, Bytecode().op(0x07)).showFrame();
        auto player = std::make_unique<Player>();
        std::string traced;
        // Every traced line is followed by a comma, so each expected string ends with one.
        player->setTraceHandler([&](std::string_view line) { traced += std::string(line) + ","; });
        // The handler goes in before load, since loading already runs the first frame's scripts
        // and anything they trace then would otherwise be lost.
        ASSERT_EQ(player->load(movie.finish()), LoadResult::Ok);
        // Three steps are enough to reach the removal frame; the trace is compared only after all
        // of them.
        player->step();
        player->step();
        player->step();
        EXPECT_EQ(traced, c.expected);
    }
}

TEST(ScriptTest, MouseClipEventsReachEveryClipThatHandlesThem)
{
    swf::Movie movie(100, 100, 12, 6);
    movie.defineSprite(10, spriteWithScript(1, Bytecode()));
    // The records list down, up and move in that order, yet the trace follows the order in which
    // the mouse calls are made, so the handlers run as each event happens rather than in record
    // order. The masks 0x10, 0x20 and 0x8 trace under the names down, up and move.
    movie.tag(swf::kPlaceObject2, placeWithClipEvents(6, false, {{0x10u, "down"}, {0x20u, "up"}, {0x8u, "move"}}));
    movie.showFrame();
    auto player = std::make_unique<Player>();
    std::string traced;
    player->setTraceHandler([&](std::string_view line) { traced += std::string(line) + ","; });
    ASSERT_EQ(player->load(movie.finish()), LoadResult::Ok);
    // Moving the pointer to (5, 5) makes the move handler trace once.
    player->mouseMove(5, 5);
    player->mouseDown();
    player->mouseUp();
    EXPECT_EQ(traced, "move,down,up,");
}

TEST(ScriptTest, ASpriteSendsTheMainTimelineToALabel)
{
    // _root.gotoAndPlay("scene2") from inside a clip placed on frame 1.
    swf::Movie movie(100, 100);
    // The pushed label is "scene2" while the frame is labelled "Scene2", so reaching it depends on
    // label lookup ignoring case.
    movie.defineSprite(10, spriteWithScript(2, Bytecode().push("scene2").callMethod("_root", "", "gotoAndPlay", 1)));
    movie.showFrame();
    // The clip is placed on index 1, so its script first runs on the first step.
    movie.place(named(1, 10, "clip")).showFrame();
    movie.showFrame().showFrame();
    // The frames so far are: index 0 empty, index 1 placing the clip, and indexes 2 and 3 empty.
    // The label therefore sits on index 4, where the first step should jump; one more step shows
    // that play went on to index 5.
    movie.label("Scene2").showFrame();
    movie.showFrame();
    auto player = load(movie);
    player->step();
    EXPECT_EQ(player->currentFrame(), 4);
    EXPECT_TRUE(player->isPlaying());
    player->step();
    EXPECT_EQ(player->currentFrame(), 5);
}

TEST(ScriptTest, GotoFrame2TakesNumbersOrLabelsWithItsPlayFlagAndBias)
{
    struct Case {
        const char* name;
        Bytecode code;
        int frame;
        bool playing;
    };
    // The movie has six frames: the script on index 0, four empty ones, and "end" on index 5.
    // Pushing 4 lands on index 3, and "2" is read as a number and lands on index 1. Pushing 1 with
    // a bias of 2 lands on index 2, and an unknown label leaves the playhead on index 0, still
    // playing. All checks follow load alone, with no step.
    const Case cases[] = {
        {"number and stop", Bytecode().push(4).gotoFrame2(false), 3, false},
        {"label and play", Bytecode().push("end").gotoFrame2(true), 5, true},
        {"numeric string", Bytecode().push("2").gotoFrame2(false), 1, false},
        {"scene bias", Bytecode().push(1).gotoFrame2(false, 2), 2, false},
        {"unknown label stays", Bytecode().push("nowhere").gotoFrame2(false), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swf::Movie movie(100, 100);
        swf::script(movie, c.code).showFrame();
        movie.showFrame().showFrame().showFrame().showFrame();
        movie.label("end").showFrame();
        auto player = load(movie);
        EXPECT_EQ(player->currentFrame(), c.frame);
        EXPECT_EQ(player->isPlaying(), c.playing);
    }
}

TEST(ScriptTest, TellTargetDrivesANestedClipUntilTheTargetIsCleared)
{
    swf::Movie movie(100, 100);
    swf::Timeline inner;
    // Four frames give the inner clip room for frame index 2.
    inner.showFrame().showFrame().showFrame().showFrame();
    movie.defineSprite(10, inner);
    swf::Timeline outer;
    // The middle sprite places inner on its first frame and has two frames.
    outer.place(named(1, 10, "inner")).showFrame().showFrame();
    movie.defineSprite(11, outer);
    movie.place(named(1, 11, "clip"));
    // setTarget("clip/inner") redirects gotoFrame(2), a zero-based index, and the first stop to
    // the nested clip. setTarget("") sends the second stop back to the root. No action addresses
    // the middle clip, so it must keep playing.
    swf::script(movie, Bytecode().setTarget("clip/inner").gotoFrame(2).op(swf::kActionStop).setTarget("").op(swf::kActionStop));
    movie.showFrame().showFrame();
    auto player = load(movie);
    const Playhead& innerClip = clip(clip(*player->mainTimeline(), "clip"), "inner");
    EXPECT_EQ(innerClip.currentFrame(), 2);
    EXPECT_FALSE(innerClip.playing());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(clip(*player->mainTimeline(), "clip").playing());
}

TEST(ScriptTest, ATellTargetThatFindsNothingActsOnTheRoot)
{
    // From inside a clip: the stop meant for "missing" stops the main timeline, not the clip.
    swf::Movie movie(100, 100);
    // After the target is cleared, r is set, and the test finds it on the clip. Clearing therefore
    // returns to the clip running the script, not to the root that the failed target fell back on.
    movie.defineSprite(10, spriteWithScript(2, Bytecode().setTarget("missing").op(swf::kActionStop).setTarget("").set(
                                                   "r", Bytecode().push(1))));
    movie.place(named(1, 10, "clip")).showFrame().showFrame();
    auto player = load(movie);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(clip(*player->mainTimeline(), "clip").playing());
    EXPECT_EQ(variable(*player, clip(*player->mainTimeline(), "clip"), "r"), "number 1");
}

TEST(ScriptTest, ClipMethodsByPath)
{
    // _root.clip.gotoAndStop(3), and the other timeline methods on a member.
    struct Case {
        const char* name;
        Bytecode code;
        int frame;
        bool playing;
    };
    // The sprite has four frames, with "last" on index 3. gotoAndStop(3) lands on index 2, and
    // gotoAndPlay("last") on index 3, still playing. stop keeps index 0, and nextFrame moves to
    // index 1 and stops. The slash case builds the call by hand: argument 2, argument count 1, the
    // clip read through the slash path "/clip", then the method name. That gives gotoAndStop(2)
    // and index 1.
    const Case cases[] = {
        {"gotoAndStop", Bytecode().push(3).callMethod("_root", "clip", "gotoAndStop", 1), 2, false},
        {"gotoAndPlay label", Bytecode().push("last").callMethod("_root", "clip", "gotoAndPlay", 1), 3, true},
        {"stop", Bytecode().callMethod("_root", "clip", "stop", 0), 0, false},
        {"nextFrame", Bytecode().callMethod("_root", "clip", "nextFrame", 0), 1, false},
        {"slash variable target", Bytecode().push(2).push(1).get("/clip").push("gotoAndStop").op(swf::kActionCallMethod), 1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swf::Movie movie(100, 100);
        swf::Timeline sprite;
        sprite.showFrame().showFrame().showFrame().label("last").showFrame();
        movie.defineSprite(10, sprite);
        movie.place(named(1, 10, "clip"));
        // Each call leaves a return value that the pop discards, and the root's stop keeps the
        // movie still; checks follow load alone.
        swf::script(movie, Bytecode().append(c.code).op(swf::kActionPop).op(swf::kActionStop)).showFrame();
        auto player = load(movie);
        const Playhead& target = clip(*player->mainTimeline(), "clip");
        EXPECT_EQ(target.currentFrame(), c.frame);
        EXPECT_EQ(target.playing(), c.playing);
    }
}

TEST(ScriptTest, ACounterLoopsTheTimelineThreeTimesThenStops)
{
    // count++; if (count < 3) gotoAndPlay(1); else stop();
    Bytecode last;
    last.set("count", Bytecode().get("count").op(swf::kActionIncrement));
    // Less2 gives count < 3, and Not inverts it, so jumpIf goes to done once count reaches 3.
    // Otherwise the playhead returns to index 0 and plays on.
    last.get("count").push(3).op(swf::kActionLess2).op(swf::kActionNot).jumpIf("done");
    last.gotoFrame(0).op(swf::kActionPlay).jump("end");
    last.label("done").op(swf::kActionStop).label("end");
    // Version 6: undefined counts as 0.
    swf::Movie movie(100, 100, 12, 6);
    movie.showFrame().showFrame();
    // The script sits on index 2 of three frames, so each pass runs it once. count goes 1, 2, 3,
    // and the third pass stops on index 2.
    swf::script(movie, last).showFrame();
    auto player = load(movie);
    // Twenty steps are far more than three passes of three frames need; the extra steps show that
    // the stop holds.
    for (int i = 0; i < 20; ++i)
        player->step();
    EXPECT_EQ(variable(*player, *player->mainTimeline(), "count"), "number 3");
    EXPECT_EQ(player->currentFrame(), 2);
    EXPECT_FALSE(player->isPlaying());
}

TEST(ScriptTest, VariablePathsReachOtherTimelines)
{
    // The root holds x; "clip" holds count; its child "inner" reads them every way.
    swf::Movie movie(100, 100);
    Bytecode reads;
    // Every read runs from inner's frame script, so relative paths start at inner. "../" and one
    // _parent reach clip, two _parent steps reach the root, and _level0 also names the root.
    reads.set("viaDots", Bytecode().get("_root.clip.count"));
    reads.set("viaSlash", Bytecode().get("/clip:count"));
    reads.set("viaParent", Bytecode().get("../:count"));
    reads.set("viaParentDots", Bytecode().get("_parent._parent.x"));
    reads.set("viaThis", Bytecode().get("this").push("_name").op(swf::kActionGetMember));
    reads.set("viaLevel", Bytecode().get("_level0:x"));
    reads.set("missing", Bytecode().get("/nobody:count"));
    // A dotted name on the left side writes to the clip it names, so written appears on clip, not
    // on inner.
    reads.set("_root.clip.written", Bytecode().push("yes"));
    movie.defineSprite(10, spriteWithScript(1, reads));
    swf::Timeline outer;
    swf::script(outer, Bytecode().set("count", Bytecode().push(2)));
    outer.place(named(1, 10, "inner")).showFrame();
    movie.defineSprite(11, outer);
    // The root sets x on index 0 and places clip on index 1. Clip's own frame script sets count
    // before inner's reads run, which viaDots expecting 2 depends on.
    swf::script(movie, Bytecode().set("x", Bytecode().push(1))).showFrame();
    movie.place(named(1, 11, "clip")).showFrame();
    auto player = load(movie);
    // One step reaches index 1, where clip and inner appear and their scripts run.
    player->step();
    const Playhead& root = *player->mainTimeline();
    const Playhead& outerClip = clip(root, "clip");
    const Playhead& inner = clip(outerClip, "inner");
    EXPECT_EQ(variable(*player, inner, "viaDots"), "number 2");
    EXPECT_EQ(variable(*player, inner, "viaSlash"), "number 2");
    EXPECT_EQ(variable(*player, inner, "viaParent"), "number 2");
    EXPECT_EQ(variable(*player, inner, "viaParentDots"), "number 1");
    EXPECT_EQ(variable(*player, inner, "viaThis"), "string inner");
    EXPECT_EQ(variable(*player, inner, "viaLevel"), "number 1");
    EXPECT_EQ(variable(*player, inner, "missing"), "undefined");
    EXPECT_EQ(variable(*player, outerClip, "written"), "string yes");
}

TEST(ScriptTest, EachInstanceOfASpriteKeepsItsOwnVariables)
{
    swf::Timeline sprite;
    // The script on the first of the sprite's two frames increments n. Version 6 makes the first
    // increment of an unset n give 1.
    swf::script(sprite, Bytecode().set("n", Bytecode().get("n").op(swf::kActionIncrement))).showFrame().showFrame();
    swf::Movie movie(100, 100, 12, 6);
    movie.defineSprite(10, sprite);
    // Two instances of the same sprite are placed at depths 1 and 2, and each keeps its own count.
    movie.place(named(1, 10, "a")).place(named(2, 10, "b"));
    // The root stops on its only frame, so only the clips keep playing.
    swf::script(movie, Bytecode().op(swf::kActionStop)).showFrame();
    auto player = load(movie);
    // Each clip enters its first frame at load and again on steps 2 and 4.
    for (int i = 0; i < 4; ++i)
        player->step();
    // a: frame 0 entered three times; b the same, separately.
    EXPECT_EQ(variable(*player, clip(*player->mainTimeline(), "a"), "n"), "number 3");
    EXPECT_EQ(variable(*player, clip(*player->mainTimeline(), "b"), "n"), "number 3");
}

TEST(ScriptTest, ValueConversionsAndOperators)
{
    // Each case gives a file version, the expression whose result is stored in r, and the printout
    // r should have in the variable format.
    struct Case {
        const char* name;
        int version;
        Bytecode expression;
        const char* expected;
    };
    // Some worked cases: "10" < "9" compares as text and is true, while 10 < "9" compares numbers
    // and is false. A comparison with NaN yields undefined. The constant pool a, b with constants
    // 1 and then 0 pushed adds "b" and "a" into "ba". Swapping 1 and 2 before Subtract computes 2
    // - 1. A register never stored reads undefined. Version 4 comparisons have boolean type yet
    // print as 1.
    const Case cases[] = {
        {"add2 string concatenates", 8, Bytecode().push("3").push(4).op(swf::kActionAdd2), "string 34"},
        {"add2 numbers", 8, Bytecode().push(3).pushFloat(0.5f).op(swf::kActionAdd2), "number 3.5"},
        {"add is numeric", 8, Bytecode().push("3").push("4").op(swf::kActionAdd), "number 7"},
        {"string add", 8, Bytecode().push(1).push(2).op(swf::kActionStringAdd), "string 12"},
        {"equals2 converts", 8, Bytecode().push("10").push(10).op(swf::kActionEquals2), "boolean true"},
        {"strict equals does not", 8, Bytecode().push("10").push(10).op(swf::kActionStrictEquals), "boolean false"},
        {"undefined == null", 8, Bytecode().pushUndefined().pushNull().op(swf::kActionEquals2), "boolean true"},
        {"less2 of strings", 8, Bytecode().push("10").push("9").op(swf::kActionLess2), "boolean true"},
        {"less2 of number and string", 8, Bytecode().push(10).push("9").op(swf::kActionLess2), "boolean false"},
        {"greater", 8, Bytecode().push(2).push(1).op(swf::kActionGreater), "boolean true"},
        {"less2 with NaN", 8, Bytecode().push("x").push(1).op(swf::kActionLess2), "undefined"},
        {"hex string", 6, Bytecode().push("0x1F").op(swf::kActionToNumber), "number 31"},
        {"leading white space", 6, Bytecode().push(" 2.5").op(swf::kActionToNumber), "number 2.5"},
        {"text is NaN", 6, Bytecode().push("abc").op(swf::kActionToNumber), "number NaN"},
        {"text is 0 in version 4", 4, Bytecode().push("abc").op(swf::kActionToNumber), "number 0"},
        {"undefined is 0 before 7", 6, Bytecode().pushUndefined().op(swf::kActionToNumber), "number 0"},
        {"undefined is NaN from 7", 7, Bytecode().pushUndefined().op(swf::kActionToNumber), "number NaN"},
        {"undefined prints empty before 7", 6, Bytecode().pushUndefined().op(swf::kActionToString), "string "},
        {"undefined prints from 7", 7, Bytecode().pushUndefined().op(swf::kActionToString), "string undefined"},
        {"version 4 comparisons give booleans", 4, Bytecode().push(1).push(2).op(swf::kActionLess), "boolean 1"},
        {"booleans print", 5, Bytecode().pushBool(false).op(swf::kActionToString), "string false"},
        {"fractions print short", 8, Bytecode().push(0.1).push(0.2).op(swf::kActionAdd2).op(swf::kActionToString),
         "string 0.3"},
        {"large numbers print", 8, Bytecode().push(1e21).op(swf::kActionToString), "string 1e+21"},
        {"small numbers print", 8, Bytecode().push(1.5e-7).op(swf::kActionToString), "string 1.5e-7"},
        {"division by zero", 8, Bytecode().push(1).push(0).op(swf::kActionDivide), "number Infinity"},
        {"modulo", 8, Bytecode().push(7).push(3).op(swf::kActionModulo), "number 1"},
        {"not of \"false\" from 7", 7, Bytecode().push("false").op(swf::kActionNot), "boolean false"},
        {"not of \"false\" before 7", 6, Bytecode().push("false").op(swf::kActionNot), "boolean true"},
        {"string length", 5, Bytecode().push("hello").op(swf::kActionStringLength), "number 5"},
        {"utf-8 length from 6", 6, Bytecode().push("\xE4\xBD\xA0\xE5\xA5\xBD").op(swf::kActionStringLength), "number 2"},
        {"extract", 5, Bytecode().push("hello").push(2).push(3).op(swf::kActionStringExtract), "string ell"},
        {"constants", 8, Bytecode().constants({"a", "b"}).pushConstant(1).pushConstant(0).op(swf::kActionAdd2),
         "string ba"},
        {"swap", 8, Bytecode().push(1).push(2).op(swf::kActionStackSwap).op(swf::kActionSubtract), "number 1"},
        {"duplicate", 8, Bytecode().push(3).op(swf::kActionPushDuplicate).op(swf::kActionAdd2), "number 6"},
        {"register", 8, Bytecode().push(5).storeRegister(2).op(swf::kActionPop).pushRegister(2), "number 5"},
        {"missing register", 8, Bytecode().pushRegister(200), "undefined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rules that depend on the version come in pairs of cases that differ only in version.
        // Undefined reads as 0 and prints empty before version 7, and reads as NaN and prints
        // "undefined" from version 7.
        swf::Movie movie(100, 100, 12, c.version);
        // The expression's result is stored as r on the root by the first frame's script, which
        // load runs.
        swf::script(movie, Bytecode().set("r", c.expression)).showFrame();
        auto player = load(movie);
        EXPECT_EQ(variable(*player, *player->mainTimeline(), "r"), c.expected);
        // Extreme positions and scales still draw, within the rasteriser's bounds.
        render(*player, 50, 50);
    }
}

TEST(ScriptTest, PropertiesChangeWhatIsDrawnAndOutlastTimelineMoves)
{
    struct Case {
        const char* name;
        const char* property;
        double value;
        swf::Color at20;
        swf::Color at70;
    };
    const swf::Color pink{255, 128, 128};
    // The red 20-pixel square sits in a clip placed at (10, 10), so it covers 10 to 30. Moving _x
    // to 60 puts it over 60 to 80, so pixel 70 turns red and pixel 20 white. An _xscale of 400
    // stretches it over 10 to 90, covering both pixels. _alpha 50 blends red with white to about
    // (255, 128, 128), the pink here. Hiding the clip leaves both pixels white.
    const Case cases[] = {
        {"moved", "_x", 60, kWhite, kRed},
        {"hidden", "_visible", 0, kWhite, kWhite},
        {"half transparent", "_alpha", 50, pink, kWhite},
        {"stretched", "_xscale", 400, kRed, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swf::Movie movie(100, 100);
        movie.background(kWhite);
        movie.defineShape(1, ShapeBuilder::filledRectangle(0, 0, px(20), px(20), kRed));
        swf::Timeline sprite;
        sprite.placeObject(1, 1).showFrame();
        movie.defineSprite(10, sprite);
        movie.place(named(1, 10, "clip", swf::Matrix::translate(px(10), px(10))));
        // The property is set as a member of the clip's script object, with the number pushed as
        // given.
        swf::script(movie, Bytecode().get("clip").push(c.property).push(c.value).op(swf::kActionSetMember)).showFrame();
        // The timeline tries to move the clip back; the script's setting wins.
        swf::Place back;
        back.depth = 1;
        back.move = true;
        back.matrix = swf::Matrix::translate(px(10), px(10));
        movie.place(back).showFrame();
        auto player = load(movie);
        // Renders on the first frame, then steps to the frame carrying the move and renders again.
        // Both images must show the script's setting, within 3 per channel.
        for (int step = 0; step < 2; ++step) {
            const Image image = render(*player, 100, 100);
            EXPECT_TRUE(near(image.at(20, 20), c.at20, 3)) << image.at(20, 20);
            EXPECT_TRUE(near(image.at(70, 20), c.at70, 3)) << image.at(70, 20);
            player->step();
        }
    }
}

TEST(ScriptTest, GetPropertyReadsTheTimelineState)
{
    swf::Movie movie(100, 100);
    swf::Timeline sprite;
    sprite.showFrame().showFrame().showFrame();
    movie.defineSprite(10, sprite);
    movie.place(named(1, 10, "clip", swf::Matrix::translate(px(12), px(0))));
    Bytecode code;
    // Property index 5 reads the clip's frame count (3), index 0 its x in pixels (12, from the
    // translation), and index 13 its name. GetProperty accepts the target either as a plain name
    // or as a slash path.
    code.set("frames", Bytecode().push("clip").push(5).op(swf::kActionGetProperty));
    code.set("x", Bytecode().push("/clip").push(0).op(swf::kActionGetProperty));
    code.set("name", Bytecode().push("clip").push(13).op(swf::kActionGetProperty));
    // _currentframe counts from 1, so it reads 1 on the root's first frame, where
    // Player::currentFrame reads 0.
    code.set("current", Bytecode().get("_currentframe"));
    // Setting index 2 to 150 scales x alone: the matrix's a becomes 1.5 while _yscale still reads
    // 100.
    code.push("clip").push(2).push(150).op(swf::kActionSetProperty);
    code.set("yscale", Bytecode().get("clip._yscale"));
    swf::script(movie, code).showFrame().showFrame();
    auto player = load(movie);
    const Playhead& root = *player->mainTimeline();
    EXPECT_EQ(variable(*player, root, "frames"), "number 3");
    EXPECT_EQ(variable(*player, root, "x"), "number 12");
    EXPECT_EQ(variable(*player, root, "name"), "string clip");
    EXPECT_EQ(variable(*player, root, "current"), "number 1");
    EXPECT_NEAR(value(*player, root, "yscale").number(), 100.0, 1e-9);
    EXPECT_NEAR(root.displayList().at(1).matrix.a, 1.5, 1e-9);
}

TEST(ScriptTest, SetPropertyIgnoresNoNumberAndReadsBackWhatItSet)
{
    struct Case {
        const char* name;
        int property;
        Bytecode before;
        Bytecode value;
        std::string expected;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Every case writes a known value first and then the tested one, so an ignored write shows the
    // first value. Infinite _x reads -107374182.4, which is -2147483648 twips divided by 20.
    // Infinite _alpha reads 0, _soundbuftime keeps 1 of 1.5, _highquality clamps 10 to 2, and a
    // negative _xscale keeps its sign.
    const Case cases[] = {
        {"undefined keeps _x", 0, Bytecode().push(1), Bytecode().pushUndefined(), "number 1"},
        {"a text of no number keeps _visible", 7, Bytecode().push(1), Bytecode().push("abc"), "boolean true"},
        {"infinite _x is the lowest twips", 0, Bytecode().push(1), Bytecode().push(infinity), "number -107374182.4"},
        {"negative _xscale keeps its sign", 2, Bytecode().push(100), Bytecode().push(-5), "number -5"},
        {"infinite _yscale reads back", 3, Bytecode().push(100), Bytecode().push(infinity), "number Infinity"},
        {"infinite _alpha wraps to nothing", 6, Bytecode().push(50), Bytecode().push(infinity), "number 0"},
        {"_soundbuftime takes whole seconds", 18, Bytecode().push(5), Bytecode().push(1.5), "number 1"},
        {"_highquality above one is best", 16, Bytecode().push(0), Bytecode().push(10), "number 2"},
        {"the root takes a name", 13, Bytecode().push("a"), Bytecode().push("b"), "string b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        swf::Movie movie(100, 100);
        Bytecode code;
        // Both writes and the read go through _level0, the root, so r also lands on the root
        // timeline.
        code.push("_level0").push(c.property).append(c.before).op(swf::kActionSetProperty);
        code.push("_level0").push(c.property).append(c.value).op(swf::kActionSetProperty);
        code.set("r", Bytecode().push("_level0").push(c.property).op(swf::kActionGetProperty));
        swf::script(movie, code).showFrame();
        auto player = load(movie);
        EXPECT_EQ(variable(*player, *player->mainTimeline(), "r"), c.expected);
    }
}

TEST(ScriptTest, RotationSetAtZeroScaleIsKeptAndQualityFollowsHighQuality)
{
    swf::Movie movie(100, 100);
    Bytecode code;
    // Index 2, which the previous cases name _xscale, is set to 0 before rotation 270. The
    // rotation still reads back, as -90.
    code.push("_level0").push(2).push(0).op(swf::kActionSetProperty);
    code.push("_level0").push(10).push(270).op(swf::kActionSetProperty);
    code.set("rotation", Bytecode().push("_level0").push(10).op(swf::kActionGetProperty));
    // _highquality is set to 0, then index 19 gets the unrecognised "medium?". Index 19 afterwards
    // reads "LOW", which follows the high-quality setting.
    code.push("_level0").push(16).push(0).op(swf::kActionSetProperty);
    code.push("_level0").push(19).push("medium?").op(swf::kActionSetProperty);
    code.set("quality", Bytecode().push("_level0").push(19).op(swf::kActionGetProperty));
    swf::script(movie, code).showFrame();
    auto player = load(movie);
    EXPECT_EQ(variable(*player, *player->mainTimeline(), "rotation"), "number -90");
    EXPECT_EQ(variable(*player, *player->mainTimeline(), "quality"), "string LOW");
}

TEST(ScriptTest, UserFunctionsWithRegistersAndLocals)
{
    Bytecode add;
    // DefineFunction2 places the parameters a and b in registers 1 and 2, which this body adds.
    add.pushRegister(1).pushRegister(2).op(swf::kActionAdd2).op(swf::kActionReturn);
    Bytecode twice;
    // The body stores v times 2 in the local t and returns t; getting 42 from 21 confirms the
    // product.
    twice.push("t").get("v").push(2).op(0x0C).op(swf::kActionDefineLocal).get("t").op(swf::kActionReturn);
    Bytecode forever;
    // forever calls itself with no arguments and returns what it gets, so it never ends on its
    // own. Its call must come back undefined.
    forever.push(0).push("forever").op(swf::kActionCallFunction).op(swf::kActionReturn);
    Bytecode code;
    code.defineFunction2("add", {"a", "b"}, add);
    code.defineFunction("twice", {"v"}, twice);
    code.defineFunction("forever", {}, forever);
    // Arguments are pushed last first, then the count and the name, so this calls add(2, 3).
    code.set("sum", Bytecode().push(3).push(2).push(2).push("add").op(swf::kActionCallFunction));
    code.set("doubled", Bytecode().push(21).push(1).push("twice").op(swf::kActionCallFunction));
    code.set("deep", Bytecode().push(0).push("forever").op(swf::kActionCallFunction));
    code.set("after", Bytecode().get("t"));
    swf::Movie movie(100, 100);
    swf::script(movie, code).showFrame();
    auto player = load(movie);
    const Playhead& root = *player->mainTimeline();
    EXPECT_EQ(variable(*player, root, "sum"), "number 5");
    EXPECT_EQ(variable(*player, root, "doubled"), "number 42");
    EXPECT_EQ(variable(*player, root, "deep"), "undefined");
    // The function's local stayed inside it.
    EXPECT_EQ(variable(*player, root, "after"), "undefined");
}

// A function kept in a local and called bare runs on the activation that holds it from version
// 6 on; before, it runs on the timeline, as bare calls there do.
TEST(ScriptTest, AFunctionCalledFromALocalRunsOnTheActivationHoldingIt)
{
    Bytecode reader;
    reader.get("this").push("secret").op(swf::kActionGetMember).op(swf::kActionReturn);
    Bytecode outer;
    // outer defines a local secret and a local f holding reader, then calls f by name with no
    // arguments. reader returns this.secret, so the result names whichever object is this during
    // that call.
    outer.push("secret").push("local").op(swf::kActionDefineLocal);
    outer.push("f").get("reader").op(swf::kActionDefineLocal);
    outer.push(0).push("f").op(swf::kActionCallFunction).op(swf::kActionReturn);
    for (const auto& [version, expected] : {std::pair{6, "string local"}, std::pair{5, "string timeline"}}) {
        SCOPED_TRACE(version);
        Bytecode code;
        code.defineFunction("reader", {}, reader);
        code.defineFunction("outer", {}, outer);
        // The timeline's own secret differs from the local one, so the result tells which object
        // was this.
        code.set("secret", Bytecode().push("timeline"));
        code.set("result", Bytecode().push(0).push("outer").op(swf::kActionCallFunction));
        swf::Movie movie(100, 100, 12, version);
        swf::script(movie, code).showFrame();
        auto player = load(movie);
        EXPECT_EQ(variable(*player, *player->mainTimeline(), "result"), expected);
    }
}

TEST(ScriptTest, AnEndlessLoopIsCutOffAndTheTickReturns)
{
    constexpr std::size_t kBudget = 100000;
    swf::Movie movie(100, 100, 12, 6);
    movie.showFrame();
    // The loop sits on index 1 and increments n without end.
    swf::script(movie, Bytecode().label("top").set("n", Bytecode().get("n").op(swf::kActionIncrement)).jump("top"));
    movie.showFrame();
    auto player = load(movie);
    // The budget is set before stepping, so it applies to the looping script.
    player->setActionBudget(kBudget);
    player->step();
    // The first step runs the loop until it is cut off. The second wraps the two-frame movie back
    // to index 0, which shows that the tick returned and playback went on.
    player->step();
    EXPECT_EQ(player->currentFrame(), 0);
    const double n = value(*player, *player->mainTimeline(), "n").number();
    // One run, cut off well past a few rounds and before the budget's worth of them.
    EXPECT_GT(n, 1000);
    EXPECT_LT(n, kBudget);
}

TEST(ScriptTest, BrokenBytecodeEndsOnlyThatScript)
{
    // Each body sets r to 1 and then breaks before setting it to 2.
    struct Case {
        const char* name;
        Bytecode broken;
    };
    // The cases are a jump 1000 bytes past either end, a push whose declared length runs past the
    // body, a function definition declaring a body longer than the script, and a throw of 1.
    const Case cases[] = {
        {"jump past the end", Bytecode().jumpBy(1000)},
        {"jump before the start", Bytecode().jumpBy(-1000)},
        {"action longer than the body", Bytecode().raw({swf::kActionPush, 0xFF, 0xFF, 0})},
        {"function longer than the body", Bytecode().raw({0x9B, 4, 0, 0, 0, 0, 0xFF, 0x7F})},
        {"throw", Bytecode().push(1).op(0x2A)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swf::Movie movie(100, 100);
        // The broken part sits between the two settings of r, so r staying 1 shows that the script
        // stopped there rather than skipping ahead.
        swf::script(movie, Bytecode().set("r", Bytecode().push(1)).append(c.broken).set("r", Bytecode().push(2)));
        // The next script of the frame still runs.
        swf::script(movie, Bytecode().set("s", Bytecode().push(3))).showFrame();
        auto player = load(movie);
        EXPECT_EQ(variable(*player, *player->mainTimeline(), "r"), "number 1");
        EXPECT_EQ(variable(*player, *player->mainTimeline(), "s"), "number 3");
    }
}

TEST(ScriptTest, UnknownAndUnsupportedActionsAreSteppedOver)
{
    Bytecode code;
    code.push("r").push(5);
    // 0x77 is written bare and 0xC5 with three bytes of data; both must be passed over without
    // ending the script.
    code.op(0x77).op(0xC5, {1, 2, 3});
    // new Array(): pops its name and argument count, leaves undefined, which is dropped.
    code.push(0).push("Array").op(swf::kActionNewObject).op(swf::kActionPop);
    // SetVariable takes the "r" and 5 pushed at the start, which every action in between left in
    // place.
    code.op(swf::kActionSetVariable);
    // 0x26 is written with an explicit empty data block, and 0x83 with three bytes.
    code.op(0x26, {}).op(0x83, {'u', 0, 0});
    swf::Movie movie(100, 100);
    swf::script(movie, code.op(swf::kActionStop)).showFrame().showFrame();
    auto player = load(movie);
    EXPECT_EQ(variable(*player, *player->mainTimeline(), "r"), "number 5");
    // The root being stopped shows that the final stop ran, so the script reached its last action.
    EXPECT_FALSE(player->isPlaying());
}

TEST(ScriptTest, PoppingAnEmptyStackGivesUndefined)
{
    Bytecode code;
    // Each of these actions finds too little on the stack and takes undefined for every missing
    // value.
    code.op(swf::kActionPop).op(swf::kActionAdd2).op(swf::kActionPop).op(swf::kActionStackSwap);
    code.op(swf::kActionSetVariable).op(swf::kActionCallMethod).op(swf::kActionGetMember);
    // under is set to what a pop yields once the stack is empty.
    code.set("under", Bytecode().op(swf::kActionPop));
    code.set("r", Bytecode().push(1)).op(swf::kActionStop);
    swf::Movie movie(100, 100);
    swf::script(movie, code).showFrame().showFrame();
    auto player = load(movie);
    // r being set and the stop being reached show that the script went on after all the empty
    // pops.
    EXPECT_EQ(variable(*player, *player->mainTimeline(), "r"), "number 1");
    EXPECT_FALSE(player->isPlaying());
}

TEST(ScriptTest, AClipRemovedByItsOwnScriptFinishesHarmlessly)
{
    // The clip sends the main timeline to a frame without it, then keeps using itself and its parent.
    Bytecode code;
    // gotoAndStop(2) moves the root to index 1, where the clip is removed, while the clip's script
    // is still running.
    code.push(2).callMethod("_root", "", "gotoAndStop", 1).op(swf::kActionPop);
    // The remaining actions set the removed clip's _x, write through _parent and a slash path, and
    // advance the clip.
    code.get("this").push("_x").push(40).op(swf::kActionSetMember);
    code.set("_parent.after", Bytecode().get("_currentframe"));
    code.set("/:after2", Bytecode().push(1));
    code.op(swf::kActionNextFrame);
    swf::Movie movie(100, 100);
    movie.defineSprite(10, spriteWithScript(2, code));
    movie.place(named(1, 10, "clip")).showFrame();
    movie.remove(1).showFrame();
    auto player = load(movie);
    // The root stays on index 1, stopped, with its display list emptied.
    EXPECT_EQ(player->currentFrame(), 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->mainTimeline()->displayList().empty());
    // Paths from a clip that went name nothing, so the last assignment lands nowhere.
    EXPECT_EQ(variable(*player, *player->mainTimeline(), "after2"), "undefined");
    // A further step and a render must still run after the clip is gone.
    player->step();
    render(*player, 50, 50);
}

TEST(ScriptTest, AClipObjectOutlivesItsClipAndThenStandsForTheClipAtItsPath)
{
    swf::Movie movie(100, 100);
    swf::Timeline sprite;
    sprite.showFrame();
    movie.defineSprite(10, sprite);
    movie.place(named(1, 10, "clip", swf::Matrix::translate(px(10), 0))).showFrame();
    movie.remove(1).showFrame();
    movie.place(named(1, 10, "clip", swf::Matrix::translate(px(30), 0))).showFrame();
    auto player = load(movie);
    script::MovieHost& host = *player->scripts();
    script::Machine& machine = host.machine();
    // The first clip's script object, while the clip sits at x 10.
    script::Object* old = host.objectOf(const_cast<Playhead&>(clip(*player->mainTimeline(), "clip")));
    // Only a global keeps it once the clip is gone; collections must respect that.
    machine.set(machine.realm().global, "held", old);
    // This array is held only by a root variable, so collection must keep it.
    machine.set(host.objectOf(const_cast<Playhead&>(*player->mainTimeline())), "list", machine.newArray({{1, 2}}));
    EXPECT_EQ(machine.toNumber(machine.get(old, "_x")), 10);

    // The step removes the clip. Collecting right after must leave old alive, since the global
    // still holds it, yet its clip properties now read undefined and a write to _x changes
    // nothing.
    player->step();
    host.collectNow();
    EXPECT_TRUE(machine.get(old, "_x").isUndefined());
    EXPECT_TRUE(machine.get(old, "_name").isUndefined());
    machine.set(old, "_x", 99);

    // The next step places a new clip of the same name at x 30, and old now reads that clip's _x;
    // the earlier write of 99 left no mark.
    player->step();
    host.collectNow();
    EXPECT_EQ(machine.toNumber(machine.get(old, "_x")), 30);
    // The root's array survived both collections.
    EXPECT_EQ(variable(*player, *player->mainTimeline(), "list"), "object 1,2");
}

TEST(ScriptTest, ClipsMeasureAndHitTestOnTheStage)
{
    swf::Movie movie(100, 100);
    movie.defineShape(1, ShapeBuilder::filledRectangle(0, 0, px(10), px(10), kRed));
    swf::Timeline sprite;
    sprite.placeObject(1, 1).showFrame();
    movie.defineSprite(10, sprite);
    // The clip doubles the 10-pixel square and moves it by 20 pixels each way.
    movie.place(named(1, 10, "clip", swf::Matrix::scale(2, 2, px(20), px(20)))).showFrame();
    auto player = load(movie);
    script::MovieHost& host = *player->scripts();
    script::Machine& machine = host.machine();
    script::Object* object = host.objectOf(const_cast<Playhead&>(clip(*player->mainTimeline(), "clip")));
    // Calls a method on the clip's script object with the given arguments.
    const auto call = [&](const char* method, std::vector<script::Value> args) {
        return machine.callMethod(object, method, args);
    };

    // The third hitTest argument picks the shape test (true) or the bounds test (false). (25, 25)
    // and (45, 25) test the shape, while (39, 39) and (41, 30) test only the bounds.
    struct Hit {
        double x, y;
        bool shape;
        bool expected;
    };
    // The square covers 20 to 40 on the stage.
    for (const Hit& hit : {Hit{25, 25, true, true}, Hit{45, 25, true, false}, Hit{39, 39, false, true},
                           Hit{41, 30, false, false}})
        EXPECT_EQ(machine.toBoolean(call("hitTest", {hit.x, hit.y, hit.shape})), hit.expected) << hit.x << "," << hit.y;

    script::Object* point = machine.newObject();
    machine.set(point, "x", 5);
    machine.set(point, "y", 2.5);
    // localToGlobal maps (5, 2.5) through the clip's matrix and writes the result back into the
    // same object: 5 × 2 + 20 = 30 and 2.5 × 2 + 20 = 25.
    call("localToGlobal", {point});
    EXPECT_EQ(machine.toNumber(machine.get(point, "x")), 30);
    EXPECT_EQ(machine.toNumber(machine.get(point, "y")), 25);
    // globalToLocal undoes the mapping on the same object, returning y to 2.5.
    call("globalToLocal", {point});
    EXPECT_EQ(machine.toNumber(machine.get(point, "y")), 2.5);

    // The bounds are taken in the root's space, so they match the stage numbers.
    script::Object* bounds = call("getBounds", {host.objectOf(const_cast<Playhead&>(*player->mainTimeline()))}).asObject();
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(machine.toNumber(machine.get(bounds, "xMin")), 20);
    EXPECT_EQ(machine.toNumber(machine.get(bounds, "yMax")), 40);
}

// An empty clip a script makes has shown no frame until its parent runs the next one.
TEST(ScriptTest, AnEmptyClipIsAtFrameZeroUntilItRunsAFrame)
{
    constexpr std::uint8_t kActionTrace = 0x26;
    const auto traceFrame = [](Bytecode& code) {
        code.get("e").push("_currentframe").op(swf::kActionGetMember).op(kActionTrace);
    };
    Bytecode make;
    // createEmptyMovieClip is called on the root with the name "e" and depth 1, its arguments
    // pushed last first. e's frame is traced at once, while still inside the first frame's script.
    make.push(1).push("e").callMethod("_root", "", "createEmptyMovieClip", 2).op(swf::kActionPop);
    traceFrame(make);
    Bytecode later;
    traceFrame(later);
    swf::Movie movie(100, 100);
    swf::script(movie, make).showFrame();
    // The second frame traces e's frame again and stops the root.
    swf::script(movie, later.op(swf::kActionStop)).showFrame();
    auto player = std::make_unique<Player>();
    std::vector<std::string> lines;
    player->setTraceHandler([&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_EQ(player->load(movie.finish()), LoadResult::Ok);
    // One step runs the second frame's script; by then e has shown its first frame and reads 1.
    player->step();
    EXPECT_EQ(lines, (std::vector<std::string>{"0", "1"}));
}

TEST(ScriptTest, MouseListenersHearThePointerAndHideItOnce)
{
    swf::Movie movie(100, 100);
    movie.showFrame();
    auto player = load(movie);
    script::Machine& machine = player->scripts()->machine();
    script::Object* global = machine.realm().global;
    script::Object* listener = machine.newObject();
    // Each message the listener hears adds its name to the global "heard".
    const auto record = [](script::Call& call) {
        script::Machine& m = call.machine;
        const std::string heard = m.toStdString(m.get(m.realm().global, "heard"));
        // The test sets last on the listener before each event, so the one shared native can tell
        // which message it heard.
        const std::string name = m.toStdString(m.get(call.self.asObject(), "last"));
        m.set(m.realm().global, "heard", m.string(heard + name + ";"));
        return script::Value();
    };
    for (const char* message : {"onMouseDown", "onMouseMove", "onMouseUp"})
        machine.set(listener, message, machine.newNative(record));
    const script::Value mouse = machine.get(global, "Mouse");
    machine.set(global, "heard", machine.string(""));
    // addListener is called on the global Mouse object with the listener as its only argument.
    machine.callMethod(mouse, "addListener", std::vector<script::Value>{listener});

    machine.set(listener, "last", machine.string("move"));
    player->mouseMove(10, 10);
    player->mouseMove(10, 10);  // the mouse reports it, so it is heard though the pointer stayed
    machine.set(listener, "last", machine.string("down"));
    player->mouseDown();
    machine.set(listener, "last", machine.string("up"));
    player->mouseUp();
    EXPECT_EQ(machine.toStdString(machine.get(global, "heard")), "move;move;down;up;");

    // The first hide returns 1 and a repeated one returns 0, and the pointer stays hidden; one
    // show then brings it back.
    EXPECT_EQ(machine.toNumber(machine.callMethod(mouse, "hide", {})), 1);
    EXPECT_EQ(machine.toNumber(machine.callMethod(mouse, "hide", {})), 0);
    EXPECT_TRUE(player->pointerHidden());
    EXPECT_EQ(machine.toNumber(machine.callMethod(mouse, "show", {})), 0);
    EXPECT_FALSE(player->pointerHidden());
}

// A preloader: frame 1 waits (frame 2 sends it back) until the bytes loaded reach the total,
// then goes on to frame 3. A movie is whole once it is read, so it goes on at once.
TEST(ScriptTest, APreloaderPollingTheBytesLoadedMovesOnAtOnce)
{
    constexpr std::uint8_t kActionTrace = 0x26;
    Bytecode poll;
    poll.callMethod("_root", "", "getBytesLoaded", 0).callMethod("_root", "", "getBytesTotal", 0);
    // Less2 gives loaded < total, and jumpIf skips to wait while that holds. Otherwise the
    // playhead goes to index 2 and plays.
    poll.op(swf::kActionLess2).jumpIf("wait").gotoFrame(2).op(swf::kActionPlay).label("wait");
    swf::Movie movie(100, 100);
    swf::script(movie, poll).showFrame();
    swf::script(movie, Bytecode().gotoFrame(0).op(swf::kActionPlay)).showFrame();
    // The third frame traces "loaded" and stops, so a single trace line means that frame ran once.
    swf::script(movie, Bytecode().push("loaded").op(kActionTrace).op(swf::kActionStop)).showFrame();
    auto player = std::make_unique<Player>();
    std::vector<std::string> lines;
    player->setTraceHandler([&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_EQ(player->load(movie.finish()), LoadResult::Ok);
    // Both checks follow load alone: the first frame's poll already sent the movie to index 2.
    EXPECT_EQ(lines, std::vector<std::string>{"loaded"});
    EXPECT_EQ(player->currentFrame(), 2);
    // Three more steps neither trace again nor move the stopped playhead.
    for (int i = 0; i < 3; ++i)
        player->step();
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(player->currentFrame(), 2);
}

}
}
