// Variable names that are not XML names (shaft walls "1_SHAPE", internal "0_" values) reach the
// library's own readers under their names, in memory and through a saved file.

#include "core/Vars.h"
#include "core/Xml.h"
#include "solver/api/XmlRead.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(LibraryXmlNames, EscapedNamesReadBackAsWritten)
{
    testsupport::TempAppFolder app;
    Vars wall;
    wall.Set(L"N_WALL", L"1");
    wall.Set(L"1_SHAPE", L"CIRCLE");
    wall.Set(L"0_TEMP", L"293.15");

    XmlTree tree;
    XmlNode* root = tree.New("object");
    ASSERT_TRUE(wall.WriteXml(root));
    const XmlNode* shape = dravix::xml::FindChild(tree.root, L"1_SHAPE");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(dravix::xml::GetName(shape), L"1_SHAPE");
    EXPECT_EQ(dravix::xml::GetText(shape), L"CIRCLE");
    ASSERT_TRUE(tree.Save(L"export.xml"));
    tree.FreeBuilt();

    XmlTree loaded;
    ASSERT_TRUE(loaded.Load(L"export.xml"));
    const XmlNode* temp = dravix::xml::FindChild(loaded.root, L"0_TEMP");
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(dravix::xml::GetText(temp), L"293.15");
    loaded.Free();
}

// Names and texts as the library reads them: escapes "_xHHHH_" decoded, UTF-8 converted, the two
// characters backslash and n made a line break; plain ASCII ones as they are.
TEST(LibraryXmlNames, NamesAndTextsOfEveryKindReadAsWritten)
{
    const std::string text = "<vars><A>plain</A><_x0031__SHAPE>x</_x0031__SHAPE><Nome>caff\xC3\xA8</Nome>"
                             "<T1>a\\nb</T1><T2>a\\b</T2><X_y>v_x</X_y><Citt\xC3\xA0>1</Citt\xC3\xA0>"
                             "<a_xyz>2</a_xyz><E/></vars>";
    XmlTree tree;
    ASSERT_TRUE(tree.Parse(text.data(), static_cast<int>(text.size())));
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"A", L"plain"},  {L"1_SHAPE", L"x"}, {L"Nome", L"caff\u00E8"}, {L"T1", L"a\nb"}, {L"T2", L"a\\b"},
        {L"X_y", L"v_x"}, {L"Citt\u00E0", L"1"}, {L"a_xyz", L"2"},     {L"E", L""},
    };
    size_t i = 0;
    for (const XmlNode* child = dravix::xml::FirstChildElement(tree.root); child;
         child = dravix::xml::NextElement(child), ++i) {
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(dravix::xml::GetName(child), expected[i].first);
        EXPECT_EQ(dravix::xml::GetText(child), expected[i].second);
        std::wstring prefixed = L"0_";
        dravix::xml::AppendName(prefixed, child);
        EXPECT_EQ(prefixed, L"0_" + expected[i].first);
    }
    EXPECT_EQ(i, expected.size());
    tree.Free();
}
