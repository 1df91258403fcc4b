#include <gtest/gtest.h>

#include <string>

#include "movie/display/EditText.h"
#include "movie/display/HtmlText.h"

namespace movie::test {
namespace {

EditText field()
{
    return EditText(Rect{0, 2000, 0, 400});
}

std::string narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

TEST(HtmlText, ReadsTagsEntitiesAndLineEnds)
{
    struct Case {
        std::u16string html;
        bool multiline;
        std::string text;
    };
    const Case cases[] = {
        {u"<b>bold</b> plain", false, "bold plain"},
        {u"a&lt;b&gt;&amp;&quot;&#65;&#x42;", false, "a<b>&\"AB"},
        {u"&unknown; &", false, "&unknown; &"},
        {u"<p>one</p><p>two</p>", true, "one\rtwo\r"},
        {u"<p>one</p><p>two</p>", false, "onetwo"},
        {u"line\nnext", false, "line\rnext"},
        {u"a<br>b", true, "a\rb"},
        {u"<unknown attr='x'>kept</unknown>", false, "kept"},
    };
    for (const Case& c : cases) {
        EditText f = field();
        setHtml(f, c.html, {.multiline = c.multiline});
        EXPECT_EQ(narrow(f.text()), c.text) << narrow(c.html);
    }
}

// Where tags end lines, and what white space is kept, by field and version.
TEST(HtmlText, BreaksLinesAndKeepsSpaceAsEachVersionDoes)
{
    struct Case {
        std::u16string html;
        bool multiline;
        int version;
        bool condenseWhite;
        std::string text;
    };
    const Case cases[] = {
        // An inner P ends the line for the P around it as well.
        {u"<p>a<p>b<p>c</p>d</p>e</p>", true, 8, false, "abc\rde"},
        {u"<p></p><p></p>x<p></p>", true, 8, false, "\r\rx\r"},
        // A list item starts on a new line and always ends its own.
        {u"text<li>a<li>b</li>c</li>d", true, 8, false, "text\ra\rb\rc\rd"},
        {u"<li></li>", true, 8, false, "\r"},
        {u"<p><li>x</li></p>", true, 8, false, "x\r\r"},
        {u"<p>x</p>\n", false, 8, false, "x\r"},
        {u"<p>x</p>\n", true, 8, false, "x\r\r"},
        // Up to version 6 tags end lines in any field; up to 7 blank text between tags goes.
        {u"<p>x</p>\n", false, 6, false, "x\r"},
        {u"<b>x</b>\n", true, 7, false, "x"},
        {u" \n ", false, 7, false, ""},
        {u" a  <b> b </b>", false, 7, false, " a   b "},
        // Condensed white space: from 8 across tags and never opening a line, before run by run.
        {u" <b> a </b> <i> b </i> ", false, 8, true, "a b "},
        {u" <b> a </b> <i> b </i> ", false, 7, true, " a  b "},
        {u"\n \tx \t \n", true, 8, true, "x "},
    };
    for (const Case& c : cases) {
        EditText f = field();
        setHtml(f, c.html, {.multiline = c.multiline, .condenseWhite = c.condenseWhite, .version = c.version});
        EXPECT_EQ(narrow(f.text()), c.text) << narrow(c.html) << " version " << c.version;
    }
}

TEST(HtmlText, ClosingTagsAndBreaksTakeThePlatformsFormats)
{
    EditText f = field();
    // A closing tag that is not the innermost open one is ignored.
    setHtml(f, u"<b>a<i>b</b>c</i>d</b>e", {});
    struct Look {
        std::size_t at;
        bool bold;
        bool italic;
    };
    const Look looks[] = {{0, true, false}, {1, true, true}, {2, true, true}, {3, true, false}, {4, false, false}};
    for (const Look& look : looks) {
        EXPECT_EQ(f.formatOf(look.at, look.at + 1).bold, look.bold) << look.at;
        EXPECT_EQ(f.formatOf(look.at, look.at + 1).italic, look.italic) << look.at;
    }

    // A paragraph's break looks like the last FONT closed, else like the field.
    setHtml(f, u"<p>x<font color='#121212'></font><p>y</p></p>", {.multiline = true});
    EXPECT_EQ(narrow(f.text()), "xy\r");
    EXPECT_EQ(f.formatOf(2, 3).color, 0x121212u);
    setHtml(f, u"<b><p align='right'></p></b>", {.multiline = true});
    EXPECT_FALSE(f.formatOf(0, 1).bold.value_or(false));
    EXPECT_EQ(f.formatOf(0, 1).align, TextAlign::Right);
    // A list item's break looks like the item.
    setHtml(f, u"<li><font color='#010101'>x</font></li>", {.multiline = true});
    EXPECT_EQ(f.formatOf(1, 2).color, 0u);
    EXPECT_EQ(f.formatOf(1, 2).bullet, true);
}

TEST(HtmlText, FontSizesAreWholePointsWithinRange)
{
    const std::pair<std::u16string, double> cases[] = {
        {u"1.9", 1}, {u"256", 127}, {u"0", 1}, {u"1+1", 1}, {u"+3", 15}, {u"-20", 1}, {u"x", 12}, {u"+", 12},
    };
    for (const auto& [size, points] : cases) {
        EditText f = field();
        setHtml(f, u"<font size='" + size + u"'>x</font>", {});
        EXPECT_EQ(f.formatOf(0, 1).size, points) << narrow(size);
    }
}

TEST(HtmlText, HostileMarkupEndsQuietly)
{
    const std::u16string hostile[] = {
        u"<", u"<b", u"&", u"&#;", u"&#x110000;", u"&#99999999999999999999;", u"<font size='", u"<<<>>>",
        u"</b></i></p></font>", u"<font color='#zz'>x</font>", u"<textformat tabstops=',,,'>t</textformat>",
    };
    for (const auto& html : hostile) {
        EditText f = field();
        setHtml(f, html, {.multiline = true});
        EXPECT_LE(f.text().size(), html.size());
        EXPECT_EQ(toHtml(f).empty(), f.text().empty());
    }
}

TEST(HtmlText, DeepNestingStaysBounded)
{
    std::u16string html;
    for (int i = 0; i < 100000; ++i)
        html += u"<b>";
    html += u"x";
    EditText f = field();
    setHtml(f, html, {});
    EXPECT_EQ(narrow(f.text()), "x");
    EXPECT_EQ(f.spans().size(), 1u);
}

TEST(HtmlText, WritesChangesAsNestedTags)
{
    EditText f = field();
    setHtml(f, u"<font face='A' size='10'>ab<b>cd</b><font color='#FF0000'>ef</font></font>", {});
    EXPECT_EQ(narrow(toHtml(f)),
              "<P ALIGN=\"LEFT\"><FONT FACE=\"A\" SIZE=\"10\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">"
              "ab<B>cd</B><FONT COLOR=\"#FF0000\">ef</FONT></FONT></P>");
}

TEST(EditText, FormatsRangesAndParagraphs)
{
    EditText f = field();
    f.setText(u"abc\rdef");
    TextFormat bold;
    bold.bold = true;
    f.applyFormat(1, 2, bold);
    EXPECT_EQ(f.formatOf(1, 2).bold, true);
    EXPECT_FALSE(f.formatOf(0, 3).bold.has_value());

    TextFormat centred;
    centred.align = TextAlign::Center;
    f.applyFormat(5, 6, centred);
    EXPECT_EQ(f.formatOf(4, 7).align, TextAlign::Center);
    EXPECT_EQ(f.formatOf(0, 3).align, TextAlign::Left);

    f.replace(1, 5, u"X", f.formatOf(1, 2));
    EXPECT_EQ(narrow(f.text()), "aXef");
    EXPECT_EQ(f.formatOf(1, 2).bold, true);
}

}
}
