#include "movie/display/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "movie/format/Font.h"
#include "movie/format/Movie.h"

namespace movie {

namespace {

// Fields keep two pixels clear inside their box.
constexpr double kGutter = 2;
// A font the movie does not hold is measured as this share of the size per character.
constexpr double kGenericAdvance = 0.5;
constexpr double kGenericAscent = 0.9;
constexpr double kGenericDescent = 0.22;

struct Glyph {
    char16_t character = 0;
    double advance = 0;
    // For a tab: its paragraph's stops (null for none) and the width it takes without them.
    const std::vector<double>* tabStops = nullptr;
    double height = 0;
};

struct Line {
    double width = 0;
    double height = 0;
};

struct Style {
    const Font* font = nullptr;
    double size = 12;
    double spacing = 0;
    double leading = 0;
};

Style styleOf(const Movie& movie, const TextFormat& format)
{
    return {movie.fontNamed(format.font.value_or("")), format.size.value_or(12), format.letterSpacing.value_or(0),
            format.leading.value_or(0)};
}

// Each advance is cut to whole twips before they are added up, as the platform's layout does.
double advanceOf(const Style& style, char16_t c)
{
    double advance = style.size * kGenericAdvance;
    if (style.font)
        if (const auto index = style.font->indexOf(c))
            advance = style.font->advance(*index) * style.size / style.font->unitsPerEm();
    return std::floor(advance * 20) / 20 + style.spacing;
}

// A tab reaches the next of the paragraph's tab stops from where it stands on its line, and
// past the last goes nowhere; without stops it is as wide as six spaces.
double advanceAt(const Glyph& glyph, double x)
{
    if (glyph.character != u'\t' || !glyph.tabStops)
        return glyph.advance;
    for (const double stop : *glyph.tabStops)
        if (stop > x)
            return stop - x;
    return 0;
}

Glyph tabGlyph(const Style& style, const TextFormat& format)
{
    constexpr int kSpacesPerTab = 6;
    const bool stops = format.tabStops && !format.tabStops->empty();
    return {u'\t', advanceOf(style, u' ') * kSpacesPerTab, stops ? &*format.tabStops : nullptr};
}

FontExtent extentOf(const Style& style)
{
    // Each cut to whole twips, as advances are.
    if (style.font && style.font->hasLayout()) {
        const double scale = style.size * 20 / style.font->unitsPerEm();
        return {std::floor(style.font->ascent() * scale) / 20, std::floor(style.font->descent() * scale) / 20};
    }
    return {style.size * kGenericAscent, style.size * kGenericDescent};
}

double lineHeight(const Style& style)
{
    const FontExtent extent = extentOf(style);
    return extent.ascent + extent.descent;
}

// Where a line that must not pass `limit` ends: after its last space or tab that fits, else
// where it overflows.
std::size_t lineEnd(const std::vector<Glyph>& glyphs, std::size_t start, double limit)
{
    double width = 0;
    std::size_t lastBreak = 0;
    std::size_t end = start;
    for (; end < glyphs.size(); ++end) {
        const double advance = advanceAt(glyphs[end], width);
        if (end > start && glyphs[end].character != u' ' && width + advance > limit)
            break;
        width += advance;
        if (glyphs[end].character == u' ' || glyphs[end].character == u'\t')
            lastBreak = end + 1;
    }
    if (end < glyphs.size() && lastBreak > start)
        return lastBreak;
    return end;
}

// Spaces at a line's end count only where the line starts at the left.
Line measureLine(const std::vector<Glyph>& glyphs, std::size_t start, std::size_t end, bool trailingSpaces)
{
    Line line;
    double x = 0;
    for (std::size_t i = start; i < end; ++i) {
        x += advanceAt(glyphs[i], x);
        if (trailingSpaces || glyphs[i].character != u' ')
            line.width = x;
    }
    return line;
}

}

FontExtent fontExtent(const Movie& movie, const TextFormat& format)
{
    return extentOf(styleOf(movie, format));
}

double fitToText(const Movie& movie, EditText& field, int version)
{
    if (field.autoSize == AutoSize::None)
        return 0;
    const TextMeasure measure = measureText(movie, field, version);
    const auto twips = [](double pixels) { return static_cast<std::int32_t>(std::lround(std::min(pixels, 1e7) * 20)); };
    const std::int32_t gutters = twips(2 * kGutter);
    field.bounds.yMax = field.bounds.yMin + twips(measure.exactHeight) + gutters;
    if (field.wordWrap)
        return 0;
    const std::int32_t width = twips(measure.exactWidth) + gutters;
    const double spare = static_cast<double>(field.bounds.width() - width);
    field.bounds.xMax = field.bounds.xMin + width;
    switch (field.autoSize) {
    case AutoSize::Right: return spare;
    case AutoSize::Center: return spare / 2;
    case AutoSize::Left:
    case AutoSize::None: break;
    }
    return 0;
}

TextMeasure measureText(const Movie& movie, const EditText& field, int version)
{
    const std::u16string& text = field.text();
    std::vector<std::vector<Glyph>> paragraphs(1);
    std::vector<double> heights(1, 0);
    std::size_t at = 0;
    double leading = 0;
    for (const auto& span : field.spans()) {
        const Style style = styleOf(movie, span.format);
        leading = style.leading;
        for (std::size_t i = 0; i < span.length && at < text.size(); ++i, ++at) {
            const char16_t c = text[at];
            heights.back() = std::max(heights.back(), lineHeight(style));
            if (c == u'\r' || c == u'\n') {
                paragraphs.emplace_back();
                heights.push_back(0);
                continue;
            }
            if (c == u'\t')
                paragraphs.back().push_back(tabGlyph(style, span.format));
            else
                paragraphs.back().push_back({c, advanceOf(style, field.password ? u'*' : c)});
            paragraphs.back().back().height = lineHeight(style);
        }
    }
    const Style lead = styleOf(movie, field.leadFormat());
    const TextAlign align = field.leadFormat().align.value_or(TextAlign::Left);
    // A justified line is stretched to its box, so its closing spaces count no more than a
    // centred one's.
    const bool leftAligned = align == TextAlign::Left;
    const double boxWidth = field.bounds.width() / 20.0 - 2 * kGutter;
    const TextFormat& leadFormat = field.leadFormat();
    const double margins = leadFormat.leftMargin.value_or(0) + leadFormat.rightMargin.value_or(0) +
                           leadFormat.blockIndent.value_or(0);
    const double indent = leadFormat.indent.value_or(0);
    const double boxHeight = field.bounds.height() / 20.0 - 2 * kGutter;
    std::vector<Line> lines;
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        const auto& glyphs = paragraphs[p];
        const double height = heights[p] > 0 ? heights[p] : lineHeight(lead);
        std::size_t start = 0;
        do {
            const double room = boxWidth - margins - (start == 0 ? indent : 0);
            const std::size_t end = field.wordWrap ? lineEnd(glyphs, start, room) : glyphs.size();
            // Up to version 7 closing spaces count however the line is aligned.
            Line line = measureLine(glyphs, start, end, leftAligned || version <= 7);
            // A wrapped line is as tall as its own tallest character.
            line.height = end > start ? 0 : height;
            for (std::size_t i = start; i < end; ++i)
                line.height = std::max(line.height, glyphs[i].height);
            lines.push_back(line);
            start = end;
            while (start < glyphs.size() && glyphs[start].character == u' ')
                ++start;
        } while (start < glyphs.size());
    }
    TextMeasure measure;
    measure.lines = static_cast<double>(lines.size());
    for (const Line& line : lines) {
        measure.width = std::max(measure.width, line.width);
        measure.height += line.height;
    }
    // Leading lies between lines; a lone line keeps its own.
    measure.height += leading * static_cast<double>(std::max<std::size_t>(lines.size() - 1, 1));
    if (text.empty())
        measure.height = 0;
    measure.exactWidth = measure.width;
    measure.exactHeight = measure.height;
    // Scripts see whole pixels, the fraction cut off.
    measure.width = std::floor(measure.width);
    measure.height = std::floor(measure.height);
    // Lines that fit below the scroll position, counted from the end for the last position.
    std::size_t fitting = 0;
    double filled = 0;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        filled += line->height + (fitting ? leading : 0);
        if (filled > boxHeight && fitting > 0)
            break;
        ++fitting;
    }
    measure.maxScroll = static_cast<double>(lines.size() - fitting + 1);
    const auto first = static_cast<std::size_t>(std::clamp<double>(field.scroll, 1, measure.maxScroll)) - 1;
    std::size_t shown = 0;
    filled = 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        filled += lines[i].height + (shown ? leading : 0);
        if (filled > boxHeight && shown > 0)
            break;
        ++shown;
    }
    measure.bottomScroll = static_cast<double>(first + std::max<std::size_t>(shown, 1));
    measure.maxHScroll = field.wordWrap ? 0 : std::max(0.0, std::floor(measure.width - boxWidth));
    return measure;
}

}
