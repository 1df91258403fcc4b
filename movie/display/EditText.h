#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "movie/display/TextFormat.h"
#include "movie/format/Geometry.h"

namespace movie {

class Movie;

enum class AutoSize : std::uint8_t { None, Left, Center, Right };

// A text field on a display list as it is now: what DefineEditText or a script made, changed
// by scripts since. The renderer draws it; scripts read and change it. Text is kept in UTF-16
// units, which scripts count and index by.
class EditText {
public:
    // A field as a DefineEditText describes it; its font is named from the movie's.
    EditText(const EditTextDefinition& definition, const Movie& movie);
    // An empty field in the platform's default format, as createTextField makes.
    explicit EditText(const Rect& bounds);

    // A stretch of characters in one format.
    struct Span {
        std::size_t length = 0;
        TextFormat format;
    };

    const std::u16string& text() const { return text_; }
    const std::vector<Span>& spans() const { return spans_; }
    // Replaces the units [begin, end) by `text` in `format`; past the end is the end.
    void replace(std::size_t begin, std::size_t end, std::u16string_view text, const TextFormat& format);
    void setText(std::u16string_view text) { replace(0, text_.size(), text, newFormat); }
    // Text in several formats at once, as HTML gives it.
    void setSpans(std::u16string text, std::vector<Span> spans);
    // Sets what `format` has on [begin, end); paragraph attributes on the whole paragraphs.
    void applyFormat(std::size_t begin, std::size_t end, const TextFormat& format);
    // What the units [begin, end) share; an empty range reads the character at `begin`.
    TextFormat formatOf(std::size_t begin, std::size_t end) const;
    // Where the paragraph holding unit `at` starts and ends (before its line break).
    std::size_t paragraphStart(std::size_t at) const;
    std::size_t paragraphEnd(std::size_t at) const;

    // A number that changes whenever what the field draws may have changed, so that a redraw of
    // only what changed still shows new text.
    std::uint64_t drawnState() const;

    // The first character's format, or the new text's when there is none.
    const TextFormat& leadFormat() const { return spans_.empty() ? newFormat : spans_.front().format; }

    // The box its text lies in, in twips of its own coordinates.
    Rect bounds;
    // The format typed and set text takes.
    TextFormat newFormat = defaultTextFormat();
    bool html = false;
    bool multiline = false;
    bool wordWrap = false;
    bool password = false;
    bool border = false;
    bool background = false;
    bool selectable = true;
    bool editable = false;
    bool embedFonts = false;
    bool condenseWhite = false;
    bool mouseWheelEnabled = true;
    AutoSize autoSize = AutoSize::None;
    // 0 for no limit.
    int maxChars = 0;
    std::optional<std::string> restrict;
    // The path of the variable the field shows ("" for none), as written.
    std::string variable;
    std::uint32_t borderColor = 0x000000;
    std::uint32_t backgroundColor = 0xFFFFFF;
    int scroll = 1;
    int hscroll = 0;
    bool advancedAntiAlias = false;
    // The text it was made with, which it goes back to when bound to a variable that has none.
    std::u16string initialText;
    // The text the field had from its variable, so that an unchanged value is not set again.
    std::optional<std::string> shownValue;

private:
    // Joins neighbours of one format and drops empty spans.
    void normalize();
    // Splits a span so that one starts at `at`; returns its index.
    std::size_t splitAt(std::size_t at);

    std::u16string text_;
    std::vector<Span> spans_;
    // Counts changes to the text and its formats.
    std::uint64_t revision_ = 0;
};

// UTF-16 from the code points of a file's text, and back.
std::u16string toUtf16(std::u32string_view text);
std::u32string fromUtf16(std::u16string_view text);

}
