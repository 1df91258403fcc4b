#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movie/script/ArrayObject.h"
#include "movie/script/library/XmlParser.h"
#include "movie/support/ScriptTestSupport.h"

namespace movie::script {
namespace {

class XmlLibraryTest : public ::testing::Test {
protected:
    Value global(std::string_view name) { return machine.get(machine.realm().global, name); }
    Value member(const Value& base, std::string_view name) { return machine.get(base, machine.atom(name)); }
    Value call(const Value& self, std::string_view name, std::vector<Value> args = {})
    {
        return machine.callMethod(self, name, args);
    }
    Value document(std::string_view source)
    {
        const Value text = machine.string(std::string(source));
        return machine.construct(global("XML"), {&text, 1});
    }
    std::string text(const Value& value) { return machine.toStdString(value); }

    test::RecordingHost host;
    Machine machine{host, 7};
};

TEST(XmlParser, StatusCodesForMalformedInput)
{
    struct Case {
        const char* input;
        int status;
    };
    const Case cases[] = {
        {"<a x='1'>t<![CDATA[<raw>]]><!-- c --></a>", XmlOk},
        {"<a><![CDATA[open", XmlCdataUnterminated},
        {"<?xml version='1.0'", XmlDeclarationUnterminated},
        {"<!DOCTYPE a [<!ELEMENT a ANY>", XmlDocTypeUnterminated},
        {"<a><!-- open", XmlCommentUnterminated},
        {"<a x></a>", XmlMalformedElement},
        {"<a", XmlMalformedElement},
        {"< a/>", XmlMalformedElement},
        {"<a x='1></a>", XmlAttributeUnterminated},
        {"<a><b></a>", XmlStartWithoutEnd},
        {"<a>", XmlStartWithoutEnd},
        {"</a>", XmlEndWithoutStart},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseXml(c.input, false).status, c.status) << c.input;
}

TEST(XmlParser, EntitiesDecodeAndUnknownOnesStay)
{
    struct Case {
        const char* input;
        const char* decoded;
    };
    const Case cases[] = {
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&#233;&#x1F600;", "\xC3\xA9\xF0\x9F\x98\x80"},
        {"&#0;&#xD800;&#x110000;&#;&#x;", "&#0;&#xD800;&#x110000;&#;&#x;"},
        {"&&amp;&thing;&", "&&&thing;&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeXmlEntities(c.input), c.decoded) << c.input;

    std::string escaped;
    appendEscapedXml(escaped, "<a href=\"x\">it's & </a>");
    EXPECT_EQ(escaped, "&lt;a href=&quot;x&quot;&gt;it&apos;s &amp; &lt;/a&gt;");
}

TEST(XmlParser, EveryCutOfADocumentEndsInAStatusAndBalancedEvents)
{
    const std::string source =
        "<?xml version='1.0'?><!DOCTYPE r [<!ELEMENT r ANY>]><r a=\"&amp;\" b='x'><!-- c -->"
        "t&#65;<![CDATA[<d>]]><e/></r>";
    for (std::size_t size = 0; size <= source.size(); ++size) {
        const XmlParse parse = parseXml(std::string_view(source).substr(0, size), false);
        int open = 0;
        for (const XmlEvent& event : parse.events) {
            if (event.kind == XmlEvent::Kind::Open && !event.empty)
                ++open;
            if (event.kind == XmlEvent::Kind::Close) {
                EXPECT_GE(--open, 0) << size;
            }
        }
        // Only a cut between whole constructs outside the root leaves nothing open.
        if (parse.status == XmlOk)
            EXPECT_EQ(open, 0) << size;
        else
            EXPECT_LT(size, source.size());
    }
    EXPECT_EQ(parseXml(std::string_view(source).substr(0, source.size() - 1), false).status, XmlMalformedElement);
}

TEST_F(XmlLibraryTest, StatusIsSetAndWhatParsedBeforeAnErrorStays)
{
    const Value xml = document("<a>text</a><b x='1></b>");
    EXPECT_EQ(member(xml, "status").number(), XmlAttributeUnterminated);
    EXPECT_EQ(text(xml), "<a>text</a>");

    call(xml, "parseXML", {machine.string("<c/>")});
    EXPECT_EQ(member(xml, "status").number(), XmlOk);
    EXPECT_EQ(text(xml), "<c />");
}

TEST_F(XmlLibraryTest, DeepNestingParsesPrintsClonesAndCollectsWithoutRecursion)
{
    constexpr int kDepth = 50000;
    std::string source;
    for (int i = 0; i < kDepth; ++i)
        source += "<n>";
    source += "leaf";
    for (int i = 0; i < kDepth; ++i)
        source += "</n>";
    const Value xml = document(source);
    EXPECT_EQ(member(xml, "status").number(), XmlOk);
    EXPECT_TRUE(text(xml) == source);
    const Value copy = call(member(xml, "firstChild"), "cloneNode", {true});
    EXPECT_TRUE(text(copy) == source);

    Value deepest = xml;
    for (int i = 0; i < kDepth; ++i)
        deepest = member(deepest, "firstChild");
    EXPECT_EQ(text(member(deepest, "firstChild")), "leaf");
    machine.set(machine.realm().global, "kept", deepest);
    machine.collect([](Tracer&) {});
    Value top = machine.get(machine.realm().global, "kept");
    for (int i = 0; i < kDepth; ++i)
        top = member(top, "parentNode");
    EXPECT_TRUE(text(top) == source);
}

TEST_F(XmlLibraryTest, CollectorReclaimsDetachedTreesWithTheirCycles)
{
    machine.collect([](Tracer&) {});
    const std::size_t before = machine.heap().cellCount();
    {
        const Value xml = document("<a id='x'><b>text</b><c/></a>");
        member(member(xml, "firstChild"), "childNodes");
        machine.set(member(xml, "firstChild").object(), "self", xml);
    }
    machine.collect([](Tracer&) {});
    EXPECT_EQ(machine.heap().cellCount(), before);
}

TEST_F(XmlLibraryTest, HugeAttributeCountsStayLinear)
{
    std::string source = "<a";
    for (int i = 0; i < 50000; ++i)
        source += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    source += "/>";
    const Value xml = document(source);
    const Value attributes = member(member(xml, "firstChild"), "attributes");
    EXPECT_EQ(text(member(attributes, "k49999")), "49999");
    EXPECT_TRUE(text(xml) == source.substr(0, source.size() - 2) + " />");
}

TEST_F(XmlLibraryTest, TreeEditsRefuseCyclesAndKeepChildNodesInStep)
{
    const Value xml = document("<a><b><c/></b></a>");
    const Value a = member(xml, "firstChild");
    const Value b = member(a, "firstChild");
    call(b, "appendChild", {a});
    call(b, "appendChild", {b});
    EXPECT_EQ(text(xml), "<a><b><c /></b></a>");

    const Value c = member(b, "firstChild");
    call(a, "insertBefore", {c, b});
    EXPECT_EQ(text(xml), "<a><c /><b /></a>");
    const Value list = member(a, "childNodes");
    EXPECT_EQ(static_cast<ArrayObject*>(list.object())->length(), 2);
    EXPECT_TRUE(strictEquals(member(list, "0"), c));

    call(c, "removeNode");
    EXPECT_EQ(static_cast<ArrayObject*>(list.object())->length(), 1);
    EXPECT_TRUE(member(c, "parentNode").isNull());
    EXPECT_TRUE(member(b, "previousSibling").isNull());
}

TEST_F(XmlLibraryTest, DeclarationsPrintBeforeTheDocument)
{
    const Value xml = document("<?xml version='1.0'?><!DOCTYPE a><a/>");
    EXPECT_EQ(text(member(xml, "xmlDecl")), "<?xml version='1.0'?>");
    EXPECT_EQ(text(member(xml, "docTypeDecl")), "<!DOCTYPE a>");
    EXPECT_EQ(text(xml), "<?xml version='1.0'?><!DOCTYPE a><a />");
}

TEST_F(XmlLibraryTest, NativesOnOtherObjectsDoNothing)
{
    const Value plain = machine.newObject();
    const Value nodePrototype = member(global("XMLNode"), "prototype");
    for (const char* name : {"appendChild", "removeNode", "cloneNode", "toString", "hasChildNodes"})
        EXPECT_TRUE(machine.call(member(nodePrototype, name), plain, {}).isUndefined()) << name;
    EXPECT_TRUE(member(nodePrototype, "firstChild").isUndefined());
}
}
}
