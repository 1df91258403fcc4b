#include "movie/tools/conformance/ConformanceCase.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace movie::conformance {

namespace {

std::optional<std::string> readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string quoted(const std::vector<std::string>& lines, std::size_t index)
{
    return index < lines.size() ? '"' + lines[index] + '"' : "nothing";
}

}

int framesOf(std::string_view toml)
{
    for (const auto line : splitLines(toml)) {
        const auto text = trim(line);
        // Keys inside [tables] belong to other settings.
        if (text.starts_with("["))
            break;
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        const auto key = trim(text.substr(0, equals));
        if (key != "num_frames" && key != "num_ticks")
            continue;
        const auto value = trim(text.substr(equals + 1));
        int frames = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), frames);
        if (error == std::errc{} && frames > 0)
            return frames;
    }
    return 1;
}

std::vector<std::string> outputLines(std::string_view text)
{
    std::vector<std::string> lines;
    for (auto line : splitLines(text)) {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string mismatch(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    const std::size_t common = std::min(expected.size(), actual.size());
    std::size_t i = 0;
    while (i < common && expected[i] == actual[i])
        ++i;
    if (i == expected.size() && i == actual.size())
        return {};
    return "line " + std::to_string(i + 1) + ": expected " + quoted(expected, i) + ", got " + quoted(actual, i);
}

std::optional<Case> loadCase(const std::filesystem::path& folder)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / "test.swf", error))
        return std::nullopt;
    const auto output = readText(folder / "output.txt");
    if (!output)
        return std::nullopt;
    Case result;
    result.name = folder.filename().string();
    result.folder = folder;
    result.frames = framesOf(readText(folder / "test.toml").value_or(""));
    result.viewport = viewportOf(readText(folder / "test.toml").value_or(""));
    result.expected = outputLines(*output);
    if (const auto input = readText(folder / "input.json"))
        result.input = parseInput(*input);
    return result;
}

namespace {

// A folder without a movie of its own may group tests one level down, named "group/test".
void loadGroup(const std::filesystem::path& group, std::vector<Case>& cases)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(group, error))
        if (entry.is_directory(error))
            if (auto found = loadCase(entry.path())) {
                found->name = group.filename().string() + "/" + found->name;
                cases.push_back(std::move(*found));
            }
}

}

std::vector<Case> loadSuite(const std::filesystem::path& suite)
{
    std::vector<Case> cases;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(suite, error)) {
        if (!entry.is_directory(error))
            continue;
        if (auto found = loadCase(entry.path()))
            cases.push_back(std::move(*found));
        else
            loadGroup(entry.path(), cases);
    }
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    return cases;
}

std::set<std::string> readNames(std::string_view text)
{
    std::set<std::string> names;
    for (const auto line : splitLines(text)) {
        const auto name = trim(line);
        if (!name.empty() && !name.starts_with('#'))
            names.emplace(name);
    }
    return names;
}

std::optional<std::pair<int, int>> viewportOf(std::string_view toml)
{
    const auto at = toml.find("viewport_dimensions");
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = toml.substr(at, toml.find('}', at) - at);
    const auto number = [rest](std::string_view key) {
        const auto found = rest.find(key);
        const auto equals = found == std::string_view::npos ? found : rest.find('=', found);
        int value = 0;
        if (equals != std::string_view::npos) {
            const std::string_view digits = trim(rest.substr(equals + 1));
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        }
        return value;
    };
    const int width = number("width");
    const int height = number("height");
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return std::pair(width, height);
}

}
