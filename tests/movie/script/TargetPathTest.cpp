#include <gtest/gtest.h>

#include <string>

#include "movie/script/TargetPath.h"

namespace {

using movie::script::parseTargetPath;
using movie::script::PathStep;

// Steps written as text: "/" the root, ".." the parent, anything else a name; "-" when
// the path names nothing.
std::string describe(std::string_view path)
{
    const auto steps = parseTargetPath(path);
    if (!steps)
        return "-";
    std::string text;
    for (const PathStep& step : *steps) {
        if (!text.empty())
            text += ' ';
        switch (step.kind) {
        case PathStep::Kind::Root: text += '/'; break;
        case PathStep::Kind::Parent: text += ".."; break;
        case PathStep::Kind::Name: text += step.name; break;
        }
    }
    return text;
}

TEST(TargetPath, ReadsSlashDotAndColonPaths)
{
    const struct {
        const char* path;
        const char* steps;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {"/a/b", "/ a b"},
        {"a.b:c", "a b c"},
        {"../a", ".. a"},
        {"a/b/..", "a b .."},
        {"a/..:b", "a .. b"},
        // After a "/", dots are part of names; before it they separate them.
        {"a.b/c.d", "a b c.d"},
        {"a/.b", "a .b"},
        {"a/b...", "a b..."},
        {"a...", "a"},
        {"a:..", "a .."},
        {"a:...b", "a b"},
        {"a:../b", "a .. b"},
        // Colons before a name are skipped; a "/" after one starts from the root.
        {"::::a.:::b/:::c", "a b c"},
        {"a:b:/", "a b /"},
        {"a/b:", "a b"},
        // Paths that name nothing.
        {"//", "-"},
        {"//a", "-"},
        {"a/b//:c", "-"},
        {"a/b::", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.path), c.steps) << c.path;
}

TEST(TargetPath, SplitsVariableAtLastColonOrDot)
{
    const struct {
        const char* path;
        bool split;
        const char* target;
        const char* variable;
    } cases[] = {
        {"/a/b:c", true, "/a/b", "c"},
        {"a.b.c", true, "a.b", "c"},
        {"a:b.c", true, "a:b", "c"},
        {"a.b/c", true, "a", "b/c"},
        {"/a/b", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string_view target;
        std::string_view variable;
        ASSERT_EQ(movie::script::splitVariablePath(c.path, target, variable), c.split) << c.path;
        if (c.split) {
            EXPECT_EQ(target, c.target) << c.path;
            EXPECT_EQ(variable, c.variable) << c.path;
        }
    }
}

TEST(TargetPath, NumbersLevels)
{
    EXPECT_EQ(movie::script::levelNumber("_level0"), 0);
    EXPECT_EQ(movie::script::levelNumber("_LEVEL12"), 12);
    EXPECT_EQ(movie::script::levelNumber("_flash3"), 3);
    EXPECT_EQ(movie::script::levelNumber("_level"), -1);
    EXPECT_EQ(movie::script::levelNumber("_level1x"), -1);
    EXPECT_EQ(movie::script::levelNumber("level1"), -1);
}

}
