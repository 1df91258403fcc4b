/*
 * Resolves caret markup, creates the toolkit's fonts and draws a wrapper's text. Draw selects the
 * normal font and takes an origin from the text's unwrapped extent and the position code. It then
 * hands off to DrawPlain, which breaks lines by measured width, or, when the text holds a caret,
 * to DrawMarkedUp, which places characters one at a time with their own colour and size.
 * Coordinates are summed in 64 bits and saturated to 32.
 */
#include "toolkit/TextWrapper.h"

#include <algorithm>
#include <string_view>

#include "framework/ErrorBox.h"
#include "framework/Wnd.h"
#include "layout/Saturate.h"

namespace {
constexpr wchar_t kDefaultFace[] = L"宋体";
constexpr int kDefaultHeight = 12;
constexpr int kLightWeight = 200;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kFallbackMaxCharWidth = 24;

bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Units of the character at i: a surrogate pair is one character, never split.
size_t CharLength(std::wstring_view text, size_t i)
{
    // A high surrogate at the end, or one not followed by a low surrogate, counts as a single
    // unit.
    return i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

SIZE Extent(HDC dc, std::wstring_view text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

// Lines of a text without markup: cut at CR, and before a character when the
// line built so far (two characters or more) is already wider than width.
std::vector<std::wstring> BreakLines(HDC dc, std::wstring_view text, int width)
{
    std::vector<std::wstring> lines;
    std::wstring cur;
    size_t charsInCur = 0;
    size_t lastLength = 0;
    for (size_t i = 0; i < text.size();) {
        // A CR ends the line and is dropped; two CRs in a row give an empty line.
        if (text[i] == L'\r') {
            lines.push_back(std::move(cur));
            cur.clear();
            charsInCur = 0;
            ++i;
            continue;
        }
        // Checked before the next character is appended: when the line, last character included,
        // is wider than width, that last character starts the next line. Example: width 20,
        // 8-pixel characters; before 'd' of "abcd", "abc" measures 24, so "ab" is emitted and "c"
        // carries over. The final line is pushed without this check.
        if (charsInCur >= 2 && Extent(dc, cur).cx > width) {
            std::wstring last = cur.substr(cur.size() - lastLength);
            cur.resize(cur.size() - lastLength);
            lines.push_back(std::move(cur));
            cur = std::move(last);
            // Counting the carried character as 1 means a lone character wider than width is never
            // split off into an empty line.
            charsInCur = 1;
        }
        lastLength = CharLength(text, i);
        cur.append(text.substr(i, lastLength));
        ++charsInCur;
        i += lastLength;
    }
    lines.push_back(std::move(cur));
    return lines;
}

int LineTop(int y, size_t line, int lineHeight, int raise = 0)
{
    // The offset is computed in 64 bits and saturated, so many or tall lines cannot wrap around.
    return SaturateToInt32(static_cast<int64_t>(y) + static_cast<int64_t>(line) * lineHeight -
                           raise);
}
}

std::unique_ptr<CFont> CreateTextFont(int height, const std::wstring& faceName)
{
    LOGFONTW logFont{};
    logFont.lfHeight = height;
    logFont.lfWeight = kLightWeight;
    logFont.lfCharSet = GB2312_CHARSET;
    // LF_FACESIZE counts the terminating NUL; the zero-initialised LOGFONT supplies it after the
    // copy.
    size_t length = std::min(faceName.size(), static_cast<size_t>(LF_FACESIZE - 1));
    // Only when the name was cut: a high surrogate as the last kept unit would be half a pair, so
    // it is dropped as well.
    if (length < faceName.size() && length > 0 && IsHighSurrogate(faceName[length - 1]))
        --length;
    faceName.copy(logFont.lfFaceName, length);

    auto font = std::make_unique<CFont>(CreateFontIndirectW(&logFont));
    if (font->IsNull()) {
        ShowErrorBox(L"Error in CreateFontIndirect.");
        return nullptr;
    }
    return font;
}

TextMarkup ParseTextMarkup(const std::wstring& text)
{
    TextMarkup result;
    bool large = false;
    bool red = false;
    auto append = [&](wchar_t c) {
        result.text.push_back(c);
        result.large.push_back(large);
        result.red.push_back(red);
    };
    // Flags stay set until a caret with another character clears them, and ^C^R sets both.
    // Example: "a^Cb^xc" gives text "abxc" with large false, true, false, false.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'^') {
            append(text[i]);
            continue;
        }
        // A caret at the end leaves the loop without appending anything.
        if (++i == text.size())
            break;
        switch (text[i]) {
        case L'C':
            large = true;
            break;
        case L'R':
            red = true;
            break;
        case L'^':
            append(L'^');
            break;
        default:
            large = false;
            red = false;
            append(text[i]);
            break;
        }
    }
    return result;
}

void QmTextWrapper::SetText(const std::wstring& text, bool refresh)
{
    // The default font is used only when there is none; an existing font is kept.
    if (!m_pFont)
        SetFont(kDefaultFace, kDefaultHeight);
    m_strText = text;
    if (refresh)
        Refresh();
}

bool QmTextWrapper::SetFont(const std::wstring& faceName, int height)
{
    m_pFont.reset();
    m_pFontLarge.reset();
    m_nFontSize = height;
    // Both fonts are released first, so after a failure the wrapper has no font and Draw draws
    // nothing; m_nFontSize keeps the new height either way.
    m_pFont = CreateTextFont(height, faceName);
    if (!m_pFont)
        return false;
    // Example: height 12 gives 13.2, truncated to 13.
    m_pFontLarge = CreateTextFont(TruncateToInt32(height * 1.1), faceName);
    return m_pFontLarge != nullptr;
}

void QmTextWrapper::Refresh() const
{
    if (m_pOwner == nullptr || !m_pOwner->IsWindow())
        return;
    // For transparent text the parent is repainted so its background shows behind the text; FALSE
    // asks for no erase.
    if (!m_bFillBack) {
        HWND parent = m_pOwner->GetParent();
        if (parent != nullptr)
            InvalidateRect(parent, nullptr, FALSE);
    }
    // The owner is invalidated only when there is text to draw.
    if (!m_strText.empty())
        m_pOwner->Invalidate(false);
}

void QmTextWrapper::Draw(const RECT& rect, HDC dc)
{
    if (!m_pFont || m_strText.empty())
        return;
    CSelectObject keepFont(dc, m_pFont->Get());

    // The origin comes from the whole text measured in the normal font, before any wrapping.
    const POINT origin = AlignedOrigin(rect, MeasureUnwrapped(dc));
    SetTextColor(dc, m_bAltEnabled && m_bAltOn ? m_colorAlt : m_colorText);
    if (m_bFillBack) {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, m_colorBack);
    } else {
        SetBkMode(dc, TRANSPARENT);
    }

    // The markup path is taken only when a caret appears in the text.
    if (m_strText.find(L'^') != std::wstring::npos)
        DrawMarkedUp(dc, rect, origin, ParseTextMarkup(m_strText));
    else
        DrawPlain(dc, rect, origin);
}

SIZE QmTextWrapper::MeasureUnwrapped(HDC dc) const
{
    SIZE total{};
    const std::wstring_view text = m_strText;
    size_t start = 0;
    while (true) {
        // Example: for "ab\rcdef", cx is the width of "cdef" and cy the sum of the two pieces'
        // heights. An empty text yields one empty piece.
        const size_t end = std::min(text.find(L'\r', start), text.size());
        const SIZE piece = Extent(dc, text.substr(start, end - start));
        total.cx = std::max(total.cx, piece.cx);
        // The heights are summed per piece, not spaced by the line spacing used when drawing.
        total.cy = SaturateToInt32(static_cast<int64_t>(total.cy) + piece.cy);
        if (end == text.size())
            return total;
        start = end + 1;
    }
}

POINT QmTextWrapper::AlignedOrigin(const RECT& rect, SIZE extent) const
{
    const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t height = static_cast<int64_t>(rect.bottom) - rect.top;
    const int64_t tw = extent.cx;
    const int64_t th = extent.cy;
    // Example: width 100, text 40, offset 5 gives centre 35 and right 55; the offsets push away
    // from the chosen edge.
    const int64_t centreX = width / 2 - tw / 2 + m_nOffsetX;
    const int64_t centreY = height / 2 - th / 2 + m_nOffsetY;
    const int64_t leftX = m_nOffsetX;
    const int64_t rightX = width - tw - m_nOffsetX;
    const int64_t topY = m_nOffsetY;
    const int64_t bottomY = height - th - m_nOffsetY;

    struct {
        int64_t x = 0;
        int64_t y = 0;
    } offset;
    switch (m_nAlign) {
    case atLeft: offset = {leftX, centreY}; break;
    case atRight: offset = {rightX, centreY}; break;
    case atTop: offset = {centreX, topY}; break;
    case atBottom: offset = {centreX, bottomY}; break;
    case atLeftTop: offset = {leftX, topY}; break;
    case atLeftBottom: offset = {leftX, bottomY}; break;
    case atRightTop: offset = {rightX, topY}; break;
    case atRightBottom: offset = {rightX, bottomY}; break;
    case atCenter: offset = {centreX, centreY}; break;
    // An unknown code leaves the origin at the rectangle's top-left, ignoring the offsets.
    default: break;
    }
    return {SaturateToInt32(rect.left + offset.x), SaturateToInt32(rect.top + offset.y)};
}

int QmTextWrapper::LineHeight(HDC dc) const
{
    TEXTMETRICW metrics{};
    const int fontHeight = GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 0;
    // Example: tmHeight 16 times 1.3 is 20.8, truncated to 20; it is 0 when the metrics cannot be
    // read.
    return TruncateToInt32(fontHeight * m_fLineSpacing);
}

void QmTextWrapper::DrawPlain(HDC dc, const RECT& rect, POINT origin) const
{
    const int lineHeight = LineHeight(dc);
    const int width = SaturateToInt32(static_cast<int64_t>(rect.right) - rect.left);
    // Lines are broken at the full rectangle width, although they start at origin.x.
    const std::vector<std::wstring> lines = BreakLines(dc, m_strText, width);
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::wstring& line = lines[k];
        TextOutW(dc, origin.x, LineTop(origin.y, k, lineHeight), line.c_str(),
                 static_cast<int>(line.size()));
    }
}

void QmTextWrapper::DrawMarkedUp(HDC dc, const RECT& rect, POINT origin,
                                 const TextMarkup& markup) const
{
    const std::wstring& text = markup.text;
    const int lineHeight = LineHeight(dc);
    TEXTMETRICW metrics{};
    // These are the metrics of the normal font that Draw selected; the wrap test reserves the
    // widest character's width.
    const int maxCharWidth = GetTextMetricsW(dc, &metrics) ? metrics.tmMaxCharWidth
                                                           : kFallbackMaxCharWidth;
    // Large characters are drawn raised. Example: font size 12 raises them by 1 pixel.
    const int raise = TruncateToInt32(m_nFontSize * 0.1);

    int penX = origin.x;
    size_t line = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = CharLength(text, i);
        const bool isBreak = text[i] == L'\r';
        // A character wraps when the widest possible character would cross rect.right, so lines
        // can end early. A CR always starts a new line and is not drawn.
        if (isBreak || static_cast<int64_t>(penX) + maxCharWidth > rect.right) {
            penX = origin.x;
            ++line;
        }
        if (isBreak) {
            ++i;
            continue;
        }
        // Flags are read at a character's first unit, and a surrogate pair is drawn in one call.
        SetTextColor(dc, markup.red[i] ? kRed : m_colorText);
        const bool large = markup.large[i];
        // Without a large font, a large character keeps the font selected last.
        if (large && m_pFontLarge)
            SelectObject(dc, m_pFontLarge->Get());
        else if (!large)
            SelectObject(dc, m_pFont->Get());
        const int top = LineTop(origin.y, line, lineHeight, large ? raise : 0);
        TextOutW(dc, penX, top, text.data() + i, static_cast<int>(length));
        // The pen advances by the character's extent in the font now selected.
        penX = SaturateToInt32(static_cast<int64_t>(penX) +
                               Extent(dc, std::wstring_view(text).substr(i, length)).cx);
        i += length;
    }
}
