#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "movie/display/EditText.h"

namespace movie {

// The HTML fields take: b, i, u, font, p, br, li, a, textformat and span, with entities.
// Unknown tags are dropped, and nothing a file or script writes can make it fail.
struct HtmlOptions {
    // Closing a paragraph or <br> breaks the line only in a multiline field.
    bool multiline = false;
    // Runs of white space count as one space, and line ends in the source as spaces.
    bool condenseWhite = false;
    // The movie's version. Up to 7 paragraphs are left-aligned unless they say otherwise (from 8
    // they take the new-text format's alignment), text between tags that is only white space
    // is dropped, and each run between tags is condensed on its own; up to 6 tags break lines
    // in any field.
    int version = 8;
    // A style sheet's format for a selector ("p", ".class"), when the field has one.
    std::function<std::optional<TextFormat>(std::u16string_view selector)> styleOf;
};

// Sets the field's text and formats from `html`, starting from the field's new-text format.
void setHtml(EditText& field, std::u16string_view html, const HtmlOptions& options);

// The field's text in the canonical HTML the platform gives back: each paragraph as
// TEXTFORMAT, P or LI, then FONT, A, B, I and U only where the format changes.
std::u16string toHtml(const EditText& field);

}
