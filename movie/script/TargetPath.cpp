#include "movie/script/TargetPath.h"

#include <algorithm>
#include <cctype>

namespace movie::script {

bool startsWithFolded(std::string_view text, std::string_view lowerPrefix)
{
    return text.size() >= lowerPrefix.size() &&
           std::equal(lowerPrefix.begin(), lowerPrefix.end(), text.begin(),
                      [](char want, char have) { return want == std::tolower(static_cast<unsigned char>(have)); });
}

namespace {

// Reads a path one step at a time, keeping track of whether a "/" was seen.
class PathReader {
public:
    explicit PathReader(std::string_view path) : path_(path) {}

    bool read(std::vector<PathStep>& steps)
    {
        if (peek() == '/') {
            steps.push_back({PathStep::Kind::Root, {}});
            ++at_;
            slash_ = true;
        }
        while (!atEnd()) {
            if (!readStep(steps))
                return false;
        }
        return true;
    }

private:
    bool atEnd() const { return at_ >= path_.size(); }
    char peek(std::size_t ahead = 0) const { return at_ + ahead < path_.size() ? path_[at_ + ahead] : '\0'; }
    bool separates(char c) const { return c == '/' || c == ':' || (c == '.' && !slash_); }

    bool readStep(std::vector<PathStep>& steps)
    {
        // Colons before a name are skipped, but after a "/" they cannot end the path.
        const std::size_t colons = at_;
        while (peek() == ':')
            ++at_;
        if (atEnd())
            return !(slash_ && at_ > colons);
        if (peek() == '/') {
            // "//" names nothing; a "/" after ":" starts again from the root.
            if (at_ > 0 && path_[at_ - 1] == '/')
                return false;
            steps.push_back({PathStep::Kind::Root, {}});
            ++at_;
            slash_ = true;
            return true;
        }
        if (peek() == '.' && peek(1) == '.' && (slash_ || climbs(peek(2)))) {
            steps.push_back({PathStep::Kind::Parent, {}});
            at_ += 2;
        } else if (peek() == '.' && !slash_) {
            ++at_;
            return true;
        } else {
            const std::size_t start = at_;
            while (!atEnd() && !separates(peek()))
                ++at_;
            steps.push_back({PathStep::Kind::Name, path_.substr(start, at_ - start)});
        }
        skipSeparator();
        return true;
    }

    // Before a "/" the dots after a name all end it, so "a..." is just "a".
    void skipSeparator()
    {
        if (peek() == '/')
            slash_ = true;
        if (peek() == '.' && !slash_) {
            while (peek() == '.')
                ++at_;
        } else if (!atEnd() && separates(peek())) {
            ++at_;
        }
    }

    // Before a "/", ".." climbs only where a step ends after it.
    static bool climbs(char next) { return next == '\0' || next == '/' || next == ':'; }

    std::string_view path_;
    std::size_t at_ = 0;
    bool slash_ = false;
};

}

std::optional<std::vector<PathStep>> parseTargetPath(std::string_view path)
{
    std::vector<PathStep> steps;
    if (!PathReader(path).read(steps))
        return std::nullopt;
    return steps;
}

bool splitVariablePath(std::string_view path, std::string_view& target, std::string_view& variable)
{
    const std::size_t at = path.find_last_of(":.");
    if (at == std::string_view::npos)
        return false;
    target = path.substr(0, at);
    variable = path.substr(at + 1);
    return true;
}

int levelNumber(std::string_view name)
{
    std::string_view digits;
    if (startsWithFolded(name, "_level"))
        digits = name.substr(6);
    else if (startsWithFolded(name, "_flash"))
        digits = name.substr(6);
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    int level = 0;
    for (char c : digits)
        level = level * 10 + (c - '0');
    return level;
}

}
