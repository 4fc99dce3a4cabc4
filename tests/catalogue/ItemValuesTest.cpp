// What a catalogue item brings to an item of a design: its properties under the keys its page and
// the calculations read (the catalogue spells every name in upper case), every value an item lacks
// when it is made, and another model's values over the item's when the designer swaps the model,
// keeping what the model does not define.

#include "TestSupport.h"

#include "catalogue/CommonDb.h"
#include "catalogue/ItemValues.h"
#include "catalogue/SpreadsheetReader.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/Xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

Vars Make(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries)
{
    Vars v;
    for (const auto& [name, value] : entries) {
        v.names.emplace_back(name);
        v.values.emplace_back(value);
    }
    return v;
}

std::vector<std::pair<std::wstring, std::wstring>> Entries(const Vars& v)
{
    std::vector<std::pair<std::wstring, std::wstring>> out;
    for (size_t i = 0; i < v.names.size(); ++i)
        out.emplace_back(v.names[i], v.values[i]);
    return out;
}

// The key the readers read, per page kind: the catalogue's upper case where they read it so.
struct KeyCase {
    const wchar_t* kind;
    const wchar_t* catalogue;
    const wchar_t* expected;
};

TEST(DesignKey, IsTheSpellingThePageOfTheItemsKindReads)
{
    const KeyCase cases[] = {
        // A solar or heated building's page: its place and design temperature in lower case.
        {L"Building_heating", L"PROJ_TEMP", L"proj_temp"},
        {L"Building_heating", L"TOWN", L"town"},
        {L"Building", L"STATE", L"state"},
        {L"Building_heating", L"SUP_EDIFICIO", L"SUP_EDIFICIO"},
        // A flue building's page reads the design temperature and altitude in upper case, its
        // place in lower case.
        {L"Pyrx_Building", L"PROJ_TEMP", L"PROJ_TEMP"},
        {L"Pyrx_Building", L"SEA_LEVEL", L"SEA_LEVEL"},
        {L"Pyrx_Building", L"TOWN", L"town"},
        // A hot-water load's figures as its page and the run read them.
        {L"Acs", L"TEMPACS", L"tempACS"},
        {L"Acs", L"TEMPAFREDDA", L"tempAfredda"},
        {L"Acs", L"NUMEROUNITA", L"numerounita"},
        {L"Acs", L"GENNAIO", L"gennaio"},
        {L"Acs", L"FRAZIONEF", L"frazioneF"},
        // A name no reader spells otherwise keeps the catalogue's spelling; any spelling of a known
        // name gives the one key.
        {L"SolarColl", L"AREA_ABSOR", L"AREA_ABSOR"},
        {L"SolarColl", L"InclinazColl1", L"inclinazColl1"},
        {L"", L"PROJ_TEMP", L"proj_temp"},
        {L"", L"", L""},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(DesignKey(c.kind, c.catalogue), c.expected) << WideToUtf8(c.kind) << " " << WideToUtf8(c.catalogue);
}

TEST(DesignValues, GiveTheCatalogueItemsPropertiesUnderTheKeysOfItsKind)
{
    // The heated building as the built catalogue holds it (upper-case names, its page kind).
    const Vars catalogue = Make({{L"NAME", L"Edificio riscaldato"},
                                 {L"SOLAR_WIZ_CALC", L"Building_heating"},
                                 {L"STATE", L"Italia"},
                                 {L"TOWN", L"Milano"},
                                 {L"SUP_EDIFICIO", L"2000"},
                                 {L"PROJ_TEMP", L"268.15"},
                                 {L"POW_HEAT", L"56696"},
                                 {L"FRAZIONEF", L"30"}});
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {{L"NAME", L"Edificio riscaldato"},
                                                                         {L"SOLAR_WIZ_CALC", L"Building_heating"},
                                                                         {L"state", L"Italia"},
                                                                         {L"town", L"Milano"},
                                                                         {L"SUP_EDIFICIO", L"2000"},
                                                                         {L"proj_temp", L"268.15"},
                                                                         {L"POW_HEAT", L"56696"},
                                                                         {L"frazioneF", L"30"}};
    EXPECT_EQ(Entries(DesignValues(catalogue)), expected);

    // The flue building's page reads its design temperature in upper case.
    const Vars flue = Make({{L"SOLAR_WIZ_CALC", L"Pyrx_Building"}, {L"TOWN", L"Milano"}, {L"PROJ_TEMP", L"268.15"}});
    const std::vector<std::pair<std::wstring, std::wstring>> flueExpected = {
        {L"SOLAR_WIZ_CALC", L"Pyrx_Building"}, {L"town", L"Milano"}, {L"PROJ_TEMP", L"268.15"}};
    EXPECT_EQ(Entries(DesignValues(flue)), flueExpected);

    // Two spellings of one name make one entry, with the value read last; empty names are left out.
    const Vars twice = Make({{L"TOWN", L"Milano"}, {L"", L"x"}, {L"town", L"Aosta"}});
    const std::vector<std::pair<std::wstring, std::wstring>> once = {{L"town", L"Aosta"}};
    EXPECT_EQ(Entries(DesignValues(twice)), once);
}

TEST(TakeLackingValues, AddsWhatTheItemLacksAndKeepsWhatItHolds)
{
    Vars own = Make({{L"TOWN", L"Aosta"}, {L"POW_HEAT", L""}, {L"inclinazColl1", L"30"}});
    const Vars design =
        Make({{L"town", L"Milano"}, {L"POW_HEAT", L"56696"}, {L"SUP_EDIFICIO", L"2000"}, {L"proj_temp", L"268.15"}});
    EXPECT_EQ(TakeLackingValues(own, design), 2);
    // The held town (another spelling) and the empty power are the item's; the area and the design
    // temperature it lacked are appended under their design keys.
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {{L"TOWN", L"Aosta"},
                                                                         {L"POW_HEAT", L""},
                                                                         {L"inclinazColl1", L"30"},
                                                                         {L"SUP_EDIFICIO", L"2000"},
                                                                         {L"proj_temp", L"268.15"}};
    EXPECT_EQ(Entries(own), expected);
    EXPECT_EQ(TakeLackingValues(own, design), 0);
}

TEST(TakeModelValues, ReplacesWhatTheModelDefinesAndKeepsTheRest)
{
    // A collector of the field at 45 degrees facing south, 2 of them, swapped for another model.
    Vars own = Make({{L"NAME", L"SOLIS F20"},
                     {L"AREA_ABSOR", L"1.8"},
                     {L"inclinazColl1", L"45"},
                     {L"supAngAzim1", L"0"},
                     {L"numColl1", L"2"},
                     {L"area_lorda", L"2.0"}});
    const Vars f25 =
        Make({{L"NAME", L"SOLIS F25"}, {L"AREA_ABSOR", L"2.3"}, {L"AREA_LORDA", L"2.5"}, {L"HEIGHT", L"2"}});
    TakeModelValues(own, f25, true);
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"NAME", L"SOLIS F25"}, {L"AREA_ABSOR", L"2.3"}, {L"inclinazColl1", L"45"}, {L"supAngAzim1", L"0"},
        {L"numColl1", L"2"},     {L"AREA_LORDA", L"2.5"}, {L"HEIGHT", L"2"}};
    EXPECT_EQ(Entries(own), expected);

    // Two spellings of a name the model defines become one entry under its key.
    Vars spelt = Make({{L"TOWN", L"Aosta"}, {L"x", L"1"}, {L"town", L"Aosta"}});
    TakeModelValues(spelt, Make({{L"town", L"Milano"}}), false);
    const std::vector<std::pair<std::wstring, std::wstring>> one = {{L"town", L"Milano"}, {L"x", L"1"}};
    EXPECT_EQ(Entries(spelt), one);
}

// A flue pipe of 2.5 m rise and 3 m length swapped for a pipe of another diameter, whose catalogue
// item starts a pipe at 1 m and 1.5 m: the design's lengths stay, the diameter is the new model's;
// an item without a length of its own takes the catalogue's starting one.
TEST(TakeModelValues, ADuctsLengthsAreTheDesignsNotTheModels)
{
    const Vars dn100 =
        Make({{L"NAME", L"Canale DN 100"}, {L"ALTEZZA", L"1"}, {L"SVILUPPO", L"1.5"}, {L"DIAM_INT", L"0.1"}});
    Vars pipe = Make({{L"NAME", L"Canale DN 80"}, {L"ALTEZZA", L"2.5"}, {L"SVILUPPO", L"3"}, {L"DIAM_INT", L"0.08"}});
    TakeModelValues(pipe, dn100, true);
    const std::vector<std::pair<std::wstring, std::wstring>> kept = {
        {L"NAME", L"Canale DN 100"}, {L"ALTEZZA", L"2.5"}, {L"SVILUPPO", L"3"}, {L"DIAM_INT", L"0.1"}};
    EXPECT_EQ(Entries(pipe), kept);

    Vars unsized = Make({{L"NAME", L"Canale DN 80"}, {L"ALTEZZA", L""}});
    TakeModelValues(unsized, dn100, true);
    EXPECT_EQ(*unsized.FindNoCase(L"ALTEZZA"), L"1");
    EXPECT_EQ(*unsized.FindNoCase(L"SVILUPPO"), L"1.5");

    // Without keeping the design's choices (an item's own values over its catalogue item's in a
    // calculation's entry) every value given is taken.
    Vars entry = Make({{L"ALTEZZA", L"2.5"}});
    TakeModelValues(entry, dn100, false);
    EXPECT_EQ(*entry.FindNoCase(L"ALTEZZA"), L"1");
}

// Another model chosen drops what only the old model defined (a mixture's name when water is
// chosen), and keeps what neither defines.
TEST(TakeModelValues, WhatOnlyTheOldModelDefinedGoesWithIt)
{
    const Vars mixture = Make({{L"NAME", L"Glicole 30%"}, {L"LIQUID_MIX", L"Glicole"}, {L"DENSITY", L"1030"}});
    const Vars water = Make({{L"NAME", L"Acqua"}, {L"DENSITY", L"998"}});
    Vars fluid =
        Make({{L"NAME", L"Glicole 30%"}, {L"LIQUID_MIX", L"Glicole"}, {L"DENSITY", L"1030"}, {L"NOPREV", L"1"}});
    TakeModelValues(fluid, water, true, &mixture);
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"NAME", L"Acqua"}, {L"DENSITY", L"998"}, {L"NOPREV", L"1"}};
    EXPECT_EQ(Entries(fluid), expected);
}

TEST(TakeModelValues, AnotherBuildingKeepsThePlaceOfTheItemWhereItNamesATown)
{
    const Vars heated = Make({{L"NAME", L"Edificio riscaldato"},
                              {L"state", L"Italia"},
                              {L"town", L"Milano"},
                              {L"proj_temp", L"268.15"},
                              {L"SUP_EDIFICIO", L"2000"}});
    // Placed in Aosta (design temperature -10 C): the place stays, the model's area comes.
    Vars placed = Make({{L"NAME", L"Edificio residenziale"},
                        {L"state", L"Italia"},
                        {L"country", L"AO"},
                        {L"town", L"Aosta"},
                        {L"proj_temp", L"263.15"},
                        {L"SUP_EDIFICIO", L"120"}});
    TakeModelValues(placed, heated, true);
    const std::vector<std::pair<std::wstring, std::wstring>> kept = {
        {L"NAME", L"Edificio riscaldato"}, {L"state", L"Italia"},     {L"country", L"AO"}, {L"town", L"Aosta"},
        {L"proj_temp", L"263.15"},         {L"SUP_EDIFICIO", L"2000"}};
    EXPECT_EQ(Entries(placed), kept);

    // An item without a town of its own (or blank) takes the model's place.
    Vars nowhere = Make({{L"town", L" "}});
    TakeModelValues(nowhere, heated, true);
    EXPECT_EQ(*nowhere.FindNoCase(L"town"), L"Milano");
    EXPECT_EQ(*nowhere.FindNoCase(L"proj_temp"), L"268.15");
}

TEST(IsDesignChoice, NamesADuctsLengthsAFieldsOrientationAndAPlace)
{
    for (const wchar_t* key : {L"ALTEZZA", L"sviluppo", L"SPOST", L"QTYELEM_C2", L"inclinazColl1", L"supAngAzim1",
                               L"numColl1", L"MAXNUMCOLL", L"town", L"proj_temp"})
        EXPECT_TRUE(IsDesignChoice(key)) << WideToUtf8(key);
    for (const wchar_t* key : {L"NAME", L"DIAM_INT", L"AREA_ABSOR", L"SUP_EDIFICIO", L"POW_HEAT", L"MAX_SERIE"})
        EXPECT_FALSE(IsDesignChoice(key)) << WideToUtf8(key);
}

TEST(IsPlaceKey, NamesTheColumnsOfTheTownsTableAndTheTownsClimate)
{
    for (const wchar_t* key :
         {L"state", L"COUNTRY", L"town", L"proj_temp", L"PROJ_TEMP", L"sea_level", L"latitude", L"Tmed", L"gradi_g"})
        EXPECT_TRUE(IsPlaceKey(key)) << WideToUtf8(key);
    for (const wchar_t* key : {L"NAME", L"SUP_EDIFICIO", L"POW_HEAT", L"UG", L"TEMP_EDIFICIO", L"towns", L""})
        EXPECT_FALSE(IsPlaceKey(key)) << WideToUtf8(key);
}

// The cell ids of a page definition.
std::set<std::wstring> PageCellIds(const fs::path& form)
{
    std::set<std::wstring> ids;
    XmlTree tree;
    if (!tree.Load(form.wstring()))
        return ids;
    std::vector<XmlNode*> stack{tree.root};
    while (!stack.empty()) {
        XmlNode* node = stack.back();
        stack.pop_back();
        for (XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
            if (!XmlNode::IsElement(child))
                continue;
            if (XmlNode::GetName(child) == L"cell") {
                const std::wstring id = XmlNode::GetAttribute(child, "id");
                if (!id.empty())
                    ids.insert(id);
            }
            stack.push_back(child);
        }
    }
    tree.Free();
    return ids;
}

// Over the shipped data: every property of a shipped item that its kind's page shows is given
// under the page cell's own id, and every property the workbooks write in a spelling other than
// upper case (the spelling the calculations and files use) keeps that spelling where no page of
// its kind reads it otherwise. A page or a workbook column added with a spelling of its own fails
// here until its key is known.
TEST(DesignKey, EveryShippedPageCellAndWorkbookSpellingIsKnown)
{
    const fs::path data = fs::path(TOVRA_SOURCE_DIR) / "Data";
    std::map<std::wstring, std::set<std::wstring>> pages; // kind -> its page's cell ids
    for (const auto& entry : fs::directory_iterator(data / "Gui" / "DlgObjType"))
        if (entry.path().extension() == ".xml")
            pages[Utf8ToWide(entry.path().stem().string())] = PageCellIds(entry.path());
    ASSERT_GE(pages.size(), 20u);

    int checked = 0;
    for (const auto& maker : fs::directory_iterator(data / "Manufacturers")) {
        const fs::path book = maker.path() / "DbObjects.xml";
        if (!fs::exists(book))
            continue;
        Worksheets sheets;
        ASSERT_TRUE(XmlWorksheet::ReadWorkbook(sheets, book.wstring())) << book;
        for (const auto& sheet : sheets) {
            int kindColumn = -1;
            for (size_t c = 0; c < sheet->columnNames.size(); ++c)
                if (sheet->columnNames[c] == L"SOLAR_WIZ_CALC")
                    kindColumn = static_cast<int>(c);
            for (int row = 0; row < sheet->rowCount; ++row) {
                const std::wstring kind = kindColumn >= 0 ? sheet->Cell(row, kindColumn) : std::wstring();
                const auto page = pages.find(kind);
                for (size_t c = 0; c < sheet->columnNames.size(); ++c) {
                    const std::wstring title = sheet->columnNames[c].substr(0, sheet->columnNames[c].find(L' '));
                    if (sheet->Cell(row, static_cast<int>(c)).empty() || title.empty())
                        continue;
                    std::wstring expected = title == ToUpper(title) ? std::wstring() : title;
                    if (page != pages.end())
                        for (const std::wstring& id : page->second)
                            if (EqualsNoCase(id, title))
                                expected = id;
                    if (expected.empty())
                        continue;
                    ++checked;
                    EXPECT_EQ(DesignKey(kind, ToUpper(title)), expected)
                        << WideToUtf8(book.wstring()) << " sheet " << WideToUtf8(sheet->name) << " kind "
                        << WideToUtf8(kind);
                }
            }
        }
    }
    EXPECT_GT(checked, 50);
}

} // namespace
