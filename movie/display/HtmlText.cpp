#include "movie/display/HtmlText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace movie {

namespace {

// Nested tags deeper than this are read as text without formats of their own.
constexpr std::size_t kMaxOpenTags = 256;
constexpr std::size_t kMaxEntityLength = 10;

using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;

struct Tag {
    std::u16string name;
    bool closing = false;
    Attributes attributes;
};

char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The value of a hexadecimal digit, or -1.
int hexDigit(char16_t c)
{
    c = lower(c);
    return c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
}

std::u16string lowered(std::u16string_view text)
{
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

std::string narrow(std::u16string_view text)
{
    std::string out;
    for (const char32_t c : fromUtf16(text)) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string widen(std::string_view utf8)
{
    std::u32string points = decodeText(std::string(utf8), 6);
    return toUtf16(points);
}

std::optional<char32_t> decodeEntity(std::u16string_view name)
{
    static const std::pair<std::u16string_view, char32_t> named[] = {
        {u"lt", U'<'}, {u"gt", U'>'}, {u"amp", U'&'}, {u"quot", U'"'}, {u"apos", U'\''}, {u"nbsp", 0xA0},
    };
    for (const auto& [entity, character] : named)
        if (name == entity)
            return character;
    if (name.size() < 2 || name[0] != u'#')
        return std::nullopt;
    const bool hex = name[1] == u'x' || name[1] == u'X';
    std::uint32_t value = 0;
    for (std::size_t i = hex ? 2 : 1; i < name.size(); ++i) {
        const int digit = hex ? hexDigit(name[i]) : name[i] >= u'0' && name[i] <= u'9' ? name[i] - u'0' : -1;
        if (digit < 0 || value > 0x10FFFF)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (value == 0 || value > 0x10FFFF)
        return std::nullopt;
    return static_cast<char32_t>(value);
}

// Reads the tag whose '<' is at `at`; leaves `at` on its '>'. Null when it never closes.
std::optional<Tag> readTag(std::u16string_view html, std::size_t& at)
{
    const std::size_t end = html.find(u'>', at);
    if (end == std::u16string_view::npos)
        return std::nullopt;
    std::u16string_view inside = html.substr(at + 1, end - at - 1);
    at = end;
    Tag tag;
    std::size_t i = 0;
    if (i < inside.size() && inside[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    while (i < inside.size() && !isSpace(inside[i]) && inside[i] != u'/')
        tag.name.push_back(lower(inside[i++]));
    while (i < inside.size()) {
        while (i < inside.size() && (isSpace(inside[i]) || inside[i] == u'/'))
            ++i;
        std::u16string name;
        while (i < inside.size() && !isSpace(inside[i]) && inside[i] != u'=')
            name.push_back(lower(inside[i++]));
        while (i < inside.size() && isSpace(inside[i]))
            ++i;
        std::u16string value;
        if (i < inside.size() && inside[i] == u'=') {
            ++i;
            while (i < inside.size() && isSpace(inside[i]))
                ++i;
            const char16_t quote = i < inside.size() && (inside[i] == u'"' || inside[i] == u'\'') ? inside[i] : 0;
            if (quote)
                ++i;
            while (i < inside.size() && (quote ? inside[i] != quote : !isSpace(inside[i])))
                value.push_back(inside[i++]);
            if (quote && i < inside.size())
                ++i;
        }
        if (!name.empty())
            tag.attributes.emplace_back(std::move(name), std::move(value));
    }
    return tag;
}

std::optional<double> number(std::u16string_view text)
{
    const std::string narrowText = narrow(text);
    char* end = nullptr;
    const double value = std::strtod(narrowText.c_str(), &end);
    if (end == narrowText.c_str() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An optional sign and the digits after it; null without a digit.
std::optional<double> leadingInteger(std::u16string_view text)
{
    std::size_t i = text.starts_with(u"+") || text.starts_with(u"-") ? 1 : 0;
    double value = 0;
    const std::size_t first = i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 1e9; ++i)
        value = value * 10 + (text[i] - u'0');
    if (i == first)
        return std::nullopt;
    return text.starts_with(u"-") ? -value : value;
}

// "#" and hex digits, white space allowed between; only the last six digits count.
std::optional<std::uint32_t> color(std::u16string_view text)
{
    if (text.empty() || text[0] != u'#')
        return std::nullopt;
    std::size_t i = 1;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        value = (value << 4 | static_cast<std::uint32_t>(digit)) & 0xFFFFFF;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

std::optional<TextAlign> alignment(std::u16string_view text)
{
    const std::u16string name = lowered(text);
    if (name == u"left")
        return TextAlign::Left;
    if (name == u"right")
        return TextAlign::Right;
    if (name == u"center")
        return TextAlign::Center;
    if (name == u"justify")
        return TextAlign::Justify;
    return std::nullopt;
}

void applyFontAttribute(TextFormat& format, std::u16string_view name, std::u16string_view value)
{
    if (name == u"face")
        format.font = narrow(value);
    else if (name == u"size") {
        // Whole points only, what follows the digits ignored, kept within what fonts are drawn at.
        constexpr double kSmallest = 1;
        constexpr double kLargest = 127;
        if (const auto size = leadingInteger(value)) {
            const bool relative = value.starts_with(u"+") || value.starts_with(u"-");
            format.size = std::clamp(relative ? format.size.value_or(12) + *size : *size, kSmallest, kLargest);
        }
    } else if (name == u"color") {
        if (const auto rgb = color(value))
            format.color = *rgb;
    } else if (name == u"letterspacing") {
        if (const auto spacing = number(value))
            format.letterSpacing = *spacing;
    } else if (name == u"kerning") {
        if (const auto kerning = number(value))
            format.kerning = *kerning != 0;
    }
}

void applyTextFormatAttribute(TextFormat& format, std::u16string_view name, std::u16string_view value)
{
    const std::pair<std::u16string_view, std::optional<double> TextFormat::*> numbers[] = {
        {u"leftmargin", &TextFormat::leftMargin}, {u"rightmargin", &TextFormat::rightMargin},
        {u"indent", &TextFormat::indent},         {u"blockindent", &TextFormat::blockIndent},
        {u"leading", &TextFormat::leading},
    };
    for (const auto& [known, member] : numbers)
        if (name == known)
            if (const auto parsed = number(value))
                format.*member = *parsed;
    if (name == u"tabstops") {
        std::vector<double> stops;
        std::size_t start = 0;
        while (start <= value.size()) {
            const std::size_t comma = std::min(value.find(u',', start), value.size());
            if (const auto stop = number(value.substr(start, comma - start)))
                stops.push_back(*stop);
            start = comma + 1;
        }
        format.tabStops = std::move(stops);
    }
}

// Builds the text and its spans as the tags and characters come.
class HtmlReader {
public:
    HtmlReader(const TextFormat& base, const HtmlOptions& options) : options_(options)
    {
        open_.push_back({u"", base});
    }

    void read(std::u16string_view html)
    {
        for (std::size_t i = 0; i < html.size(); ++i) {
            if (html[i] == u'<') {
                const auto tag = readTag(html, i);
                if (!tag)
                    break;
                handle(*tag);
                continue;
            }
            const std::size_t end = std::min(html.find(u'<', i), html.size());
            text(html.substr(i, end - i));
            i = end - 1;
        }
    }

    // Text between two tags.
    void text(std::u16string_view run)
    {
        const bool upTo7 = options_.version <= 7;
        if (upTo7 && std::all_of(run.begin(), run.end(), isSpace))
            return;
        for (std::size_t i = 0; i < run.size(); ++i) {
            const char16_t c = run[i];
            if (options_.condenseWhite && isSpace(c)) {
                // Up to version 7 each run between tags is condensed on its own.
                if (upTo7 ? i == 0 || !isSpace(run[i - 1]) : !paragraphEmpty() && text_.back() != u' ')
                    put(u' ');
            } else if (c == u'&') {
                i = entity(run, i);
            } else if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && i + 1 < run.size() && run[i + 1] == u'\n')
                    ++i;
                put(u'\r');
            } else {
                put(c);
            }
        }
    }

    void finish(EditText& field)
    {
        // A paragraph takes the paragraph attributes its first character has.
        for (std::size_t start = 0; start < text_.size();) {
            const std::size_t end = std::min(text_.find(u'\r', start), text_.size());
            const TextFormat paragraph = formatAt(start).paragraphPart();
            applyParagraph(start, std::min(end + 1, text_.size()), paragraph);
            start = end + 1;
        }
        field.setSpans(std::move(text_), std::move(spans_));
    }

private:
    const TextFormat& current() const { return open_.back().format; }

    void put(char16_t c) { put(c, current()); }

    void put(char16_t c, const TextFormat& format)
    {
        if (!spans_.empty() && spans_.back().format == format)
            ++spans_.back().length;
        else
            spans_.push_back({1, format});
        text_.push_back(c);
    }

    bool paragraphEmpty() const { return text_.empty() || text_.back() == u'\r'; }

    // Tags break lines only in a multiline field, or in any up to version 6.
    void lineBreak(const TextFormat& format)
    {
        if (options_.multiline || options_.version <= 6)
            put(u'\r', TextFormat(format));
    }

    std::size_t entity(std::u16string_view html, std::size_t at)
    {
        const std::size_t end = html.find(u';', at);
        const auto decoded = end == std::u16string_view::npos || end - at > kMaxEntityLength
                                 ? std::nullopt
                                 : decodeEntity(html.substr(at + 1, end - at - 1));
        if (!decoded) {
            put(u'&');
            return at;
        }
        for (const char16_t unit : toUtf16(std::u32string(1, *decoded)))
            put(unit);
        return end;
    }

    void handle(const Tag& tag)
    {
        if (tag.name == u"br") {
            if (!tag.closing)
                lineBreak(current());
            return;
        }
        if (tag.closing) {
            close(tag.name);
            return;
        }
        // A list item starts on a line of its own; a paragraph only ends one.
        if (tag.name == u"li" && !paragraphEmpty())
            lineBreak(current());
        TextFormat format = current();
        const bool styled = applySheet(tag, format);
        if (!style(tag, format) && !styled)
            return;
        if (open_.size() < kMaxOpenTags)
            open_.push_back({tag.name, std::move(format)});
    }

    // What the field's style sheet says for the tag and for its class; false when nothing.
    bool applySheet(const Tag& tag, TextFormat& format) const
    {
        if (!options_.styleOf)
            return false;
        bool styled = false;
        auto apply = [&](std::u16string_view selector) {
            if (const auto sheet = options_.styleOf(selector)) {
                format.apply(*sheet);
                styled = true;
            }
        };
        apply(tag.name);
        for (const auto& [name, value] : tag.attributes)
            if (name == u"class")
                apply(u"." + value);
        return styled;
    }

    // The format inside the tag; false for tags that set none.
    bool style(const Tag& tag, TextFormat& format) const
    {
        if (tag.name == u"b")
            format.bold = true;
        else if (tag.name == u"i")
            format.italic = true;
        else if (tag.name == u"u")
            format.underline = true;
        else if (tag.name == u"li")
            format.bullet = true;
        else if (tag.name == u"font" || tag.name == u"textformat" || tag.name == u"p" || tag.name == u"a" ||
                 tag.name == u"span")
            for (const auto& [name, value] : tag.attributes)
                attribute(tag.name, name, value, format);
        else
            return false;
        return true;
    }

    void attribute(const std::u16string& tag, const std::u16string& name, const std::u16string& value,
                   TextFormat& format) const
    {
        // Kerning came with version 8.
        if (tag == u"font" && name == u"kerning" && options_.version < 8)
            return;
        if (tag == u"font")
            applyFontAttribute(format, name, value);
        else if (tag == u"textformat")
            applyTextFormatAttribute(format, name, value);
        else if (tag == u"p" && name == u"align") {
            if (const auto align = alignment(value))
                format.align = *align;
        } else if (tag == u"a" && name == u"href")
            format.url = narrow(value);
        else if (tag == u"a" && name == u"target")
            format.target = narrow(value);
    }

    // A closing P ends the line once for every P still open around it. Its break takes the
    // characters' look of the last FONT closed, else of the field, whatever else is open.
    void endParagraphs(const TextFormat& paragraph)
    {
        TextFormat format = lastFont_.value_or(open_.front().format);
        format.apply(paragraph);
        lineBreak(format);
        for (OpenTag& tag : open_)
            tag.ended = tag.ended || tag.name == u"p";
    }

    void close(const std::u16string& name)
    {
        // Only the innermost open tag closes; a closing tag of any other is ignored.
        const std::size_t i = open_.size() - 1;
        if (i == 0 || open_[i].name != name)
            return;
        if (name == u"font")
            lastFont_ = current();
        if (name == u"li")
            lineBreak(current());
        if (name == u"p" && !open_[i].ended)
            endParagraphs(current().paragraphPart());
        open_.pop_back();
    }

    TextFormat formatAt(std::size_t at) const
    {
        std::size_t start = 0;
        for (const auto& span : spans_) {
            if (at < start + span.length)
                return span.format;
            start += span.length;
        }
        return current();
    }

    void applyParagraph(std::size_t begin, std::size_t end, const TextFormat& paragraph)
    {
        std::size_t start = 0;
        for (auto& span : spans_) {
            if (start >= begin && start + span.length <= end)
                span.format.apply(paragraph);
            start += span.length;
        }
    }

    HtmlOptions options_;
    struct OpenTag {
        std::u16string name;
        TextFormat format;
        // A P whose line an inner P already ended.
        bool ended = false;
    };

    std::vector<OpenTag> open_;
    std::optional<TextFormat> lastFont_;
    std::u16string text_;
    std::vector<EditText::Span> spans_;
};

std::u16string formatNumber(double value)
{
    char buffer[32];
    if (value == std::floor(value) && std::abs(value) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return widen(buffer);
}

std::u16string escaped(std::u16string_view text)
{
    std::u16string out;
    for (const char16_t c : text) {
        switch (c) {
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'&': out += u"&amp;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&apos;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::u16string attribute(std::u16string_view name, std::u16string_view value)
{
    return u" " + std::u16string(name) + u"=\"" + escaped(value) + u"\"";
}

std::u16string colorText(std::uint32_t rgb)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", rgb & 0xFFFFFF);
    return widen(buffer);
}

const char16_t* alignName(TextAlign align)
{
    switch (align) {
    case TextAlign::Right: return u"RIGHT";
    case TextAlign::Center: return u"CENTER";
    case TextAlign::Justify: return u"JUSTIFY";
    case TextAlign::Left: break;
    }
    return u"LEFT";
}

// What a FONT tag says.
struct FontLook {
    std::string face;
    double size = 0;
    std::uint32_t color = 0;
    double letterSpacing = 0;
    bool kerning = false;

    explicit FontLook(const TextFormat& format)
        : face(format.font.value_or("")), size(format.size.value_or(12)), color(format.color.value_or(0)),
          letterSpacing(format.letterSpacing.value_or(0)), kerning(format.kerning.value_or(false))
    {
    }
    bool operator==(const FontLook&) const = default;
};

// Writes one paragraph's runs. FONT tags stay open while later runs can go back to them or
// nest inside; A, B, I and U are opened and closed around each run.
class ParagraphWriter {
public:
    ParagraphWriter(std::u16string& out, const FontLook& first) : out_(out)
    {
        out_ += u"<FONT" + attribute(u"FACE", widen(first.face)) + attribute(u"SIZE", formatNumber(first.size)) +
                attribute(u"COLOR", colorText(first.color)) +
                attribute(u"LETTERSPACING", formatNumber(first.letterSpacing)) +
                attribute(u"KERNING", first.kerning ? u"1" : u"0") + u">";
        fonts_.push_back(first);
    }

    void write(const TextFormat& format, std::u16string_view text)
    {
        reach(FontLook(format));
        std::vector<std::u16string_view> closing;
        const std::string url = format.url.value_or("");
        if (!url.empty()) {
            out_ += u"<A" + attribute(u"HREF", widen(url)) + attribute(u"TARGET", widen(format.target.value_or(""))) +
                    u">";
            closing.push_back(u"</A>");
        }
        const std::pair<std::optional<bool> TextFormat::*, std::u16string_view> flags[] = {
            {&TextFormat::bold, u"B"}, {&TextFormat::italic, u"I"}, {&TextFormat::underline, u"U"}};
        for (const auto& [flag, tag] : flags)
            if ((format.*flag).value_or(false)) {
                out_ += u"<" + std::u16string(tag) + u">";
                closing.push_back(tag == u"B" ? u"</B>" : tag == u"I" ? u"</I>" : u"</U>");
            }
        out_ += escaped(text);
        for (auto tag = closing.rbegin(); tag != closing.rend(); ++tag)
            out_ += *tag;
    }

    void finish()
    {
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            out_ += u"</FONT>";
        fonts_.clear();
    }

private:
    // Back to an open FONT that looks the same, else a new one inside the innermost.
    void reach(const FontLook& look)
    {
        const auto same = std::find(fonts_.rbegin(), fonts_.rend(), look);
        if (same != fonts_.rend()) {
            const auto keep = static_cast<std::size_t>(fonts_.rend() - same);
            while (fonts_.size() > keep) {
                out_ += u"</FONT>";
                fonts_.pop_back();
            }
            return;
        }
        const FontLook& now = fonts_.back();
        std::u16string changes;
        if (look.face != now.face)
            changes += attribute(u"FACE", widen(look.face));
        if (look.size != now.size)
            changes += attribute(u"SIZE", formatNumber(look.size));
        if (look.color != now.color)
            changes += attribute(u"COLOR", colorText(look.color));
        if (look.letterSpacing != now.letterSpacing)
            changes += attribute(u"LETTERSPACING", formatNumber(look.letterSpacing));
        if (look.kerning != now.kerning)
            changes += attribute(u"KERNING", look.kerning ? u"1" : u"0");
        out_ += u"<FONT" + changes + u">";
        fonts_.push_back(look);
    }

    std::u16string& out_;
    std::vector<FontLook> fonts_;
};

std::u16string textFormatAttributes(const TextFormat& format)
{
    std::u16string out;
    const std::pair<std::u16string_view, double> numbers[] = {
        {u"LEFTMARGIN", format.leftMargin.value_or(0)}, {u"RIGHTMARGIN", format.rightMargin.value_or(0)},
        {u"INDENT", format.indent.value_or(0)},         {u"BLOCKINDENT", format.blockIndent.value_or(0)},
        {u"LEADING", format.leading.value_or(0)},
    };
    for (const auto& [name, value] : numbers)
        if (value != 0)
            out += attribute(name, formatNumber(value));
    if (format.tabStops && !format.tabStops->empty()) {
        std::u16string stops;
        for (const double stop : *format.tabStops)
            stops += (stops.empty() ? u"" : u",") + formatNumber(stop);
        out += attribute(u"TABSTOPS", stops);
    }
    return out;
}

void writeParagraph(std::u16string& out, const EditText& field, std::size_t begin, std::size_t end)
{
    const TextFormat first = field.formatOf(begin, begin);
    const std::u16string textFormat = textFormatAttributes(first);
    if (!textFormat.empty())
        out += u"<TEXTFORMAT" + textFormat + u">";
    const bool bullet = first.bullet.value_or(false);
    out += bullet ? std::u16string(u"<LI>")
                  : u"<P ALIGN=\"" + std::u16string(alignName(first.align.value_or(TextAlign::Left))) + u"\">";
    ParagraphWriter writer(out, FontLook(first));
    // The break ending the paragraph is a run of its own when it looks different, with no text.
    const std::size_t last = std::min(end + 1, field.text().size());
    std::size_t start = 0;
    for (const auto& span : field.spans()) {
        const std::size_t from = std::max(start, begin);
        const std::size_t to = std::min(start + span.length, last);
        if (from < to) {
            const std::size_t textEnd = std::min(to, end);
            writer.write(span.format, std::u16string_view(field.text()).substr(from, textEnd - std::min(from, textEnd)));
        }
        start += span.length;
    }
    writer.finish();
    out += bullet ? u"</LI>" : u"</P>";
    if (!textFormat.empty())
        out += u"</TEXTFORMAT>";
}

}

void setHtml(EditText& field, std::u16string_view html, const HtmlOptions& options)
{
    // Up to version 7 HTML text is left-aligned unless it says otherwise, and so is what comes after.
    if (options.version <= 7)
        field.newFormat.align = TextAlign::Left;
    HtmlReader reader(field.newFormat, options);
    reader.read(html);
    reader.finish(field);
}

std::u16string toHtml(const EditText& field)
{
    const std::u16string& text = field.text();
    std::u16string out;
    if (text.empty())
        return out;
    std::size_t start = 0;
    do {
        const std::size_t end = std::min(text.find(u'\r', start), text.size());
        writeParagraph(out, field, start, end);
        start = end + 1;
    } while (start < text.size());
    return out;
}

}
