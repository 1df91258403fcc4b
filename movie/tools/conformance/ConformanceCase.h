#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "movie/tools/input/ScriptedInput.h"

namespace movie::conformance {

// One test of the suite: a folder with test.swf, output.txt and test.toml.
struct Case {
    std::string name;
    std::filesystem::path folder;
    // Frames to run in all; the first is the one loading shows.
    int frames = 1;
    std::vector<std::string> expected;
    std::vector<InputEvent> input;
    // The window the movie is shown in (player_options.viewport_dimensions), when not the stage.
    std::optional<std::pair<int, int>> viewport;
};

// Every folder of `suite` that holds a test.swf and an output.txt, and those one level down in a
// folder that holds none, sorted by name.
std::vector<Case> loadSuite(const std::filesystem::path& suite);
std::optional<Case> loadCase(const std::filesystem::path& folder);

// num_frames (or num_ticks) of a test.toml; 1 when it names neither.
int framesOf(std::string_view toml);
// Trace output as lines: CR LF taken as LF, trailing empty lines dropped.
std::vector<std::string> outputLines(std::string_view text);

// Why an actual output differs from the expected one; empty when it matches.
std::string mismatch(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

// A list of test names, one a line; blank lines and lines starting with '#' are skipped.
std::set<std::string> readNames(std::string_view text);

// width and height of a test.toml's viewport_dimensions, if it gives them.
std::optional<std::pair<int, int>> viewportOf(std::string_view toml);

}
