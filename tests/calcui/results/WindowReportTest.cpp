// The calculation report the results window writes: beside the project, opened with one title block
// that carries the project's own header (code, description, client), and the town the calculation
// used.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/CalcResultModel.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "solver/api/Dravix.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class WindowReport : public projtest::ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        projtest::ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        const std::filesystem::path copy = work() / "FlueSystemFull.tovra";
        std::filesystem::copy_file(sample("FlueSystemFull.tovra"), copy);
        ASSERT_TRUE(doc.OnOpenDocument(copy.wstring()));
        sub = doc.subProjects[0].get();
        RegisterCalcDrivers();
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
        // The window's document is the current one, as when the designer works on it.
        savedCurrent = CurrentDoc();
        CurrentDoc() = &doc;
    }
    void TearDown() override
    {
        CurrentDoc() = savedCurrent;
        projtest::ShippedCatalogueTest::TearDown();
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    TovraDoc* savedCurrent = nullptr;
};

TEST_F(WindowReport, HasOneTitleBlockWithTheProjectsHeaderAndTheTownUsed)
{
    std::wstring reason;
    ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    results::CalcResultModel model(sub, 2048);
    std::wstring path, error;
    ASSERT_TRUE(model.MakeReport(L"Fumi", 0, path, error)) << WideToUtf8(error);
    EXPECT_EQ(path, (work() / "FlueSystemFull_Fumi.rtf").wstring());

    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string rtf = bytes.str();
    // The title and the project's data once, on the first page.
    EXPECT_EQ(count(rtf, "Relazione di calcolo del sistema di evacuazione dei fumi"), 1u);
    EXPECT_EQ(count(rtf, "Dati del progetto"), 1u);
    // The sample's header: code FN-2026-001, "Impianto fumario condominio", client "Condominio Le
    // Betulle"; never the stand-in code of a file name without one.
    EXPECT_NE(rtf.find("FN-2026-001 - Impianto fumario condominio"), std::string::npos);
    EXPECT_NE(rtf.find("Condominio Le Betulle"), std::string::npos);
    EXPECT_EQ(rtf.find("n.d. - "), std::string::npos);
    // The sample's building stands in Milano, 122 m above the sea.
    EXPECT_NE(rtf.find("Milano"), std::string::npos);
}

// The first page warns when the calculation's climate comes from another town than the one the
// project's header (the project wizard) gives, naming both, and only then. The sample's building
// stands in Milano.
struct TownCase {
    const char* name;
    const wchar_t* projectTown;
    bool warned;
};

class WindowReportTown : public WindowReport, public ::testing::WithParamInterface<TownCase>
{
};

TEST_P(WindowReportTown, WarnsOnlyOfAnotherTown)
{
    doc.info.edificio.place.town = GetParam().projectTown;
    // The sub-project's own copy of a town no page shows never decides it.
    sub->projectVars.Set(L"TOWN", L"Aosta");
    std::wstring reason;
    ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    results::CalcResultModel model(sub, 2048);
    std::wstring path, error;
    ASSERT_TRUE(model.MakeReport(L"Fumi", 0, path, error)) << WideToUtf8(error);
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string rtf = bytes.str();
    const std::string warning =
        "il calcolo usa i dati climatici di Milano, ma l\\rquote edificio del progetto si trova a " +
        WideToUtf8(GetParam().projectTown);
    EXPECT_EQ(rtf.find(warning) != std::string::npos, GetParam().warned) << rtf.substr(0, 4000);
    EXPECT_EQ(rtf.find("dati climatici di") != std::string::npos, GetParam().warned);
}

const TownCase kTownCases[] = {
    {"TheProjectsOwnTown", L"Milano", false},
    {"TheSameTownWrittenOtherwise", L"MILANO", false},
    {"AnotherTown", L"Lauria", true},
};

INSTANTIATE_TEST_SUITE_P(Towns, WindowReportTown, ::testing::ValuesIn(kTownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A project never saved: its report is written where the quote window writes the outputs of such a
// project, the user's documents folder, named after the document's title; no save is asked first
// and nothing is written into the program's folder.
TEST_F(WindowReport, OfAProjectNeverSavedGoesToTheDocumentsFolder)
{
    const std::filesystem::path documents = work() / "Documenti";
    std::filesystem::create_directories(documents);
    const char* before = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string saved = before ? before : "";
    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    doc.filePath.clear();
    doc.SetTitle(L"Casa Ferri");
    std::wstring reason;
    ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    results::CalcResultModel model(sub, 2048);
    std::wstring path, error;
    const bool written = model.MakeReport(L"Fumi", 0, path, error);
    if (before)
        ::setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
    ASSERT_TRUE(written) << WideToUtf8(error);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), documents);
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("Casa Ferri", 0), 0u) << WideToUtf8(path);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path)));
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(AppFolder())))
        EXPECT_NE(entry.path().extension(), ".rtf") << entry.path();
}

// A report the window cannot write is said in the program's language alone: a case with nothing
// calculated to report, and a report file that cannot be made (a folder stands in its place). The
// unattended run's English reason goes to the log, never into the box.
struct UnwrittenReport {
    const char* name;
    bool calculated;
    const char* shown;
};

class WindowReportUnwritten : public WindowReport, public ::testing::WithParamInterface<UnwrittenReport>
{
};

TEST_P(WindowReportUnwritten, SaysWhyInItalian)
{
    std::wstring reason;
    if (GetParam().calculated) {
        ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
        std::filesystem::create_directories(work() / "FlueSystemFull_Fumi.rtf" / "in the way");
    } else {
        sub->resultMaps.assign(1, CaseMap());
    }
    results::CalcResultModel model(sub, 2048);
    std::wstring path, error;
    EXPECT_FALSE(model.MakeReport(L"Fumi", 0, path, error));
    EXPECT_EQ(WideToUtf8(error), GetParam().shown);
    EXPECT_EQ(path, L"");
}

const UnwrittenReport kUnwrittenReports[] = {
    {"NothingCalculated", false,
     "La relazione \"Fumi\" non si può scrivere per il caso 1: il caso non ha risultati calcolati che il modello "
     "riporti."},
    {"FileCannotBeMade", true,
     "Impossibile creare il file della relazione. Chiudere il file se è aperto in un altro programma e riprovare."},
};

INSTANTIATE_TEST_SUITE_P(Reports, WindowReportUnwritten, ::testing::ValuesIn(kUnwrittenReports),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
