// The project wizard's page storing and the person register changes behind the person dialog.

#include "TestSupport.h"

#include "ui/registers/model/HeaderForms.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/Strings.h"

using namespace registersui;

namespace
{

class HeaderFormsTest : public ::testing::Test
{
  protected:
    void SetUp() override { ThePersonsRegister().clear(); }
    void TearDown() override { ThePersonsRegister().clear(); }
    CellGetter getter()
    {
        return [this](const std::wstring& id) { return cells.count(id) ? cells[id] : std::wstring(); };
    }
    CellSetter setter()
    {
        return [this](const std::wstring& id, const std::wstring& value) { cells[id] = value; };
    }
    PersonData Person(const std::wstring& name, int type)
    {
        PersonData p;
        p.type = type;
        p.ragioneSociale = name;
        p.contact.phone = L"+39 0" + std::to_wstring(type);
        return p;
    }

    testsupport::TempAppFolder app;
    std::map<std::wstring, std::wstring> cells;
};

TEST_F(HeaderFormsTest, PagesStoreTheirCellsIntoTheHeader)
{
    ProjectInfo info;
    info.edificio.place.region = L"Lombardia";
    cells = {{L"codicePrj", L"P-12"},
             {L"descrizionePrj", L"Flue"},
             {L"notePrj", L"n"},
             {L"statoavanzamentoPrj", L"Draft"},
             {L"datacreazionePrj", L"x"},
             {L"nomeEdificio", L"Block A"},
             {L"noteEdificio", L"Roof access from the stairs"},
             {L"responsabileEdificio", L"Arch. Verdi"},
             {L"statoEdificio", L"Italia"},
             {L"provEdificio", L"MI"},
             {L"locEdificio", L"Milano"},
             {L"capEdificio", L"20100"}};
    auto dates = [](const std::wstring& id) { return id == L"datacreazionePrj" ? L"1/2/2026" : L"3/4/2026"; };
    StorePage(kPageProject, info, getter(), dates);
    StorePage(kPageBuilding, info, getter(), dates);
    EXPECT_EQ(info.code, L"P-12");
    EXPECT_EQ(info.description, L"Flue");
    EXPECT_EQ(info.notes, L"n");
    EXPECT_EQ(info.edificio.notes, L"Roof access from the stairs");
    EXPECT_EQ(info.edificio.responsabile, L"Arch. Verdi");
    EXPECT_EQ(info.state, L"Draft");
    EXPECT_EQ(info.creationDate, L"1/2/2026");
    EXPECT_EQ(info.modifiedDate, L"3/4/2026");
    EXPECT_EQ(info.edificio.description, L"Block A");
    // The state in its own field; the region keeps its value.
    EXPECT_EQ(info.edificio.place.state, L"Italia");
    EXPECT_EQ(info.edificio.place.region, L"Lombardia");
    EXPECT_EQ(info.edificio.place.town, L"Milano");

    std::map<std::wstring, std::wstring> shown;
    FillPage(kPageBuilding, info, [&](const std::wstring& id, const std::wstring& v) { shown[id] = v; });
    EXPECT_EQ(shown[L"statoEdificio"], L"Italia");
    EXPECT_EQ(shown.count(L"tipologiaEdificio"), 0u); // empty fields leave their cells
}

TEST_F(HeaderFormsTest, PersonsComeFromTheRegisterByName)
{
    ThePersonsRegister().push_back(Person(L"Studio Rossi", 1));
    ProjectInfo info;
    cells = {{L"progettistaAnag", L"Studio Rossi"}, {L"clienteAnag", L"Unknown Ltd"}};
    StorePage(kPagePersons, info, getter(), getter());
    EXPECT_EQ(info.progettista.ragioneSociale, L"Studio Rossi");
    EXPECT_EQ(info.progettista.contact.phone, L"+39 01");
    EXPECT_EQ(info.cliente.ragioneSociale, L"Unknown Ltd");
    EXPECT_TRUE(info.cliente.contact.phone.empty());

    const PersonRole& installer = PersonRoles()[1];
    EXPECT_TRUE(AssignPerson(info, installer, L"Studio Rossi"));
    EXPECT_EQ(info.installatore.type, 2);
    EXPECT_FALSE(AssignPerson(info, installer, L"Studio Rossi"));
}

TEST_F(HeaderFormsTest, RegisterChangesAreWrittenAndDeletedByIdentity)
{
    std::filesystem::create_directories(app.path() / "Data");
    const std::wstring path = app.folder() + L"Data/Anagrafica.xml";
    PersonsRegister& reg = ThePersonsRegister();
    PersonData* entry = nullptr;
    ASSERT_EQ(StorePerson(reg, entry, Person(L"Twin", 2), path), RegisterWrite::Written);
    PersonData* second = nullptr;
    ASSERT_EQ(StorePerson(reg, second, Person(L"Twin", 3), path), RegisterWrite::Written);
    ASSERT_EQ(reg.size(), 2u);
    // Deleting the second of two equally named persons removes that one, not the first.
    ASSERT_EQ(DeletePerson(reg, &reg[1], path), RegisterWrite::Written);
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].type, 2);
    PersonsRegister reread;
    ASSERT_TRUE(LoadPersonsRegisterFile(reread, path));
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0].type, 2);
}

TEST_F(HeaderFormsTest, DamagedRegisterFileIsNeverOverwritten)
{
    const auto file = app.write("Data/Anagrafica.xml", "<anagrafica><people><person");
    const std::wstring path = file.wstring();
    PersonsRegister& reg = ThePersonsRegister();
    PersonData* entry = nullptr;
    EXPECT_EQ(StorePerson(reg, entry, Person(L"New", 1), path), RegisterWrite::DamagedFile);
    EXPECT_TRUE(reg.empty());
    EXPECT_EQ(testsupport::TempAppFolder::read(file), "<anagrafica><people><person");
}

TEST_F(HeaderFormsTest, PersonCellsRoundTrip)
{
    PersonData p = Person(L"Impianti Bianchi", 4);
    p.residence.town = L"Torino";
    p.contact.web = L"example.com";
    FillPerson(p, setter());
    EXPECT_EQ(cells[L"locAnag"], L"Torino");
    cells[L"typeAnag"] = L"3";
    PersonData read;
    ReadPerson(read, getter());
    EXPECT_EQ(read.ragioneSociale, L"Impianti Bianchi");
    EXPECT_EQ(read.contact.web, L"example.com");
    EXPECT_EQ(read.type, 4);
}

} // namespace

namespace
{

TEST_F(HeaderFormsTest, RegisterTreeAndPersonCells)
{
    PersonsRegister reg = {Person(L"A", 1), Person(L"B", 3), Person(L"C", 0), Person(L"D", 9)};
    const std::vector<RegisterTreeEntry> tree = BuildRegisterTree(reg);
    ASSERT_EQ(tree.size(), 10u);
    EXPECT_EQ(tree[0].textId, 891);
    EXPECT_EQ(tree[5].textId, 896);
    EXPECT_EQ(tree[6].person, 0);
    EXPECT_EQ(tree[6].parent, 0);
    EXPECT_EQ(tree[7].parent, 2);
    EXPECT_EQ(tree[8].parent, -1); // type 0 at the root
    EXPECT_EQ(tree[9].parent, -1); // an unknown type too

    PersonData p;
    EXPECT_TRUE(StorePersonCell(p, L"typeAnag", L"4"));
    EXPECT_EQ(p.type, 5);
    EXPECT_TRUE(StorePersonCell(p, L"capAnag", L"20100"));
    EXPECT_EQ(p.residence.zipCode, L"20100");
    EXPECT_FALSE(StorePersonCell(p, L"unknown", L"x"));
}

} // namespace

namespace
{

// A page passed through without a change stores nothing; so every cell its storing reads must be
// one whose change the page sees, or an edit of that cell would be lost.
TEST_F(HeaderFormsTest, APageSeesAChangeOfEveryCellItStores)
{
    for (int kind : {kPageProject, kPagePersons, kPageBuilding}) {
        SCOPED_TRACE(kind);
        std::set<std::wstring> stored, seen;
        ProjectInfo info;
        StorePage(
            kind, info,
            [&stored](const std::wstring& id) {
                stored.insert(id);
                return std::wstring();
            },
            [&stored](const std::wstring& id) {
                stored.insert(id);
                return std::wstring();
            });
        ASSERT_FALSE(stored.empty());
        const std::vector<std::wstring> before = PageValues(kind, [&seen](const std::wstring& id) {
            seen.insert(id);
            return std::wstring();
        });
        EXPECT_EQ(seen, stored);
        for (const std::wstring& id : stored) {
            const std::vector<std::wstring> after =
                PageValues(kind, [&id](const std::wstring& cell) { return cell == id ? L"changed" : L""; });
            EXPECT_NE(after, before) << WideToUtf8(id);
        }
    }
}

} // namespace
