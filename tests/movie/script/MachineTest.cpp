#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "movie/support/ScriptTestSupport.h"

namespace {

using movie::test::ScriptRun;
using swf::Bytecode;
using Strings = std::vector<std::string>;

constexpr std::uint8_t kTrace = 0x26;
constexpr std::uint8_t kInitArray = 0x42;
constexpr std::uint8_t kThrow = 0x2A;
constexpr std::uint8_t kTry = 0x8F;
constexpr std::uint8_t kNewObject = 0x40;
constexpr std::uint8_t kTypeOf = 0x44;
constexpr std::uint8_t kInitObject = 0x43;
constexpr std::uint8_t kInstanceOf = 0x54;

Bytecode traced(const Bytecode& value)
{
    return Bytecode(value).op(kTrace);
}

// Try with a catch into variable `name` and a finally block.
Bytecode tryCatchFinally(const Bytecode& body, const std::string& name, const Bytecode& handler,
                         const Bytecode& finally)
{
    const swf::Bytes tryBytes = body.encode(false);
    const swf::Bytes catchBytes = handler.encode(false);
    const swf::Bytes finallyBytes = finally.encode(false);
    swf::Bytes payload{3};
    for (const std::size_t size : {tryBytes.size(), catchBytes.size(), finallyBytes.size()}) {
        payload.push_back(static_cast<std::uint8_t>(size));
        payload.push_back(static_cast<std::uint8_t>(size >> 8));
    }
    payload.insert(payload.end(), name.begin(), name.end());
    payload.push_back(0);
    Bytecode code;
    code.op(kTry, payload).raw(tryBytes).raw(catchBytes).raw(finallyBytes);
    return code;
}

TEST(MachineTest, ConversionsFollowTheMovieVersion)
{
    struct Case {
        int version;
        Bytecode value;
        std::string text;
    };
    // Each value is traced as text, added to 1 and tested for truth.
    const Case cases[] = {
        {4, Bytecode().pushUndefined(), ""},
        {6, Bytecode().pushUndefined(), ""},
        {7, Bytecode().pushUndefined(), "undefined"},
        {5, Bytecode().push("0"), "0"},
        {7, Bytecode().push("0"), "0"},
        {6, Bytecode().push("abc"), "abc"},
        {7, Bytecode().push("abc"), "abc"},
        {6, Bytecode().pushNull(), "null"},
        {7, Bytecode().pushNull(), "null"},
        {6, Bytecode().pushBool(true), "true"},
    };
    const Strings expected[] = {
        {"", "1", "0"},          {"", "1", "false"},        {"undefined", "NaN", "false"},
        {"0", "1", "false"},     {"0", "1", "true"},        {"abc", "NaN", "false"},
        {"abc", "NaN", "true"},  {"null", "1", "false"},    {"null", "NaN", "false"},
        {"true", "2", "true"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ScriptRun script(c.version);
        // Add2 of a string concatenates, so the number goes through ToNumber first.
        Bytecode code;
        code.push("").append(c.value).op(0x47).op(kTrace);
        code.append(c.value).op(0x4A).push(1).op(0x47).op(kTrace);
        code.append(c.value).op(0x12).op(0x12).op(kTrace);
        EXPECT_EQ(script.run(code), expected[i]) << "case " << i << ", version " << c.version;
    }
}

TEST(MachineTest, VersionFourShowsTruthAsNumbersAndDividesByZeroToAnError)
{
    ScriptRun script(4);
    Bytecode code;
    code.push(1).push(2).op(0x0F).op(kTrace);
    code.push(1).push(0).op(0x0D).op(kTrace);
    code.push(2).push(2).op(0x0E).op(0x12).op(kTrace);
    EXPECT_EQ(script.run(code), (Strings{"1", "#ERROR#", "0"}));
}

TEST(MachineTest, NamesFoldCaseUpToVersionSix)
{
    for (const int version : {6, 7}) {
        ScriptRun script(version);
        Bytecode code;
        code.set("Value", Bytecode().push("x"));
        code.append(traced(Bytecode().get("value")));
        EXPECT_EQ(script.run(code), (Strings{version == 6 ? "x" : "undefined"})) << version;
    }
}

TEST(MachineTest, ActionTextIsReadInTheEncodingOfTheMovieVersion)
{
    struct Case {
        int version;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {5, "\x80 \xC5", "\u20AC \u00C5"},
        {6, "\xC3\x85", "\u00C5"},
        {6, "a\xC5" "b", "a\uFFFDb"},
        {6, "\xED\xA0\x80", "\uFFFD"},
        {7, "\xED\xA0\xBD\xED\xB8\x8B", "\U0001F60B"},
        {7, "\xF0\x9F\x98", "\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        ScriptRun script(c.version);
        EXPECT_EQ(script.run(traced(Bytecode().push(c.bytes))), (Strings{c.text})) << c.version << " " << c.bytes;
    }
}

TEST(MachineTest, ScriptsOfOneFrameShareTheStackAndANewFrameStartsEmpty)
{
    ScriptRun script(7);
    script.run(Bytecode().push("left over"));
    const swf::Bytes next = Bytecode().op(kTrace).encode();
    script.machine.runActions(next, script.timeline, script.scope);
    EXPECT_EQ(script.host.lines, (Strings{"left over"}));
    script.run(Bytecode().push("from the frame before"));
    EXPECT_EQ(script.run(Bytecode().op(kTrace)), (Strings{"undefined"}));
}

TEST(MachineTest, InstanceofMakesPrimitiveClassesByTheGlobalConstructorsOfTheMoment)
{
    ScriptRun script(7);
    Bytecode code;
    code.get("_global").push("String");
    code.defineFunction("", {"v"}, traced(Bytecode().push("made ").get("v").op(0x47))).op(0x4F);
    // {} instanceof "x" makes the class an object first; a primitive instance is no instance at all.
    code.append(traced(Bytecode().push(0).op(kInitObject).push("x").op(kInstanceOf)));
    code.append(traced(Bytecode().push("a").get("Object").op(kInstanceOf)));
    EXPECT_EQ(script.run(code), (Strings{"made x", "false", "false"}));
}

TEST(MachineTest, FunctionsRecurseWithRegistersAndLocals)
{
    ScriptRun script(7);
    // function fact(n) { if (n < 2) return 1; return n * fact(n - 1); }
    Bytecode body;
    body.pushRegister(1).push(2).op(0x48).op(0x12).jumpIf("more");
    body.push(1).op(0x3E);
    body.label("more");
    body.pushRegister(1).op(0x51).push(1).push("fact").op(0x3D);
    body.pushRegister(1).op(0x0C).op(0x3E);
    Bytecode code;
    code.defineFunction2("fact", {"n"}, body);
    code.push(5).push(1).push("fact").op(0x3D).op(kTrace);
    EXPECT_EQ(script.run(code), (Strings{"120"}));
}

TEST(MachineTest, ThrowUnwindsToCatchAndFinallyAlwaysRuns)
{
    ScriptRun script(7);
    Bytecode thrower;
    thrower.push("boom").op(kThrow);
    Bytecode code;
    code.defineFunction("fail", {}, thrower);
    code.append(tryCatchFinally(Bytecode().push(0).push("fail").op(0x3D).append(traced(Bytecode().push("unreached"))),
                                "e", traced(Bytecode().get("e")), traced(Bytecode().push("finally"))));
    code.append(traced(Bytecode().push("after")));
    EXPECT_EQ(script.run(code), (Strings{"boom", "finally", "after"}));

    // Nothing catches: the script ends with the platform's warning and the next one runs.
    bool completed = true;
    EXPECT_EQ(script.run(Bytecode().push("x").op(kThrow).append(traced(Bytecode().push("no"))), &completed),
              (Strings{"Warning: Uncaught exception, x"}));
    EXPECT_FALSE(completed);
    EXPECT_EQ(script.run(traced(Bytecode().push("next"))), (Strings{"next"}));
}

TEST(MachineTest, ClassesBindThisAndSuper)
{
    ScriptRun script(7);
    // function A() {} A.prototype.name = function() { return "A"; }
    // function B() { super(); } B extends A; B.prototype.name = function() { return "B" + super.name(); }
    Bytecode code;
    code.defineFunction("A", {}, Bytecode());
    code.get("A").push("prototype").op(0x4E).push("name");
    code.defineFunction("", {}, Bytecode().push("A").op(0x3E)).op(0x4F);
    Bytecode constructorB;
    constructorB.push(0).push("super").op(0x1C).pushUndefined().op(0x52).op(0x17);
    code.defineFunction("B", {}, constructorB);
    code.get("B").get("A").op(0x69);
    Bytecode nameB;
    nameB.push("B").push(0).push("super").op(0x1C).push("name").op(0x52).op(0x47).op(0x3E);
    code.get("B").push("prototype").op(0x4E).push("name");
    code.defineFunction("", {}, nameB).op(0x4F);
    code.push("b").push(0).push("B").op(kNewObject).op(0x1D);
    code.append(traced(Bytecode().push(0).get("b").push("name").op(0x52)));
    code.append(traced(Bytecode().get("b").get("A").op(0x54)));
    EXPECT_EQ(script.run(code), (Strings{"BA", "true"}));
}

TEST(MachineTest, CollectorFreesCyclesAndKeepsWhatIsReachable)
{
    ScriptRun script(7);
    // kept = {}; kept.self = kept; a cycle nothing reaches: c = {}; c.self = c; delete c
    Bytecode code;
    code.set("kept", Bytecode().push(0).op(0x43));
    code.get("kept").push("self").get("kept").op(0x4F);
    code.set("c", Bytecode().push(0).op(0x43));
    code.get("c").push("self").get("c").op(0x4F);
    code.push("c").op(0x3B).op(0x17);
    script.run(code);
    script.collect();
    const std::size_t cells = script.machine.heap().cellCount();
    script.collect();
    EXPECT_EQ(script.machine.heap().cellCount(), cells);
    EXPECT_EQ(script.run(traced(Bytecode().get("kept").push("self").op(0x4E).op(kTypeOf))), (Strings{"object"}));

    // Only the cycle differs between two heaps that hold the same reachable objects.
    ScriptRun reference(7);
    reference.run(Bytecode().set("kept", Bytecode().push(0).op(0x43)).get("kept").push("self").get("kept").op(0x4F));
    reference.collect();
    EXPECT_EQ(reference.machine.heap().cellCount(), cells);
}

TEST(MachineTest, HeapBudgetStopsAnAllocatingLoopAndTheMovieGoesOn)
{
    ScriptRun script(7, std::size_t{4} << 20);
    // a = []; while (true) a.push({});
    Bytecode loop;
    loop.set("a", Bytecode().push(0).op(kInitArray));
    loop.label("top").push(0).op(0x43).push(1).get("a").push("push").op(0x52).op(0x17).jump("top");
    bool completed = true;
    script.run(loop, &completed);
    EXPECT_FALSE(completed);
    script.run(Bytecode().push("a").op(0x3B).op(0x17));
    script.collect();
    EXPECT_LT(script.machine.heap().bytes(), std::size_t{1} << 20);
    EXPECT_EQ(script.run(traced(Bytecode().push("still here"))), (Strings{"still here"}));
}

TEST(MachineTest, LongScriptIsCollectedBetweenActionsOnceTheHostGivesItsRoots)
{
    ScriptRun script(7, std::size_t{4} << 20);
    script.machine.setHostRoots([&script](movie::script::Tracer& tracer) { tracer.mark(script.scope); });
    // for (i = 0; i < 100000; i++) kept = {}; far more garbage than the budget holds.
    Bytecode loop;
    loop.set("i", Bytecode().push(0));
    loop.label("top").get("i").push(100000).op(0x48).op(0x12).jumpIf("end");
    loop.set("kept", Bytecode().push(0).op(0x43));
    loop.push("i").get("i").op(0x50).op(0x1D).jump("top");
    loop.label("end").append(traced(Bytecode().get("kept").op(kTypeOf)));
    bool completed = false;
    EXPECT_EQ(script.run(loop, &completed), (Strings{"object"}));
    EXPECT_TRUE(completed);
}

TEST(MachineTest, RecursionStopsAtTheLimitAndTheNextScriptRuns)
{
    ScriptRun script(7);
    Bytecode body;
    body.push(0).push("down").op(0x3D).op(0x3E);
    Bytecode code;
    code.defineFunction("down", {}, body);
    code.push(0).push("down").op(0x3D).append(traced(Bytecode().push("unreached")));
    bool completed = true;
    EXPECT_TRUE(script.run(code, &completed).empty());
    EXPECT_FALSE(completed);
    EXPECT_EQ(script.run(traced(Bytecode().get("down").op(kTypeOf))), (Strings{"function"}));
}

TEST(MachineTest, HostileBytecodeEndsWithoutHarm)
{
    struct Case {
        const char* what;
        Bytecode code;
    };
    Bytecode selfProto;
    selfProto.set("o", Bytecode().push(0).op(0x43));
    selfProto.get("o").push("__proto__").get("o").op(0x4F);
    selfProto.get("o").push("missing").op(0x4E).op(kTrace);
    Bytecode selfGetter;
    // o.addProperty("p", function() { return this.p; }, null); trace(o.p)
    selfGetter.set("o", Bytecode().push(0).op(0x43));
    selfGetter.pushNull().defineFunction("", {}, Bytecode().push("this").op(0x1C).push("p").op(0x4E).op(0x3E));
    selfGetter.push("p").push(3).get("o").push("addProperty").op(0x52).op(0x17);
    selfGetter.get("o").push("p").op(0x4E).op(kTrace);
    const Case cases[] = {
        {"wild jump", Bytecode().jumpBy(30000).push("x").op(kTrace)},
        {"jump before the start", Bytecode().jumpBy(-30000)},
        {"truncated action", Bytecode().raw({0x96, 0x40, 0x00, 0x00, 'a'})},
        {"huge argument count", Bytecode().push(1e9).op(kInitArray).push(1e9).push("f").op(0x3D)},
        {"unknown actions", Bytecode().raw({0x01, 0x02, 0xC0, 0x01, 0x00, 0xFF})},
        {"self-referencing __proto__", selfProto},
        {"a getter that reads itself", selfGetter},
        {"endless loop", Bytecode().label("top").jump("top")},
    };
    for (const Case& c : cases) {
        ScriptRun script(7);
        script.run(c.code);
        EXPECT_EQ(script.run(traced(Bytecode().push("alive"))), (Strings{"alive"})) << c.what;
    }
}

}
