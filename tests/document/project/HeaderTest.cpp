// The project header: its "info" element round trip, the dates set on save and the report
// variables.

#include "core/Strings.h"
#include "core/Xml.h"
#include "document/project/ProjectHeader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace
{

// Fills the header with a value in each person and building field, so a field dropped on the way
// shows up as a difference. modifiedDate stays empty here; the tests that need it get it from a
// save or set it themselves.
ProjectInfo fullHeader()
{
    ProjectInfo info;
    info.code = L"P-17";
    info.description = L"Villa & garden <north>";
    info.state = L"draft";
    info.creationDate = L"5/3/2011";
    info.notes = L"first line\nsecond line";
    // The order gives each person its number: progettista 1, installatore 2, cliente 3, venditore
    // 4, filiale 5, agente 6. The expected texts in kReportVarCases rest on it, so reordering this
    // list breaks cases such as "Firm 3" for the customer.
    PersonData* persons[] = {&info.progettista, &info.installatore, &info.cliente,
                             &info.venditore,   &info.filiale,      &info.agente};
    int n = 0;
    for (PersonData* p : persons) {
        ++n;
        p->type = n;
        p->ragioneSociale = L"Firm " + std::to_wstring(n);
        p->reference = L"Ref " + std::to_wstring(n);
        // Town and zip carry the person's number, so values swapped between two persons are
        // caught: cliente gets "Town 3" and "00103".
        p->residence = {
            L"IT", L"Region", L"Country", L"Town " + std::to_wstring(n), L"Street 1", L"0010" + std::to_wstring(n)};
        p->contact = {L"011", L"333", L"012", L"a@b.c", L"www.example.org"};
    }
    info.edificio = {
        L"Block A", L"residential", L"Mr Keeper", L"notes", {L"IT", L"R", L"C", L"Borgo", L"Via 2", L"10100"}};
    return info;
}

// Saves into a fresh "info" element and reads the same nodes back. info is taken by reference
// because SaveXml also sets its dates, which the callers check afterwards.
ProjectInfo roundTrip(ProjectInfo& info, ProjectInfo start = ProjectInfo{})
{
    XmlTree tree;
    XmlNode* root = tree.New("info");
    // EXPECT rather than ASSERT: a gtest ASSERT returns without a value, so it cannot stand in a
    // function that returns one.
    EXPECT_NE(root, nullptr);
    EXPECT_TRUE(info.SaveXml(root));
    ProjectInfo back = start;
    EXPECT_TRUE(back.ReadXml(root));
    tree.FreeBuilt();
    return back;
}

} // namespace

TEST(HeaderTest, EveryFieldSurvivesTheInfoElement)
{
    testsupport::TempAppFolder folder;
    ProjectInfo info = fullHeader();
    ProjectInfo back = roundTrip(info);
    // Holds for modifiedDate too, because the save put today's date into info itself and not just
    // into the element.
    EXPECT_EQ(back, info);
    EXPECT_EQ(back.creationDate, L"5/3/2011");
    EXPECT_EQ(back.modifiedDate, TodayDateText());
}

TEST(HeaderTest, SavingSetsTodayIntoEmptyDatesAndKeepsCreationDate)
{
    testsupport::TempAppFolder folder;
    ProjectInfo info;
    // The result is dropped on purpose: what counts is the change the save makes to info.
    roundTrip(info);
    EXPECT_EQ(info.creationDate, TodayDateText());
    EXPECT_EQ(info.modifiedDate, TodayDateText());

    // With both dates filled, a second save must keep the creation date and replace only the
    // modified one.
    info.creationDate = L"1/1/2000";
    info.modifiedDate = L"2/1/2000";
    roundTrip(info);
    EXPECT_EQ(info.creationDate, L"1/1/2000");
    EXPECT_EQ(info.modifiedDate, TodayDateText());
}

TEST(HeaderTest, PersonWithoutNameIsWrittenEmptyAndReadBackEmpty)
{
    testsupport::TempAppFolder folder;
    ProjectInfo info;
    info.cliente.type = 4;
    // ragioneSociale stays empty, and that alone decides: neither this reference nor the type 4
    // above reaches the element.
    info.cliente.reference = L"lost without a name";
    XmlTree tree;
    XmlNode* root = tree.New("info");
    info.SaveXml(root);
    XmlNode* cliente = XmlNode::FindChild(root, L"cliente");
    ASSERT_NE(cliente, nullptr);
    EXPECT_EQ(XmlNode::FirstChild(cliente), nullptr);
    EXPECT_EQ(XmlNode::HasAttribute(cliente, "type"), nullptr);
    ProjectInfo back;
    back.ReadXml(root);
    EXPECT_EQ(back.cliente, PersonData{});
    tree.FreeBuilt();
}

TEST(HeaderTest, MissingAttributesLeaveFieldsAsTheyWere)
{
    testsupport::TempAppFolder folder;
    // Holds one known attribute, a customer with only a name, and an unknown child that the
    // reading must pass over.
    const char text[] = "<info code=\"X\"><cliente ragioneSociale=\"C\"/><other/></info>";
    XmlTree tree;
    // The length leaves out the literal's terminating zero.
    ASSERT_TRUE(tree.Parse(text, sizeof(text) - 1));
    ProjectInfo info;
    info.description = L"kept";
    info.cliente.reference = L"kept too";
    info.cliente.type = 3;
    ASSERT_TRUE(info.ReadXml(tree.root));
    EXPECT_EQ(info.code, L"X");
    EXPECT_EQ(info.description, L"kept");
    EXPECT_EQ(info.cliente.ragioneSociale, L"C");
    EXPECT_EQ(info.cliente.reference, L"kept too");
    EXPECT_EQ(info.cliente.type, 3);
    tree.Free();
}

struct ReportVarCase {
    const char* name;
    std::wstring variable;
    std::wstring expected;
};

class HeaderReportVarsTest : public ::testing::TestWithParam<ReportVarCase>
{
};

TEST_P(HeaderReportVarsTest, MapsTheHeaderField)
{
    ProjectInfo info = fullHeader();
    // No save runs in this test, so the modified date is set by hand, and differs from the
    // creation date to tell DATAMOD from DATACRE.
    info.modifiedDate = L"6/3/2011";
    Vars vars = info.GetReportVars();
    // Checked first, so a variable that is missing is reported by name instead of as a wrong
    // value.
    ASSERT_TRUE(vars.Contains(GetParam().variable)) << WideToUtf8(GetParam().variable);
    EXPECT_EQ(vars.Get(GetParam().variable, L"?"), GetParam().expected);
}

const ReportVarCase kReportVarCases[] = {
    {"Code", L"CODPRO", L"P-17"},
    {"Description", L"DESCPRO", L"Villa & garden <north>"},
    {"ModifiedDate", L"DATAMOD", L"6/3/2011"},
    {"CreationDate", L"DATACRE", L"5/3/2011"},
    {"CustomerName", L"CLIRAGSOC", L"Firm 3"},
    {"CustomerAddress", L"CLIIND", L"Street 1"},
    {"CustomerTown", L"CLILOC", L"Town 3"},
    {"CustomerCountry", L"CLIPROV", L"Country"},
    {"CustomerSuffixZip", L"CLzip", L"00103"},
    {"DesignerName", L"PROGET", L"Firm 1"},
    {"DesignerSuffixMail", L"PRmai", L"a@b.c"},
    {"InstallerName", L"INSTAL", L"Firm 2"},
    {"SellerReference", L"VEref", L"Ref 4"},
    {"BranchTown", L"FItow", L"Town 5"},
    {"AgentName", L"AGragsoc", L"Firm 6"},
    {"BuildingName", L"EDINAME", L"Block A"},
    {"BuildingResponsible", L"EDIRESP", L"Mr Keeper"},
    {"BuildingTown", L"EDILOC", L"Borgo"},
    {"BuildingSuffixType", L"EDItype", L"residential"},
    {"BuildingPlaceZip", L"EDIPLzip", L"10100"},
};

INSTANTIATE_TEST_SUITE_P(Fields, HeaderReportVarsTest, ::testing::ValuesIn(kReportVarCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{

// The shipped document models (the start dialog's New) start a project of the designer's own: no
// project number, no client, designer, installer or building of a sample reaches its offer.
class DocumentModelHeader : public ::testing::TestWithParam<const char*>
{
};

TEST_P(DocumentModelHeader, CarriesNoSamplesProjectOrPersons)
{
    const std::string path = std::string(TOVRA_SOURCE_DIR) + "/Data/DocModels/" + GetParam();
    XmlTree tree;
    ASSERT_TRUE(tree.Load(Utf8ToWide(path))) << path;
    ProjectInfo info;
    XmlNode* header = XmlNode::FindChild(tree.root, L"info");
    ASSERT_NE(header, nullptr);
    // Reading leaves absent attributes alone and info starts out default, so the checks below
    // accept a model that omits a field as well as one that holds it empty.
    ASSERT_TRUE(info.ReadXml(header));
    EXPECT_EQ(info.code, L"");
    EXPECT_EQ(info.notes, L"");
    for (const PersonData* person :
         {&info.progettista, &info.installatore, &info.cliente, &info.venditore, &info.filiale, &info.agente})
        EXPECT_EQ(person->ragioneSociale, L"");
    EXPECT_EQ(info.edificio.description, L"");
    EXPECT_EQ(info.edificio.place.town, L"");
    EXPECT_EQ(info.edificio.place.address, L"");
}

INSTANTIATE_TEST_SUITE_P(Models, DocumentModelHeader,
                         ::testing::Values("Camini/Impianto fumario.tovra", "Diffusione aria/Canale microforato.tovra",
                                           "Impianti/Impianto a equazioni.tovra",
                                           "Simulazioni/Simulazione di locali.tovra", "Solare/Impianto solare.tovra"),
                         [](const auto& info) {
                             // gtest takes only letters, digits and underscores in a test name,
                             // and names must differ within the suite. "Camini/Impianto
                             // fumario.tovra" loses its folder, then its extension, then the
                             // blank, and becomes "Impiantofumario".
                             std::string name = info.param;
                             name = name.substr(name.find('/') + 1);
                             name = name.substr(0, name.find('.'));
                             std::string out;
                             for (char c : name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     out += c;
                             return out;
                         });

} // namespace
