// The air duct through a designer's whole cycle: the sample calculated as the results window
// calculates it, its case applied to the project ("Applica al progetto" writes the report's band
// tables, "diam_fori_fascia" = "..\tab ..", into the duct), saved, reopened, calculated again,
// reported and quoted by the unattended "/pm" on the saved file at the total of the sample as it
// ships. A project an earlier version saved with such tables in its duct does the same. What a
// calculation writes for its report is never read as an input.

#include "document/ProjectTestSupport.h"
#include "ProgramContext.h"
#include "reports/RtfTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarDriver.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/results/model/ResultLayouts.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Settings.h"
#include "document/objects/SolarObject.h"
#include "document/project/InputRanges.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/batch/BatchRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace air_duct_round_trip_test
{

namespace fs = std::filesystem;

// The offer table "/pm" writes under the air duct: each priced row's code, quantity and total.
struct OfferRow {
    std::string code, quantity, total;
    bool operator==(const OfferRow&) const = default;
};

std::vector<OfferRow> offerRows(const std::string& project)
{
    std::vector<OfferRow> rows;
    const size_t at = project.find("<offerList_veltar>");
    if (at == std::string::npos)
        return rows;
    const std::string table = project.substr(at, project.find("</offerList_veltar>") - at);
    const std::regex row(R"(<row><idrow>[1-9]\d*</idrow>((?:<col>[^<]*</col>)+)</row>)");
    const std::regex col(R"(<col>([^<]*)</col>)");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it) {
        std::vector<std::string> cols;
        const std::string cells = it->str(1);
        for (auto c = std::sregex_iterator(cells.begin(), cells.end(), col); c != std::sregex_iterator(); ++c)
            cols.push_back(c->str(1));
        if (cols.size() >= 6)
            rows.push_back({cols[0], cols[3], cols[5]});
    }
    return rows;
}

double totalOf(const std::vector<OfferRow>& rows)
{
    double total = 0;
    for (const OfferRow& r : rows)
        total += ReadLeadingDecimal(Utf8ToWide(r.total));
    return total;
}

class AirDuctRoundTrip : public projtest::ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        m_language = LanguageCode();
        LanguageCode() = L"ITA";
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ITA"));
        RegisterCalcDrivers();
        savedCurrent = CurrentDoc();
        fs::create_directories(work() / "Projects");
    }
    void TearDown() override
    {
        CurrentDoc() = savedCurrent;
        LanguageCode() = m_language;
        ConfigVars().RemoveAll();
        ShippedCatalogueTest::TearDown();
    }

    // The unattended "/pm" of a project file, as the program runs it: its offer rows, none when
    // the run failed.
    std::vector<OfferRow> QuoteUnattended(const fs::path& file)
    {
        BatchServices services;
        services.commandLine = L"Tovra3D /pm " + file.wstring();
        const int done = EseguiBatch(file.wstring(), UnattendedMode::AirDuctQuote, L"", services, {}, testsupport::ProgramContext());
        CurrentDoc() = nullptr;
        // The run's traces stay beside the project only when it failed.
        EXPECT_EQ(done, 1) << "the quote of " << file << " failed, see " << GetLogFileName();
        return done == 1 ? offerRows(projtest::ReadFile(file)) : std::vector<OfferRow>{};
    }

    // The project calculated as the results window calculates it, the case ticked as the window
    // ticks it when it opens, and applied.
    void CalculateAndApply(TovraDoc& doc)
    {
        SolarDoc* sub = doc.subProjects[0].get();
        std::wstring reason;
        ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
        results::CalcResultModel model(sub, GetModuleBit(sub->typeKey));
        CGridWnd summary;
        model.Attach(&summary, {});
        model.FillSummary();
        model.FillResults(); // the only case is ticked
        ASSERT_EQ(model.ApplyTickedCase(&doc), results::ApplyOutcome::Applied);
    }

    // The case's report written as the report button writes it, read back.
    void Report(SolarDoc* sub)
    {
        const std::wstring data = AppFolder() + L"Data/";
        const std::vector<std::wstring> layouts = results::ChooseResultLayouts(data, sub->typeKey, VeltarCalcType(*sub));
        results::CalcResultModel model(sub, GetModuleBit(sub->typeKey));
        std::vector<std::unique_ptr<CGridWnd>> grids;
        std::vector<CGridWnd*> forms;
        for (const std::wstring& layout : layouts) {
            grids.push_back(std::make_unique<CGridWnd>());
            ASSERT_TRUE(grids.back()->LoadXml(layout, nullptr)) << WideToUtf8(layout);
            forms.push_back(grids.back().get());
        }
        CGridWnd summary;
        model.Attach(&summary, forms);
        model.InitChart();
        model.FillSummary();
        model.TickDefaultSeries();
        model.FillResults();
        std::wstring written, error;
        ASSERT_TRUE(model.WriteCaseReport(L"Veltar", 0, 900, 600, written, error)) << WideToUtf8(error);
        const rtftest::RtfDocument report = rtftest::ParseRtf(testsupport::TempAppFolder::read(WideToUtf8(written)));
        ASSERT_TRUE(report.ok) << report.error;
        EXPECT_NE(report.text.find("Canale microforato TD 400"), std::string::npos);
    }

    TovraDoc* savedCurrent = nullptr;

  private:
    std::wstring m_language;
};

// The sample's offer by hand, from the price list: 12 m of duct TD 400 at 92.50 (1110.00), its end
// cap at 38.50, 12 m of cable suspension at 6.40 (76.80), the supply unit at 4980.00 and the
// duct-end fan at 1240.00: 7445.30.
constexpr double kSampleTotal = 12 * 92.50 + 38.50 + 12 * 6.40 + 4980.00 + 1240.00;

TEST_F(AirDuctRoundTrip, CalculatedAppliedSavedAndReopenedItCalculatesReportsAndQuotesAsTheSample)
{
    const fs::path fresh = work() / "Projects/Fresh.tovra";
    fs::copy_file(sample("AirDuct.tovra"), fresh);
    const std::vector<OfferRow> sampleOffer = QuoteUnattended(fresh);
    ASSERT_EQ(sampleOffer.size(), 5u);
    EXPECT_NEAR(totalOf(sampleOffer), kSampleTotal, 0.005);

    const fs::path project = work() / "Projects/AirDuct.tovra";
    fs::copy_file(sample("AirDuct.tovra"), project);
    {
        TovraDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(project.wstring())) << WideToUtf8(doc.lastError);
        CurrentDoc() = &doc;
        ASSERT_NO_FATAL_FAILURE(CalculateAndApply(doc));
        // The case's band tables are the duct's now, as the report prints them.
        const SolarObject* duct = doc.subProjects[0]->items[0];
        const std::wstring bands = Vars(duct->varsDbObj).Get(L"diam_fori_fascia", L"");
        EXPECT_NE(bands.find(L"\\tab "), std::wstring::npos) << WideToUtf8(bands);
        ASSERT_TRUE(doc.OnSaveDocument(project.wstring())) << WideToUtf8(doc.lastError);
        CurrentDoc() = nullptr;
    }
    ASSERT_NE(projtest::ReadFile(project).find("diam_fori_fascia>"), std::string::npos) << "nothing was applied";

    TovraDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(project.wstring())) << WideToUtf8(reopened.lastError);
    CurrentDoc() = &reopened;
    SolarDoc* sub = reopened.subProjects[0].get();
    EXPECT_EQ(WideToUtf8(FindInputRangeError(*sub)), "");
    ASSERT_NO_FATAL_FAILURE(CalculateAndApply(reopened));
    ASSERT_NO_FATAL_FAILURE(Report(sub));
    ASSERT_TRUE(reopened.OnSaveDocument(project.wstring())) << WideToUtf8(reopened.lastError);
    CurrentDoc() = nullptr;

    const std::vector<OfferRow> offer = QuoteUnattended(project);
    EXPECT_EQ(offer, sampleOffer);
    EXPECT_NEAR(totalOf(offer), kSampleTotal, 0.005);
}

// A project an earlier version saved after applying a calculated duct: the band tables of its
// report in the duct's data, beside the hole bands the automatic layout wrote.
TEST_F(AirDuctRoundTrip, AProjectAnEarlierVersionSavedWithTheReportsTablesCalculatesAndQuotes)
{
    std::string text = projtest::ReadFile(sample("AirDuct.tovra"));
    const std::string tables = "<index_fascia>1\\tab 2\\tab 3</index_fascia><alfa>-54.5\\tab 0.0\\tab 54.5</alfa>"
                               "<n_file_fascia>2\\tab 3\\tab 2</n_file_fascia>"
                               "<diam_fori_fascia>5.0\\tab 2.0\\tab 5.0</diam_fori_fascia>"
                               "<passo_fori>100.0\\tab 100.0\\tab 100.0</passo_fori>"
                               "<dist_file>20.0\\tab 8.0\\tab 20.0</dist_file><posOB>3.4</posOB><posOA>4</posOA>";
    const size_t at = text.find("<ALPHA_TAGLIO>180</ALPHA_TAGLIO>");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, tables);
    const fs::path project = work() / "Projects/Earlier.tovra";
    projtest::WriteFile(project, text);

    {
        TovraDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(project.wstring())) << WideToUtf8(doc.lastError);
        CurrentDoc() = &doc;
        SolarDoc* sub = doc.subProjects[0].get();
        EXPECT_EQ(WideToUtf8(FindInputRangeError(*sub)), "");
        std::wstring reason;
        EXPECT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
        CurrentDoc() = nullptr;
    }
    const std::vector<OfferRow> offer = QuoteUnattended(project);
    ASSERT_EQ(offer.size(), 5u);
    EXPECT_NEAR(totalOf(offer), kSampleTotal, 0.005);
}

// The duct's walls where the air comes in, as the results window shows them (the rows "A" of the
// wall temperatures outside and inside), worked out by hand for the sample's round duct TD 400 and
// for the half-round TD 500 under the ceiling put in its place. Both take the sample's supply unit:
// 0.8 m3/s at 35 degC into a room at 20 degC. By hand, at the supply temperature Ti = 308.15 K:
//   air density rho = 101325 / (288 Ti), mass flow m = 0.8 rho,
//   viscosity mu = 1.5e-5 + 4.7e-8 Ti - 2e-11 Ti^2, cp 1100 J/(kg K), conductivity 0.02 W/(m K);
//   the section: round A = pi D^2 / 4, wetted perimeter P = pi D; half-round A = pi D^2 / 8,
//   P = pi D / 2 + D (the curved wall and the flat side), and Dh = 4 A / P;
//   film inside hi = k / Dh 0.023 Re^0.8 Pr^0.4 (Dittus and Boelter), Re = m / A Dh / mu,
//   Pr = mu cp / k; outside 10 W/(m2 K); the textile wall 0.8 mm at 0.06 W/(m K);
//   U = 1 / (1 / hi + 1 / 10 + 0.0008 / 0.06); the heat through a piece of wall S is
//   Q = (Ti - Tr) U S, so the wall's outer face is Tr + (Ti - Tr) U / 10 and its inner face
//   Ti - (Ti - Tr) U / hi, whatever the piece's length.
// Round D 0.4: hi 14.17, U 5.438, outside 28.16 degC, inside 29.24 degC. Half-round D 0.5:
// hi 18.22, U 5.945, outside 28.92 degC, inside 30.11 degC (without the flat side in the perimeter
// the half-round duct would show 28.63 and 29.78 degC).
TEST_F(AirDuctRoundTrip, TheWindowShowsTheWallsAtTheInletAsByHandForTheRoundAndTheHalfRoundDuct)
{
    const struct {
        const wchar_t* item; // the catalogue's duct put into the sample, none to keep its own
        double D;
        bool halfRound;
    } cases[] = {
        {nullptr, 0.4, false},
        {L"Canale microforato TD 500 semicircolare", 0.5, true},
    };
    const double pi = 3.14159265358979;
    const double Ti = 308.15, Tr = 293.15;
    const double rho = 101325.0 / 288.0 / Ti, m = 0.8 * rho;
    const double mu = 1.5e-5 + 4.7e-8 * Ti - 2e-11 * Ti * Ti, cp = 1100.0, k = 0.02;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.halfRound ? "half-round" : "round");
        const fs::path project = work() / "Projects/Walls.tovra";
        fs::remove(project);
        fs::copy_file(sample("AirDuct.tovra"), project);
        TovraDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(project.wstring())) << WideToUtf8(doc.lastError);
        CurrentDoc() = &doc;
        SolarDoc* sub = doc.subProjects[0].get();
        if (c.item) {
            int replaced = 0;
            for (SolarObject* item : sub->items)
                if (Vars(item->varsDbObj).Get(L"GROUP", L"") == L"TUBAZIONE") {
                    item->varsDbObj.RemoveAll();
                    ASSERT_TRUE(LoadObjectByName(TheCommonDb(), item->varsDbObj, L"Tessilaria Diffusione", c.item));
                    ++replaced;
                }
            TheCommonDb().currentTable = L"objects";
            ASSERT_EQ(replaced, 1);
        }
        std::wstring reason;
        ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
        const std::vector<std::wstring> layouts =
            results::ChooseResultLayouts(AppFolder() + L"Data/", sub->typeKey, VeltarCalcType(*sub));
        results::CalcResultModel model(sub, GetModuleBit(sub->typeKey));
        std::vector<std::unique_ptr<CGridWnd>> grids;
        std::vector<CGridWnd*> forms;
        for (const std::wstring& layout : layouts) {
            grids.push_back(std::make_unique<CGridWnd>());
            ASSERT_TRUE(grids.back()->LoadXml(layout, nullptr)) << WideToUtf8(layout);
            forms.push_back(grids.back().get());
        }
        CGridWnd summary;
        model.Attach(&summary, forms);
        model.FillSummary();
        model.FillResults(); // the only case is ticked
        CurrentDoc() = nullptr;

        const double A = c.halfRound ? pi * c.D * c.D / 8 : pi * c.D * c.D / 4;
        const double P = c.halfRound ? pi * c.D / 2 + c.D : pi * c.D;
        const double Dh = 4 * A / P;
        const double Re = m / A * Dh / mu, Pr = mu * cp / k;
        const double hi = k / Dh * 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.4);
        const double U = 1.0 / (1.0 / hi + 1.0 / 10.0 + 0.0008 / 0.06);
        const struct {
            const wchar_t* cell;
            double hand; // degC
        } walls[] = {
            {L"RISC_TempPeA", Tr + (Ti - Tr) * U / 10.0 - 273.15},
            {L"RISC_TempPiA", Ti - (Ti - Tr) * U / hi - 273.15},
        };
        for (const auto& w : walls) {
            std::wstring shown;
            for (CGridWnd* form : forms)
                if (form->FindCell(w.cell))
                    shown = form->GetValue(w.cell);
            ASSERT_FALSE(shown.empty()) << "no figure in " << WideToUtf8(w.cell);
            // To half a unit of the figure's last decimal shown, and the hand working's own 1e-4.
            const size_t point = shown.find(L'.');
            const int decimals = point == std::wstring::npos ? 0 : int(shown.size() - point - 1);
            EXPECT_NEAR(std::wcstod(shown.c_str(), nullptr), w.hand, 0.5 * std::pow(10.0, -decimals) + 1e-4 * w.hand)
                << WideToUtf8(w.cell) << " shows " << WideToUtf8(shown);
        }
    }
}

} // namespace air_duct_round_trip_test
