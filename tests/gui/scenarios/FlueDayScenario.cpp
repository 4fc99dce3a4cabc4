// A designer's flue day on the program as it ships, with a user's clicks only: the flue samples
// opened, calculated through the wizard with another town chosen on the building page, the results
// read (the gas leaving the chimney in the units its headings name, by hand) and their case
// applied, the Fumi report written, the design made for the quote, the quote edited and its total
// checked by hand, the offer printed, the cascade discounts typed and the total after them checked
// by hand; and a new flue project from the shipped
// document model, its boiler, pipe, chimney, base and terminal dragged from the catalogue tree onto
// the free connection points.

#include "SheetReader.h"
#include "calcui/chart/ChartControl.h"
#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Processes.h"
#include "reports/RtfTestSupport.h"
#include "FlueHandBalance.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/PopUpPrompt.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/quote/QuoteDialog.h"
#include "ui/registers/ProjectWizard.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/model/GlViewport.h"
#include "view3d/placement/PlacementPanel.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/button.h>

#include <nlohmann/json.hpp>
#include <wx/grid.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace flue_day_scenario {

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The column of the summary whose heading (row 0) is heading; -1 when none.
int columnHeaded(CGridWnd& grid, const std::wstring& heading)
{
    for (int c = 0; c <= grid.Table().ColCount(); ++c)
        if (grid.Table().Text(0, c) == heading)
            return c;
    return -1;
}

// The first text right of the cell that reads label, in the row of that cell.
std::wstring rowValue(CGridWnd& grid, const std::wstring& label)
{
    for (int r = 0; r <= grid.Table().RowCount(); ++r)
        for (int c = 0; c <= grid.Table().ColCount(); ++c)
            if (grid.Table().Text(r, c) == label)
                for (int k = c + 1; k <= grid.Table().ColCount(); ++k)
                    if (!grid.Table().Text(r, k).empty() && grid.Table().Text(r, k) != label)
                        return grid.Table().Text(r, k);
    return L"<no row " + label + L">";
}

// The words of an RTF file: control words, pictures and braces taken away, blanks made single.
std::string rtfText(const std::string& rtf)
{
    std::string out;
    int skipDepth = -1;
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            if (skipDepth < 0 && rtf.compare(i, 8, "{\\*\\shpp") == 0)
                skipDepth = depth;
            continue;
        }
        if (c == '}') {
            if (depth == skipDepth)
                skipDepth = -1;
            --depth;
            continue;
        }
        if (skipDepth >= 0)
            continue;
        if (c == '\\') {
            if (i + 1 < rtf.size() && rtf[i + 1] == '\'') {
                const int code = std::stoi(rtf.substr(i + 2, 2), nullptr, 16);
                out += code == 0xe0 ? "a" : code == 0xb0 ? "o" : "?";
                i += 3;
                continue;
            }
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                ++j;
            while (j < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-'))
                ++j;
            if (j < rtf.size() && rtf[j] == ' ')
                ++j;
            if (j == i + 1)
                ++j; // an escaped character
            out += ' ';
            i = j - 1;
            continue;
        }
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    std::string single;
    for (char c : out)
        if (c != ' ' || (!single.empty() && single.back() != ' '))
            single += c;
    return single;
}

// An amount or quantity as the Italian offer prints it ("1.850,00", "2 pz"): its leading number.
double italianNumber(const std::string& cell)
{
    std::string t;
    for (char c : cell) {
        if (c == '.')
            continue; // thousands
        if (c == ' ' && !t.empty())
            break;
        t += c == ',' ? '.' : c;
    }
    return std::atof(t.c_str());
}

// The parts a printed offer bills: code -> (quantity, amount) of each row that prices one (five
// cells: code, description, quantity, price, amount); a code billed twice is reported.
struct Billed {
    double quantity = 0;
    double price = 0;
    double amount = 0;
};
std::map<std::string, Billed> offerParts(const std::string& path)
{
    std::map<std::string, Billed> parts;
    const rtftest::RtfDocument offer = rtftest::ParseRtf(ReadFileText(path));
    EXPECT_TRUE(offer.ok) << offer.error;
    for (const auto& row : offer.tableRows) {
        // Code, description, quantity, price, discount (empty: none typed), amount.
        if (row.size() != 6 || row[0].rfind("FN-", 0) != 0)
            continue;
        EXPECT_EQ(parts.count(row[0]), 0u) << row[0] << " is billed twice";
        parts[row[0]] = {italianNumber(row[2]), italianNumber(row[3]), italianNumber(row[5])};
    }
    return parts;
}

// The values of a variable set that hold something, one "name=value" line each, by name.
std::string varsText(const Vars& vars)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < vars.names.size(); ++i)
        if (!vars.values[i].empty())
            lines.push_back(WideToUtf8(vars.names[i]) + "=" + WideToUtf8(vars.values[i]));
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += "  " + line + "\n";
    return out;
}

// What the user made of a document, as text: the project's header, and for each sub-project its
// data, its items (their values, where they stand, which item each of their points is joined to)
// and its quote rows. (Results are not kept in the file: the applied case is, in the items.)
std::string describe(TovraDoc& doc)
{
    std::ostringstream out;
    out << WideToUtf8(doc.info.code) << " | " << WideToUtf8(doc.info.description) << "\n";
    for (auto& sub : doc.subProjects) {
        // Every opening of a whole document clears the mark of a plant offered with its project
        // (OFFER_PLANT_ENABLE "0"); a sub-project that never had it holds the same: not marked.
        Vars project = sub->projectVars;
        if (project.Get(L"OFFER_PLANT_ENABLE", L"") == L"0")
            project.Remove(L"OFFER_PLANT_ENABLE");
        out << "sub-project " << WideToUtf8(sub->typeKey) << " " << WideToUtf8(sub->subName) << "\n"
            << varsText(project);
        for (SolarObject* item : sub->items) {
            out << "item " << item->id << " " << WideToUtf8(item->query) << "\n" << varsText(item->varsDbObj);
            if (!item->object)
                continue;
            const Vec3 at = FramePosition(item->object->world);
            char where[80];
            std::snprintf(where, sizeof where, "  at %.3f %.3f %.3f, joined to", at.x, at.y, at.z);
            out << where;
            for (Connection& c : item->object->connections) {
                const Connection* other = c.joint ? c.GetPartner() : nullptr;
                out << " " << (other && other->owner ? other->owner->placedItemId : 0);
            }
            out << "\n";
        }
        for (const Vars& row : sub->quoteRows)
            out << "quote row\n" << varsText(row);
    }
    return out.str();
}

// Whether two texts read the same, line by line; the first lines that differ are reported.
::testing::AssertionResult sameLines(const std::string& got, const std::string& wanted)
{
    std::istringstream a(got), b(wanted);
    std::string la, lb;
    int line = 0;
    while (true) {
        const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        ++line;
        if (!ha && !hb)
            return ::testing::AssertionSuccess();
        if (!ha || !hb || la != lb)
            return ::testing::AssertionFailure() << "line " << line << ": reopened \"" << (ha ? la : "<end>")
                                                 << "\", saved \"" << (hb ? lb : "<end>") << "\"";
    }
}

// An amount as the Italian offer prints it: two decimals after a comma, thousands parted by dots.
std::string italianAmount(double amount)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    std::string whole(text, std::strchr(text, '.'));
    for (int at = static_cast<int>(whole.size()) - 3; at > (whole[0] == '-' ? 1 : 0); at -= 3)
        whole.insert(static_cast<size_t>(at), ".");
    return whole + "," + (std::strchr(text, '.') + 1);
}

double number(const wxString& text)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    t.Replace(",", ".");
    return std::atof(t.utf8_string().c_str());
}

} // namespace

class FlueDay : public ShippedProgram
{
  protected:
    panelui::ProjectButtonPanel* Panel() { return ShownProjectPanel(Frame()); }

    // The sample opened through the start dialog's Open; the document.
    TovraDoc* OpenSample(const std::string& name)
    {
        TovraDoc* doc = OpenFromStartDialog(name);
        if (doc)
            Step("the sample " + name + " open");
        return doc;
    }

    // Presses the panel's "Calcolo", goes through the wizard's pages with Next (on the flue
    // building's page the town is chosen when one is given), then Finish; results runs inside the
    // results window (it must end it).
    void Calculate(const wxString& province, const wxString& town,
                   std::function<void(results::ResultsDialog&)> results)
    {
        townChosen = false;
        const auto page = [this, province, town](WizardDialog& dialog) {
            GridFormWindow* form = dialog.CurrentGrid();
            if (FormCell(form, L"town").GetRow() >= 0 && FormCell(form, L"SEA_LEVEL").GetRow() >= 0)
                shownPlace = form->GetCellValue(FormCell(form, L"state")) + " / " +
                             form->GetCellValue(FormCell(form, L"country")) + " / " +
                             form->GetCellValue(FormCell(form, L"town"));
            if (!town.empty() && FormCell(form, L"town").GetRow() >= 0 && FormCell(form, L"SEA_LEVEL").GetRow() >= 0) {
                if (!province.empty() && !ChooseInFormCell(form, L"country", province))
                    return false;
                if (!ChooseInFormCell(form, L"town", town))
                    return false;
                townChosen = true;
                pageAltitude = number(form->GetCellValue(FormCell(form, L"SEA_LEVEL")));
                Step("the town chosen");
            }
            if (onPage)
                onPage(form);
            return true;
        };
        CalculateFromPanel(Frame(), "Calcolo", [page](WizardDialog& dialog) { NextToFinish(dialog, page); }, results);
        if (!town.empty()) {
            EXPECT_TRUE(townChosen) << "no building page with a town";
        }
    }

    // In the results window: the summary's flue columns, the chart, the Fumi report written from
    // its button (one title block, the town named), then OK applies the case.
    void ReadResultsAndReport(results::ResultsDialog& dialog, const std::string& town)
    {
        CGridWnd& summary = dialog.Summary()->Form();
        const std::wstring picture = summary.Table().Text(1, 2);
        windowVerdict = picture == L"\u2714"   ? "valid"
                        : picture == L"\u26A0" ? "warning"
                        : picture == L"\u2718" ? "error"
                                                : WideToUtf8(picture);
        windowErrors.clear();
        windowWarnings.clear();
        for (const results::CaseNote& note : dialog.Model().notes)
            (note.error ? windowErrors : windowWarnings).push_back(WideToUtf8(note.text));
        const int pressure = columnHeaded(summary, L"Verifica della pressione");
        ASSERT_GE(pressure, 0) << "no pressure column";
        // Under the heading, the check the first condition's tab shows on its row of that name (the
        // draught against the needed draught), not a pressure of the air.
        const std::wstring check = summary.Table().Text(1, pressure);
        ASSERT_FALSE(dialog.ResultGrids().empty());
        EXPECT_EQ(check, rowValue(dialog.ResultGrids()[0]->Form(), L"Verifica della pressione"));
        EXPECT_NE(check.find(L'<'), std::wstring::npos) << "no check under the pressure heading: " << WideToUtf8(check);
        EXPECT_FALSE(dialog.Chart()->IsShown() && dialog.Model().chart.series.empty()) << "an empty chart is shown";
        if (outletByHand)
            ExpectOutletFiguresByHand(summary);

        const GridCell* flueReport = summary.FindCell(L"idRELAZ_Fumi");
        ASSERT_NE(flueReport, nullptr) << "no Fumi report button";
        const size_t before = opened.size();
        ASSERT_TRUE(ClickGridCell(dialog.Summary(), flueReport->top, flueReport->left));
        ASSERT_TRUE(Pump([&] { return opened.size() > before; }, 60000)) << "no report was written and opened";
        Step("the Fumi report written");
        lastReport = rtfText(ReadFileText(opened.back()));
        EXPECT_FALSE(lastReport.empty()) << opened.back();
        // One title block, filled: the project named once, no placeholder.
        EXPECT_EQ(countOf(lastReport, "Dati del progetto"), 1);
        EXPECT_EQ(lastReport.find("n.d."), std::string::npos);
        EXPECT_NE(lastReport.find("Progetto " + projectName), std::string::npos) << lastReport.substr(0, 600);
        // The town calculated is named where the report gives the place of the calculation.
        EXPECT_NE(lastReport.find("Localita di calcolo " + town), std::string::npos) << lastReport.substr(0, 1200);
        Click(dialog.OkButton());
    }

    // The gas leaving the top chimney as the summary's last two headings name it, each figure in
    // the unit its heading gives, against the hand calculation (EN 13384-1) of the calculated case
    // (load case 1, full load at the outside temperature T_L, the module unexposed so the gas cools
    // against T_L):
    //   mean velocity   w = m / (rho_m A),  rho_m = p_L M / (8314 T_m),  A = pi D^2 / 4,
    //                   p_L = 97000 exp(-g z / (R_L T_L))
    //   gas at the top  T_out = T_L + (T_in - T_L) e^-K,  K = pi D L k / (m c_p)
    // with m and the 9 % CO2 of the boiler's full load, M of methane's flue gas at that CO2, z the
    // altitude the building's page showed; T_m, T_in, k and c_p from the chimney's results (they
    // need the heat-transfer and property model).
    void ExpectOutletFiguresByHand(CGridWnd& summary)
    {
        const OutletByHand& hand = *outletByHand;
        TovraDoc* doc = Frame()->Documents().Documents().front().get();
        SolarDoc& sub = *doc->subProjects.front();
        ASSERT_FALSE(sub.resultMaps.empty());
        ASSERT_FALSE(sub.inputMaps.empty());
        double airTemperature = 0;
        sub.inputMaps[0].ForEach([&](int, Vars& v) {
            if (v.Get(L"GROUP", L"") == L"PYRX_BUILDING")
                airTemperature = v.GetFloat(L"AIR_TEMPERATURE", 0);
        });
        ASSERT_GT(airTemperature, 200.0) << "no outside temperature in the building's input";
        const Vars* chimney = sub.resultMaps[0].Find(hand.chimneyId);
        ASSERT_NE(chimney, nullptr);
        const fluehand::Calculated calc = [&sub](int id, const std::wstring& name) {
            Vars copy(*sub.resultMaps[0].Find(id));
            return static_cast<double>(copy.GetFloat(name, 0));
        };
        fluehand::Design site;
        site.altitude = pageAltitude, site.airTemperature = airTemperature;
        const double density = fluehand::outsidePressure(site) * fluehand::methaneFlueGasMolarMass(hand.co2) /
                               (8314.0 * calc(hand.chimneyId, L"CALC_TFMED_C1"));
        const double velocity = hand.flow / (density * fluehand::kPi * hand.D * hand.D / 4.0);
        const double outlet = fluehand::cooling(calc, hand.chimneyId, L"_C1", hand.D, hand.L, airTemperature).outlet;

        // The two headings read the quantity, then its unit in brackets.
        struct Shown {
            const char* quantity;
            double internal; // SI: m/s, K
            double tolerance;
        };
        for (const Shown& shown :
             {Shown{"Velocit", velocity, 0.006 + 0.01 * velocity}, Shown{"Temperatura di uscita", outlet, 0.55}}) {
            SCOPED_TRACE(shown.quantity);
            int column = -1;
            for (int c = 0; c <= summary.Table().ColCount() && column < 0; ++c)
                if (summary.Table().Text(0, c).rfind(Utf8ToWide(shown.quantity), 0) == 0)
                    column = c;
            ASSERT_GE(column, 0) << "no heading " << shown.quantity;
            const std::wstring heading = summary.Table().Text(0, column);
            const size_t open = heading.find(L'['), close = heading.find(L']');
            ASSERT_TRUE(open != std::wstring::npos && close > open)
                << "the heading names no unit: " << WideToUtf8(heading);
            const std::wstring unit = heading.substr(open + 1, close - open - 1);
            double expected = NAN;
            if (unit == L"m/s" || unit == L"K")
                expected = shown.internal;
            else if (unit == L"\u00B0C")
                expected = shown.internal - 273.15;
            ASSERT_FALSE(std::isnan(expected)) << "a unit the hand calculation does not know: " << WideToUtf8(heading);
            EXPECT_NEAR(number(summary.Table().Text(1, column)), expected, shown.tolerance) << WideToUtf8(heading);
        }
    }

    // The panel's "Preventivo": a flue design outdated by the calculation is made first (the
    // question which design answered with design: wxID_YES the 2-D drawing, wxID_NO the 3-D
    // design; 0 when no question is expected), then the quote dialog opens at the next click. In
    // the dialog the first group is opened, the quantity of its first row made one more, the total
    // checked against the rows' amounts added by hand, the offer and the HTML table printed.
    void QuoteAndPrint(int design, bool regenerate)
    {
        QuoteFromPanel(Frame(), {"Preventivo", "Quale progetto", "rigenerare il preventivo"}, design, regenerate,
                       [this](quoteui::QuoteDialog& dialog) { EditAndPrint(dialog); });
    }

    void EditAndPrint(quoteui::QuoteDialog& dialog)
    {
        wxGrid* grid = dialog.Grid();
        const int rows = grid->GetNumberRows();
        ASSERT_GT(rows, 1) << "an empty quote";
        // The first group's button, then its first row.
        int firstItem = -1;
        for (int r = 0; r < rows && firstItem < 0; ++r)
            if (QuoteRowColumns(grid, r) == 1 && r > 0)
                firstItem = r;
        ASSERT_GT(firstItem, 0) << "no group row above the first item";
        ASSERT_TRUE(ClickGridCell(grid, firstItem - 1, quoteui::kColDesc));
        ASSERT_TRUE(Pump([&] { return grid->IsRowShown(firstItem); }, 3000)) << "the group did not open";
        const double quantity = number(grid->GetCellValue(firstItem, quoteui::kColQty));
        const wxString more = wxString::Format("%g", quantity + 1);
        ASSERT_TRUE(EditGridCell(grid, firstItem, quoteui::kColQty, more));
        ASSERT_TRUE(Pump([&] { return number(grid->GetCellValue(firstItem, quoteui::kColQty)) == quantity + 1; }, 3000))
            << "the quantity was not taken: " << grid->GetCellValue(firstItem, quoteui::kColQty).utf8_string();
        PumpFor(200);
        Step("a quantity edited");
        // By hand: every item row's quantity x price less its discount; the groups' sums of their rows.
        double total = 0;
        std::vector<double> groupSums;
        int group = -1;
        for (int r = 0; r < rows; ++r) {
            if (QuoteRowColumns(grid, r) > 1) {
                groupSums.push_back(0);
                ++group;
                continue;
            }
            // Every row the design brought has its price from the price list.
            EXPECT_GT(number(grid->GetCellValue(r, quoteui::kColPrice)), 0)
                << "no price for " << grid->GetCellValue(r, quoteui::kColCode).utf8_string();
            const double amount = number(grid->GetCellValue(r, quoteui::kColQty)) *
                                  number(grid->GetCellValue(r, quoteui::kColPrice)) *
                                  (1 - number(grid->GetCellValue(r, quoteui::kColDiscount)) / 100);
            total += amount;
            if (group >= 0)
                groupSums[static_cast<size_t>(group)] += amount;
        }
        group = -1;
        for (int r = 0; r < rows; ++r)
            if (QuoteRowColumns(grid, r) > 1) {
                ++group;
                EXPECT_NEAR(number(grid->GetCellValue(r, quoteui::kColAmount)), groupSums[static_cast<size_t>(group)], 0.011)
                    << "group row " << r;
            }
        auto* totalField = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1075));
        ASSERT_NE(totalField, nullptr);
        EXPECT_NEAR(number(totalField->GetValue()), total, 0.011) << "the total did not follow the edit";
        quoteTotal = total;

        // The offer, then the table.
        auto* offer = dynamic_cast<wxButton*>(dialog.FindWindow(quoteui::ID_QUOTE_OFFER));
        ASSERT_NE(offer, nullptr);
        size_t before = opened.size();
        ASSERT_TRUE(Click(offer));
        ASSERT_TRUE(Pump([&] { return opened.size() > before; }, 60000)) << "no offer was written";
        offerPath = opened.back();
        Step("the offer printed");
        // Written beside the project, named after it, and the window says where.
        if (!project.empty()) {
            EXPECT_EQ(fs::path(offerPath), project.parent_path() / (project.stem().string() + "_OfferDX.rtf"));
            EXPECT_NE(dialog.OutputText()->GetLabel().Find(wxString::FromUTF8(offerPath)), wxNOT_FOUND)
                << dialog.OutputText()->GetLabel().utf8_string();
        }
        EXPECT_FALSE(fs::exists(Folder() / "OfferDX.rtf")) << "an offer in the program's folder";
        // Every part billed once, against the parts list summed by hand.
        if (!parts.empty()) {
            const std::map<std::string, Billed> billed = offerParts(offerPath);
            double sum = 0;
            for (const auto& [code, part] : parts) {
                const auto found = billed.find(code);
                if (found == billed.end()) {
                    ADD_FAILURE() << code << " is not billed";
                    continue;
                }
                EXPECT_NEAR(found->second.quantity, part.quantity, 1e-9) << code;
                EXPECT_NEAR(found->second.price, part.price, 0.005) << code;
                EXPECT_NEAR(found->second.amount, part.quantity * part.price, 0.005) << code;
                sum += part.quantity * part.price;
            }
            for (const auto& [code, part] : billed)
                EXPECT_EQ(parts.count(code), 1u) << code << " is billed but is no part of the design";
            EXPECT_NEAR(sum, partsTotal, 0.005) << "the hand list does not add up";
            EXPECT_NEAR(quoteTotal, partsTotal, 0.005);
        }
        auto* table = dynamic_cast<wxButton*>(dialog.FindWindow(quoteui::ID_QUOTE_HTML));
        ASSERT_NE(table, nullptr);
        before = opened.size();
        ASSERT_TRUE(Click(table));
        ASSERT_TRUE(Pump([&] { return opened.size() > before; }, 10000)) << "no table was written";
        tablePath = opened.back();
        Step("the sheet written");
        // A sheet whose amounts are numbers, the last one the quote's total.
        const testsupport::Sheet sheet = testsupport::ReadSheet(tablePath);
        EXPECT_TRUE(sheet.ok) << sheet.error;
        double sheetTotal = -1;
        for (const auto& [ref, cell] : sheet.cells)
            if (ref[0] == 'I' && cell.number)
                sheetTotal = std::max(sheetTotal, std::atof(cell.text.c_str()));
        EXPECT_NEAR(sheetTotal, quoteTotal, 0.011) << "the sheet's largest amount is its total";

        // The window's three discounts typed into their fields, first, second and third: they go in
        // cascade, each off what the one before left, so by hand the total is the rows' sum times
        // (1 - 10 %) (1 - 5 %) (1 - 2 %) = 0.8379.
        const char* discounts[3] = {"10", "5", "2"};
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(TypeInto(dialog.DiscountField(i), discounts[i])) << "discount " << i + 1;
        const double discounted = total * 0.90 * 0.95 * 0.98;
        EXPECT_TRUE(Pump([&] { return std::fabs(number(totalField->GetValue()) - discounted) <= 0.011; }, 3000))
            << "the total shows " << totalField->GetValue().utf8_string() << ", by hand " << discounted;
        PumpFor(200);
        Step("the cascade discounts typed");
        Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
    }

    // The top chimney of a design whose outlet figures the summary must show as by hand: its id, its
    // inner diameter and length (m), and the boiler's full load (kg/s, dry CO2 fraction).
    struct OutletByHand {
        int chimneyId;
        double D, L, flow, co2;
    };
    std::optional<OutletByHand> outletByHand;
    // What the user does on each page of the calculation wizard besides choosing the town (none
    // when empty).
    std::function<void(GridFormWindow*)> onPage;
    ShellOpens shell;
    std::vector<std::string>& opened = shell.files;
    double quoteTotal = 0;
    std::string offerPath;
    std::string tablePath;
    fs::path project;                    // the project the outputs are named after (empty: not checked)
    std::map<std::string, Billed> parts; // the parts the offer must bill, by hand (empty: not checked)
    double partsTotal = 0;
    bool townChosen = false;
    wxString shownPlace; // the building page's state / province / town as it opened
    double pageAltitude = -1;
    std::string lastReport;
    // The verdict of the case the window showed last, as the unattended results file words it
    // ("valid", "warning", "error"), with its errors and warnings.
    std::string windowVerdict;
    std::vector<std::string> windowErrors, windowWarnings;
    std::string projectName;
};

TEST_F(FlueDay, TheFullFlueSampleFromOpenToThePrintedOffer)
{
    TovraDoc* doc = OpenSample("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    projectName = "FN-2026-001 - Impianto fumario condominio";
    // The sample's chimney: a module 3 m high of DN 80 (item 3), the boiler's full load 0.0115 kg/s
    // at 9 % CO2.
    outletByHand = OutletByHand{3, 0.08, 3.0, 0.0115, 0.09};
    // Torino instead of the sample's Milano.
    Calculate("TO", "Torino", [&](results::ResultsDialog& dialog) { ReadResultsAndReport(dialog, "Torino"); });
    Step("the case applied");
    // The page opened with the sample's own place.
    EXPECT_EQ(shownPlace, "Italia / MI / Milano");
    EXPECT_NEAR(pageAltitude, 239, 0.5);
    // The report gives Torino's altitude and the air pressure there: p = 97000 Pa x exp(-g z / (R T))
    // with g = 9.81 m/s2, z = 239 m, R = 288 J/(kg K), T = 285.52 K (Torino's mean air
    // temperature): 94273 Pa (Milano's 122 m would give 95611 Pa).
    EXPECT_NE(lastReport.find("Altitudine [m] 239"), std::string::npos);
    const size_t at = lastReport.find("Pressione dell'aria di riferimento [Pa] ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::atof(lastReport.c_str() + at + 40), 94273, 3);

    // The design made first, then its quote. Torino changes no size: a DN 80 chimney 3 m high on a
    // base 0.55 m high, configuration "Camino standard", and a 1.5 m connecting pipe, so the same
    // parts as the case quoted unattended. By hand (the price list's prices): the base element
    // 0.4 m and the tee's inlet 0.15 m above its foot make the 0.55 m, no piece under the tee;
    // above it 3000 - (tee 300 + terminal 300 - 150) = 2550 mm: two 1 m pieces and the adjustable
    // piece at 550 mm; no bracket (the base stands on no piece). The boiler, made 2 in the window:
    // 2 x 1850 = 3700; the pipe by the metre, 1.5 m rounded up to its 1 m pack: 2 x 36.40 = 72.80;
    // base element 124, tee with the DN 80 inlet 40.04, 1 m pieces 2 x 36.40 = 72.80, adjustable
    // piece 32.76, terminal 75. Neither the design's chimney module, base and terminal nor a
    // second pipe: 3700 + 72.80 + 124 + 40.04 + 72.80 + 32.76 + 75 = 4117.40.
    project = Project("FlueSystemFull.tovra");
    parts = {{"FN-AUREA24B", {2, 1850}},     {"FN-CSW-080", {2, 36.4}},       {"FN-EBSW-080", {1, 124}},
             {"FN-ETSW-080-080", {1, 40.04}}, {"FN-ELSW-080-1000", {2, 36.4}}, {"FN-ERSW-080", {1, 32.76}},
             {"FN-EESW-080", {1, 75}}};
    partsTotal = 4117.40;
    QuoteAndPrint(wxID_NO, true);
    EXPECT_FALSE(offerPath.empty());
    EXPECT_TRUE(fs::exists(offerPath));
    EXPECT_EQ(fs::path(tablePath).parent_path(), Project("FlueSystemFull.tovra").parent_path());

    // The project saved with the 3-D design its quote made beside it: the unattended calculation
    // reads it as the windows do, the project and not its design, and leaves the design in the file.
    bool designSaved = false;
    for (const auto& sub : doc->subProjects)
        designSaved = designSaved || sub->subName == L"#1523";
    ASSERT_TRUE(designSaved) << "the quote made no 3-D design";
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
    Step("saved with its design");
    const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
    const fs::path errors = project.parent_path() / "cc-stderr.txt";
    const platform::ProcessResult run = platform::RunProcess(program, {program, "/cc", project.string()},
                                                             project.parent_path().string(), 600000, errors.string());
    EXPECT_EQ(run.exitCode, 0) << ReadFileText(errors);
    EXPECT_TRUE(fs::exists(project.parent_path() / "FlueSystemFull-CALC.json"));
    EXPECT_NE(ReadFileText(project).find("subprjname=\"#1523\""), std::string::npos) << "the design left the file";

    // The same file with a joint of the project naming a connection point its item does not have
    // (damaged outside the program): the unattended run and the windows refuse it alike, naming the
    // joint's line, the item and the point, and neither writes to it.
    std::string text = ReadFileText(project);
    const size_t home = text.find("subprjname=\"Home\"");
    ASSERT_NE(home, std::string::npos);
    const size_t joint = text.find("<joint object1=\"", home);
    ASSERT_NE(joint, std::string::npos) << "the project has no joint";
    const size_t second = text.find("object2=\"", joint) + std::strlen("object2=\"");
    const size_t comma = text.find(',', second);
    const int item = std::atoi(text.c_str() + second);
    const size_t pointEnd = text.find('"', comma);
    text.replace(comma + 1, pointEnd - comma - 1, "9");
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(joint), '\n'));
    int points = -1;
    for (const auto& sub : doc->subProjects)
        if (sub->subName == L"Home")
            for (SolarObject* placed : sub->items)
                if (placed && placed->id == item && placed->object)
                    points = static_cast<int>(placed->object->connections.size());
    ASSERT_GT(points, 0) << "no item " << item;
    ASSERT_LT(points, 9);
    const fs::path damaged = Project("FlueSystemDamaged.tovra");
    {
        std::ofstream out(damaged, std::ios::binary);
        out << text;
    }
    const platform::ProcessResult refused = platform::RunProcess(
        program, {program, "/cc", damaged.string()}, project.parent_path().string(), 600000, errors.string());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(ReadFileText(errors).find("the joint at line " + std::to_string(line) + " joins connection point 9 of item " +
                                        std::to_string(item) + ", which has " + std::to_string(points)),
              std::string::npos)
        << ReadFileText(errors);
    const size_t documents = Frame()->Documents().Documents().size();
    const SeenDialog named = WhenMessageBoxShows(
        wxString::FromUTF8("il giunto alla riga " + std::to_string(line) + " unisce il punto di connessione 9 "
                           "dell'elemento " + std::to_string(item) + ", che ne ha " + std::to_string(points)),
        wxID_OK, [](const wxRect&) { Step("the damaged file refused"); });
    const SeenDialog chooser = AnswerFileDialog(damaged.string());
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return named->ended; }, 20000)) << "the windows opened the damaged file without a word";
    EXPECT_TRUE(chooser->ended);
    EXPECT_EQ(named->message.Find("joint"), wxNOT_FOUND) << "the refusal mixes languages: " << named->message;
    EXPECT_EQ(Frame()->Documents().Documents().size(), documents) << "the damaged file was opened";
    EXPECT_EQ(ReadFileText(damaged), text);
}

// The place is entered once: the province and town chosen in the project wizard are where the
// calculation wizard's building page stands (Potenza, not the sample's Milano), and the report
// calculated there names them without a warning. A town the towns table does not hold typed in the
// project wizard afterwards has no climate to give: the building keeps Potenza's, the page shows
// it, and the report says the climate is Potenza's while the project is in the other town.
TEST_F(FlueDay, ThePlaceOfTheProjectWizardIsTheOneCalculatedAndReported)
{
    TovraDoc* doc = OpenSample("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    projectName = "FN-2026-001 - Impianto fumario condominio";
    project = Project("FlueSystemFull.tovra");
    // The project wizard's building page: the province and the town picked from their lists, or a
    // town typed.
    auto placeInProjectWizard = [this](const char* province, const char* town, bool typed) {
        const SeenDialog general = WhenDialogShows<registersui::ProjectWizard>([&](registersui::ProjectWizard& wizard) {
            PumpFor(300);
            for (int page = 1; page < 3; ++page) {
                ASSERT_TRUE(Click(FindById(&wizard, wxID_FORWARD)));
                ASSERT_TRUE(Pump([&] { return wizard.GetCurrentPage() == wizard.Page(page); }, 3000));
            }
            PumpFor(300);
            GridFormWindow* form = wizard.Page(2)->Form();
            if (province) {
                ASSERT_TRUE(ChooseInFormCell(form, L"provEdificio", province));
            }
            ASSERT_TRUE(typed ? TypeInFormCell(form, L"locEdificio", town)
                              : ChooseInFormCell(form, L"locEdificio", town));
            PumpFor(300);
            Step(std::string("the project's town ") + town);
            ASSERT_TRUE(Click(FindById(&wizard, wxID_FORWARD)));
        });
        ASSERT_TRUE(ClickListItem(Panel()->List(), "Dati generali"));
        ASSERT_TRUE(Pump([&] { return general->ended; }, 30000)) << "the project wizard stays open";
    };

    placeInProjectWizard("PZ", "Potenza", false);
    EXPECT_EQ(doc->info.edificio.place.town, L"Potenza");
    Calculate("", "", [&](results::ResultsDialog& dialog) { ReadResultsAndReport(dialog, "Potenza"); });
    EXPECT_EQ(shownPlace, "Italia / PZ / Potenza");
    // Potenza lies 819 m above the sea (the towns table).
    EXPECT_NE(lastReport.find("Altitudine [m] 819"), std::string::npos) << lastReport.substr(0, 2000);
    EXPECT_EQ(lastReport.find("dati climatici di"), std::string::npos) << "a warning with one place";

    placeInProjectWizard(nullptr, "Lauria", true);
    EXPECT_EQ(doc->info.edificio.place.town, L"Lauria");
    Calculate("", "", [&](results::ResultsDialog& dialog) { ReadResultsAndReport(dialog, "Potenza"); });
    EXPECT_EQ(shownPlace, "Italia / PZ / Potenza");
    EXPECT_NE(lastReport.find("il calcolo usa i dati climatici di Potenza, ma l edificio del progetto si trova a "
                              "Lauria"),
              std::string::npos)
        << lastReport.substr(0, 2000);
}

TEST_F(FlueDay, TheAssemblySampleFromOpenToThePrintedOffer)
{
    TovraDoc* doc = OpenSample("FlueAssembly.tovra");
    ASSERT_NE(doc, nullptr);
    projectName = "FN-2026-002 - Camino generato dalla configurazione";
    Calculate("TO", "Torino", [&](results::ResultsDialog& dialog) { ReadResultsAndReport(dialog, "Torino"); });
    Step("the case applied");
    EXPECT_EQ(shownPlace, "Italia / MI / Milano");
    EXPECT_NEAR(pageAltitude, 239, 0.5);
    EXPECT_NE(lastReport.find("Altitudine [m] 239"), std::string::npos);

    // The design and its quote in one click. The parts by hand (the price list's prices): the
    // boiler, made 2 in the window (2 x 1850); the chimney's elements: base element 140, 1 m piece
    // under the tee and 2 above it (3 x 40), tee with the DN 100 inlet 44, the adjustable piece 36,
    // terminal 85, wall bracket 9.80; the pipe's: 1 m DN 80 piece 36.40, elbow 22.90, 0.5 m piece
    // 18.20, reducer to DN 100 60. Neither the design's chimney module, base, terminal and pipe nor
    // the brackets the rules count by the chimney's height: 3700 + 572.30 = 4272.30.
    project = Project("FlueAssembly.tovra");
    parts = {{"FN-AUREA24B", {2, 1850}},      {"FN-EBSW-100", {1, 140}},       {"FN-ELSW-100-1000", {3, 40}},
             {"FN-ETSW-100-100", {1, 44}},    {"FN-ERSW-100", {1, 36}},        {"FN-EESW-100", {1, 85}},
             {"FN-EFSW-100", {1, 9.8}},       {"FN-ELSW-080-1000", {1, 36.4}}, {"FN-EGSW-080-90", {1, 22.9}},
             {"FN-ELSW-080-0500", {1, 18.2}}, {"FN-EASW-080-100", {1, 60}}};
    partsTotal = 4272.30;
    QuoteAndPrint(wxID_NO, true);
    EXPECT_TRUE(fs::exists(offerPath));
    EXPECT_EQ(fs::path(tablePath).parent_path(), Project("FlueAssembly.tovra").parent_path());
}

// The first free connection point of the item of group (the index-th point when index >= 0, if it
// is free); null when none. The group is the design's (a placed item holds no values of its own
// until its wizard page is passed).
Connection* freePointOf(SolarDoc& sub, const std::wstring& group, int index = -1)
{
    for (SolarObject* item : sub.items) {
        if (!item->object || item->object->vars.Get(L"GROUP", L"") != group)
            continue;
        int k = 0;
        for (Connection& c : item->object->connections) {
            if (!c.joint && (index < 0 || k == index))
                return &c;
            ++k;
        }
    }
    return nullptr;
}

// The free point of the item of group that stands lowest (low) or highest.
Connection* freePointAt(SolarDoc& sub, const std::wstring& group, bool low)
{
    Connection* best = nullptr;
    for (SolarObject* item : sub.items) {
        if (!item->object || item->object->vars.Get(L"GROUP", L"") != group)
            continue;
        for (Connection& c : item->object->connections)
            if (!c.joint && (!best || (low ? FramePosition(c.world).y < FramePosition(best->world).y
                                           : FramePosition(c.world).y > FramePosition(best->world).y)))
                best = &c;
    }
    return best;
}

// The item of group (the design object's GROUP); null when none.
// The window point (from the top) of a world point in the viewport the view shows alone (the
// front one when it shows all four).
wxPoint pixelOf(SolarGlView* view, const Vec3& world)
{
    const int shown = view->controller.maximised >= 0 ? view->controller.maximised : 0;
    const Vec3 w = ProjectToViewport(view->controller.viewports[shown], world);
    return wxPoint(static_cast<int>(std::lround(w.x)), view->controller.height - 1 - static_cast<int>(std::lround(w.y)));
}

double distance(const Connection& a, const Connection& b)
{
    return Length(FramePosition(a.world) - FramePosition(b.world));
}

// The frame's toolbar "Camera".
constexpr int kCameraToolbar = 59399;

class NewFlueDay : public FlueDay
{
  protected:
    // Clicks the project panel's tab that holds the catalogue tree (the tabs show pictures only; the
    // strip scrolls with its arrows when the tab is out of sight).
    bool ShowCatalogueTree() { return ShowTabOf(FindFirst<CatalogTreePanel>(Frame()), 8); }
    bool ShowTabOf(wxWindow* tree, int arrowAt, bool back = false) { return ShowPanelPageOf(tree, arrowAt, back); }

    // Drags the catalogue tree's entry path onto the design view at the free point target (the
    // middle of the front viewport when null) and keeps the placement the list offers with OK.
    // When point > 0 the placement list's row of the item's point numbered point is clicked first.
    void Place(const std::vector<wxString>& path, SolarDoc& sub, const Connection* target, const std::string& what,
               int point = 0)
    {
        PlaceFromTree(Frame(), path, sub, target, what, point);
    }
};

TEST_F(NewFlueDay, ANewFlueProjectFromTheModelIsPlacedCalculatedReportedSavedAndOpenedAgain)
{
    TovraDoc* doc = NewFromStartDialog("Camini", "Impianto fumario");
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->subProjects.empty());
    SolarDoc& sub = *doc->subProjects.front();
    Step("the new flue project");
    // The model's building and fuel.
    EXPECT_EQ(sub.items.size(), 2u);

    // The catalogue tree's tab of the project panel.
    ASSERT_TRUE(ShowCatalogueTree());
    Step("the catalogue tree");
    Place({"Generatori di calore", "Caldaie"}, sub, nullptr, "the boiler");
    Place({"Canali da fumo", "Canali da fumo"}, sub, freePointOf(sub, L"PYRX_BOILER"), "the connecting pipe");
    // The chimney hangs on the pipe's end by its side inlet (its point 3), the base under its foot,
    // the terminal on its top.
    Place({"Camini", "Moduli di camino terminali"}, sub, freePointOf(sub, L"PYRX_CONN_PIPE", 1), "the chimney", 3);
    Place({"Basi", "Basi di camino"}, sub, freePointAt(sub, L"PYRX_CHIMNEY", true), "the base");
    Place({"Terminali", "Terminali di camino"}, sub, freePointAt(sub, L"PYRX_CHIMNEY", false), "the terminal");
    EXPECT_EQ(sub.items.size(), 7u);
    SolarObject* chimney = ItemOfGroup(sub, L"PYRX_CHIMNEY");
    SolarObject* base = ItemOfGroup(sub, L"PYRX_BASE");
    SolarObject* terminal = ItemOfGroup(sub, L"PYRX_TERMINAL");
    SolarObject* pipe = ItemOfGroup(sub, L"PYRX_CONN_PIPE");
    ASSERT_TRUE(chimney && base && terminal && pipe);
    ASSERT_EQ(chimney->object->connections.size(), 3u);
    const Connection* pipeEnd = chimney->object->connections[2].GetPartner();
    ASSERT_NE(pipeEnd, nullptr) << "the chimney does not hang on the pipe by its inlet";
    EXPECT_EQ(pipeEnd->owner, pipe->object);

    // The module came at its shortest, 1 m, where the catalogue gives it a 3 m floor: the designer
    // draws it as tall through its menu's "Imposta lunghezza..." (the prompt shows 1000 mm; 3000
    // and Return). The base stays under its foot, the pipe in its inlet, the terminal goes up to
    // its top, 3 m above the foot.
    ASSERT_TRUE(ClickTool(frame->Toolbar(kCameraToolbar), MainFrame::WxId(cmd::ZoomExtents)));
    PumpFor(300);
    SolarGlView* view = &DesignEditorOf(&sub)->view;
    const wxPoint onChimney = pixelOf(view, FramePosition(chimney->object->world) + Vec3(0, 0.25, 0));
    ClickAt(view, onChimney);
    PumpFor(200);
    ASSERT_EQ(sub.selectedItems.empty() ? nullptr : sub.selectedItems.front(), chimney) << "the click missed the chimney";
    std::wstring shownLength;
    const SeenDialog prompt = WhenDialogShows<CDlgPopUp>([&shownLength](CDlgPopUp& dialog) {
        shownLength = dialog.Edit()->GetValue().ToStdWstring();
        Step("the length prompt");
        TypeInto(dialog.Edit(), "3000");
        Step("the length typed");
        Key(WXK_RETURN);
    });
    ASSERT_TRUE(PickFromContextMenu(view, onChimney, {"Imposta lunghezza..."}));
    ASSERT_TRUE(Pump([&] { return prompt->ended; }, 8000)) << "the length prompt did not end on Return";
    EXPECT_EQ(shownLength, L"1000");
    EXPECT_NEAR(chimney->object->elongation, 3.0f, 1e-4);
    const Object& module = *chimney->object;
    EXPECT_NEAR(FramePosition(terminal->object->world).y - FramePosition(module.world).y, 3.0, 1e-3)
        << "the terminal does not stand on the chimney's top";
    EXPECT_EQ(terminal->object->connections[0].GetPartner(), &module.connections[1]);
    EXPECT_LT(distance(terminal->object->connections[0], module.connections[1]), 1e-4);
    EXPECT_EQ(base->object->connections[0].GetPartner(), &module.connections[0]);
    EXPECT_LT(distance(base->object->connections[0], module.connections[0]), 1e-4) << "the base left the foot";
    EXPECT_EQ(module.connections[2].GetPartner(), pipeEnd);
    EXPECT_LT(distance(*pipeEnd, module.connections[2]), 1e-4) << "the pipe left the inlet";
    ASSERT_TRUE(ClickTool(frame->Toolbar(kCameraToolbar), MainFrame::WxId(cmd::ZoomExtents)));
    PumpFor(300);
    Step("the chimney 3 m tall");

    // General data through the project wizard: the project's code and description, then on.
    panelui::ProjectButtonPanel* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
    ASSERT_TRUE(ShowTabOf(panel, 8, true));
    Step("the project panel");
    const SeenDialog general = WhenDialogShows<registersui::ProjectWizard>([](registersui::ProjectWizard& wizard) {
        GridFormWindow* form = wizard.Page(0)->Form();
        PumpFor(300);
        Step("the general data");
        ASSERT_TRUE(TypeInFormCell(form, L"codicePrj", "FN-2026-010"));
        ASSERT_TRUE(TypeInFormCell(form, L"descrizionePrj", "Camino della casa Ferri"));
        PumpFor(200);
        Step("the project named");
        for (int page = 1; page < 3; ++page) {
            ASSERT_TRUE(Click(FindById(&wizard, wxID_FORWARD)));
            ASSERT_TRUE(Pump([&] { return wizard.GetCurrentPage() == wizard.Page(page); }, 3000)) << "page " << page + 1;
            PumpFor(200);
            Step("general data page " + std::to_string(page + 1));
        }
        ASSERT_TRUE(Click(FindById(&wizard, wxID_FORWARD)));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), "Dati generali"));
    ASSERT_TRUE(Pump([&] { return general->ended; }, 20000)) << "the project wizard stays open";
    EXPECT_EQ(doc->info.code, L"FN-2026-010");

    // Saved under a name of the user's (the reports are written beside the project).
    const fs::path saved = Project("CaminoFerri.tovra");
    const SeenDialog where = AnswerFileDialog(saved.string());
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return fs::exists(saved) && !doc->IsModified(); }, 20000)) << "File > Save wrote nothing";
    EXPECT_TRUE(where->shown) << "Save asked for no name";
    Step("saved under its name");

    // The calculation with Milano chosen instead of the model's Torino, through every page of the
    // five placed items as they came from the catalogue.
    projectName = "FN-2026-010 - Camino della casa Ferri";
    Calculate("MI", "Milano", [&](results::ResultsDialog& dialog) { ReadResultsAndReport(dialog, "Milano"); });
    Step("the case applied");
    EXPECT_EQ(shownPlace, "Italia / TO / Torino");
    // Milano lies 122 m above the sea (the towns table; Torino 239 m).
    EXPECT_NEAR(pageAltitude, 122, 0.5);
    EXPECT_NE(lastReport.find("Altitudine [m] 122"), std::string::npos);

    // The new project saved and calculated unattended as the program ships ("/cc", on a copy): its
    // results file gives the case the window's verdict, with the same errors and warnings.
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
    {
        const fs::path folder = Folder() / "unattended";
        fs::create_directories(folder);
        const fs::path copy = folder / saved.filename();
        fs::copy_file(saved, copy, fs::copy_options::overwrite_existing);
        const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
        const platform::ProcessResult run =
            platform::RunProcess(program, {program, "/cc", copy.string()}, folder.string(), 600000);
        EXPECT_EQ(run.exitCode, 0);
        const nlohmann::json results =
            nlohmann::json::parse(ReadFileText(folder / "CaminoFerri-CALC.json"), nullptr, false);
        ASSERT_FALSE(results.is_discarded());
        ASSERT_EQ(results["cases"].size(), 1u);
        const nlohmann::json& one = results["cases"][0];
        EXPECT_EQ(one["verdict"], windowVerdict);
        EXPECT_EQ(one["errors"].get<std::vector<std::string>>(), windowErrors);
        EXPECT_EQ(one["warnings"].get<std::vector<std::string>>(), windowWarnings);
    }

    // "Preventivo" with the 3-D design, in one click: the catalogue's base (0.55 m) is what the
    // chimney's configuration makes under the tee's inlet, so the design is made and its quote
    // opens. A quantity edited and the total checked by hand, the offer and the sheet printed
    // beside the project.
    project = saved;
    QuoteAndPrint(wxID_NO, true);
    EXPECT_TRUE(fs::exists(offerPath));
    EXPECT_EQ(fs::path(tablePath).parent_path(), saved.parent_path());
    EXPECT_FALSE(sub.quoteRows.empty());
    // The offer: the project's, the boiler (the first row, made 2 from 1) and the total added up
    // by hand from the quote's rows, in the Italian number form; the chimney billed by its
    // elements only, none of the design's modules beside them.
    const std::string offer = rtfText(ReadFileText(offerPath));
    EXPECT_NE(offer.find("Offerta FN-2026-010"), std::string::npos) << offer.substr(0, 600);
    const size_t boiler = offer.find("FN-AUREA24B");
    ASSERT_NE(boiler, std::string::npos) << offer;
    EXPECT_EQ(offer.find(" 2 pz ", boiler), offer.find(" pz ", boiler) - 2) << offer.substr(boiler, 200);
    const size_t totalAt = offer.find("Totale offerta (IVA esclusa)");
    ASSERT_NE(totalAt, std::string::npos) << offer;
    const std::string total = italianAmount(quoteTotal);
    EXPECT_EQ(offer.substr(offer.find(": ", totalAt) + 2, total.size()), total) << offer.substr(totalAt, 120);
    const std::map<std::string, Billed> billed = offerParts(offerPath);
    auto billedLike = [&billed](const std::string& prefix) {
        return std::count_if(billed.begin(), billed.end(), [&](const auto& b) { return b.first.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(billedLike("FN-EBSW-"), 1) << "the base element";
    EXPECT_EQ(billedLike("FN-EESW-"), 1) << "the terminal element";
    EXPECT_EQ(billedLike("FN-ETSW-"), 1) << "the tee";
    for (const auto& [code, part] : billed)
        for (const char* module : {"FN-TSW-", "FN-BSW-", "FN-FSW-", "FN-ESW-"})
            EXPECT_NE(code.rfind(module, 0), 0u) << code << ": a module of the design billed beside its elements";

    // The designer raises the base to 0.6 m on the base's page of the calculation wizard and
    // applies the case calculated again; the configuration's pieces cannot make that height. The
    // window says so in words and names the heights it can make (0.55 m and every 0.25 m more);
    // no design is made and nothing is quoted anew.
    bool baseTyped = false;
    onPage = [&baseTyped](GridFormWindow* form) {
        if (FormCell(form, L"ALTEZZA_BASE").GetRow() < 0)
            return;
        ASSERT_TRUE(TypeInFormCell(form, L"ALTEZZA_BASE", "0.6"));
        baseTyped = true;
        PumpFor(200);
        Step("the base raised");
    };
    Calculate("", "", [](results::ResultsDialog& dialog) { Click(dialog.OkButton()); });
    onPage = nullptr;
    EXPECT_TRUE(baseTyped) << "the wizard showed no base height";
    EXPECT_EQ(base->varsDbObj.Get(L"ALTEZZA_BASE", L""), L"0.6");
    Step("the case applied again");
    const VarsArray quoted = sub.quoteRows;
    const SeenDialog remake = AnswerMessageBox("rigenerarlo prima del preventivo", wxID_YES);
    const SeenDialog which = AnswerMessageBox("Quale progetto", wxID_NO);
    const SeenDialog refused =
        WhenMessageBoxShows(wxString::FromUTF8("non è stato generato"), wxID_OK, [](const wxRect&) {
            Step("the design refused");
        });
    ASSERT_TRUE(ClickListItem(panel->List(), "Preventivo"));
    ASSERT_TRUE(Pump([&] { return refused->ended; }, 60000)) << "no message for the design that cannot be made";
    EXPECT_TRUE(remake->ended);
    EXPECT_TRUE(which->ended);
    EXPECT_NE(refused->message.Find(wxString::FromUTF8(
                  "La base è alta 600 mm: i 50 mm tra l'elemento di base e l'innesto del raccordo a T non si possono "
                  "comporre con gli elementi del catalogo (scarto ammesso 20 mm). Altezze che si possono comporre "
                  "(mm): 550, 800, 1050, 1300")),
              wxNOT_FOUND)
        << refused->message.utf8_string();
    EXPECT_EQ(refused->message.Find("chain"), wxNOT_FOUND) << refused->message.utf8_string();
    PumpFor(300);
    Step("back after the refusal");
    ASSERT_EQ(sub.quoteRows.size(), quoted.size()) << "the quote changed with the design that could not be made";
    for (const auto& other : doc->subProjects)
        EXPECT_TRUE(other->subName != L"#1523" && other->subName != L"#1524") << "a design stays";

    // Saved, closed, opened again: the document as it was saved.
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
    Step("saved");
    const std::string before = describe(*doc);
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileClose)));
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().empty(); })) << "File > Close left the document";
    PumpFor(200);
    Step("closed");
    const SeenDialog again = AnswerFileDialog(saved.string());
    ASSERT_NE(frame->StartPage(), nullptr);
    ClickAt(frame->StartPage(), wxPoint(600, 500)); // an empty place of the page: the frame has the keyboard
    Key('O', wxMOD_CONTROL);
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().size() == 1; }, 20000)) << "Ctrl+O opened nothing";
    PumpFor(500);
    Step("opened again");
    // The design is shown as before: the view is zoomed to the flue (some 3 m high), not to a
    // box 20 km wide around it.
    TovraDoc* reopened = frame->Documents().Documents().front().get();
    DesignViewEditor* editor = DesignEditorOf(reopened->subProjects.front().get());
    ASSERT_NE(editor, nullptr);
    Vec3 low, high;
    editor->view.SceneBounds(low, high);
    EXPECT_LT(high.y - low.y, 10) << "the view takes in " << high.y - low.y << " m";
    EXPECT_TRUE(sameLines(describe(*reopened), before));
    // The project was calculated and quoted: its results and quote buttons show their steps
    // reached, as their clicks open them.
    panelui::ProjectButtonPanel* reopenedPanel = ShownProjectPanel(frame);
    ASSERT_NE(reopenedPanel, nullptr);
    EXPECT_FALSE(reopenedPanel->ShowsGreyed(panelui::kButtonResults)) << "the results button is grey";
    EXPECT_FALSE(reopenedPanel->ShowsGreyed(panelui::kButtonQuote)) << "the quote button is grey";
}

}  // namespace flue_day_scenario
