#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "movie/tools/conformance/ChildRunner.h"
#include "support/SwfScriptWriter.h"

namespace movie::conformance {
namespace {

namespace fs = std::filesystem;
using swf::Bytecode;

constexpr std::uint8_t kTrace = 0x26;

void write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A movie that traces "a" on its first frame and "b" on its second.
std::string twoLineMovie()
{
    swf::Movie movie(10, 10);
    swf::script(movie, Bytecode().push("a").op(kTrace)).showFrame();
    swf::script(movie, Bytecode().push("b").op(kTrace).op(swf::kActionStop)).showFrame();
    const swf::Bytes bytes = movie.finish();
    return {bytes.begin(), bytes.end()};
}

std::string endlessMovie()
{
    swf::Movie movie(10, 10);
    swf::script(movie, Bytecode().label("top").jump("top")).showFrame();
    const swf::Bytes bytes = movie.finish();
    return {bytes.begin(), bytes.end()};
}

class ConformanceRunnerTest : public testing::Test {
protected:
    void TearDown() override { fs::remove_all(suite_); }

    void add(const std::string& name, const std::string& swf, const std::string& output, const std::string& toml)
    {
        fs::create_directories(suite_ / name);
        write(suite_ / name / "test.swf", swf);
        write(suite_ / name / "output.txt", output);
        write(suite_ / name / "test.toml", toml);
    }

    std::map<std::string, std::string> run(double timeoutSeconds = 10)
    {
        RunOptions options;
        options.timeoutSeconds = timeoutSeconds;
        std::map<std::string, std::string> verdicts;
        const auto cases = loadSuite(suite_);
        runCases(cases, options, [&](const Case& test, const Outcome& outcome) {
            std::string why;
            verdicts[test.name] = passes(test, outcome, why) ? "pass" : why;
        });
        return verdicts;
    }

    fs::path suite_ = fs::temp_directory_path() / "conformance_runner_test";
};

TEST_F(ConformanceRunnerTest, JudgesEachMovieByItsTraceLines)
{
    const std::string frames2 = "num_frames = 2\n";
    add("crlf_and_trailing_blank_lines", twoLineMovie(), "a\r\nb\r\n\r\n", frames2);
    add("ticks_count_as_frames", twoLineMovie(), "a\nb\n", "num_ticks = 2\n");
    add("first_frame_only", twoLineMovie(), "a\n", "num_frames = 1\n[player_options]\nnum_frames = 5\n");
    add("more_than_expected", twoLineMovie(), "a\n", frames2);
    add("less_than_expected", twoLineMovie(), "a\nb\nc\n", frames2);
    add("not_a_movie", "FWS garbage", "", frames2);
    add("group/one_level_down", twoLineMovie(), "a\nb\n", frames2);
    const auto verdicts = run();
    EXPECT_EQ(verdicts.at("crlf_and_trailing_blank_lines"), "pass");
    EXPECT_EQ(verdicts.at("ticks_count_as_frames"), "pass");
    EXPECT_EQ(verdicts.at("first_frame_only"), "pass");
    EXPECT_EQ(verdicts.at("more_than_expected"), "line 2: expected nothing, got \"b\"");
    EXPECT_EQ(verdicts.at("less_than_expected"), "line 3: expected \"c\", got nothing");
    EXPECT_EQ(verdicts.at("not_a_movie"), "the movie did not load");
    EXPECT_EQ(verdicts.at("group/one_level_down"), "pass");
    EXPECT_EQ(verdicts.count("group"), 0u);
}

TEST_F(ConformanceRunnerTest, AMovieThatRunsPastTheTimeLimitFailsAlone)
{
    add("endless", endlessMovie(), "", "num_frames = 1000\n");
    add("quick", twoLineMovie(), "a\n", "num_frames = 1\n");
    const auto verdicts = run(0.5);
    EXPECT_EQ(verdicts.at("endless"), "timed out");
    EXPECT_EQ(verdicts.at("quick"), "pass");
}

TEST(ConformanceInputTest, TheViewportIsReadFromThePlayerOptions)
{
    const auto viewport = viewportOf(
        "num_frames = 30\n[player_options]\nviewport_dimensions = { width = 1100, height = 800, scale_factor = 2.0 }\n");
    ASSERT_TRUE(viewport);
    EXPECT_EQ(*viewport, std::pair(1100, 800));
    EXPECT_FALSE(viewportOf("num_frames = 30\n"));
    EXPECT_FALSE(viewportOf("viewport_dimensions = { width = 0, height = 800 }\n"));
}

}
}
