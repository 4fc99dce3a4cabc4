// The person form as the person dialog and the persons register show a person: nothing of the
// person shown before stays, and the province and town lists follow the place the form opens with.

#include "TestSupport.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Towns.h"
#include "core/Strings.h"
#include "gridforms/model/GridForm.h"
#include "ui/registers/model/PersonForm.h"

#include <gtest/gtest.h>

using namespace registersui;

namespace
{

// The person form's named cells, as the shipped form names them.
const char* const kPersonForm = R"(<form><grid rowCount="12" colCount="2"><rows/><columns/><cells>
  <cell id="typeAnag" row="1" col="2" type="combobox"/>
  <cell id="ragsocAnag" row="2" col="2"/>
  <cell id="riferimentoAnag" row="3" col="2"/>
  <cell id="statoAnag" row="4" col="2" type="combobox"/>
  <cell id="provAnag" row="5" col="2" type="combobox"/>
  <cell id="locAnag" row="6" col="2" type="combobox"/>
  <cell id="indirizzoAnag" row="7" col="2"/>
  <cell id="capAnag" row="8" col="2"/>
  <cell id="telAnag" row="9" col="2"/>
  <cell id="faxAnag" row="10" col="2"/>
  <cell id="emailAnag" row="11" col="2"/>
  <cell id="webAnag" row="12" col="2"/>
</cells></grid></form>)";

class CountingOwner : public GridOwner
{
  public:
    void OnGridEvent(CGridWnd&, int, GridCell*) override { ++events; }
    int events = 0;
};

class PersonFormTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        LanguageStrings().assign(900, std::wstring());
        for (int id = 891; id <= 896; ++id)
            LanguageStrings()[id] = L"Type " + std::to_wstring(id - 890);
        ASSERT_TRUE(TheCommonDb().Open(WideToUtf8(app.folder() + L"test.db").c_str()));
        ASSERT_TRUE(TheCommonDb().ExecText(kCreateTownsTable));
        // Two states; the province BS exists in both, with different towns.
        for (const char* row : {"'Italia','BS','Brescia'", "'Italia','BS','Desenzano'", "'Italia','MI','Milano'",
                                "'Svizzera','BS','Basilea'", "'Svizzera','ZH','Zurigo'"})
            ASSERT_TRUE(TheCommonDb().Exec(
                (std::string("INSERT INTO towns(state,country,town,latitude,longitude) VALUES (") + row + ",0,0)")
                    .c_str()));
        app.write("PersonDlg.xml", kPersonForm);
        ASSERT_TRUE(form.LoadXml(app.folder() + L"PersonDlg.xml"));
        form.owner = &owner;
    }
    void TearDown() override
    {
        TheCommonDb().Close();
        LanguageStrings().clear();
    }

    std::wstring choices(const std::wstring& id)
    {
        const GridCell* cell = form.FindCell(id);
        const auto& list = form.Table().Style(cell->top, cell->left).choiceList;
        return list ? *list : std::wstring(L"<none>");
    }

    static PersonData Person(const std::wstring& name, const std::wstring& state, const std::wstring& province,
                             const std::wstring& town, const std::wstring& phone)
    {
        PersonData p;
        p.type = 3;
        p.ragioneSociale = name;
        p.residence.state = state;
        p.residence.country = province;
        p.residence.town = town;
        p.contact.phone = phone;
        return p;
    }

    testsupport::TempAppFolder app;
    CGridWnd form;
    CountingOwner owner;
};

TEST_F(PersonFormTest, ASecondPersonShowsItsOwnFieldsNotThoseOfTheFirst)
{
    ShowPersonForm(form, Person(L"Rossi", L"Svizzera", L"BS", L"Basilea", L"111"), TheCommonDb());
    ASSERT_EQ(form.GetValue(L"telAnag"), L"111");
    ASSERT_EQ(form.GetValue(L"locAnag"), L"Basilea");

    PersonData second = Person(L"Bianchi", L"", L"", L"", L"");
    second.type = 1;
    ShowPersonForm(form, second, TheCommonDb());
    EXPECT_EQ(form.GetValue(L"ragsocAnag"), L"Bianchi");
    EXPECT_EQ(form.GetValue(L"typeAnag"), L"Type 1");
    for (const wchar_t* id : {L"provAnag", L"locAnag", L"telAnag", L"riferimentoAnag", L"webAnag"})
        EXPECT_EQ(form.GetValue(id), L"") << WideToUtf8(id);
    // A person without a state shows the first state, and its provinces to choose from.
    EXPECT_EQ(form.GetValue(L"statoAnag"), L"Italia");
    EXPECT_EQ(choices(L"provAnag"), L"BS\nMI\n");
    // Showing changes nothing: the owner (which stores edits into the person) heard nothing.
    EXPECT_EQ(owner.events, 0);
}

TEST_F(PersonFormTest, ProvinceAndTownListsFollowThePlaceTheFormOpensWith)
{
    ShowPersonForm(form, Person(L"Rossi", L"Italia", L"BS", L"Desenzano", L"111"), TheCommonDb());
    EXPECT_EQ(choices(L"statoAnag"), L"Italia\nSvizzera\n");
    EXPECT_EQ(choices(L"provAnag"), L"BS\nMI\n");
    EXPECT_EQ(choices(L"locAnag"), L"Brescia\nDesenzano\n");
    // The values stay those of the person, though other entries come first in the lists.
    EXPECT_EQ(form.GetValue(L"provAnag"), L"BS");
    EXPECT_EQ(form.GetValue(L"locAnag"), L"Desenzano");

    // The same province in another state lists that state's towns.
    ShowPersonForm(form, Person(L"Keller", L"Svizzera", L"BS", L"Basilea", L""), TheCommonDb());
    EXPECT_EQ(choices(L"provAnag"), L"BS\nZH\n");
    EXPECT_EQ(choices(L"locAnag"), L"Basilea\n");
    EXPECT_EQ(owner.events, 0);
}

TEST_F(PersonFormTest, AChosenStateListsItsProvincesAndAChosenProvinceItsTowns)
{
    ShowPersonForm(form, Person(L"Rossi", L"Italia", L"MI", L"Milano", L""), TheCommonDb());
    GridCell* state = form.FindCell(L"statoAnag");
    {
        QuietFill quiet(form);
        form.CellSetValue(*state, L"Svizzera");
    }
    EXPECT_TRUE(FollowPlaceChoice(form, PersonPlaceCells(), L"statoAnag", TheCommonDb()));
    EXPECT_EQ(choices(L"provAnag"), L"BS\nZH\n");
    EXPECT_EQ(form.GetValue(L"provAnag"), L"BS");
    // The towns follow a province choice only.
    EXPECT_EQ(choices(L"locAnag"), L"Milano\n");
    EXPECT_TRUE(FollowPlaceChoice(form, PersonPlaceCells(), L"provAnag", TheCommonDb()));
    EXPECT_EQ(choices(L"locAnag"), L"Basilea\n");
    EXPECT_EQ(form.GetValue(L"locAnag"), L"Basilea");
    // Any other cell is no part of the chain.
    EXPECT_FALSE(FollowPlaceChoice(form, PersonPlaceCells(), L"telAnag", TheCommonDb()));
    EXPECT_EQ(owner.events, 0);
}

} // namespace
