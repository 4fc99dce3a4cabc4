// The reports the results window writes for the air-duct and the simulation samples, read back:
// the sample calculated as the window calculates it, its grids loaded from the shipped layouts and
// filled, the report button's work done (the case's pictures, then the report) and the report read
// as a word processor reads it. What the window shows is what the report says: the sections its
// template names filled, the failed checks in the window's sentences, the pictures embedded and
// nothing left beside the project but the project and its report.

#include "BivalentPlantByHand.h"
#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"
#include "reports/RtfTestSupport.h"

#include "calc/drivers/CaseVerdict.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/engines/EngineRun.h"
#include "calc/veltar/VeltarDriver.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/results/model/CaseNotes.h"
#include "calcui/results/model/ResultLayouts.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Settings.h"
#include "core/texts/BelowErrorLimit.h"
#include "core/texts/BelowWarningLimit.h"
#include "core/texts/InCooling.h"
#include "core/texts/NoEntries.h"
#include "core/texts/StaticPressurePaAbove.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/report/CalcReport.h"
#ifdef HELIQOR_PROGRAM
#include "solar/SolarDriver.h"
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace
{

namespace fs = std::filesystem;

size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A sample copied alone into a folder of its own and opened, as a designer has it on disk.
class WindowReports : public projtest::ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        m_language = LanguageCode();
        RegisterCalcDrivers();
        savedCurrent = CurrentDoc();
    }
    void TearDown() override
    {
        CurrentDoc() = savedCurrent;
        model.reset();
        grids.clear();
        LanguageCode() = m_language;
        TheCommonDb().LoadLanguage(m_language.empty() ? L"ita" : m_language);
        ConfigVars().RemoveAll();
        ShippedCatalogueTest::TearDown();
    }

    // The sample in the language code given (with every occurrence of each edit's text replaced),
    // calculated as the results window calculates it, its grids loaded from the shipped layouts and
    // filled as the window fills them when it opens.
    // A project of the tests' own fixtures is copied from the file from instead of the samples.
    void Open(const char* sample, const wchar_t* language = L"ITA",
              const std::vector<std::pair<std::string, std::string>>& edits = {}, const fs::path& from = {})
    {
        LanguageCode() = language;
        ASSERT_TRUE(TheCommonDb().LoadLanguage(language));
        folder = work() / "project";
        fs::create_directories(folder);
        project = folder / sample;
        fs::copy_file(from.empty() ? this->sample(sample) : from, project, fs::copy_options::overwrite_existing);
        if (!edits.empty()) {
            std::string text = testsupport::TempAppFolder::read(project);
            for (const auto& [from, to] : edits) {
                int replaced = 0;
                for (size_t at; (at = text.find(from)) != std::string::npos; ++replaced)
                    text.replace(at, from.size(), to);
                ASSERT_GT(replaced, 0) << from;
            }
            std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
        }
        ASSERT_TRUE(doc.OnOpenDocument(project.wstring())) << WideToUtf8(doc.lastError);
        CurrentDoc() = &doc;
        ASSERT_NO_FATAL_FAILURE(Attach(0));
    }

    // Sub-project index of the document calculated as the results window calculates it, its grids
    // loaded from the shipped layouts and filled as the window fills them when it opens.
    void Attach(size_t index)
    {
        ASSERT_LT(index, doc.subProjects.size());
        model.reset();
        grids.clear();
        sets.clear();
        sub = doc.subProjects[index].get();
        std::wstring reason;
        ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
        const std::wstring data = AppFolder() + L"Data/";
        std::vector<std::wstring> layouts = results::ChooseResultLayouts(data, sub->typeKey, VeltarCalcType(*sub));
        model = std::make_unique<results::CalcResultModel>(sub, GetModuleBit(sub->typeKey));
        if (model->resultSetsPerObject)
            sets = results::BuildResultSets(*sub, data, layouts);
        std::vector<CGridWnd*> forms;
        for (size_t i = 0; i < layouts.size(); ++i) {
            Vars* set = nullptr;
            if (!sets.empty())
                set = sets.size() == 1 ? &sets[0] : (i < sets.size() ? &sets[i] : nullptr);
            grids.push_back(std::make_unique<CGridWnd>());
            ASSERT_TRUE(grids.back()->LoadXml(layouts[i], set)) << WideToUtf8(layouts[i]);
            forms.push_back(grids.back().get());
        }
        ASSERT_FALSE(forms.empty());
        model->Attach(&summary, forms);
        model->InitChart();
        model->FillSummary();
        model->TickDefaultSeries();
        model->FillResults();
    }

    // The report button of case 0 with the set given: the report read back (its path in path).
    rtftest::RtfDocument Report(const wchar_t* set)
    {
        std::wstring written, error;
        EXPECT_TRUE(model->WriteCaseReport(set, 0, 900, 600, written, error)) << WideToUtf8(error);
        path = fs::path(WideToUtf8(written));
        if (const char* keep = std::getenv("TOVRA_KEEP_REPORTS")) {
            std::error_code ec;
            fs::create_directories(keep, ec);
            fs::copy_file(path, fs::path(keep) / path.filename(), fs::copy_options::overwrite_existing, ec);
        }
        return rtftest::ParseRtf(testsupport::TempAppFolder::read(path));
    }

    // The simulation engine in the program folder, as the program has it beside itself.
    void InstallEngine()
    {
        fs::copy_file(TOVRAENG_EXE, fs::path(WideToUtf8(AppFolder())) / "TovraEng",
                      fs::copy_options::overwrite_existing);
    }

    // The equation engine and its two input models in the program folder, as the built program
    // has them beside itself.
    void InstallEquationEngine()
    {
        for (const char* file : {"TovraEq", "Input_RISC.xml", "Input_RAFF.xml"})
            fs::copy_file(fs::path(TOVRA_BUILT_PROGRAM_DIR) / file, fs::path(WideToUtf8(AppFolder())) / file,
                          fs::copy_options::overwrite_existing);
    }

    // The files beside the project, by name.
    std::vector<std::string> FilesBeside() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    fs::path folder, project, path;
    CGridWnd summary;
    std::vector<std::unique_ptr<CGridWnd>> grids;
    std::vector<Vars> sets;
    std::unique_ptr<results::CalcResultModel> model;
    TovraDoc* savedCurrent = nullptr;

  private:
    std::wstring m_language;
};

// The words a report of the air-duct sample prints in each language of the program.
struct DuctWords {
    const char* name;
    const wchar_t* language;
    const char* file; // the report beside the project
    const char *title, *client, *designer, *building, *duct, *units, *heating, *cooling;
    const char *verified, *notVerified, *warnings, *verdict;
};

void PrintTo(const DuctWords& w, std::ostream* os)
{
    *os << w.name;
}

class DuctReport : public WindowReports, public ::testing::WithParamInterface<DuctWords>
{
};

// The air-duct sample: the meeting room with its duct TD 400, the supply unit of 0.8 m3/s and the
// duct-end fan of 80 Pa, calculated for heating and cooling. The inlet velocity of both sides, by
// hand: 0.8 m3/s into the duct 0.4 m across, 0.8 / (pi 0.4^2 / 4) = 6.37 m/s, shown as 6.4. The
// window fails the cooling side twice (its Note tab): the static pressure above the fan's 80 Pa
// and the reference velocity above the room's comfort velocity of 0.25 m/s; heating, checked
// against the same fan and the comfort velocity of 0.2 m/s, passes.
TEST_P(DuctReport, ShowsWhatTheWindowShows)
{
    const DuctWords& w = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open("AirDuct.tovra", w.language));
    const std::vector<results::CaseNote> notes = results::CaseNotes(*sub, 256, 0);
    const rtftest::RtfDocument report = Report(L"Veltar");
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(path, folder / "AirDuct_Veltar.rtf");

    // Nothing but the project and its report beside the project: the pictures are in the report.
    EXPECT_EQ(FilesBeside(), (std::vector<std::string>{"AirDuct.tovra", "AirDuct_Veltar.rtf"}));
    // Both sides: the pressure and the temperature chart of each, the two velocity charts, and the
    // iso-line map and the colour map of each side: ten pictures, each where its heading is.
    ASSERT_EQ(report.pictures.size(), 10u);
    for (const rtftest::Picture& picture : report.pictures) {
        EXPECT_EQ(picture.blip, "jpegblip");
        EXPECT_GT(picture.bytes.size(), 1000u);
    }
    EXPECT_EQ(report.text.find("%$"), std::string::npos);

    // The title block: the persons and the building of the project, no separator beside a part
    // the project leaves empty (the building's address).
    const std::string& t = report.text;
    EXPECT_NE(t.find(w.title), std::string::npos) << t;
    EXPECT_NE(t.find(std::string(w.client) + "\tUffici Corso Verdi, Corso Verdi 12 Torino TO\t"), std::string::npos)
        << t;
    EXPECT_NE(t.find(std::string(w.designer) + "\tStudio Tecnico Esempio\t"), std::string::npos) << t;
    EXPECT_NE(t.find(std::string(w.building) + "\tUffici Corso Verdi, Torino\t"), std::string::npos) << t;
    EXPECT_NE(t.find(w.duct), std::string::npos) << t;
    EXPECT_NE(t.find(w.units), std::string::npos) << t;

    // One row per side: the figures of the window's summary beside their limits, the side's verdict.
    const Vars& P = *sub->resultMaps[0].Find(0);
    const std::string inlet = fmt::format("{:.1f}", 0.8 / (3.14159265358979 * 0.4 * 0.4 / 4.0));
    ASSERT_EQ(inlet, "6.4");
    auto figure = [&P](const wchar_t* name, int decimals) {
        return fmt::format("{:.{}f}", Vars(P).GetFloat(name, 0.0f), decimals);
    };
    const std::string heating = std::string(w.heating) + "\t" + figure(L"RISC_PressPs", 1) + " (80)\t" + inlet +
                                " (-)\t" + figure(L"RISC_VelocMaxRef", 2) + " (0.2)\t";
    const std::string cooling = std::string(w.cooling) + "\t" + figure(L"RAFF_PressPs", 1) + " (80)\t" + inlet +
                                " (-)\t" + figure(L"RAFF_VelocMaxRef", 2) + " (0.25)\t";
    EXPECT_NE(t.find(heating), std::string::npos) << heating << "\n" << t;
    EXPECT_NE(t.find(cooling), std::string::npos) << cooling << "\n" << t;
    EXPECT_EQ(countOf(t, std::string("\t") + w.notVerified + "\t"), 2u) << "cooling fails, and with it the case";
    EXPECT_NE(t.find(std::string(w.verdict) + "\t" + w.notVerified + "\t"), std::string::npos)
        << "the case's verdict, the window's cross\n"
        << t;
    EXPECT_EQ(countOf(t, std::string("\t") + w.verified + "\t"), 1u) << "heating passes every check";

    // The Note tab's errors, word for word, under the report's errors; no warning.
    ASSERT_EQ(notes.size(), 2u);
    for (const results::CaseNote& note : notes) {
        EXPECT_TRUE(note.error);
        EXPECT_NE(report.unicodeText.find(note.text), std::wstring::npos) << WideToUtf8(note.text);
    }
    const std::wstring pressure =
        FormatLanguageText(GetLanguageString(txt::StaticPressurePaAbove),
                           {GetLanguageString(txt::InCooling), Utf8ToWide(figure(L"RAFF_PressPs", 1)), L"80"});
    EXPECT_NE(report.unicodeText.find(pressure), std::wstring::npos) << WideToUtf8(pressure);
    EXPECT_NE(t.find(std::string(w.warnings) + "\n" + WideToUtf8(GetLanguageString(txt::NoEntries))), std::string::npos)
        << t;
}

const DuctWords kDuctWords[] = {
    {"Italian", L"ITA", "AirDuct_Veltar.rtf", "Relazione di calcolo del canale microforato", "Committente",
     "Progettista", "Edificio", "Canale\tCanale microforato TD 400\t",
     "Unit\xe0 di trattamento aria\tUTA mandata 2900, Ventilatore di testa 80 Pa\t", "Riscaldamento", "Raffrescamento",
     "Verificato", "Non verificato", "Avvisi", "Esito"},
    {"English", L"ENG", "AirDuct_Veltar.rtf", "Calculation report of the micro-perforated duct", "Client", "Designer",
     "Building", "Duct\tMicro-perforated duct TD 400\t", "Air-handling units\tSupply unit 2900, Duct-end fan 80 Pa\t",
     "Heating", "Cooling", "Verified", "Not verified", "Warnings", "Verdict"},
};

INSTANTIATE_TEST_SUITE_P(Languages, DuctReport, ::testing::ValuesIn(kDuctWords),
                         [](const auto& info) { return std::string(info.param.name); });

// The simulation sample: two rooms of 1.5 MJ/K at 20 degC cooling for a day towards the outside air
// at 5 degC (278.15 K), room 1 through 40 W/K, room 2 through 80 W/K. By hand, T = TE + (T0 - TE)
// exp(-UA t / C) at t = 86 400 s: room 1 exp(-40 x 86400 / 1.5e6) = exp(-2.304) = 0.09986,
// T = 278.15 + 15 x 0.09986 = 279.648 K = 6.498 degC; room 2 exp(-4.608) = 0.009972, T = 278.300 K
// = 5.150 degC; their mean 5.824 degC. Room 1 ends below its warning limit of 16 degC, room 2 below
// its error limit of 5.5 degC: the window colours the rows and its Note tab says so. The report has
// one row per room, titled as the window titles it, with the final value as the window shows it
// (one decimal) and the window's sentence as the verdict.
TEST_F(WindowReports, TheSimulationReportHasOneRowPerRoomWithTheWindowsVerdicts)
{
    ASSERT_NO_FATAL_FAILURE(InstallEngine());
    ASSERT_NO_FATAL_FAILURE(Open("SimulationRooms.tovra"));
    const rtftest::RtfDocument report = Report(L"Simulazione");
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(FilesBeside(), (std::vector<std::string>{"SimulationRooms.tovra", "SimulationRooms_Simulazione.rtf"}));
    EXPECT_EQ(report.text.find("%$"), std::string::npos);

    const std::wstring room = L"Temperatura ambiente \u2013 Locale riscaldato (";
    auto row = [&](const std::wstring& name, const std::wstring& value, const std::wstring& check) {
        return name + L"\t\u00B0C\t" + value + L"\t" + check + L"\t";
    };
    const std::wstring room1 = room + L"1)", room2 = room + L"2)";
    const std::wstring warning =
        FormatLanguageText(GetLanguageString(txt::BelowWarningLimit), {room1, L"6.5", L"\u00B0C", L"16", L"\u00B0C"});
    const std::wstring error =
        FormatLanguageText(GetLanguageString(txt::BelowErrorLimit), {room2, L"5.2", L"\u00B0C", L"5.5", L"\u00B0C"});
    const std::wstring& u = report.unicodeText;
    EXPECT_NE(u.find(row(L"Tmedia", L"5.8", L"-")), std::wstring::npos) << WideToUtf8(u);
    EXPECT_NE(u.find(row(room1, L"6.5", warning)), std::wstring::npos) << WideToUtf8(u);
    EXPECT_NE(u.find(row(room2, L"5.2", error)), std::wstring::npos) << WideToUtf8(u);
    // Each room once: no row of a curve without its room, none twice; the case's verdict says its
    // error and its warning again, as the window's Note tab lists them.
    EXPECT_EQ(countOf(report.text, "Temperatura ambiente"), 6u)
        << "two rows, each named in its check, and the error and the warning under the verdict";
    EXPECT_NE(u.find(L"Esito\t" + VerdictWords(Verdict::Failed) + L"\t\nErrori\n" + error + L"\nAvvisi\n" + warning),
              std::wstring::npos)
        << WideToUtf8(u);
    EXPECT_EQ(u.find(L"Temperatura ambiente\t"), std::wstring::npos);
    EXPECT_EQ(u.find(L" > ("), std::wstring::npos) << "a verdict read as a statement";
    // The period the project simulates: from 0 to 86 400 s in steps of 3600 s, a day.
    EXPECT_NE(report.text.find("Periodo simulato: da 0 s a 86400 s (24 h), con un passo di calcolo di 3600 s."),
              std::string::npos)
        << report.text;
    // The sample names no client and no building: the lines stay empty, without a separator.
    EXPECT_NE(report.text.find("Committente\t\t"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("Edificio\t\t"), std::string::npos) << report.text;
}

// A room simulated with its plant beside it ("Simulazione con impianto"): the simulation "sim" and
// its plant "Impianto" are both reported by the set "Simulazione", each to a file of its own named
// after its sub-project, side by side; the plant's report, written second, replaced the room's.
TEST_F(WindowReports, TheRoomAndItsPlantAreReportedSideBySide)
{
    ASSERT_NO_FATAL_FAILURE(InstallEngine());
    ASSERT_NO_FATAL_FAILURE(Open("SimulationPlant.tovra"));
    ASSERT_EQ(doc.subProjects.size(), 2u);
    ASSERT_EQ(WideToUtf8(sub->subName), "sim");
    const rtftest::RtfDocument room = Report(L"Simulazione");
    ASSERT_TRUE(room.ok) << room.error;
    EXPECT_EQ(path, folder / "SimulationPlant_sim_Simulazione.rtf");
    const std::string roomBytes = testsupport::TempAppFolder::read(path);

    ASSERT_NO_FATAL_FAILURE(Attach(1));
    ASSERT_EQ(WideToUtf8(sub->subName), "Impianto");
    const rtftest::RtfDocument plant = Report(L"Simulazione");
    ASSERT_TRUE(plant.ok) << plant.error;
    EXPECT_EQ(path, folder / "SimulationPlant_Impianto_Simulazione.rtf");

    EXPECT_EQ(FilesBeside(),
              (std::vector<std::string>{"SimulationPlant.tovra", "SimulationPlant_Impianto_Simulazione.rtf",
                                        "SimulationPlant_sim_Simulazione.rtf"}));
    // The room's report stays as it was written, each report of its own sub-project's results.
    EXPECT_EQ(testsupport::TempAppFolder::read(folder / "SimulationPlant_sim_Simulazione.rtf"), roomBytes);
    EXPECT_NE(room.text.find("Locale con impianto"), std::string::npos) << room.text;
    EXPECT_EQ(room.text.find("Radiatore RD 1200"), std::string::npos) << room.text;
    EXPECT_NE(plant.text.find("Radiatore RD 1200"), std::string::npos) << plant.text;
    EXPECT_EQ(plant.text.find("Locale con impianto"), std::string::npos) << plant.text;
}

// The bivalent plant of tests/fixtures/calc, whose boiler heats the rooms beside its small heat
// pump (every figure worked out by hand in tests/BivalentPlantByHand.h): the report the results
// window writes for it gives the boiler's whole heat (rooms and hot water), the heat pump's heat
// and electricity and the renewable heat (the heat pump's less its electricity) and share, the
// year's and month by month, as worked out by hand.
TEST_F(WindowReports, TheBivalentPlantsReportGivesTheBoilersWholeHeatAndTheRenewableHeatAsByHand)
{
    ASSERT_NO_FATAL_FAILURE(InstallEquationEngine());
    const char* name = "HeatPumpBelowTheHeatingPeak.tovra";
    ASSERT_NO_FATAL_FAILURE(Open(name, L"ITA", {}, fs::path(TOVRA_FIXTURES_DIR) / "calc" / name));
    const rtftest::RtfDocument report = Report(L"Simulazione");
    ASSERT_TRUE(report.ok) << report.error;
    const bivalent::Month january = bivalent::January(), february = bivalent::February(), year = bivalent::Year();

    auto printedAsByHand = [](const std::string& printed, double hand, int decimals) {
        if (!printed.empty() && bivalent::PrintedAsByHand(std::atof(printed.c_str()), hand, decimals))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "printed \"" << printed << "\", by hand " << hand;
    };
    // The row whose first cell is first, at or after the row from.
    auto rowOf = [&report](const std::string& first, size_t from = 0) -> size_t {
        for (size_t r = from; r < report.tableRows.size(); ++r)
            if (!report.tableRows[r].empty() && report.tableRows[r][0] == first)
                return r;
        return std::string::npos;
    };
    const struct {
        const char* label;
        double hand;
        int decimals;
    } yearly[] = {
        {"Energia fornita dalla caldaia [kWh]", year.boiler, 0},
        {"Energia fornita dalla pompa di calore [kWh]", year.heatPump, 0},
        {"Energia elettrica della pompa di calore [kWh]", year.electricity, 0},
        {"Energia da fonti rinnovabili [kWh]", year.renewable, 0},
        {"Quota da fonti rinnovabili [%]", bivalent::RenewableShare(year), 1},
    };
    for (const auto& line : yearly) {
        const size_t r = rowOf(line.label);
        ASSERT_NE(r, std::string::npos) << "no row " << line.label << "\n" << report.text;
        ASSERT_GE(report.tableRows[r].size(), 2u) << line.label;
        EXPECT_TRUE(printedAsByHand(report.tableRows[r][1], line.hand, line.decimals)) << line.label;
    }

    // The months' table: its headings, then January to December and the year.
    const size_t head = rowOf("Mese");
    ASSERT_NE(head, std::string::npos) << report.text;
    const std::vector<std::string>& headings = report.tableRows[head];
    auto cell = [&](size_t month, const std::string& heading) -> std::string {
        for (size_t c = 0; c < headings.size(); ++c)
            if (headings[c] == heading && head + 1 + month < report.tableRows.size() &&
                c < report.tableRows[head + 1 + month].size())
                return report.tableRows[head + 1 + month][c];
        return "<no cell " + heading + ">";
    };
    const struct {
        const char* heading;
        size_t month; // 0 January, 12 the year
        double hand;
        int decimals;
    } monthly[] = {
        {"Caldaia", 0, january.boiler, 0},
        {"Caldaia", 1, february.boiler, 0},
        {"Caldaia", 2, bivalent::HotWaterMonth(31), 0},
        {"Caldaia", 12, year.boiler, 0},
        {"Pompa di calore", 0, january.heatPump, 0},
        {"Rinnovabile", 0, january.renewable, 0},
        {"Rinnovabile", 1, february.renewable, 0},
        {"Rinnovabile", 2, 0, 0},
        {"Quota rinn. [%]", 1, bivalent::RenewableShare(february), 1},
    };
    for (const auto& m : monthly)
        EXPECT_TRUE(printedAsByHand(cell(m.month, m.heading), m.hand, m.decimals))
            << m.heading << ", row " << m.month + 1;
}

// The report button of a project never saved (made from a model, calculated, not saved yet)
// writes the report as it does for a saved one, where the quote window writes such a project's
// outputs (the user's documents folder), named after the document's title; it asks for no save
// first and leaves nothing in the program's folder.
TEST_F(WindowReports, TheReportOfAProjectNeverSavedIsWrittenWithoutASave)
{
    ASSERT_NO_FATAL_FAILURE(Open("AirDuct.tovra"));
    const fs::path documents = work() / "Documenti";
    fs::create_directories(documents);
    const char* before = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string kept = before ? before : "";
    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    doc.filePath.clear();
    doc.SetTitle(L"Sala riunioni");
    std::wstring written, error;
    const bool wrote = model->WriteCaseReport(L"Veltar", 0, 900, 600, written, error);
    if (before)
        ::setenv("XDG_DOCUMENTS_DIR", kept.c_str(), 1);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
    ASSERT_TRUE(wrote) << WideToUtf8(error);
    EXPECT_EQ(fs::path(written).parent_path(), documents);
    EXPECT_EQ(fs::path(written).filename().string().rfind("Sala riunioni", 0), 0u) << WideToUtf8(written);
    const rtftest::RtfDocument report = rtftest::ParseRtf(testsupport::TempAppFolder::read(fs::path(written)));
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.pictures.size(), 10u) << "the case's charts and maps, as for a saved project";
    for (const auto& entry : fs::directory_iterator(fs::path(WideToUtf8(AppFolder()))))
        EXPECT_NE(entry.path().extension(), ".rtf") << entry.path();
}

#ifdef HELIQOR_PROGRAM
// The solar sample's report from the results window: the window's chart pictures of the case (the
// totals and the hot water's, eight of them) are made for it and gone with it; beside the project
// only the report stays, with the report's own charts of the plant in it.
TEST_F(WindowReports, TheSolarReportLeavesNoPictureBesideTheProject)
{
    RegisterSolarDriver();
    fs::copy_file(HELIQOR_PROGRAM, fs::path(WideToUtf8(AppFolder())) / "heliqor", fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(Open("SolarPlantFull.tovra"));
    const rtftest::RtfDocument report = Report(L"Solare");
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(FilesBeside(), (std::vector<std::string>{"SolarPlantFull.tovra", "SolarPlantFull_Solare.rtf"}));
    EXPECT_GE(report.pictures.size(), 3u) << "the plant's schematic and its charts";
    EXPECT_EQ(report.text.find("%$"), std::string::npos);
}

// The words the Solare report says its target, share and verdict with, in each language.
struct SolarWords {
    const char* name;
    const wchar_t* language;
    const char *target, *share, *verdictLabel, *failed, *errors, *warnings;
};

void PrintTo(const SolarWords& w, std::ostream* os)
{
    *os << w.name;
}

class SolarTargetReport : public WindowReports, public ::testing::WithParamInterface<SolarWords>
{
};

// The solar sample aiming at 90 % of its hot water: its 300 l store bounds the field to four
// collectors (at least 37.5 l per m2 of absorber: 300 / 37.5 / 1.85 = 4.3), which fall short of it.
// The report states what the window says: the target (90), the share the case reached, the verdict
// (not verified) and every error and warning of the window's Note tab, the share below its target
// first, in the report's language.
TEST_P(SolarTargetReport, StatesTheTargetTheShareTheVerdictAndEveryMessage)
{
    const SolarWords& w = GetParam();
    RegisterSolarDriver();
    fs::copy_file(HELIQOR_PROGRAM, fs::path(WideToUtf8(AppFolder())) / "heliqor", fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(
        Open("SolarPlantFull.tovra", w.language, {{"<frazioneF>60</frazioneF>", "<frazioneF>90</frazioneF>"}}));
    const std::vector<results::CaseNote> notes = results::CaseNotes(*sub, GetModuleBit(sub->typeKey), 0);
    const Vars* P = sub->resultMaps.at(0).Find(0);
    ASSERT_NE(P, nullptr);
    const double reached = Vars(*P).GetFloat(L"FPrimRinnacsY", 0) * 100.0;
    ASSERT_LT(reached, 90.0);
    const rtftest::RtfDocument report = Report(L"Solare");
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.text.find("%$"), std::string::npos);
    auto cellBeside = [&report](const std::string& label) {
        for (const auto& row : report.tableRows)
            if (row.size() >= 2 && row[0] == label)
                return row[1];
        return std::string("(no row " + label + ")");
    };
    EXPECT_EQ(cellBeside(w.target), "90");
    char share[32];
    std::snprintf(share, sizeof share, "%.2f", reached);
    EXPECT_EQ(cellBeside(w.share), share);
    EXPECT_EQ(cellBeside(w.verdictLabel), w.failed);
    // Every message of the window's Note tab, errors under their heading and warnings under theirs.
    ASSERT_FALSE(notes.empty());
    EXPECT_TRUE(notes.front().error) << "the share below its target leads";
    const std::wstring& u = report.unicodeText;
    const size_t errorsAt = u.find(Utf8ToWide(w.errors) + L"\n"), warningsAt = u.find(Utf8ToWide(w.warnings) + L"\n");
    ASSERT_NE(errorsAt, std::wstring::npos) << WideToUtf8(u);
    ASSERT_NE(warningsAt, std::wstring::npos) << WideToUtf8(u);
    size_t warnings = 0;
    for (const results::CaseNote& note : notes) {
        const size_t at = u.find(note.text, note.error ? errorsAt : warningsAt);
        EXPECT_NE(at, std::wstring::npos) << WideToUtf8(note.text);
        if (note.error) {
            EXPECT_LT(at, warningsAt) << WideToUtf8(note.text);
        }
        warnings += !note.error;
    }
    EXPECT_GE(warnings, 1u) << "a target above 80 % is a warning";
}

const SolarWords kSolarWords[] = {
    {"Italian", L"ITA", "Obiettivo di quota rinnovabile [%]", "Quota rinnovabile raggiunta [%]", "Esito",
     "Non verificato", "Errori", "Avvisi"},
    {"English", L"ENG", "Renewable share aimed at [%]", "Renewable share reached [%]", "Verdict", "Not verified",
     "Errors", "Warnings"},
};

INSTANTIATE_TEST_SUITE_P(Languages, SolarTargetReport, ::testing::ValuesIn(kSolarWords),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

// The results of the two disciplines reported from the results window only, a room simulation and
// an air duct, as the report button reads them: every number the calculation stored for the case
// (its own results, not the project's values it was calculated from) emptied and written "3,5",
// one at a time. The report is refused, naming the key and the text as it stands, and writes
// nothing beside the project; or, for a value it does not read, it is the very report the case gave
// as calculated. The figures it prints (a curve's final value, each side's pressure and velocities)
// are never passed: they printed 0.0, or 3.0 for "3,5".
struct WindowCase {
    const char* name;
    const char* sample;
    const wchar_t* set;
    bool simulationEngine;
    std::vector<std::string> printed; // ends of the keys the report prints
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowStoredResults : public WindowReports, public ::testing::WithParamInterface<WindowCase>
{
};

TEST_P(WindowStoredResults, EmptiedOrForeignAreRefusedOrNotRead)
{
    const WindowCase& c = GetParam();
    if (c.simulationEngine) {
        ASSERT_NO_FATAL_FAILURE(InstallEngine());
    }
    ASSERT_NO_FATAL_FAILURE(Open(c.sample));
    const std::wstring projectPath = project.wstring();
    auto write = [&](std::wstring& why, bool& refused) {
        return GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, c.set, projectPath, nullptr, nullptr,
                                      &why, &refused, nullptr);
    };
    std::wstring why;
    bool refused = false;
    ASSERT_TRUE(write(why, refused)) << WideToUtf8(why);
    const fs::path reportPath = fs::path(WideToUtf8(CalcReportPath(*sub, projectPath, c.set)));
    const std::string report = testsupport::TempAppFolder::read(reportPath);
    const std::vector<std::string> beside = FilesBeside();

    Vars& results = *sub->resultMaps[0].Find(0);
    const Vars designed(sub->projectVars);
    int refusals = 0, passes = 0, printed = 0;
    std::string faults;
    for (size_t i = 0; i < results.names.size(); ++i) {
        const std::wstring name = results.names[i], asCalculated = results.values[i];
        double number = 0;
        if (!ReadNumberText(asCalculated, number) || Vars(designed).Get(name, L"\x1f") == asCalculated)
            continue;
        const std::string key = WideToUtf8(name);
        bool isPrinted = false;
        for (const std::string& end : c.printed)
            isPrinted =
                isPrinted || (key.size() >= end.size() && key.compare(key.size() - end.size(), end.size(), end) == 0);
        printed += isPrinted ? 1 : 0;
        for (const wchar_t* edit : {L"", L"3,5"}) {
            results.values[i] = edit;
            const std::string where = key + " = \"" + WideToUtf8(edit) + "\" ";
            why.clear();
            const bool written = write(why, refused);
            results.values[i] = asCalculated;
            if (!written) {
                ++refusals;
                if (!refused || WideToUtf8(why).find(where) == std::string::npos)
                    faults += where + "was refused without naming it: " + WideToUtf8(why) + "\n";
                if (FilesBeside() != beside || testsupport::TempAppFolder::read(reportPath) != report)
                    faults += where + "was refused, but the files beside the project changed\n";
                continue;
            }
            ++passes;
            if (isPrinted)
                faults += where + "was reported\n";
            else if (testsupport::TempAppFolder::read(reportPath) != report)
                faults += where + "was reported other than as calculated\n";
        }
    }
    EXPECT_EQ(faults, "");
    EXPECT_GT(printed, 0);
    EXPECT_GE(refusals, 2 * printed);
    std::cout << c.sample << ": " << refusals << " edits refused, " << passes << " reported as calculated\n";
}

const WindowCase kWindowCases[] = {
    {"RoomSimulation", "SimulationRooms.tovra", L"Simulazione", true, {"_graph_lastVal_um"}},
    {"AirDuct", "AirDuct.tovra", L"Veltar", false, {"_PressPs", "_VelocIn", "_VelocMaxRef", "_VelocMin", "_VelocMax"}},
};

INSTANTIATE_TEST_SUITE_P(Samples, WindowStoredResults, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
