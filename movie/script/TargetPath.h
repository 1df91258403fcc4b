#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace movie::script {

// One step of a target path: the root ("/"), the parent (".."), or a name, which may be
// _root, _parent or _levelN as well as an instance or a variable.
struct PathStep {
    enum class Kind { Root, Parent, Name };
    Kind kind = Kind::Name;
    std::string_view name;
};

// The steps of a target path as the platform reads it: "/", ":" and "." separate names,
// but once a "/" has been read, dots belong to names (only ".." still climbs). Empty when
// the path is malformed and names nothing ("//", a path ending in "::" after a "/").
std::optional<std::vector<PathStep>> parseTargetPath(std::string_view path);

// Splits a variable path at its last ":" or "." into the target and the variable's name;
// false when there is neither. "/a/b:c" gives "/a/b" and "c", "a.b.c" gives "a.b" and "c".
bool splitVariablePath(std::string_view path, std::string_view& target, std::string_view& variable);

// N for "_levelN" and "_flashN" (any case), -1 for other names.
int levelNumber(std::string_view name);
// Whether `text` starts with `lowerPrefix`, ignoring the case of ASCII letters in `text`.
bool startsWithFolded(std::string_view text, std::string_view lowerPrefix);
// Whether `text` is `lowerCase`, ignoring the case of ASCII letters in `text`.
inline bool equalsFolded(std::string_view text, std::string_view lowerCase)
{
    return text.size() == lowerCase.size() && startsWithFolded(text, lowerCase);
}

}
