// The engines' own XML reader and writer against libxml2, which wrote the exchange files before
// them: every document is written back byte for byte as libxml2 writes it (its formatted dump in
// UTF-8), as read and with elements added the way the engines add their results; texts read are
// libxml2's; what libxml2 refuses as not well-formed is refused.

#include "common/ExchangeFile.h"
#include "common/ExchangeXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using engines::Node;
using engines::XmlDocument;

constexpr int kReadOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// libxml2's tree of text, or null when it refuses it.
xmlDoc* readWithLibxml2(const std::string& text)
{
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), "test.xml", nullptr, kReadOptions);
}

std::string writeWithLibxml2(xmlDoc* doc)
{
    xmlChar* dump = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &dump, &size, "UTF-8", 1);
    std::string out(reinterpret_cast<const char*>(dump), static_cast<size_t>(size));
    xmlFree(dump);
    return out;
}

// The additions the engines make to a file, made to both trees: a results section at the end of
// the root with a result holding a text that must be escaped and an empty message, and the text of
// the root's first element's first child element replaced.
void addResults(xmlDoc* doc)
{
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* section = xmlNewChild(root, nullptr, BAD_CAST "PostEvals", nullptr);
    xmlNode* result = xmlNewChild(section, nullptr, BAD_CAST "Result", nullptr);
    xmlNewTextChild(result, nullptr, BAD_CAST "Name", BAD_CAST "a<b & \"c\"");
    xmlNewTextChild(result, nullptr, BAD_CAST "Solution", BAD_CAST "(1,2.5,-3e-07)");
    xmlNode* info = xmlNewChild(root, nullptr, BAD_CAST "Info", nullptr);
    xmlNewTextChild(info, nullptr, BAD_CAST "Message", BAD_CAST "");
}
void addResults(XmlDocument& doc)
{
    Node* section = doc.Root()->AddElement("PostEvals");
    Node* result = section->AddElement("Result");
    engines::AddText(result, "Name", "a<b & \"c\"");
    engines::AddText(result, "Solution", "(1,2.5,-3e-07)");
    engines::AddText(doc.Root()->AddElement("Info"), "Message", "");
}

struct Written {
    const char* name;
    const char* text;
};

void PrintTo(const Written& c, std::ostream* os)
{
    *os << c.name;
}

class ExchangeXmlWrites : public ::testing::TestWithParam<Written>
{
};

TEST_P(ExchangeXmlWrites, AsLibxml2WritesIt)
{
    const std::string text = GetParam().text;
    xmlDoc* reference = readWithLibxml2(text);
    ASSERT_NE(reference, nullptr) << "libxml2 refuses the document";
    XmlDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Parse(text, error)) << error;
    EXPECT_EQ(doc.Write(), writeWithLibxml2(reference));
    addResults(reference);
    addResults(doc);
    EXPECT_EQ(doc.Write(), writeWithLibxml2(reference)) << "with the results added";
    xmlFreeDoc(reference);
}

const Written kWritten[] = {
    {"Indented", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document Type=\"Tovra-Eq\">\n  <Constants>\n"
                 "    <Constant>\n      <Name>AP</Name>\n      <Expr>444.5</Expr>\n    </Constant>\n"
                 "  </Constants>\n  <Expressions/>\n</Document>\n"},
    {"OnOneLine", "<Document><Constants><Constant><Name>MACC</Name><Expr>1/</Expr></Constant></Constants>"
                  "<Expressions/></Document>"},
    {"CommentsAndInstructionsAround", "<!--before--><?tool run?>\n<a x='1'>\n  <!-- inside -->\n  <?pi?>\n"
                                      "  <b/>\n</a>\n<!--after-->\n"},
    {"CommentsAmongElementsOnly", "<a><!--c--><b></b><?pi data?><c><d/></c></a>"},
    {"DeclarationForms", "<?xml version='1.0' encoding='utf-8' standalone='yes'?><a/>"},
    {"StandaloneNo", "<?xml version=\"1.0\" standalone=\"no\" ?>\n<a>text</a>"},
    {"NoDeclarationCrLf", "<a>\r\n  <b>x\ry</b>\r\n</a>"},
    {"ByteOrderMark", "\xEF\xBB\xBF<a><b>1</b></a>"},
    {"EscapesInText", "<a>&lt;&gt;&amp;&apos;&quot;&#13;&#10;&#9;&#x41;&#233; ]] &gt; done</a>"},
    {"EscapesInAttributes", "<a v='&lt;&gt;&amp;&apos;&quot;\"' w=\"x&#9;y&#10;z&#13;\" t=\"lit\ttab\nline\"/>"},
    {"Utf8", "<a n=\"\xC3\xA9t\xC3\xA9\">\xE2\x82\xAC \xF0\x9F\x98\x80</a>"},
    {"CData", "<a><b><![CDATA[ <x> & y ]]></b><![CDATA[]]>tail</a>"},
    {"CDataOnlyChild", "<a><b><![CDATA[x]]></b><c/></a>"},
    {"TextBetweenElements", "<a>one<b/>two<c>three</c>four</a>"},
    {"BlankOnlyTexts", "<a> <b>  </b>\t<c/> </a>"},
    {"Deep", "<a><b><c><d><e><f><g><h/></g></f></e></d></c></b></a>"},
    {"EmptyPairsBecomeEmptyTags", "<a><b></b><c x=\"1\"></c></a>"},
    {"NamesOfAllKinds", "<a:b_c-d.e f.g-h='1' _i='2'><\xC3\xA9l\xC3\xA9ment/></a:b_c-d.e>"},
    {"BlanksInTags", "<a  x = \"1\"\n  y='2' ><b\t/></a >"},
    {"CommentOnlyChild", "<a><b><!-- only --></b><c><?pi   spaced  ?></c></a>"},
    {"CommentBesideText", "<a>x<!--c-->y<b><!--d--></b></a>"},
};
INSTANTIATE_TEST_SUITE_P(Documents, ExchangeXmlWrites, ::testing::ValuesIn(kWritten),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped templates and the files the engines leave, written back as libxml2 writes them.
TEST(ExchangeXmlFiles, TheTemplatesAreWrittenAsLibxml2WritesThem)
{
    for (const char* name : {"Input_RISC.xml", "Input_RAFF.xml"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::filesystem::path(TOVRA_ENGINES_DIR) / "TovraEq" / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        xmlDoc* reference = readWithLibxml2(text.str());
        ASSERT_NE(reference, nullptr);
        XmlDocument doc;
        std::string error;
        ASSERT_TRUE(doc.Parse(text.str(), error)) << error;
        EXPECT_EQ(doc.Write(), writeWithLibxml2(reference));
        xmlFreeDoc(reference);
    }
}

// Texts as libxml2 gives them (xmlNodeGetContent): references decoded, CDATA kept, the texts of
// the elements within joined, comments left out.
TEST(ExchangeXmlTexts, AreLibxml2s)
{
    const std::string text = "<a><n>x &amp; y&#33;<!--no--><![CDATA[<z>]]><i>in</i>\r\nend</n><e/></a>";
    xmlDoc* reference = readWithLibxml2(text);
    ASSERT_NE(reference, nullptr);
    xmlNode* n = xmlDocGetRootElement(reference)->children;
    xmlChar* content = xmlNodeGetContent(n);
    const std::string expected = reinterpret_cast<const char*>(content);
    xmlFree(content);
    xmlFreeDoc(reference);
    ASSERT_EQ(expected, "x & y!<z>in\nend");

    XmlDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Parse(text, error)) << error;
    EXPECT_EQ(engines::ChildText(doc.Root(), "n"), expected);
    EXPECT_EQ(engines::ChildText(doc.Root(), "e"), "");
    EXPECT_EQ(engines::ChildText(doc.Root(), "missing"), "");
}

// Documents libxml2 refuses as not well-formed are refused, each saying why; and the two kinds of
// documents no exchange file is, which libxml2 would read.
struct Refused {
    const char* name;
    const char* text;
    const char* why;
    bool libxml2Reads; // a form this reader leaves out
};

void PrintTo(const Refused& c, std::ostream* os)
{
    *os << c.name;
}

class ExchangeXmlRefuses : public ::testing::TestWithParam<Refused>
{
};

TEST_P(ExchangeXmlRefuses, WhatIsNotWellFormed)
{
    const Refused& c = GetParam();
    xmlDoc* reference = readWithLibxml2(c.text);
    EXPECT_EQ(reference != nullptr, c.libxml2Reads);
    if (reference)
        xmlFreeDoc(reference);
    XmlDocument doc;
    std::string error;
    EXPECT_FALSE(doc.Parse(c.text, error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_EQ(doc.Root(), nullptr);
}

const Refused kRefused[] = {
    {"Empty", "", "no root element", false},
    {"Unclosed", "<Document><Constants>", "\"Constants\" is not closed", false},
    {"Mismatched", "<a><b></a></b>", "closed as \"a\"", false},
    {"TwoRoots", "<a/><b/>", "a second root element", false},
    {"TextOutside", "<a/>x", "text after the root element", false},
    {"LessThanInAttribute", "<a x='<'/>", "'<' in an attribute value", false},
    {"DuplicateAttribute", "<a x='1' x='2'/>", "attribute \"x\" twice", false},
    {"AttributesWithoutBlank", "<a x='1'y='2'/>", "blank was expected between attributes", false},
    {"UnquotedAttribute", "<a x=1/>", "quoted value", false},
    {"DoubleHyphenInComment", "<a><!-- a -- b --></a>", "\"--\" within a comment", false},
    {"CommentEndingInHyphen", "<a><!-- a ---></a>", "\"--\" within a comment", false},
    {"CDataEndInText", "<a>x ]]> y</a>", "\"]]>\" in character data", false},
    {"UnknownEntity", "<a>&nbsp;</a>", "entity \"nbsp\" is not defined", false},
    {"ReferenceWithoutSemicolon", "<a>&amp</a>", "without its ';'", false},
    {"ReferenceToNul", "<a>&#0;</a>", "character XML does not allow", false},
    {"ControlCharacter", "<a>\x01</a>", "character XML does not allow", false},
    {"NotUtf8", "<a>\xE9t\xE9</a>", "not UTF-8", false},
    {"OverlongUtf8", "<a>\xC0\xAF</a>", "not UTF-8", false},
    {"DeclarationNotFirst", "<a><?xml version='1.0'?></a>", "XML declaration that is not at the start", false},
    {"DocumentType", "<!DOCTYPE a><a/>", "document type declaration is not read", true},
    {"OtherEncoding", "<?xml version='1.0' encoding='ISO-8859-1'?><a/>", "encoding \"ISO-8859-1\" is not read",
     true},
};

INSTANTIATE_TEST_SUITE_P(Documents, ExchangeXmlRefuses, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// 300 elements one within the other: beyond the 256 libxml2 reads by default.
TEST(ExchangeXmlRefusesDepth, BeyondLibxml2sDefaultDepth)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "<e>";
    for (int i = 0; i < 300; ++i)
        text += "</e>";
    xmlDoc* reference = readWithLibxml2(text);
    EXPECT_EQ(reference, nullptr);
    if (reference)
        xmlFreeDoc(reference);
    XmlDocument doc;
    std::string error;
    EXPECT_FALSE(doc.Parse(text, error));
    EXPECT_NE(error.find("nested deeper than 256"), std::string::npos) << error;
}

} // namespace
