// Lookups of placed items, deletion with attached accessories, the quote keys and matching, the
// bill-of-materials price and UndoubleQuotes.

#include "document/ProjectTestSupport.h"

#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/ObjectLookup.h"

namespace
{

using namespace projtest;

// Checks what SolarDoc's static functions do with the items placed in one document. SetUp fills a
// small catalogue, add places an item from it by name, and attach joins an accessory to a host.
// The tests then set ids, variables or joints on the placed items and look at the results of
// lookups, deletions, quote matching and price sums. UndoubleQuotes is tested apart at the end,
// from a table of texts, and needs no document.
class LookupTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        AddFlueItem(L"Boiler", L"PYRX_BOILER", L"(F)");
        // The chimney is the item with three connection points, indices 0 to 2; the deletion test
        // with three joints uses them all.
        AddFlueItem(L"Chimney", L"PYRX_CHIMNEY", L"(M,F,M)");
        AddFlueItem(L"Pipe", L"PYRX_CONN_PIPE", L"(M,F)");
        AddFlueItem(L"Bracket", L"ACCESSORY", L"(F)", L"ACCESSORY");
        FinishCatalogue();
    }
    SolarObject* add(const std::wstring& name)
    {
        SolarObject* item = sub.AddSolarObject(QueryByName(name), L"");
        // ASSERT_NE cannot stand in a function that returns a value, so a failed placement is
        // reported here and the null still goes back to the caller.
        EXPECT_NE(item, nullptr) << WideToUtf8(name);
        return item;
    }
    // An accessory joint between host point group g and the accessory's group 0.
    static void attach(SolarObject* host, int g, SolarObject* accessory)
    {
        Connection* a = host->object->AddAccessoryConnection(g);
        Connection* b = accessory->object->AddAccessoryConnection(0);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(a && b);
        b->CreateJoint(a);
    }
    SolarDoc sub{nullptr, L"pyr-x", L"3d", L"Home", L"G"};
};

TEST_F(LookupTest, NextIdFollowsTheLargestId)
{
    // With no items the first id is 1.
    EXPECT_EQ(SolarDoc::NextObjectId(&sub), 1);
    SolarObject* a = add(L"Boiler");
    SolarObject* b = add(L"Boiler");
    SolarObject* c = add(L"Boiler");
    a->id = 1;
    b->id = 5;
    c->id = 3;
    // The ids 1, 5, 3 are out of order on purpose: counting the items or taking the last id would
    // give 4, the largest id gives 6.
    EXPECT_EQ(SolarDoc::NextObjectId(&sub), 6);
    EXPECT_EQ(SolarDoc::FindObjectById(&sub, 5), b);
    EXPECT_EQ(SolarDoc::FindObjectById(&sub, 4), nullptr);
}

TEST_F(LookupTest, FindByVariableAppendsUnlessCleared)
{
    SolarObject* boiler = add(L"Boiler");
    SolarObject* chimney = add(L"Chimney");
    // The list starts with an item that does not match, so the two calls differ: appending keeps
    // the chimney in front of the boiler, clearing drops it.
    std::vector<SolarObject*> out{chimney};
    SolarDoc::FindObjectsByVar(&sub, L"GROUP", L"PYRX_BOILER", out, false);
    EXPECT_EQ(out, (std::vector<SolarObject*>{chimney, boiler}));
    SolarDoc::FindObjectsByVar(&sub, L"GROUP", L"PYRX_BOILER", out, true);
    EXPECT_EQ(out, std::vector<SolarObject*>{boiler});
    // The value is compared with its case, so the lower-case group counts no item.
    EXPECT_EQ(SolarDoc::CountObjectsByVar(&sub, L"GROUP", L"pyrx_boiler"), 0);
}

// The variable of the item that plays a role: the first such item in list order, the role's value
// matched exactly, a missing result variable added empty.
TEST_F(LookupTest, GroupObjectVarReadsTheFirstItemPlayingTheRole)
{
    EXPECT_EQ(SolarDoc::GetGroupObjectVar(&sub, L"SOLAR_TYPE", L"BUILDING_HEATING", L"enableCalcSolar"), L"");
    SolarObject* other = add(L"Chimney");
    SolarObject* first = add(L"Boiler");
    SolarObject* second = add(L"Boiler");
    // The chimney comes first in the list and has the result variable but not the role, so OTHER
    // must never be returned.
    other->varsDbObj.Set(L"enableCalcSolar", L"OTHER");
    // The role is looked up in the model's variables (object->vars), while the result is read from
    // the item's varsDbObj.
    first->object->vars.Set(L"SOLAR_TYPE", L"BUILDING_HEATING");
    first->varsDbObj.Set(L"enableCalcSolar", L"FALSE");
    second->object->vars.Set(L"SOLAR_TYPE", L"BUILDING_HEATING");
    second->varsDbObj.Set(L"enableCalcSolar", L"TRUE");
    // Both variable names are given in another case and still match; the next call changes the
    // case of the role's value and finds nothing.
    EXPECT_EQ(SolarDoc::GetGroupObjectVar(&sub, L"solar_type", L"BUILDING_HEATING", L"ENABLECALCSOLAR"), L"FALSE");
    EXPECT_EQ(SolarDoc::GetGroupObjectVar(&sub, L"SOLAR_TYPE", L"building_heating", L"enableCalcSolar"), L"");
    EXPECT_FALSE(first->varsDbObj.Contains(L"missingVar"));
    EXPECT_EQ(SolarDoc::GetGroupObjectVar(&sub, L"SOLAR_TYPE", L"BUILDING_HEATING", L"missingVar"), L"");
    EXPECT_TRUE(first->varsDbObj.Contains(L"missingVar"));
    // The second boiler plays the role too, but the search stops at the first, so only that one
    // gains the empty variable.
    EXPECT_FALSE(second->varsDbObj.Contains(L"missingVar"));
    EXPECT_EQ(SolarDoc::FindObjectByModel(&sub, second->object), second);
}

TEST_F(LookupTest, DeletingAHostDeletesItsAccessoriesButNotTheOtherWayRound)
{
    SolarObject* chimney = add(L"Chimney");
    SolarObject* bracket1 = add(L"Bracket");
    SolarObject* bracket2 = add(L"Bracket");
    SolarObject* boiler = add(L"Boiler");
    attach(chimney, 0, bracket1);
    attach(chimney, 1, bracket2);
    // The selected bracket is later deleted only through its host, which shows that such a
    // deletion also clears the selection.
    SolarDoc::SelectObject(&sub, bracket1);

    ASSERT_TRUE(SolarDoc::DeleteObject(&sub, bracket2, true));
    EXPECT_EQ(sub.items.size(), 3u);
    EXPECT_NE(chimney->object, nullptr);

    // One call removes the chimney and bracket1, from the item list and from the scene, leaving
    // the boiler alone in both.
    ASSERT_TRUE(SolarDoc::DeleteObject(&sub, chimney, true));
    EXPECT_EQ(sub.items, std::vector<SolarObject*>{boiler});
    EXPECT_TRUE(sub.selectedItems.empty());
    EXPECT_EQ(sub.scene.objects.size(), 1u);
}

TEST_F(LookupTest, DeletingWithCheckRefusesAnItemJoinedAtThreePoints)
{
    SolarObject* chimney = add(L"Chimney");
    SolarObject* up = add(L"Chimney");
    SolarObject* down = add(L"Chimney");
    SolarObject* pipe = add(L"Pipe");
    Connection::Connect(&up->object->connections[0], &chimney->object->connections[1]);
    Connection::Connect(&chimney->object->connections[0], &down->object->connections[1]);
    Connection::Connect(&chimney->object->connections[2], &pipe->object->connections[1]);
    ASSERT_EQ(chimney->object->CountJoinedConnections(), 3);
    // The refusal must leave all four items in place. Without the check the same chimney goes, and
    // the pipe's connection is left with no partner.
    EXPECT_FALSE(SolarDoc::DeleteObject(&sub, chimney, true));
    EXPECT_EQ(sub.items.size(), 4u);
    EXPECT_TRUE(SolarDoc::DeleteObject(&sub, chimney, false));
    EXPECT_EQ(sub.items.size(), 3u);
    EXPECT_EQ(pipe->object->connections[1].GetPartner(), nullptr);
}

TEST_F(LookupTest, QuoteMatchingUsesTheCachedKeys)
{
    SolarObject* a = add(L"Boiler");
    SolarObject* b = add(L"Boiler");
    a->varsDbObj.Set(L"MANUFACTURER", L"Maker");
    a->varsDbObj.Set(L"GROUP", L"PYRX_BOILER");
    a->varsDbObj.Set(L"SOLAR_TYPE", L"T1");
    b->varsDbObj.Set(L"MANUFACTURER", L"Other");
    b->varsDbObj.Set(L"GROUP", L"PYRX_BOILER");
    a->object->defined = true;
    // The keys are cached after the variables are set and before the first lookup, which works
    // from the cached values.
    ASSERT_TRUE(SolarDoc::CacheQuoteKeys(&sub));
    // This test sets no SOLAR_TYPE on b: its cached type is empty, and the variable exists once
    // the keys are cached.
    EXPECT_EQ(b->keyType, L"");
    EXPECT_TRUE(b->varsDbObj.Contains(L"SOLAR_TYPE"));

    std::vector<SolarObject*> out;
    // Without an output list the call returns false.
    EXPECT_FALSE(SolarDoc::FindQuoteObjects(&sub, nullptr, L"Maker", L"", L"", L"PYRX_BOILER"));
    // The manufacturer may come in either of two arguments; here the second one finds a. The empty
    // type does not filter, though a has T1.
    SolarDoc::FindQuoteObjects(&sub, &out, L"", L"Maker", L"", L"PYRX_BOILER");
    EXPECT_EQ(out, std::vector<SolarObject*>{a});
    // The list still holds a from the previous call, so an empty result also shows that each call
    // starts it afresh.
    SolarDoc::FindQuoteObjects(&sub, &out, L"Maker", L"", L"T2", L"PYRX_BOILER");
    EXPECT_TRUE(out.empty());
    // The group fits both items, but with neither manufacturer given nothing matches.
    SolarDoc::FindQuoteObjects(&sub, &out, L"", L"", L"", L"PYRX_BOILER");
    EXPECT_TRUE(out.empty());
    SolarDoc::FindQuoteObjects(&sub, &out, L"Other", L"", L"", L"");
    EXPECT_TRUE(out.empty());
    // b is not defined: only a batch run quotes it.
    SolarDoc::FindQuoteObjects(&sub, &out, L"Other", L"", L"", L"PYRX_BOILER");
    EXPECT_TRUE(out.empty());
    BatchMode = true;
    SolarDoc::FindQuoteObjects(&sub, &out, L"Other", L"", L"", L"PYRX_BOILER");
    EXPECT_EQ(out, std::vector<SolarObject*>{b});
}

TEST_F(LookupTest, BillOfMaterialsPriceSumsQuantityTimesPrice)
{
    auto accessory = [&](const std::wstring& name, const wchar_t* qty, const wchar_t* catalogName) {
        std::vector<std::pair<std::wstring, std::wstring>> vars{
            {L"NAME", name}, {L"GROUP", L"ACCESSORY"}, {L"SERIE", L"KIT"}};
        // A null leaves the variable out altogether, which is not the same as a quantity of 0: a
        // missing quantity counts as one, a 0 adds nothing.
        if (qty)
            vars.emplace_back(L"DIBA_QTY", qty);
        if (catalogName)
            vars.emplace_back(L"NAME_DBCATALOG", catalogName);
        AddItem(vars);
    };
    accessory(L"Two brackets", L"2", L"Bracket article");
    accessory(L"One cap", nullptr, L"Cap article");
    accessory(L"Nothing", L"0", L"Cap article");
    accessory(L"Unnamed", L"3", nullptr);
    // An accessory finds its price through NAME_DBCATALOG, which must equal the NAME of an article
    // in the catalog table.
    AddItem({{L"NAME", L"Bracket article"}, {L"PRICE", L"12.5"}}, L"catalog");
    AddItem({{L"NAME", L"Cap article"}, {L"PRICE", L"30"}}, L"catalog");
    // 2 x 12.5 for the brackets plus 1 x 30 for the cap gives 55. The accessory with quantity 0
    // and the one without an article add nothing.
    EXPECT_NEAR(SolarDoc::CalcDibaPrice(&sub, L"KIT"), 2 * 12.5 + 30, 1e-9);
    // An empty series falls back on the project's offer_type: unset it gives 0, and set to KIT it
    // gives the same 55.
    EXPECT_NEAR(SolarDoc::CalcDibaPrice(&sub, L""), 0, 1e-12);
    sub.projectVars.Set(L"offer_type", L"KIT");
    EXPECT_NEAR(SolarDoc::CalcDibaPrice(&sub, L""), 55, 1e-9);
    // The prices are in another table, so the call must leave objects as the current one.
    EXPECT_EQ(TheCommonDb().currentTable, L"objects");
    // To the cent at any size: 3 x 199,999.99 = 599,999.97 (single precision: 599,999.95).
    AddItem({{L"NAME", L"Three boilers"},
             {L"GROUP", L"ACCESSORY"},
             {L"SERIE", L"BIG"},
             {L"DIBA_QTY", L"3"},
             {L"NAME_DBCATALOG", L"Boiler article"}});
    AddItem({{L"NAME", L"Boiler article"}, {L"PRICE", L"199999.99"}}, L"catalog");
    // Compared exactly, unlike the sums above, so that an error far below a cent also fails.
    EXPECT_EQ(SolarDoc::CalcDibaPrice(&sub, L"BIG"), 599999.97);
}

struct QuoteTextCase {
    const char* name;
    const wchar_t* text;
    const wchar_t* expected;
};

class UndoubleQuotesTest : public ::testing::TestWithParam<QuoteTextCase>
{
};

TEST_P(UndoubleQuotesTest, PairsBecomeOne)
{
    EXPECT_EQ(UndoubleQuotes(GetParam().text), GetParam().expected);
}

// Pairs are taken from left to right and the result is not scanned again: three quotes are one
// pair and a single one, giving two, and four are two pairs, also giving two.
const QuoteTextCase kQuoteTexts[] = {
    {"Pair", L"a\"\"b", L"a\"b"},
    {"ThreeInARowBecomeTwo", L"\"\"\"", L"\"\""},
    {"Single", L"\"x\"", L"\"x\""},
    {"FourBecomeTwo", L"\"\"\"\"", L"\"\""},
    {"Empty", L"", L""},
};

INSTANTIATE_TEST_SUITE_P(Texts, UndoubleQuotesTest, ::testing::ValuesIn(kQuoteTexts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
