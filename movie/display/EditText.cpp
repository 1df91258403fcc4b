#include "movie/display/EditText.h"

#include <algorithm>
#include <cmath>

#include "movie/display/HtmlText.h"
#include "movie/format/Font.h"
#include "movie/format/Movie.h"

namespace movie {

namespace {

std::uint32_t rgb(const Rgba& color)
{
    return std::uint32_t{color.r} << 16 | std::uint32_t{color.g} << 8 | color.b;
}

TextFormat definitionFormat(const EditTextDefinition& definition, const Movie& movie)
{
    TextFormat format = defaultTextFormat();
    if (definition.fontId)
        if (const auto* font = std::get_if<Font>(movie.character(*definition.fontId))) {
            format.font = font->name();
            // HTML says for itself what is bold or italic.
            format.bold = !definition.html && font->bold();
            format.italic = !definition.html && font->italic();
        }
    format.size = definition.height / 20.0;
    format.color = rgb(definition.color);
    format.align = definition.align;
    // Paragraph measures are whole pixels, the nearest to the twips given (half to even).
    const auto pixels = [](double twips) { return std::nearbyint(twips / 20.0); };
    format.leftMargin = pixels(definition.leftMargin);
    format.rightMargin = pixels(definition.rightMargin);
    format.indent = pixels(definition.indent);
    format.leading = pixels(definition.leading);
    return format;
}

}

std::u16string toUtf16(std::u32string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c));
        }
    }
    return out;
}

std::u32string fromUtf16(std::u16string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] < 0xE000;
        if (pair) {
            out.push_back(0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

EditText::EditText(const EditTextDefinition& definition, const Movie& movie)
    : bounds(definition.bounds), newFormat(definitionFormat(definition, movie)), html(definition.html),
      multiline(definition.multiline), wordWrap(definition.wordWrap), password(definition.password),
      border(definition.border), background(definition.border), selectable(definition.selectable),
      editable(!definition.readOnly), embedFonts(definition.useOutlines),
      autoSize(definition.autoSize ? AutoSize::Left : AutoSize::None), maxChars(definition.maxLength),
      variable(definition.variableName), advancedAntiAlias(definition.advancedAntiAlias)
{
    const std::u16string source = toUtf16(definition.source);
    if (html) {
        setHtml(*this, source, {.multiline = multiline, .version = movie.version()});
        // The file's HTML leaves later text aligned as its last paragraph, left when it has none.
        newFormat.align = text_.empty() ? TextAlign::Left
                                        : formatOf(text_.size() - 1, text_.size()).align.value_or(TextAlign::Left);
    } else
        setText(source);
    initialText = text_;
}

EditText::EditText(const Rect& bounds) : bounds(bounds) {}

void EditText::replace(std::size_t begin, std::size_t end, std::u16string_view text, const TextFormat& format)
{
    end = std::min(end, text_.size());
    begin = std::min(begin, end);
    const std::size_t first = splitAt(begin);
    const std::size_t last = splitAt(end);
    const auto at = [this](std::size_t index) { return spans_.begin() + static_cast<std::ptrdiff_t>(index); };
    spans_.erase(at(first), at(last));
    spans_.insert(at(first), Span{text.size(), format});
    text_.replace(begin, end - begin, text);
    normalize();
}

void EditText::setSpans(std::u16string text, std::vector<Span> spans)
{
    text_ = std::move(text);
    spans_ = std::move(spans);
    normalize();
}

void EditText::applyFormat(std::size_t begin, std::size_t end, const TextFormat& format)
{
    end = std::min(end, text_.size());
    if (begin >= end)
        return;
    const std::size_t first = splitAt(begin);
    const std::size_t last = splitAt(end);
    for (std::size_t i = first; i < last; ++i)
        spans_[i].format.apply(format);
    if (format.hasParagraphPart()) {
        const TextFormat paragraph = format.paragraphPart();
        const std::size_t from = splitAt(paragraphStart(begin));
        const std::size_t to = splitAt(std::min(paragraphEnd(end - 1) + 1, text_.size()));
        for (std::size_t i = from; i < to; ++i)
            spans_[i].format.apply(paragraph);
    }
    normalize();
}

TextFormat EditText::formatOf(std::size_t begin, std::size_t end) const
{
    if (spans_.empty())
        return newFormat;
    begin = std::min(begin, text_.size() - 1);
    end = std::clamp(end, begin + 1, text_.size());
    std::optional<TextFormat> shared;
    std::size_t start = 0;
    for (const auto& span : spans_) {
        if (start < end && start + span.length > begin) {
            if (shared)
                shared->intersect(span.format);
            else
                shared = span.format;
        }
        start += span.length;
    }
    return shared.value_or(newFormat);
}

std::size_t EditText::paragraphStart(std::size_t at) const
{
    at = std::min(at, text_.size());
    while (at > 0 && text_[at - 1] != u'\r' && text_[at - 1] != u'\n')
        --at;
    return at;
}

std::size_t EditText::paragraphEnd(std::size_t at) const
{
    while (at < text_.size() && text_[at] != u'\r' && text_[at] != u'\n')
        ++at;
    return at;
}

std::uint64_t EditText::drawnState() const
{
    std::uint64_t state = 14695981039346656037ull;
    const auto mix = [&state](std::uint64_t value) { state = (state ^ value) * 1099511628211ull; };
    mix(revision_);
    for (const std::int32_t edge : {bounds.xMin, bounds.xMax, bounds.yMin, bounds.yMax})
        mix(static_cast<std::uint32_t>(edge));
    for (const bool flag : {multiline, wordWrap, password, border, background, embedFonts, advancedAntiAlias})
        mix(flag);
    for (const int number : {static_cast<int>(autoSize), scroll, hscroll})
        mix(static_cast<std::uint64_t>(number));
    mix(borderColor);
    mix(backgroundColor);
    return state;
}

void EditText::normalize()
{
    ++revision_;
    std::vector<Span> joined;
    for (auto& span : spans_) {
        if (span.length == 0)
            continue;
        if (!joined.empty() && joined.back().format == span.format)
            joined.back().length += span.length;
        else
            joined.push_back(std::move(span));
    }
    spans_ = std::move(joined);
}

std::size_t EditText::splitAt(std::size_t at)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        if (start == at)
            return i;
        if (at < start + spans_[i].length) {
            Span tail{start + spans_[i].length - at, spans_[i].format};
            spans_[i].length = at - start;
            spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return i + 1;
        }
        start += spans_[i].length;
    }
    return spans_.size();
}

}
