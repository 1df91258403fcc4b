#include "movie/script/Atoms.h"

#include <algorithm>
#include <string>

#include "movie/script/Text.h"

namespace movie::script {

namespace {

// The lower-case spelling names compare by, or empty when the text is its own.
std::string foldedSpelling(std::string_view text)
{
    if (isAscii(text)) {
        if (std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            return {};
        std::string lower(text);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return lower;
    }
    std::string lower = toLowerText(text);
    return lower == text ? std::string() : lower;
}

}

const String* Atoms::intern(Heap& heap, std::string_view text)
{
    if (const auto found = table_.find(text); found != table_.end())
        return found->second;
    // The folded atom first, so the new one can point at it; a lower-case name is its own.
    const std::string spelling = foldedSpelling(text);
    const String* folded = spelling.empty() ? nullptr : intern(heap, spelling);
    String* atom = heap.make<String>(std::string(text));
    atom->folded_ = folded ? folded : atom;
    table_.emplace(atom->view(), atom);
    return atom;
}

void Atoms::dropUnmarked()
{
    std::erase_if(table_, [](const auto& entry) { return !Heap::isMarked(*entry.second); });
}

}
