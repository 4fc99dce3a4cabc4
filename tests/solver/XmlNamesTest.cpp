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
