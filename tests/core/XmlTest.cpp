#include "core/Xml.h"
#include "core/XmlParts.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/Vars.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <fmt/xchar.h>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using TempAppFolder = testsupport::TempAppFolder;

namespace
{

// A temporary program folder with an open log, the interactive mode and the two language texts of
// this layer, so every error message can be read back from the recording UI.
struct XmlFixture : testing::Test {
    TempAppFolder app;
    HeadlessUi ui;

    void SetUp() override
    {
        SetUi(&ui);
        BatchMode = false;
        LanguageStrings().assign(900, L"");
        LanguageStrings()[846] = L"Cannot read file %s";
        LanguageStrings()[857] = L"XML failure in %s";
        ASSERT_TRUE(OpenLogFileNamed(L"xml.log"));
        xmlSetGenericErrorFunc(nullptr, &XmlFixture::quiet);
    }
    void TearDown() override
    {
        xmlSetGenericErrorFunc(nullptr, nullptr);
        CloseLogFile();
        SetUi(nullptr);
        BatchMode = false;
        LanguageStrings().clear();
    }
    static void quiet(void*, const char*, ...) { ++libraryReports; }

    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : ui.messages)
            texts.push_back(m.text);
        return texts;
    }
    std::string logText() const { return TempAppFolder::read(PathToNative(GetLogFilePath())); }

    // What the file read whole in one parse saves as (every piece-wise reading must save the same).
    std::string savedWhole(const std::filesystem::path& path)
    {
        XmlTree reference;
        const bool loaded = reference.Load(path.wstring());
        EXPECT_TRUE(loaded);
        const bool saved = loaded && reference.Save((app.path() / "reference.xml").wstring());
        EXPECT_TRUE(saved);
        reference.Free();
        return saved ? TempAppFolder::read(app.path() / "reference.xml") : std::string();
    }

    static bool parse(XmlTree& tree, const std::string& xml)
    {
        return tree.Parse(xml.data(), static_cast<int>(xml.size()));
    }

    static inline int libraryReports = 0;
};

// GetText of the root element of a small document.
struct TextCase {
    const char* name;
    std::string xml;
    std::wstring expected;
};

class XmlGetText : public XmlFixture, public testing::WithParamInterface<TextCase>
{
};

TEST_P(XmlGetText, ReadsOnlyASingleTextChild)
{
    XmlTree tree;
    ASSERT_TRUE(parse(tree, GetParam().xml));
    EXPECT_EQ(XmlNode::GetText(tree.root), GetParam().expected);
    tree.Free();
}

const std::vector<TextCase> kTextCases = {
    {"PlainText", "<a>abc</a>", L"abc"},
    {"NoChild", "<a/>", L""},
    {"EscapedMarkupIsDecoded", "<a>A &amp; B &lt;x&gt;</a>", L"A & B <x>"},
    {"BackslashNBecomesNewline", "<a>riga1\\nriga2</a>", L"riga1\nriga2"},
    {"RealNewlineStays", "<a>riga1\nriga2</a>", L"riga1\nriga2"},
    {"CharacterReferenceDecoded", "<a>&#233;&#x20AC;</a>", L"\u00e9\u20ac"},
    {"CdataArrivesAsText", "<a><![CDATA[x < y]]></a>", L"x < y"},
    {"BlankOnlyTextIsKept", "<a>  </a>", L"  "},
    {"TextWithCommentIsEmpty", "<a>abc<!-- note --></a>", L""},
    {"TwoTextPiecesAroundElementAreEmpty", "<a>ab<b/>cd</a>", L""},
    {"SingleElementChildIsEmpty", "<a><b>x</b></a>", L""},
    {"Latin1DeclarationIsHonoured", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe8</a>", L"\u00e8"},
};

INSTANTIATE_TEST_SUITE_P(Texts, XmlGetText, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST_F(XmlFixture, EntitiesAreNeitherSubstitutedNorFetched)
{
    const auto secret = app.write("secret.txt", "TOP-SECRET-CONTENT");
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE config [\n"
                            "<!ENTITY secret SYSTEM \"file://" +
                            secret.string() +
                            "\">\n"
                            "<!ENTITY word \"expanded\">\n]>\n"
                            "<config><leak>&secret;</leak><internal>&word;</internal></config>";
    const auto path = app.write("config.xml", xml);
    XmlTree tree;
    ASSERT_TRUE(tree.Load(path.wstring()));
    EXPECT_EQ(XmlNode::GetChildText(tree.root, L"leak"), L"");
    EXPECT_EQ(XmlNode::GetChildText(tree.root, L"internal"), L"");
    xmlChar* dump = nullptr;
    int size = 0;
    xmlDocDumpMemory(tree.doc, &dump, &size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dump), static_cast<size_t>(size)).find("TOP-SECRET"),
              std::string::npos);
    xmlFree(dump);
    tree.Free();
}

TEST_F(XmlFixture, SpecialCharactersSurviveSaveAndLoad)
{
    const std::wstring values[] = {
        L"A & B", L"<x>", L"&amp;", L"riga1\nriga2", L"\"q\" 'a' > <", L"\u00e8 \u20ac \u4e2d",
        L"Caldaia \u00e8 a gas \u20ac", L""};
    XmlTree tree;
    XmlNode* root = tree.New("config");
    ASSERT_NE(root, nullptr);
    int i = 0;
    for (const std::wstring& value : values) {
        XmlNode* child = XmlNode::AddChild(root, L"v" + std::to_wstring(i++), value);
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(XmlNode::SetAttributeText(child, "attr", value));
    }
    ASSERT_TRUE(tree.Save(L"saved.xml"));
    tree.FreeBuilt();

    XmlTree loaded;
    ASSERT_TRUE(loaded.Load(L"saved.xml")) << "relative paths are under the program folder";
    i = 0;
    for (const std::wstring& value : values) {
        XmlNode* child = XmlNode::FindChild(loaded.root, L"v" + std::to_wstring(i++));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(XmlNode::GetText(child), value);
        if (!value.empty()) {
            EXPECT_EQ(XmlNode::GetAttribute(child, "attr"), value);
        } else {
            EXPECT_EQ(XmlNode::HasAttribute(child, "attr"), nullptr);
        }
    }
    loaded.Free();
    EXPECT_TRUE(messages().empty());
}

TEST_F(XmlFixture, SavedFileIsIndentedUtf8)
{
    XmlTree tree;
    ASSERT_TRUE(parse(tree, "<config><a>1</a><b>\xc3\xa8</b></config>"));
    ASSERT_TRUE(tree.Save(L"out.xml"));
    tree.Free();
    const std::string text = TempAppFolder::read(app.path() / "out.xml");
    EXPECT_NE(text.find("<config>\n  <a>1</a>\n  <b>\xc3\xa8</b>\n</config>"), std::string::npos) << text;
}

// A save that fails halfway (a full disk) leaves the project as it was, not emptied or cut short.
TEST_F(XmlFixture, FailedSaveKeepsThePreviousFile)
{
    const std::string before = "<document version=\"1.10\"><projects/></document>";
    app.write("Plant.tovra", before);
    XmlTree tree;
    ASSERT_TRUE(parse(tree, "<document version=\"1.10\"><projects><project id=\"1\"/></projects></document>"));
    platform::FailWritesOfFilesEndingWith("Plant.tovra");
    std::wstring error;
    EXPECT_FALSE(tree.Save(L"Plant.tovra", &error));
    platform::FailWritesOfFilesEndingWith("");
    tree.Free();
    EXPECT_NE(error.find(L"Plant.tovra"), std::wstring::npos) << WideToUtf8(error);
    EXPECT_EQ(TempAppFolder::read(app.path() / "Plant.tovra"), before);
}

TEST_F(XmlFixture, ParseDropsBlankTextBetweenElements)
{
    XmlTree tree;
    ASSERT_TRUE(parse(tree, "<a>\n  <b>1</b>\n  <c/>\n</a>"));
    EXPECT_EQ(XmlNode::ChildCount(tree.root), 2);
    tree.Free();
}

TEST_F(XmlFixture, MalformedFileReportsBothTextsAndLeavesNoDocument)
{
    const auto path = app.write("broken.xml", "<config><a>1</config>");
    XmlTree tree;
    EXPECT_FALSE(tree.Load(path.wstring()));
    EXPECT_EQ(tree.doc, nullptr);
    EXPECT_EQ(messages(),
              (std::vector<std::wstring>{L"XML failure in xmlReadMemory", L"Cannot read file " + path.wstring()}));
}

// A text (or attribute value) beyond the limit refuses the document, naming the element, its line
// and the limit; one of exactly the limit is read.
TEST_F(XmlFixture, TextBeyondTheLimitRefusesTheDocument)
{
    const std::string atLimit(kXmlTextByteLimit, 'x');
    XmlTree tree;
    ASSERT_TRUE(parse(tree, "<p>\n<v>" + atLimit + "</v></p>"));
    EXPECT_EQ(XmlNode::GetText(XmlNode::FindChild(tree.root, L"v")).size(), kXmlTextByteLimit);
    tree.Free();

    ASSERT_FALSE(parse(tree, "<p>\n<a/>\n<v>" + atLimit + "y</v></p>"));
    EXPECT_EQ(tree.doc, nullptr);
    EXPECT_EQ(tree.refusal, fmt::format(L"the text of <v> at line 3 has {} bytes, beyond the {} a text may have",
                                        kXmlTextByteLimit + 1, kXmlTextByteLimit));
    ASSERT_FALSE(parse(tree, "<p><v n=\"" + atLimit + "yz\"/></p>"));
    EXPECT_NE(tree.refusal.find(L"the attribute n of <v> at line 1 has"), std::wstring::npos)
        << WideToUtf8(tree.refusal);
    // Texts that their bytes alone do not show within the limit: a text joined across a CDATA
    // section, a Latin-1 text that is longer in UTF-8 than in the file, a document with a DTD.
    const std::string half(kXmlTextByteLimit / 2 + 1, 'x');
    ASSERT_FALSE(parse(tree, "<p><v>" + half + "<![CDATA[<]]>" + half + "</v></p>"));
    EXPECT_NE(tree.refusal.find(L"the text of <v> at line 1 has"), std::wstring::npos) << WideToUtf8(tree.refusal);
    ASSERT_FALSE(parse(tree, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p><v>" +
                                 std::string(kXmlTextByteLimit / 2 + 1, '\xe8') + "</v></p>"));
    EXPECT_NE(tree.refusal.find(L"the text of <v> at line 1 has"), std::wstring::npos) << WideToUtf8(tree.refusal);
    ASSERT_FALSE(parse(tree, "<!DOCTYPE p [<!ELEMENT p ANY>]><p><v>" + atLimit + "y</v></p>"));
    EXPECT_NE(tree.refusal.find(L"the text of <v> at line 1 has"), std::wstring::npos) << WideToUtf8(tree.refusal);
    // Texts that their bytes show within the limit, split by markup or shortened by references.
    ASSERT_TRUE(parse(tree, "<p><v>" + half + "<b/>" + half + "</v><w>" + atLimit.substr(4) + "&lt;&#x41;</w></p>"));
    EXPECT_EQ(XmlNode::GetText(XmlNode::FindChild(tree.root, L"w")).size(), kXmlTextByteLimit - 2);
    tree.Free();
    // The refusal is shown, and a later document that is within the limit is read.
    EXPECT_FALSE(messages().empty());
    ASSERT_TRUE(parse(tree, "<p><v>1</v></p>"));
    EXPECT_TRUE(tree.refusal.empty());
    tree.Free();
}

// The limit of a file's texts together counts its long texts only: a design of many items has
// megabytes of short values (a 16,000-item design, 19-31 MB), which its memory bound covers, and the
// program must open what it saved; many long texts together are refused before the parse.
TEST_F(XmlFixture, TextsTogetherCountTheLongOnes)
{
    const size_t limit = 1u << 20;
    auto many = [](int count, size_t each) {
        std::string doc = "<p>";
        for (int i = 0; i < count; ++i)
            doc += "<v a=\"1\">" + std::string(each, 'x') + "</v>";
        return doc + "</p>";
    };
    // count elements, each with its text (or attribute value) as written.
    auto each = [](int count, const std::string& element) {
        std::string doc = "<p>";
        for (int i = 0; i < count; ++i)
            doc += element;
        return doc + "</p>";
    };
    const std::string longText(kXmlLongTextBytes, 'x');
    const std::string shortText(kXmlLongTextBytes - 1, 'x');
    struct Case {
        const char* what;
        std::string doc;
        bool read;
        size_t together = 17 * kXmlLongTextBytes; // what the refusal counts
    };
    const Case cases[] = {
        // 20,000 values of 60 bytes: 1.2 MB together, every one short.
        {"short values beyond the limit together", many(20000, 60), true},
        // Texts one byte short of long: 17 of them hold more than the limit, none counts.
        {"texts just short of long", many(17, kXmlLongTextBytes - 1), true},
        // Long texts: 15 of them are within the limit, 17 beyond it.
        {"long texts within the limit", many(15, kXmlLongTextBytes), true},
        {"long texts beyond the limit", many(17, kXmlLongTextBytes), false},
        // The blanks around a text are not part of it: 17 indented texts one byte short of long.
        {"indented texts just short of long", each(17, "\n        <v>\n                  " + shortText + "\n    </v>"),
         true},
        {"indented long texts", each(17, "\n        <v>\t\r\n                  " + longText + "  \n    </v>"), false},
        // Attribute values in either quote, the other quote inside one counting as a character.
        {"long values in apostrophes", each(17, "<v a='" + longText + "'/>"), false},
        {"long values in quotes after a short one", each(17, "<v s=\"1\" a=\"" + longText + "\"/>"), false},
        {"values holding the other quote", each(17, "<v a=\"'" + shortText + "\" b='\"\"'/>"), false,
         17 * kXmlLongTextBytes},
        {"values one byte short of long", each(17, "<v a=\"" + shortText + "\" b='" + shortText + "'/>"), true},
    };
    for (const Case& c : cases) {
        XmlTree tree;
        tree.textByteLimit = limit;
        EXPECT_EQ(parse(tree, c.doc), c.read) << c.what;
        if (c.read) {
            EXPECT_TRUE(tree.refusal.empty()) << c.what;
        } else {
            EXPECT_EQ(tree.refusal, fmt::format(L"its texts hold {} bytes together, beyond the {} a file of its kind "
                                                L"may hold",
                                                c.together, limit))
                << c.what;
        }
        tree.Free();
    }
}

TEST_F(XmlFixture, UnreadableOrEmptyFileIsFalseWithoutMessage)
{
    const auto empty = app.write("empty.xml", "");
    XmlTree tree;
    EXPECT_FALSE(tree.Load(empty.wstring()));
    EXPECT_FALSE(tree.Load(L"missing.xml"));
    EXPECT_TRUE(messages().empty());
}

// What the XML library finds wrong goes to the program's log outside batch mode, never through the
// library's own channel (standard error, in the program).
TEST_F(XmlFixture, ParserReportsOnlyOutsideBatchModeAndOnlyToTheLog)
{
    const std::string bad = "<a><b></a>";
    XmlTree tree;
    libraryReports = 0;
    BatchMode = true;
    EXPECT_FALSE(parse(tree, bad));
    EXPECT_EQ(TempAppFolder::read(app.path() / "xml.log").find("XML: line 1"), std::string::npos);
    BatchMode = false;
    EXPECT_FALSE(parse(tree, bad));
    EXPECT_NE(TempAppFolder::read(app.path() / "xml.log").find("XML: line 1: "), std::string::npos);
    EXPECT_EQ(libraryReports, 0);
}

// A text of more than 10,000,000 bytes of letters beyond ASCII: the library stops at it and wrote
// "parser error : xmlSAX2Characters: huge text node" with lines of the text on standard error
// whatever the parse's options said. The refusal names it in the program's words; nothing of the
// library's is written on standard error.
TEST_F(XmlFixture, TextTheLibraryStopsAtIsNamedAndNothingReachesStandardError)
{
    std::string text;
    for (int i = 0; i < 5100000; ++i)
        text += "\xc3\xb1";
    const std::filesystem::path errors = app.path() / "stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    xmlSetGenericErrorFunc(nullptr, nullptr); // the library's own channel: standard error
    bool parsed[2] = {true, true};
    std::wstring refusal[2];
    for (bool batch : {true, false}) {
        BatchMode = batch;
        XmlTree tree;
        parsed[batch] = parse(tree, "<p>\n<a/>\n<v>" + text + "</v></p>");
        refusal[batch] = tree.refusal;
        tree.Free();
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_FALSE(parsed[0]);
    EXPECT_FALSE(parsed[1]);
    for (const std::wstring& r : refusal)
        EXPECT_EQ(r, L"the text of <v> at line 3 has more than 10000000 bytes, beyond the 2097152 a text may have")
            << (&r == &refusal[1] ? "batch" : "interactive");
    EXPECT_EQ(TempAppFolder::read(errors), "");
}

TEST_F(XmlFixture, FreeReleasesOnlyParsedDocuments)
{
    XmlTree built;
    ASSERT_NE(built.New("root"), nullptr);
    built.Free();
    EXPECT_NE(built.doc, nullptr);
    EXPECT_EQ(built.doc->_private, nullptr);
    built.FreeBuilt();
    EXPECT_EQ(built.doc, nullptr);

    XmlTree parsed;
    ASSERT_TRUE(parse(parsed, "<root/>"));
    EXPECT_EQ(parsed.doc->_private, &parsed);
    parsed.Free();
    EXPECT_EQ(parsed.doc, nullptr);
    parsed.Free();
    EXPECT_EQ(parsed.doc, nullptr);
}

TEST_F(XmlFixture, AttributeWritersKeepOldValueOnEmptyAndReplaceOtherwise)
{
    XmlTree tree;
    XmlNode* root = tree.New("r");
    EXPECT_TRUE(XmlNode::SetAttribute(root, "a", "old"));
    EXPECT_TRUE(XmlNode::SetAttribute(root, "a", ""));
    EXPECT_TRUE(XmlNode::SetAttribute(root, "a", nullptr));
    EXPECT_EQ(XmlNode::GetAttribute(root, "a"), L"old");
    EXPECT_TRUE(XmlNode::SetAttributeText(root, "a", L"new"));
    EXPECT_EQ(XmlNode::GetAttribute(root, "a"), L"new");
    EXPECT_TRUE(XmlNode::SetAttributeInt(root, "n", -42));
    EXPECT_TRUE(XmlNode::SetId(root, 7));
    EXPECT_TRUE(XmlNode::SetAttributeFormat(root, "f", L"{}-{}", L"x", 3));
    int n = 0;
    EXPECT_TRUE(XmlNode::ReadAttributeInt(root, "n", n));
    EXPECT_EQ(n, -42);
    EXPECT_EQ(XmlNode::GetAttribute(root, "id"), L"7");
    EXPECT_EQ(XmlNode::GetAttribute(root, "f"), L"x-3");
    std::wstring out = L"untouched";
    EXPECT_FALSE(XmlNode::ReadAttribute(root, "missing", out));
    EXPECT_EQ(out, L"untouched");
    EXPECT_EQ(XmlNode::GetAttribute(root, "missing"), L"");
    tree.FreeBuilt();
}

TEST_F(XmlFixture, NumericElementWritersUseCFormats)
{
    XmlTree tree;
    XmlNode* root = tree.New("r");
    XmlNode::AddChildInt(root, "i", -5);
    XmlNode::AddChildFloat(root, "f", 0.1f);
    XmlNode::AddChildFormat(root, "fmt", L"{}={:.2f}", L"k", 1.5);
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, -2, 3.25, 1};
    XmlNode::AddChildMatrix(root, "m", m);
    EXPECT_EQ(XmlNode::GetChildText(root, L"i"), L"-5");
    EXPECT_EQ(XmlNode::GetChildText(root, L"f"), L"0.100000001490116");
    EXPECT_EQ(XmlNode::GetChildText(root, L"fmt"), L"k=1.50");
    EXPECT_EQ(XmlNode::GetChildText(root, L"m"), L"1 0 0 0 0 1 0 0 0 0 1 0 0.5 -2 3.25 1");
    tree.FreeBuilt();
}

TEST_F(XmlFixture, ChildReadersTakeLeadingNumbersAndLeaveOutputOnMissingChild)
{
    XmlTree tree;
    ASSERT_TRUE(parse(tree, "<r><i> 12abc</i><b>0</b><t>x</t><f>2.5e1kg</f><n>none</n></r>"));
    int i = -1;
    bool b = true;
    float f = -1;
    EXPECT_TRUE(XmlNode::ReadChildInt(tree.root, L"i", i));
    EXPECT_EQ(i, 12);
    EXPECT_TRUE(XmlNode::ReadChildBool(tree.root, L"b", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(XmlNode::ReadChildFloat(tree.root, L"f", f));
    EXPECT_FLOAT_EQ(f, 25.0f);
    EXPECT_TRUE(XmlNode::ReadChildFloat(tree.root, L"n", f));
    EXPECT_FLOAT_EQ(f, 0.0f);
    i = 99;
    EXPECT_FALSE(XmlNode::ReadChildInt(tree.root, L"missing", i));
    EXPECT_EQ(i, 99);
    tree.Free();
}

TEST_F(XmlFixture, FindChildIsExactAndFindChildrenMatchesSubstringsPerName)
{
    XmlTree tree;
    ASSERT_TRUE(parse(tree, "<r><Ab/><ab/><xb/><c/></r>"));
    EXPECT_EQ(XmlNode::GetName(XmlNode::FindChild(tree.root, L"ab")), L"ab");
    EXPECT_EQ(XmlNode::FindChild(tree.root, L"a"), nullptr);
    std::vector<XmlNode*> found{tree.root};
    EXPECT_EQ(XmlNode::FindChildren(tree.root, {L"ab", L"b"}, found), 4);
    std::vector<std::wstring> names;
    for (XmlNode* node : found)
        names.push_back(XmlNode::GetName(node));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Ab", L"ab", L"ab", L"xb"}));
    tree.Free();
}

TEST_F(XmlFixture, SetChildTextReplacesLiterallyOrAdds)
{
    XmlTree tree;
    ASSERT_TRUE(parse(tree, "<r><a>old<b/></a></r>"));
    EXPECT_TRUE(XmlNode::SetChildText(tree.root, L"a", L"x &amp; y < z"));
    EXPECT_EQ(XmlNode::GetChildText(tree.root, L"a"), L"x &amp; y < z");
    EXPECT_TRUE(XmlNode::SetChildText(tree.root, L"new", L"1"));
    EXPECT_EQ(XmlNode::GetChildText(tree.root, L"new"), L"1");
    EXPECT_TRUE(XmlNode::SetChildText(tree.root, L"a", L""));
    EXPECT_EQ(XmlNode::ChildCount(XmlNode::FindChild(tree.root, L"a")), 0);
    tree.Free();
}

TEST_F(XmlFixture, SetNodeContentFillsFirstMatchingRowOrLogs)
{
    XmlTree tree;
    ASSERT_TRUE(parse(tree, "<t><Expression><Name>X</Name><Expr/></Expression>"
                            "<Expression><Name>MACS</Name><Expr>0</Expr></Expression></t>"));
    EXPECT_EQ(XmlNode::SetNodeContent(tree.root, L"Any", L"Name", L"MACS", L"Expr", L"a+b", true), 1);
    XmlNode* second = XmlNode::Next(XmlNode::FirstChild(tree.root));
    EXPECT_EQ(XmlNode::GetChildText(second, L"Expr"), L"a+b");
    EXPECT_EQ(XmlNode::SetNodeContent(tree.root, L"Expression", L"Name", L"X", L"Expr", 1.5f, false), 1);
    EXPECT_EQ(XmlNode::GetChildText(XmlNode::FirstChild(tree.root), L"Expr"), L"1.500000");
    EXPECT_EQ(XmlNode::SetNodeContent(tree.root, L"Expression", L"Name", L"macs", L"Expr", L"1", true), 0);
    EXPECT_NE(logText().find("\tXmlNode::SetNodeContent NOT FOUND (Expression,Name,macs,Expr)\r\n"), std::string::npos);
    tree.Free();
}

TEST_F(XmlFixture, WritersOnNullParentReportTheFunction)
{
    EXPECT_EQ(XmlNode::AddChild(nullptr, L"a", L"b"), nullptr);
    EXPECT_EQ(messages(), (std::vector<std::wstring>{L"XML failure in xmlNewChild"}));
}

TEST_F(XmlFixture, NamesThatAreNotXmlNamesSurviveASaveAndLoad)
{
    Vars vars;
    vars.Set(L"A", L"1");
    vars.Set(L"POWER [kW]", L"24");
    vars.Set(L"1_SHAPE", L"2");
    vars.Set(L"0_T", L"3");
    vars.Set(L"DESC.ITA", L"ok");
    vars.Set(L"odd_x0031_name", L"4"); // looks like an escape: must come back as written
    vars.Set(L"a:b", L"5");
    vars.Set(L"x-y.z_9", L"6");
    vars.Set(L"a_xb", L"7"); // "_x" not followed by hex digits and '_': no escape
    vars.Set(L"_x00e8_", L"8");
    XmlTree tree;
    XmlNode* root = tree.New("vars");
    EXPECT_TRUE(vars.WriteXml(root));
    EXPECT_NE(XmlNode::FindChild(root, L"1_SHAPE"), nullptr); // found by its own name in memory
    ASSERT_TRUE(tree.Save(L"vars.xml"));
    tree.FreeBuilt();
    EXPECT_TRUE(messages().empty());

    const std::string file = TempAppFolder::read(app.path() / "vars.xml");
    EXPECT_NE(file.find("<_x0031__SHAPE>2</_x0031__SHAPE>"), std::string::npos) << file;
    EXPECT_NE(file.find("<A>1</A>"), std::string::npos); // valid names are stored unchanged
    EXPECT_NE(file.find("<x-y.z_9>6</x-y.z_9>"), std::string::npos) << file;
    EXPECT_NE(file.find("<a_xb>7</a_xb>"), std::string::npos) << file;
    // The '_' that starts something read as an escape is itself escaped (0x5F).
    EXPECT_NE(file.find("<odd_x005F_x0031_name>4</odd_x005F_x0031_name>"), std::string::npos) << file;
    EXPECT_NE(file.find("<_x005F_x00e8_>8</_x005F_x00e8_>"), std::string::npos) << file;

    XmlTree loaded;
    ASSERT_TRUE(loaded.Load(L"vars.xml"));
    Vars read;
    read.ReadXml(loaded.root);
    loaded.Free();
    EXPECT_EQ(read.names, vars.names);
    EXPECT_EQ(read.values, vars.values);
}

TEST(XmlNames, EncodingIsReversible)
{
    for (const wchar_t* name :
         {L"PLAIN", L"1", L"_x0041_", L"with blank", L"\u00e8lan", L"x_x12_y", L"tab\tname", L"\U0001F525"}) {
        EXPECT_EQ(DecodeXmlName(EncodeXmlName(name).c_str()), name);
    }
    EXPECT_EQ(EncodeXmlName(L"Export_Dravix_100"), "Export_Dravix_100");
    EXPECT_EQ(EncodeXmlName(L"1a"), "_x0031_a");
}

// Each character that may not stand where it is becomes "_xHHHH_"; so does the '_' of a "_x" that
// would read as such an escape.
TEST(XmlNames, EscapedExactlyWhereNeeded)
{
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"PLAIN", "PLAIN"},
        {L"A.b-c_9", "A.b-c_9"},
        {L"_lead", "_lead"},
        {L"-a", "_x002D_a"},          // '-' may not start a name
        {L".5", "_x002E_5"},          // nor '.'
        {L"a b", "a_x0020_b"},        // a blank nowhere
        {L"a_x0041_", "a_x005F_x0041_"}, // an escape written as a name keeps its meaning
        {L"_x0041_", "_x005F_x0041_"},
        {L"x_x12_y", "x_x12_y"},      // not an escape: too few digits
        {L"_x", "_x"},
        {L"\u00e8", "\xc3\xa8"},     // letters beyond ASCII stand as they are, in UTF-8
        {L"a\u00d7", "a_x00D7_"},     // the multiplication sign does not
        {L"", ""},
    };
    for (const auto& [name, encoded] : cases) {
        EXPECT_EQ(EncodeXmlName(name), encoded) << WideToUtf8(name);
        EXPECT_EQ(DecodeXmlName(encoded), name) << encoded;
    }
}

TEST(XmlConversions, Utf8BuffersHoldTheWholeText)
{
    const std::wstring text = L"\u20ac\u4e2d\u00e8a";
    Utf8Buffer utf8 = ToUtf8(text);
    EXPECT_EQ(std::strlen(utf8.get()), 3u + 3u + 2u + 1u);
    EXPECT_EQ(Utf8ToString(utf8.get()), text);
    EXPECT_EQ(Utf8ToString(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(Utf8ToStringN(3, utf8.get()), L"\u20ac");
}

TEST_F(XmlFixture, LogOfferListWritesOneVerbatimLinePerRow)
{
    XmlTree tree;
    ASSERT_TRUE(LogOfferList(tree, Utf8ToWide(TOVRA_FIXTURES_DIR "/core/offer_list_rows.xml"), L"OFFER"));
    EXPECT_NE(tree.doc, nullptr) << "the tree stays loaded";
    tree.Free();
    const std::string log = logText();
    EXPECT_NE(log.find("OFFER\tCODE1\tCaldaia 100%\t2\t\r\nOFFER\tCODE2\t\t\r\n"), std::string::npos) << log;

    const auto partial = app.write("partial.xml", "<document><projects><project/></projects></document>");
    XmlTree other;
    EXPECT_FALSE(LogOfferList(other, partial.wstring(), L"X"));
    other.Free();
    EXPECT_FALSE(LogOfferList(other, L"missing.xml", L"X"));
}

} // namespace

// The one-pass writer gives the bytes of libxml2's own indented UTF-8 dump for every tree it
// writes: random trees of elements, attributes and text (mixed content, empty elements, nesting
// deeper than the indentation goes, texts with markup characters, white space, control characters
// and non-ASCII letters), and parsed documents. What it does not write it says so, and the save
// then goes through libxml2.
namespace
{

std::string libxml2Dump(xmlDoc* doc)
{
    xmlIndentTreeOutput = 1;
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &memory, &size, "UTF-8", 1);
    std::string text(reinterpret_cast<const char*>(memory), static_cast<size_t>(size));
    xmlFree(memory);
    return text;
}

struct RandomTree {
    explicit RandomTree(unsigned seed) : state(seed * 2654435761u + 12345u) {}
    unsigned next(unsigned bound)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
    std::string text()
    {
        static const char* const pieces[] = {"a",  "Zeta", " ", "  ", "<",    ">",  "&",   "\"", "'",      "\n", "\r",
                                             "\t", "\x01", "è", "ß",  "€",    "𝄞", "]]>", "&amp;", "0.5", "-",  "_x0031_"};
        std::string out;
        for (unsigned n = next(6); n > 0; --n)
            out += pieces[next(sizeof(pieces) / sizeof(pieces[0]))];
        return out;
    }
    void fill(xmlNode* parent, int depth)
    {
        static const char* const names[] = {"a", "vars", "NAME", "x_1", "solarobject", "B"};
        for (unsigned n = next(depth > 70 ? 1 : 4); n > 0; --n) {
            const unsigned kind = next(10);
            if (kind < 2) {
                xmlAddChild(parent, xmlNewText(reinterpret_cast<const xmlChar*>(text().c_str())));
                continue;
            }
            xmlNode* child = xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(names[next(6)]), nullptr);
            for (unsigned a = next(3); a > 0; --a)
                xmlSetProp(child, reinterpret_cast<const xmlChar*>(a == 1 ? "id" : "value"),
                           reinterpret_cast<const xmlChar*>(text().c_str()));
            if (kind < 4)
                xmlNodeAddContent(child, reinterpret_cast<const xmlChar*>(text().c_str()));
            else if (kind < 8 || depth < 3)
                fill(child, depth + 1);
        }
    }
    unsigned state;
};

} // namespace

TEST(XmlWriter, GivesTheBytesOfLibxml2sDumpForRandomTrees)
{
    for (unsigned seed = 1; seed <= 400; ++seed) {
        RandomTree random(seed);
        xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        xmlNode* root = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("document"), nullptr);
        xmlDocSetRootElement(doc, root);
        random.fill(root, 0);
        if (seed % 7 == 0) { // a chain deeper than the indentation goes
            xmlNode* deep = root;
            for (int level = 0; level < 64 + static_cast<int>(seed % 5); ++level)
                deep = xmlNewChild(deep, nullptr, reinterpret_cast<const xmlChar*>("d"), nullptr);
            random.fill(deep, 71);
        }
        std::string ours;
        ASSERT_TRUE(WriteXmlText(doc, ours)) << "seed " << seed;
        EXPECT_EQ(ours, libxml2Dump(doc)) << "seed " << seed;
        xmlFreeDoc(doc);
    }
}

TEST(XmlWriter, GivesTheBytesOfLibxml2sDumpForParsedDocuments)
{
    const char* const documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><document version=\"1.10\"><info code=\"A&amp;B\"/><v>x &lt; y</v></document>",
        "<?xml version=\"1.0\" standalone=\"yes\"?><r a=\"&#10;&#9;&#13;\">\n  <e>mixed <b>bold</b> tail</e>\n</r>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xe9</r>",
        "<r><empty></empty><e/><n>1</n></r>",
    };
    for (const char* text : documents) {
        XmlTree tree;
        ASSERT_TRUE(tree.Parse(text, static_cast<int>(std::strlen(text)))) << text;
        std::string ours;
        ASSERT_TRUE(WriteXmlText(tree.doc, ours)) << text;
        EXPECT_EQ(ours, libxml2Dump(tree.doc)) << text;
        tree.Free();
    }
}

TEST(XmlWriter, LeavesToLibxml2WhatItDoesNotWrite)
{
    const char* const documents[] = {
        "<r><!-- a comment --><e/></r>",
        "<r><?target data?></r>",
        "<!DOCTYPE r [<!ELEMENT r ANY>]><r/>",
        "<r xmlns=\"urn:x\"><e/></r>",
        "<r><p:e xmlns:p=\"urn:p\"/></r>",
    };
    for (const char* text : documents) {
        XmlTree tree;
        ASSERT_TRUE(tree.Parse(text, static_cast<int>(std::strlen(text)))) << text;
        std::string ours;
        EXPECT_FALSE(WriteXmlText(tree.doc, ours)) << text;
        tree.Free();
    }
    // Text that is not UTF-8 (built by hand: a parse would have refused it).
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNode* root = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("r"), nullptr);
    xmlDocSetRootElement(doc, root);
    xmlNodeAddContent(root, reinterpret_cast<const xmlChar*>("caf\xe9"));
    std::string ours;
    EXPECT_FALSE(WriteXmlText(doc, ours));
    xmlFreeDoc(doc);
}

namespace
{

// Builds a project-like tree element by element, as the program's savers do: elements that hold
// elements, and leaf elements with text; after each finished child of a container, writer (when
// given) is handed the container's children on a coin flip of handOver.
void buildInParts(xmlNode* parent, int depth, RandomTree& random, RandomTree* handOver, bool writing)
{
    static const char* const names[] = {"project", "vars", "NAME", "x_1", "solarobject", "B"};
    for (unsigned n = random.next(depth > 5 ? 1 : 5); n > 0; --n) {
        xmlNode* child = xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(names[random.next(6)]), nullptr);
        for (unsigned a = random.next(3); a > 0; --a)
            xmlSetProp(child, reinterpret_cast<const xmlChar*>(a == 1 ? "id" : "value"),
                       reinterpret_cast<const xmlChar*>(random.text().c_str()));
        if (random.next(3) == 0 || depth > 5)
            xmlNodeAddContent(child, reinterpret_cast<const xmlChar*>(random.text().c_str()));
        else
            buildInParts(child, depth + 1, random, handOver, writing);
        if (writing && handOver->next(2) == 0)
            XmlTreeWriter::WriteChildren(XmlNode::Wrap(parent));
    }
}

} // namespace

// A tree written while it is built, in parts handed over at random places, gives the bytes of
// libxml2's dump of the same tree built whole.
TEST_F(XmlFixture, TreeWrittenInPartsGivesTheBytesOfTheWholeTree)
{
    for (unsigned seed = 1; seed <= 150; ++seed) {
        XmlTree whole;
        ASSERT_NE(whole.New("document"), nullptr);
        RandomTree sameBuild(seed);
        buildInParts(XmlNode::Raw(whole.root), 0, sameBuild, nullptr, false);
        const std::string expected = libxml2Dump(whole.doc);
        whole.FreeBuilt();

        XmlTree tree;
        ASSERT_NE(tree.New("document"), nullptr);
        XmlTreeWriter writer;
        ASSERT_TRUE(writer.Begin(tree, L"parts.xml"));
        RandomTree random(seed), handOver(seed + 1000);
        buildInParts(XmlNode::Raw(tree.root), 0, random, &handOver, true);
        ASSERT_EQ(writer.Finish(), XmlTreeWriter::Outcome::Saved) << "seed " << seed;
        tree.FreeBuilt();
        EXPECT_EQ(TempAppFolder::read(app.path() / "parts.xml"), expected) << "seed " << seed;
    }
}

namespace
{

// Variable sets as a project holds them, at several depths: names that are XML names and names
// that must be escaped, values with markup, carriage returns, tabs and letters beyond ASCII, an
// empty value, an empty set, and sets the writer leaves to element-by-element building (an empty
// name, a null character).
void buildVarSets(XmlTree& tree, bool writing)
{
    Vars plain;
    plain.Set(L"NAME", L"Camino Inox");
    plain.Set(L"DIAM_EXT", L"0.106");
    plain.Set(L"NOTES", L"");
    Vars awkward;
    awkward.Set(L"1_SHAPE", L"<round> & \"smooth\"");
    awkward.Set(L"POWER [kW]", L"24,5\r\n\ttwo lines");
    awkward.Set(L"citt\u00e0", L"\u20ac 12 \u00e0\u00e8 \U0001F525");
    // ASCII names that are XML names but hold what an escape starts with, or end in '_'; names
    // with '-' and '.'; a value of nothing but the characters that are escaped.
    awkward.Set(L"TEMP_x", L"a>b");
    awkward.Set(L"A_x0031_B", L"1");
    awkward.Set(L"N-1.b_", L"&&\r<>");
    Vars emptyName;
    emptyName.names = {L"A", L"", L"B"};
    emptyName.values = {L"1", L"2", L"3"};
    Vars nullChar;
    nullChar.Set(L"A", std::wstring(L"x\0y", 3));
    nullChar.Set(L"B", L"z");

    XmlNode* projects = XmlNode::AddChildUtf8(tree.root, "projects", nullptr);
    XmlNode* project = XmlNode::AddChildUtf8(projects, "project", nullptr);
    XmlNode::SetId(project, 1);
    plain.WriteXml(XmlNode::AddChildUtf8(project, "vars", nullptr));
    XmlNode* objects = XmlNode::AddChildUtf8(project, "solarobjects", nullptr);
    for (const Vars* set : {&plain, &awkward, &emptyName, &nullChar}) {
        XmlNode* item = XmlNode::AddChildUtf8(objects, "solarobject", nullptr);
        XmlNode* object = XmlNode::AddChildUtf8(item, "object", nullptr);
        XmlNode::AddChildInt(object, "hidden", 0);
        set->WriteXml(XmlNode::AddChildUtf8(object, "vars", nullptr));
        XmlNode* connection = XmlNode::AddChildUtf8(XmlNode::AddChildUtf8(object, "connections", nullptr), "connection", nullptr);
        Vars().WriteXml(XmlNode::AddChildUtf8(connection, "vars", nullptr));
        awkward.WriteXml(XmlNode::AddChildUtf8(connection, "more", nullptr));
        if (writing)
            XmlTreeWriter::WriteChildren(objects);
    }
    awkward.WriteXml(XmlNode::AddChildUtf8(tree.root, "settings", nullptr));
}

} // namespace

// Variables written into a file being written give the bytes of libxml2's dump of the same sets
// built element by element.
TEST_F(XmlFixture, VariablesWrittenIntoAFileGiveTheBytesOfTheirElements)
{
    XmlTree whole;
    ASSERT_NE(whole.New("document"), nullptr);
    buildVarSets(whole, false);
    // Without a file being written the sets are elements the tree can be read by.
    const XmlNode* vars = XmlNode::FindChild(XmlNode::FindChild(XmlNode::FindChild(whole.root, L"projects"), L"project"), L"vars");
    ASSERT_EQ(XmlNode::ChildCount(vars), 3);
    EXPECT_EQ(XmlNode::GetChildText(vars, L"NAME"), L"Camino Inox");
    const std::string expected = libxml2Dump(whole.doc);
    whole.FreeBuilt();
    ASSERT_NE(expected.find("<_x0031__SHAPE>&lt;round&gt; &amp; \"smooth\"</_x0031__SHAPE>"), std::string::npos)
        << expected;
    ASSERT_NE(expected.find("<NOTES></NOTES>"), std::string::npos) << expected;

    XmlTree tree;
    ASSERT_NE(tree.New("document"), nullptr);
    XmlTreeWriter writer;
    ASSERT_TRUE(writer.Begin(tree, L"vars.xml"));
    buildVarSets(tree, true);
    ASSERT_EQ(writer.Finish(), XmlTreeWriter::Outcome::Saved);
    tree.FreeBuilt();
    EXPECT_EQ(TempAppFolder::read(app.path() / "vars.xml"), expected);
}

namespace
{

// Builds a random document twice at once: element by element into stream (when given), and as a
// tree under parent for libxml2's dump. Containers (some left without children), elements
// without content, elements holding text (some of it empty), attributes with markup, white space
// and letters beyond ASCII.
void buildStreamed(xmlNode* parent, int depth, RandomTree& random, XmlStreamWriter* stream)
{
    static const char* const names[] = {"geometry", "mesh", "p", "float_array", "node", "x_1"};
    for (unsigned n = random.next(depth > 4 ? 2 : 5); n > 0; --n) {
        const char* name = names[random.next(6)];
        xmlNode* child = xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
        std::vector<std::string> values;
        for (unsigned a = random.next(3); a > 0; --a)
            values.push_back(random.text());
        // Empty values are not set (SetAttribute leaves them out): give each a letter.
        for (std::string& v : values)
            v += "v";
        const char* const attributeNames[] = {"id", "count"};
        for (size_t a = 0; a < values.size(); ++a)
            xmlSetProp(child, reinterpret_cast<const xmlChar*>(attributeNames[a]),
                       reinterpret_cast<const xmlChar*>(values[a].c_str()));
        const XmlStreamWriter::Attributes none = {};
        const std::string_view first = values.empty() ? std::string_view() : std::string_view(values[0]);
        const std::string_view second = values.size() < 2 ? std::string_view() : std::string_view(values[1]);
        const XmlStreamWriter::Attributes one = {{"id", first}};
        const XmlStreamWriter::Attributes two = {{"id", first}, {"count", second}};
        const XmlStreamWriter::Attributes& attributes = values.empty() ? none : values.size() == 1 ? one : two;
        switch (depth > 4 ? 1 + random.next(2) : random.next(3)) {
        case 0:
            if (stream)
                stream->Open(name, attributes);
            buildStreamed(child, depth + 1, random, stream);
            if (stream)
                stream->Close();
            break;
        case 1:
            if (stream)
                stream->Empty(name, attributes);
            break;
        default: {
            const std::string text = random.next(4) == 0 ? std::string() : random.text() + "t";
            if (!text.empty())
                xmlNodeAddContent(child, reinterpret_cast<const xmlChar*>(text.c_str()));
            if (!stream)
                break;
            // A text of an odd length is given in parts, a character (one UTF-8 sequence) each.
            if (text.size() % 2 == 0) {
                stream->Text(name, attributes, text);
                break;
            }
            stream->BeginText(name, attributes);
            for (size_t at = 0; at < text.size();) {
                size_t end = at + 1;
                while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                    ++end;
                stream->TextPart(std::string_view(text).substr(at, end - at));
                at = end;
            }
            stream->EndText();
        }
        }
    }
}

} // namespace

// A document written element by element, without a tree, gives the bytes of libxml2's dump of the
// tree of the same elements; so does one whose texts are given in parts.
TEST_F(XmlFixture, DocumentStreamedElementByElementGivesTheBytesOfItsTree)
{
    for (unsigned seed = 1; seed <= 150; ++seed) {
        XmlTree whole;
        ASSERT_NE(whole.New("COLLADA"), nullptr);
        xmlSetProp(XmlNode::Raw(whole.root), reinterpret_cast<const xmlChar*>("version"),
                   reinterpret_cast<const xmlChar*>("1.5.0"));
        RandomTree sameBuild(seed);
        buildStreamed(XmlNode::Raw(whole.root), 0, sameBuild, nullptr);
        const std::string expected = libxml2Dump(whole.doc);
        whole.FreeBuilt();

        XmlTree scratch;
        ASSERT_NE(scratch.New("COLLADA"), nullptr);
        XmlStreamWriter stream;
        ASSERT_TRUE(stream.Begin(L"streamed.xml"));
        stream.Open("COLLADA", {{"version", "1.5.0"}});
        RandomTree random(seed);
        buildStreamed(XmlNode::Raw(scratch.root), 0, random, &stream);
        scratch.FreeBuilt();
        // The root is closed by Finish.
        ASSERT_TRUE(stream.Finish()) << "seed " << seed;
        EXPECT_EQ(TempAppFolder::read(app.path() / "streamed.xml"), expected) << "seed " << seed;
    }
}

// The layout written by hand: the declaration, two blanks a level, an element opened and closed
// without children as an empty one, text on the element's line with its markup escaped, values
// with their quotes and white space escaped.
TEST_F(XmlFixture, StreamedDocumentIsIndentedAndEscaped)
{
    XmlStreamWriter stream;
    ASSERT_TRUE(stream.Begin(L"small.xml"));
    stream.Open("r", {{"a", "x\"y\tz\n"}});
    stream.Open("list");
    stream.Text("v", {{"id", "1"}}, "a < b & c > d\r");
    stream.Empty("e", {{"u", "#s"}});
    stream.Close();
    stream.Open("none");
    stream.Close();
    stream.Text("w", {}, "");
    ASSERT_TRUE(stream.Finish());
    EXPECT_EQ(TempAppFolder::read(app.path() / "small.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<r a=\"x&quot;y&#9;z&#10;\">\n"
              "  <list>\n"
              "    <v id=\"1\">a &lt; b &amp; c &gt; d&#13;</v>\n"
              "    <e u=\"#s\"/>\n"
              "  </list>\n"
              "  <none/>\n"
              "  <w/>\n"
              "</r>\n");
}

// Text or a value that is not UTF-8, or holds a null character, and a second root are refused:
// Finish fails and an earlier file at the target stays as it was.
TEST_F(XmlFixture, StreamedDocumentThatCannotBeXmlLeavesTheTargetAsItWas)
{
    struct Case {
        const char* what;
        void (*write)(XmlStreamWriter&);
    } const cases[] = {
        {"text not UTF-8", [](XmlStreamWriter& s) { s.Text("v", {}, "caf\xe9"); }},
        {"value not UTF-8", [](XmlStreamWriter& s) { s.Empty("v", {{"id", "\xc3("}}); }},
        {"null in text", [](XmlStreamWriter& s) { s.Text("v", {}, std::string_view("a\0b", 3)); }},
        {"second root", [](XmlStreamWriter& s) {
             s.Close();
             s.Empty("again");
         }},
        {"part of a text not UTF-8", [](XmlStreamWriter& s) {
             s.BeginText("v");
             s.TextPart("caf\xc3");
             s.TextPart("\xa8");
             s.EndText();
         }},
        {"element inside a text in parts", [](XmlStreamWriter& s) {
             s.BeginText("v");
             s.TextPart("1 2");
             s.Empty("inner");
             s.EndText();
         }},
        {"text in parts never ended", [](XmlStreamWriter& s) {
             s.BeginText("v");
             s.TextPart("1 2");
         }},
        {"part without a text", [](XmlStreamWriter& s) { s.TextPart("1 2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.write("kept.xml", "earlier");
        XmlStreamWriter stream;
        ASSERT_TRUE(stream.Begin(L"kept.xml"));
        stream.Open("r");
        stream.Empty("fine");
        c.write(stream);
        std::wstring error;
        EXPECT_FALSE(stream.Finish(&error));
        EXPECT_NE(error.find(L"kept.xml"), std::wstring::npos) << WideToUtf8(error);
        EXPECT_EQ(TempAppFolder::read(app.path() / "kept.xml"), "earlier");
    }
}

// What was written stays in the tree as an empty element: the count of a container's children
// and the attributes of what was written keep their meaning for the rest of the build.
TEST_F(XmlFixture, WrittenPartsStayAsEmptyElements)
{
    XmlTree tree;
    ASSERT_NE(tree.New("document"), nullptr);
    XmlTreeWriter writer;
    ASSERT_TRUE(writer.Begin(tree, L"shells.xml"));
    XmlNode* items = XmlNode::AddChildUtf8(tree.root, "items", nullptr);
    for (int id = 1; id <= 3; ++id) {
        XmlNode* item = XmlNode::AddChildUtf8(items, "item", nullptr);
        XmlNode::SetId(item, XmlNode::ChildCount(items));
        XmlNode::AddChildInt(item, "value", 10 * id);
        XmlTreeWriter::WriteChildren(items);
        EXPECT_EQ(XmlNode::ChildCount(items), id);
        EXPECT_EQ(XmlNode::ChildCount(item), 0);
        EXPECT_EQ(XmlNode::GetAttribute(item, "id"), std::to_wstring(id));
    }
    ASSERT_EQ(writer.Finish(), XmlTreeWriter::Outcome::Saved);
    tree.FreeBuilt();
    EXPECT_EQ(TempAppFolder::read(app.path() / "shells.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<document>\n"
              "  <items>\n"
              "    <item id=\"1\">\n      <value>10</value>\n    </item>\n"
              "    <item id=\"2\">\n      <value>20</value>\n    </item>\n"
              "    <item id=\"3\">\n      <value>30</value>\n    </item>\n"
              "  </items>\n"
              "</document>\n");
}

// A build that adds to what was already written, or hands over what this writer cannot write in
// parts, is refused whole: the old file stays and the caller saves the tree in one piece.
struct RefusedBuild {
    const char* what;
    void (*build)(XmlNode* root);
};

class XmlTreeWriterRefuses : public XmlFixture, public testing::WithParamInterface<RefusedBuild>
{
};

TEST_P(XmlTreeWriterRefuses, AndLeavesTheOldFile)
{
    app.write("kept.xml", "<old/>");
    XmlTree tree;
    ASSERT_NE(tree.New("document"), nullptr);
    XmlTreeWriter writer;
    ASSERT_TRUE(writer.Begin(tree, L"kept.xml"));
    GetParam().build(tree.root);
    EXPECT_EQ(writer.Finish(), XmlTreeWriter::Outcome::Refused) << GetParam().what;
    tree.FreeBuilt();
    EXPECT_EQ(TempAppFolder::read(app.path() / "kept.xml"), "<old/>") << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Builds, XmlTreeWriterRefuses,
    testing::Values(
        RefusedBuild{"a child added to a written element",
                     [](XmlNode* root) {
                         XmlNode* list = XmlNode::AddChildUtf8(root, "list", nullptr);
                         XmlNode* item = XmlNode::AddChildUtf8(list, "item", nullptr);
                         XmlNode::AddChildInt(item, "a", 1);
                         XmlTreeWriter::WriteChildren(list);
                         XmlNode::AddChildInt(item, "b", 2);
                     }},
        RefusedBuild{"a child added to a closed container",
                     [](XmlNode* root) {
                         XmlNode* first = XmlNode::AddChildUtf8(root, "first", nullptr);
                         XmlNode::AddChildInt(first, "a", 1);
                         XmlTreeWriter::WriteChildren(first);
                         XmlNode* second = XmlNode::AddChildUtf8(root, "second", nullptr);
                         XmlNode::AddChildInt(second, "b", 2);
                         XmlTreeWriter::WriteChildren(second);
                         XmlNode::AddChildInt(first, "late", 3);
                     }},
        RefusedBuild{"a container that holds text",
                     [](XmlNode* root) {
                         XmlNode* mixed = XmlNode::AddChildUtf8(root, "mixed", "text");
                         XmlNode::AddChildInt(mixed, "a", 1);
                         XmlTreeWriter::WriteChildren(mixed);
                     }},
        RefusedBuild{"text added to an open container",
                     [](XmlNode* root) {
                         XmlNode* list = XmlNode::AddChildUtf8(root, "list", nullptr);
                         XmlNode::AddChildInt(list, "a", 1);
                         XmlTreeWriter::WriteChildren(list);
                         xmlNodeAddContent(XmlNode::Raw(list), reinterpret_cast<const xmlChar*>("tail"));
                     }},
        RefusedBuild{"a text that is not UTF-8",
                     [](XmlNode* root) {
                         XmlNode* list = XmlNode::AddChildUtf8(root, "list", nullptr);
                         XmlNode::AddChildUtf8(list, "name", "caf\xe9");
                         XmlTreeWriter::WriteChildren(list);
                     }}));

// A build abandoned halfway (a part that could not be made) leaves the old file.
TEST_F(XmlFixture, UnfinishedTreeWriterLeavesTheOldFile)
{
    app.write("kept.xml", "<old/>");
    {
        XmlTree tree;
        ASSERT_NE(tree.New("document"), nullptr);
        XmlTreeWriter writer;
        ASSERT_TRUE(writer.Begin(tree, L"kept.xml"));
        XmlNode* list = XmlNode::AddChildUtf8(tree.root, "list", nullptr);
        for (int i = 0; i < 20000; ++i) // more than one chunk reaches the temporary file
            XmlNode::AddChildInt(list, "value", i);
        XmlTreeWriter::WriteChildren(list);
        tree.FreeBuilt();
    }
    EXPECT_EQ(TempAppFolder::read(app.path() / "kept.xml"), "<old/>");
    // A tree built while no writer is at work is not touched by a hand-over.
    XmlTree other;
    ASSERT_NE(other.New("r"), nullptr);
    XmlNode* list = XmlNode::AddChildUtf8(other.root, "list", nullptr);
    XmlNode::AddChildInt(list, "value", 7);
    XmlTreeWriter::WriteChildren(list);
    EXPECT_EQ(XmlNode::GetChildText(list, L"value"), L"7");
    other.FreeBuilt();
}

// --- a file read in pieces ---------------------------------------------------------------------

// Every node of the tree, in the order of the file, through FirstChild and Next (which read on as
// they need); parts named item are given back once walked.
void walkInOrder(const XmlNode* node, int& count)
{
    for (XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        ++count;
        walkInOrder(child, count);
        if (XmlNode::GetName(child) == L"item")
            XmlReadOnce::ReleaseRead(child);
    }
}

// Documents of a few megabytes (the file is read a quarter of a megabyte at a time), each with
// what a piece could be cut in.
struct PiecesCase {
    const char* name;
    std::string item; // one item, repeated; "%d" takes its number
    std::string tail; // what follows the items inside the root
    bool putAside = true; // false: the items hold what only libxml2 writes, and stay in the tree
};

std::string piecesDocument(const PiecesCase& row, int items)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root version=\"1.10\">\n  <items>\n";
    for (int i = 0; i < items; ++i) {
        std::string item = row.item;
        for (size_t at; (at = item.find("%d")) != std::string::npos;)
            item.replace(at, 2, std::to_string(i));
        text += item;
    }
    return text + "  </items>\n" + row.tail + "</root>\n";
}

const PiecesCase kPiecesCases[] = {
    {"PlainItems", "    <item id=\"%d\">\n      <a>1</a>\n      <b>text</b>\n    </item>\n", ""},
    {"GreaterThanInTextsAndValues", "    <item id=\"%d\" when=\"a &gt; b > c\">\n      <a>x > y >> z</a>\n    </item>\n",
     ""},
    {"LongBlankRunsBetweenTags", "    <item id=\"%d\">" + std::string(700, ' ') + "<a>1</a>\n" + std::string(400, ' ') +
                                    "</item>\n",
     ""},
    {"BlankOnlyTextKept", "    <item id=\"%d\"><a>   </a><b/></item>\n", ""},
    {"MixedContentAfterTheItems", "    <item id=\"%d\"><a>1</a></item>\n", "  loose text\n  <c>2</c>\n"},
    {"CommentsAndInstructions", "    <!-- item %d -->\n    <item id=\"%d\"><?pi x?><a>1</a></item>\n", "", false},
    {"WideCharacters", "    <item id=\"%d\" name=\"caf\xC3\xA9 \xE2\x82\xAC\"><a>\xF0\x9F\x94\xA5 &amp; &lt;</a></item>\n",
     ""},
};

class XmlPieces : public XmlFixture, public testing::WithParamInterface<PiecesCase>
{
};

// A file read in pieces while its tree is walked in order gives the tree of the file read whole,
// node for node, whatever its pieces are cut in.
TEST_P(XmlPieces, WalkedTreeIsTheTreeOfTheWholeFile)
{
    const std::string text = piecesDocument(GetParam(), 30000);
    ASSERT_GT(text.size(), 1u << 20);
    const auto path = app.write("pieces.xml", text);

    XmlTree tree;
    XmlReadOnce once(tree);
    ASSERT_TRUE(tree.Load(path.wstring()));
    int count = 0;
    walkInOrder(tree.root, count);
    EXPECT_GT(count, 30000);
    ASSERT_TRUE(once.Finish());
    // Given back while walked: the items are there, empty.
    const XmlNode* items = XmlNode::FindChild(tree.root, L"items");
    ASSERT_NE(items, nullptr);
    XmlNode* first = XmlNode::FindChild(items, L"item");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(XmlNode::ChildCount(first), 0);
    EXPECT_EQ(XmlNode::GetAttribute(first, "id"), L"0");
    tree.Free();

    // Read again with the items put aside: the saved file is the one the whole tree saves.
    XmlTree again;
    XmlReadOnce onceMore(again);
    const XmlPartsOnDisk aside(again, app.path().wstring());
    ASSERT_TRUE(again.Load(path.wstring()));
    count = 0;
    walkInOrder(again.root, count);
    ASSERT_TRUE(onceMore.Finish());
    ASSERT_TRUE(again.Save((app.path() / "saved.xml").wstring()));
    again.Free();
    const std::string saved = TempAppFolder::read(app.path() / "saved.xml");
    EXPECT_TRUE(saved == savedWhole(path));
    if (GetParam().putAside)
        EXPECT_GT(aside.Bytes(), saved.size() / 2);
    else
        EXPECT_EQ(aside.Bytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, XmlPieces, testing::ValuesIn(kPiecesCases),
                         [](const testing::TestParamInfo<PiecesCase>& info) { return info.param.name; });

// Files of sizes about the largest whose scan keeps its bytes for the parse (64 KB), read in
// pieces while walked: each saves as the file read whole does, whether its parse takes the bytes
// its scan kept or reads the file again from its start.
class XmlKeptBytes : public XmlFixture, public testing::WithParamInterface<size_t>
{
};

TEST_P(XmlKeptBytes, WalkedFileSavesAsTheWholeFile)
{
    const size_t size = GetParam();
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root version=\"1.10\">\n";
    for (int i = 0; text.size() + 80 < size; ++i)
        text += "  <item id=\"" + std::to_string(i) + "\"><a>" + std::to_string(i * 7) + "</a></item>\n";
    text += "</root>\n";
    ASSERT_LE(text.size(), size);
    text.append(size - text.size(), '\n');
    const auto path = app.write("kept.xml", text);

    XmlTree tree;
    XmlReadOnce once(tree);
    const XmlPartsOnDisk aside(tree, app.path().wstring());
    ASSERT_TRUE(tree.Load(path.wstring()));
    int count = 0;
    walkInOrder(tree.root, count);
    EXPECT_GT(count, 0);
    ASSERT_TRUE(once.Finish());
    ASSERT_TRUE(tree.Save((app.path() / "saved.xml").wstring()));
    tree.Free();
    const std::string saved = TempAppFolder::read(app.path() / "saved.xml");
    EXPECT_GT(saved.size(), size / 2);
    EXPECT_TRUE(saved == savedWhole(path));
}

INSTANTIATE_TEST_SUITE_P(Sizes, XmlKeptBytes, testing::Values(200, 65535, 65536, 65537, 3 * 65536 + 5));

// A file that is not XML past its first pieces is read as far as it goes and refused when the rest
// is read, with the messages of a file refused whole.
TEST_F(XmlFixture, FileBrokenAfterItsFirstPiecesIsRefusedWhenFinished)
{
    std::string text = "<root>\n";
    for (int i = 0; i < 40000; ++i)
        text += "  <item id=\"" + std::to_string(i) + "\"><a>1</a></item>\n";
    text += "  <item><a>1</b></item>\n</root>\n";
    const auto path = app.write("broken.xml", text);
    XmlTree tree;
    XmlReadOnce once(tree);
    ASSERT_TRUE(tree.Load(path.wstring()));
    XmlNode* first = XmlNode::FirstChild(tree.root);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(XmlNode::GetAttribute(first, "id"), L"0");
    ui.messages.clear();
    EXPECT_FALSE(once.Finish());
    EXPECT_EQ(tree.doc, nullptr);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_NE(messages()[1].find(L"broken.xml"), std::wstring::npos);
    // Read whole, the same file gives the same messages.
    ui.messages.clear();
    XmlTree whole;
    EXPECT_FALSE(whole.Load(path.wstring()));
    EXPECT_EQ(messages().size(), 2u);
}

// Elements past line 65,535 keep their own line (libxml2 stores 65535 for each of them), whether
// they hold text, elements or nothing.
TEST_F(XmlFixture, LinePastTheSixteenBitsIsTheElementsOwn)
{
    std::string text = "<r>\n<a>1</a>\n";
    text.append(100000, '\n');
    // Lines 100003 to 100005.
    text += "<b><c/></b>\n<d/>\n<e>x</e>\n</r>\n";
    XmlTree tree;
    ASSERT_TRUE(parse(tree, text));
    EXPECT_EQ(XmlLineNo(XmlNode::FindChild(tree.root, L"a")), 2);
    XmlNode* b = XmlNode::FindChild(tree.root, L"b");
    EXPECT_EQ(XmlLineNo(b), 100003);
    EXPECT_EQ(XmlLineNo(XmlNode::FindChild(b, L"c")), 100003);
    EXPECT_EQ(XmlLineNo(XmlNode::FindChild(tree.root, L"d")), 100004);
    EXPECT_EQ(XmlLineNo(XmlNode::FindChild(tree.root, L"e")), 100005);
    EXPECT_EQ(XmlLineNo(nullptr), 0);
    tree.Free();
}

// A project-like file: root, projects, project, its items and its joints (count of each).
std::string listsDocument(int count, const std::string& brokenJoint = "")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document version=\"1.10\">\n  <info><a>1</a></info>\n"
                       "  <projects>\n    <project id=\"1\" type=\"solar\">\n      <vars><x>1</x></vars>\n"
                       "      <solarobjects>\n";
    for (int i = 0; i < count; ++i)
        text += "        <solarobject id=\"" + std::to_string(i) + "\"><query>q</query></solarobject>\n";
    text += "      </solarobjects>\n      <joints>\n";
    for (int i = 0; i < count; ++i) {
        if (i == count / 2 && !brokenJoint.empty())
            text += brokenJoint;
        text += "        <joint object1=\"" + std::to_string(i) + ",1\"><a>" + std::to_string(i) + "</a></joint>\n";
    }
    return text + "      </joints>\n    </project>\n  </projects>\n</document>\n";
}

// The elements of the raw tree under node (what the parser has made of it so far).
int madeChildren(const XmlNode* node)
{
    int n = 0;
    for (const xmlNode* c = XmlNode::Raw(node)->children; c; c = c->next)
        n += c->type == XML_ELEMENT_NODE;
    return n;
}

// Elements named for an owner are handed out before their end tag only along a line of such
// elements from the root: then a list walked child by child is never parsed whole, while the tree
// walked and given back part by part saves to the bytes of the file read whole.
struct OpenListCase {
    const char* name;
    std::vector<std::string> names;
    bool handedOpen; // the joints reach the reader before their list is read whole
};

const OpenListCase kOpenListCases[] = {
    {"NoneNamed", {}, false},
    {"WholeLine", {"projects", "project", "solarobjects", "joints"}, true},
    {"ListAloneNotUnderTheRoot", {"joints"}, false},
    {"LineBrokenAboveTheList", {"projects", "joints"}, false},
};

class XmlOpenLists : public XmlFixture, public testing::WithParamInterface<OpenListCase>
{
};

TEST_P(XmlOpenLists, ListIsWholeOnlyWhenNotHandedOutOpen)
{
    constexpr int kCount = 30000; // some 2 MB: many pieces
    const auto path = app.write("lists.xml", listsDocument(kCount));
    XmlTree tree;
    XmlReadOnce once(tree);
    once.HandOutOpen(GetParam().names);
    const XmlPartsOnDisk aside(tree, app.path().wstring());
    ASSERT_TRUE(tree.Load(path.wstring()));
    const XmlNode* projects = XmlNode::FindChild(tree.root, L"info");
    ASSERT_NE(projects, nullptr);
    projects = XmlNode::Next(projects);
    ASSERT_EQ(XmlNode::GetName(projects), L"projects");
    const XmlNode* project = XmlNode::FirstChild(projects);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(XmlNode::GetAttribute(project, "type"), L"solar");
    int items = 0, joints = 0;
    for (XmlNode* list = XmlNode::FirstChild(project); list; list = XmlNode::Next(list)) {
        const std::wstring name = XmlNode::GetName(list);
        for (XmlNode* child = XmlNode::FirstChild(list); child; child = XmlNode::Next(child)) {
            if (name == L"joints") {
                if (joints == 0) {
                    EXPECT_EQ(madeChildren(list) < kCount, GetParam().handedOpen) << madeChildren(list);
                    if (GetParam().handedOpen) {
                        // A list still being read is not given back.
                        XmlReadOnce::ReleaseRead(list);
                        EXPECT_EQ(XmlNode::GetChildText(child, L"a"), L"0");
                    }
                }
                EXPECT_EQ(XmlNode::GetAttribute(child, "object1"), std::to_wstring(joints) + L",1");
                ++joints;
            } else if (name == L"solarobjects") {
                ++items;
            }
            if (name != L"vars")
                XmlReadOnce::ReleaseRead(child);
        }
    }
    EXPECT_EQ(items, kCount);
    EXPECT_EQ(joints, kCount);
    ASSERT_TRUE(once.Finish());
    ASSERT_TRUE(tree.Save((app.path() / "saved.xml").wstring()));
    tree.Free();
    EXPECT_TRUE(TempAppFolder::read(app.path() / "saved.xml") == savedWhole(path));
}

INSTANTIATE_TEST_SUITE_P(Names, XmlOpenLists, testing::ValuesIn(kOpenListCases),
                         [](const testing::TestParamInfo<OpenListCase>& info) { return info.param.name; });

// A list handed out open that breaks halfway ends its walk there, and the file is refused when the
// rest is read, with the messages of the file read whole.
TEST_F(XmlFixture, OpenListBrokenHalfwayIsRefusedWhenFinished)
{
    constexpr int kCount = 30000;
    const auto path = app.write("broken-list.xml", listsDocument(kCount, "        <joint><a>1</b></joint>\n"));
    XmlTree tree;
    XmlReadOnce once(tree);
    once.HandOutOpen({"projects", "project", "joints"});
    ASSERT_TRUE(tree.Load(path.wstring()));
    const XmlNode* project = XmlNode::FirstChild(XmlNode::Next(XmlNode::FirstChild(tree.root)));
    ASSERT_NE(project, nullptr);
    const XmlNode* joints = XmlNode::Next(XmlNode::Next(XmlNode::FirstChild(project)));
    ASSERT_EQ(XmlNode::GetName(joints), L"joints");
    int walked = 0;
    for (XmlNode* child = XmlNode::FirstChild(joints); child; child = XmlNode::Next(child))
        ++walked;
    // The joints before the break, as far as the parser handed them over; none past it.
    EXPECT_GT(walked, 0);
    EXPECT_LE(walked, kCount / 2);
    EXPECT_EQ(XmlNode::Next(joints), nullptr);
    ui.messages.clear();
    EXPECT_FALSE(once.Finish());
    EXPECT_EQ(tree.doc, nullptr);
    const auto refused = messages();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_NE(refused[1].find(L"broken-list.xml"), std::wstring::npos);
    ui.messages.clear();
    XmlTree whole;
    EXPECT_FALSE(whole.Load(path.wstring()));
    EXPECT_EQ(messages(), refused);
}

// A reader gives back what it has read only while the tree's owner reads it once; the element
// keeps its attributes and line.
TEST_F(XmlFixture, ReleaseReadFreesOnlyTreesReadOnce)
{
    const std::string text = "<r>\n<item id=\"4\"><a>1</a><b>2</b></item>\n</r>";
    for (const bool once : {false, true}) {
        XmlTree tree;
        std::unique_ptr<XmlReadOnce> readOnce(once ? new XmlReadOnce(tree) : nullptr);
        ASSERT_TRUE(parse(tree, text));
        XmlNode* item = XmlNode::FindChild(tree.root, L"item");
        ASSERT_NE(item, nullptr);
        XmlReadOnce::ReleaseRead(item);
        EXPECT_EQ(XmlNode::ChildCount(item), once ? 0 : 2);
        EXPECT_EQ(XmlNode::GetAttribute(item, "id"), L"4");
        EXPECT_EQ(xmlGetLineNo(XmlNode::Raw(item)), 2);
        readOnce.reset();
        // Once the owner's reading has ended, nothing more is given back.
        XmlNode* root = tree.root;
        XmlReadOnce::ReleaseRead(root);
        EXPECT_EQ(XmlNode::ChildCount(root), 1);
        tree.Free();
    }
    // A built tree is never given back by readers.
    XmlTree built;
    const XmlReadOnce readOnce(built);
    ASSERT_NE(built.New("r"), nullptr);
    XmlNode* item = XmlNode::AddChildUtf8(built.root, "item", nullptr);
    XmlNode::AddChildInt(item, "a", 1);
    XmlReadOnce::ReleaseRead(item);
    EXPECT_EQ(XmlNode::ChildCount(item), 1);
    built.FreeBuilt();
}
