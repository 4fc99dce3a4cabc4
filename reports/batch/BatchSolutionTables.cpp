/*
 * Builds the result list that a run stores in the project: a header, one verdict row per case or
 * template, and then one numbered data table for each of them. WriteSolutionTable drives it all:
 * the table kind in the context picks the columns, rowSource picks the document and case behind a
 * row, and CaseVars fetches that case's figures. Errors, warnings and collector areas gathered
 * while the rows are written are kept and used again in the data tables, so the rows must come
 * first. Header and row writers are separate functions that have to agree on the number and order
 * of cells. Flue checks can also go to a JSON list with the same values.
 */
#include "reports/batch/BatchSolutionTables.h"

#include "calc/drivers/Discipline.h"
#include "core/ItemKeys.h"
#include "core/ResultKeys.h"
#include "core/texts/BackUpEnergyKWh.h"
#include "core/texts/CascadeWidth.h"
#include "core/texts/Collector.h"
#include "core/texts/CollectorArea.h"
#include "core/texts/CollectorsWithIntegratedTank.h"
#include "core/texts/Combination.h"
#include "core/texts/Configuration.h"
#include "core/texts/Depth.h"
#include "core/texts/Description_965.h"
#include "core/texts/Error.h"
#include "core/texts/Family.h"
#include "core/texts/HeatGenerator.h"
#include "core/texts/HeatingDemandKWh.h"
#include "core/texts/Height.h"
#include "core/texts/HotWaterDemandKWh.h"
#include "core/texts/MBusMetering.h"
#include "core/texts/MinimumPower.h"
#include "core/texts/Model.h"
#include "core/texts/NegativePressure.h"
#include "core/texts/NoEntries.h"
#include "core/texts/NoOfCollectors.h"
#include "core/texts/NoOfCollectorsWith.h"
#include "core/texts/NoOfGenerators.h"
#include "core/texts/NominalPower.h"
#include "core/texts/Notes.h"
#include "core/texts/Options.h"
#include "core/texts/PoolDemandKWh.h"
#include "core/texts/PositivePressure.h"
#include "core/texts/PowerRange.h"
#include "core/texts/Price_1701.h"
#include "core/texts/PrimaryCircuitFlowRate.h"
#include "core/texts/SolarFractionHeating.h"
#include "core/texts/SolarFractionHotWater.h"
#include "core/texts/SolarFractionPool.h"
#include "core/texts/SolarYieldForHeating.h"
#include "core/texts/SolarYieldForHot.h"
#include "core/texts/SolarYieldForPool.h"
#include "core/texts/SpecificYield.h"
#include "core/texts/Tank.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/VolumeL.h"
#include "core/texts/Width.h"
#include "core/texts/Year.h"
#include "core/texts/Zones.h"
#include "document/project/EquationResultRows.h"
#include "document/project/SubProjectKeys.h"

#include "core/ListText.h"
#include "core/Log.h"
#include "core/Money.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "document/objects/SolarObject.h"
#include "document/project/EquationResultRows.h"
#include "document/project/SolarDoc.h"
#include "document/objects/Object.h"
#include "reports/batch/BatchServices.h"
#include "reports/report/FlueCaseSummary.h"

#include <algorithm>

namespace batch
{

namespace
{

// Monthly figures are stored under a base name plus one letter, so the position in this list is
// the month: FacsA is the first month and FacsL the twelfth. kDaysOfMonth uses the same positions.
const wchar_t kMonthLetters[] = L"ABCDEFGHIJKL";
// The second month counts 28 days, so figures built from this table are for a year of 365 days.
const int kDaysOfMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Energies are divided by this before they are shown: 7,200,000 J becomes 2 kWh.
constexpr float kJoulePerKWh = 3600000.0f;

std::wstring text(int id)
{
    return GetLanguageString(id);
}

// Twelve monthly values base + letter (A..L), times factor.
void monthly(Vars& vars, const std::wstring& base, float factor, float out[12])
{
    // A month whose variable is missing counts as 0, so out is filled completely and the charts
    // get twelve values in any case.
    for (int m = 0; m < 12; ++m)
        out[m] = vars.GetFloat(base + kMonthLetters[m], 0) * factor;
}

// A row "label, yearly, twelve months" of fixed decimals.
void monthlyRow(ResultTable& table, int idrow, const std::wstring& label, float yearly, const float months[12],
                int decimals)
{
    // Label, year and twelve months make 14 cells, the width that monthHeader sets. The year is
    // passed in by the caller and not summed here, because a yearly fraction is not the sum of the
    // monthly ones.
    table.BeginRow(idrow);
    table.Col(label);
    table.Col(FormatFixed(yearly, decimals));
    for (int m = 0; m < 12; ++m)
        table.Col(FormatFixed(months[m], decimals));
}

// The image row of a chart address: the address and thirteen blank columns.
void imageRow(ResultTable& table, int idrow, const std::wstring& address)
{
    table.BeginRow(idrow);
    table.Col(address);
    // The blanks bring the row to 14 cells, the same width as the figure rows above it.
    for (int k = 0; k < 13; ++k)
        table.Col(L" ");
}

// Puts several components into one cell: two names A and B give "A - B", one name stands alone and
// an empty list gives an empty text. Empty parts keep their place, so the names, counts and areas
// of a solar row stay in step.
std::wstring joined(const std::vector<std::wstring>& parts)
{
    std::wstring out;
    for (size_t k = 0; k < parts.size(); ++k)
        out += (k ? L" - " : L"") + parts[k];
    return out;
}

// The source of row (or data table) i: a template's case 0 in template runs, else case i-1 of sub.
SolarDoc* rowSource(const SolutionContext& ctx, int i, int& c)
{
    // Row 0 is the header, so i starts at 1: row 3 is the third template with its case 0, or case
    // 2 of the sub-project. A row beyond the template list gives null, which CaseVars accepts and
    // turns into a row without results.
    if (ctx.templateRun) {
        c = 0;
        return i - 1 < static_cast<int>(ctx.templates.size()) ? ctx.templates[i - 1] : nullptr;
    }
    c = i - 1;
    return ctx.sub;
}

// The document that decides the optional columns for the whole table. In a template run the first
// template speaks for the others; without templates it falls back to the sub-project.
SolarDoc* headerSource(const SolutionContext& ctx)
{
    return ctx.templateRun && !ctx.templates.empty() ? ctx.templates.front() : ctx.sub;
}

// Counts by the group variable of the objects; solarDataTable uses it to learn which kinds of load
// the plant has.
int countGroup(SolarDoc* sub, const std::wstring& group)
{
    return SolarDoc::CountObjectsByVar(sub, keys::kGroup, group);
}

// The heat generators of an equation plant's design (its back-up boilers and heat pumps) by name,
// in the design's order, joined by " - "; "n.d." without one. The column names what the plant was
// calculated with, never a model it does not hold.
std::wstring heatGenerators(SolarDoc* sub)
{
    // Filters the design's items by the group of their object. Items without an object are
    // skipped, since both the group and the fallback name are read from it.
    std::wstring names;
    for (SolarObject* item : sub->items) {
        if (!item || !item->object)
            continue;
        const std::wstring group = item->object->vars.GetText(keys::kGroup);
        if (group != L"HEATER" && group != L"HEATPUMP")
            continue;
        // The name in the item's own variables goes before the one of its object. If both are
        // empty the item is left out, so no stray separator appears in the list.
        std::wstring name = Vars(item->varsDbObj).Get(keys::kName, L"");
        if (name.empty())
            name = item->object->vars.GetText(keys::kName);
        if (!name.empty())
            names += (names.empty() ? L"" : L" - ") + name;
    }
    return names.empty() ? std::wstring(L"n.d.") : names;
}

// Which fraction columns the solar table carries: decided once on case 0 of the header's source, so
// every row's cells stay under their headings.
struct FractionColumns {
    bool acs = false, ris = false, psc = false;
};

// ---- solar calculation --------------------------------------------------------------------------

bool writeBoiler(XmlNode* projectElement, SolarDoc* sub)
{
    // Existing boiler and vars elements are reused and only missing ones are added, so writing
    // again does not pile up duplicates. The result is false only when an element cannot be added,
    // and WriteSolutionTable then stops before it touches the old solution list.
    XmlNode* boiler = XmlNode::FindChild(projectElement, L"boiler");
    if (!boiler && !(boiler = XmlNode::AddChild(projectElement, L"boiler", L"")))
        return false;
    XmlNode* vars = XmlNode::FindChild(boiler, L"vars");
    if (!vars && !(vars = XmlNode::AddChild(boiler, L"vars", L"")))
        return false;
    Vars& p = sub->projectVars;
    const std::pair<const wchar_t*, const wchar_t*> copies[] = {
        {L"powerACS", L"webPowerACS"}, {L"powerRIS", L"webPowerRIS"}, {L"powerPSC", L"webPowerPSC"},
        {L"FrazACS", L"webFrazACS"},   {L"FrazRIS", L"webFrazRIS"},   {L"FrazPSC", L"webFrazPSC"}};
    for (const auto& [child, var] : copies)
        XmlNode::SetChildText(vars, child, p.Get(var, L""));
    // Each power counts with its percentage. Powers of 20, 10 and 0 with fractions of 50, 100 and
    // 0 give 10 + 10 + 0, written as 20.0. A missing power or fraction counts as 0.
    const float total = p.GetFloat(keys::kWebPowerRIS, 0) * p.GetFloat(keys::kWebFrazRIS, 0) / 100 +
                        p.GetFloat(keys::kWebPowerACS, 0) * p.GetFloat(keys::kWebFrazACS, 0) / 100 +
                        p.GetFloat(keys::kWebPowerPSC, 0) * p.GetFloat(keys::kWebFrazPSC, 0) / 100;
    XmlNode::SetChildText(vars, L"powerTOT", FormatFixed(total, 1));
    return true;
}

// The circuit columns of the solar table: the plant's circulation unit and circuit drop, the pump's
// reserve, the pressures and the expansion vessel, when the plant has a hydraulic circuit.
const wchar_t* const kCircuitColumns[] = {L"Gruppo di circolazione",     L"Perdita di carico [Pa]",
                                          L"Prevalenza residua [Pa]",    L"Pressione iniziale [bar]",
                                          L"Pressione finale [bar]",     L"Valvola di sicurezza [bar]",
                                          L"Vaso di espansione [l]"};

// A project variable's text without adding it when missing.
std::wstring projectText(SolarDoc* sub, const wchar_t* name)
{
    // A null document gives the same empty text as a missing variable, so a caller cannot tell the
    // two apart.
    const int at = sub ? sub->projectVars.IndexOf(name) : -1;
    return at < 0 ? std::wstring() : sub->projectVars.values[at];
}

// A first circuit whose text is not blank is what counts as having a hydraulic circuit. Header and
// rows both ask this of the header's source, so the circuit columns are there for all rows or for
// none.
bool hasCircuits(SolarDoc* sub)
{
    return !Trim(projectText(sub, L"circuit1")).empty();
}

// Writes seven cells in the order of kCircuitColumns; a change in one needs the same change in the
// other. The caller has already found variables for case c, so c is a valid index and at() does
// not throw.
void circuitColumns(ResultTable& t, SolarDoc* src, int c)
{
    Vars unit = src->GetResultObjectVars(c, L"CIRCUNIT", 0);
    Vars fluid;
    // The variable liquid1 begins with the number under which the fluid is stored in the case's
    // results. If nothing is found there, fluid stays empty and the pressures and the vessel
    // volume are written as zeros, which keeps the number of cells.
    if (const Vars* v = src->resultMaps.at(c).Find(ReadLeadingInt(projectText(src, L"liquid1"))))
        fluid = *v;
    // Pressures are held in pascal and shown in bar: 250000 becomes 2.50.
    const float bar = 100000;
    t.Col(unit.Get(keys::kName, L""));
    t.Col(FormatFixed(unit.GetFloat(keys::kDPArrTOT, 0), 0));
    t.Col(FormatFixed(unit.GetFloat(keys::kDPArrRES, 0), 0));
    t.Col(FormatFixed(fluid.GetFloat(keys::kPInitial, 0) / bar, 2));
    t.Col(FormatFixed(fluid.GetFloat(keys::kPFinal, 0) / bar, 2));
    t.Col(FormatFixed(fluid.GetFloat(keys::kPSafetyvalve, 0) / bar, 2));
    // From cubic metres to litres: 0.018 is shown as 18.0.
    t.Col(FormatFixed(fluid.GetFloat(keys::kVolExppot, 0) * 1000, 1));
}

// Writes the headings to the right of the verdict. solarRow must write its cells in this same
// order and under the same conditions, or values slide under the wrong heading.
void solarHeader(ResultTable& t, const SolutionContext& ctx, const FractionColumns& f, bool hasCase0)
{
    const bool tcols = ctx.templateRun || ctx.ownReference;
    SolarDoc* h = headerSource(ctx);
    if (tcols)
        t.Col(text(txt::Configuration));
    t.Col(text(txt::Collector));
    // One collector of the type with a tank in the header's source is enough to change this
    // heading for the whole table.
    t.Col(SolarDoc::CountObjectsByVar(h, keys::kSolarType, L"SOLARCOLL_TNK") == 0 ? text(txt::NoOfCollectors)
                                                                                  : text(txt::NoOfCollectorsWith));
    t.Col(text(txt::CollectorArea) + L" [m\u00B2]");
    t.Col(text(txt::Tank));
    t.Col(text(txt::VolumeL));
    // Without results for the first case the optional columns cannot be decided. The header ends
    // here, and WriteSolutionTable writes no solar data rows in that situation, so no row is wider
    // than its header.
    if (!hasCase0)
        return;
    if (f.acs)
        t.Col(text(txt::SolarFractionHotWater) + L" [%]");
    if (f.ris)
        t.Col(text(txt::SolarFractionHeating) + L" [%]");
    if (f.psc)
        t.Col(text(txt::SolarFractionPool) + L" [%]");
    if (tcols)
        t.Col(L"Indice Prestazione");
    if (hasCircuits(h))
        for (const wchar_t* label : kCircuitColumns)
            t.Col(label);
}

// Columns of solar row i after the verdict; returns the collector area of the row.
float solarRow(ResultTable& t, const SolutionContext& ctx, SolarDoc* src, int c, Vars& caseVars,
               const FractionColumns& f)
{
    float vol = 0, area = 0;
    std::vector<std::wstring> names, counts, areas;
    // The number of objects comes from the design, their values from the results of case c, so
    // cases of one design list the same components with their own figures.
    const int collectors = src->CountObjectsOfGroup(L"SOLARCOLL");
    for (int k = 0; k < collectors; ++k) {
        Vars v = src->GetResultObjectVars(c, L"SOLARCOLL", k);
        // One collector object can stand for up to three counts, which are added. The tank volume
        // is per collector and is multiplied by that sum: 2 collectors of 0.15 give 0.30, shown as
        // 300 litres if the plant has no separate tank.
        const int n = GetVarInt(v, keys::kNumColl1) + GetVarInt(v, keys::kNumColl2) + GetVarInt(v, keys::kNumColl3);
        vol += v.GetFloat(keys::kVolTank, 0) * static_cast<float>(n);
        names.push_back(v.Get(keys::kName, L""));
        counts.push_back(FormatInt(n));
        const float plAc = v.GetFloat(keys::kPlAc, 0);
        areas.push_back(FormatFixed(plAc, 1));
        // Added as it stands, not multiplied by the count. The sum goes back to the caller, which
        // divides the yield by it later in the data table.
        area += plAc;
    }
    // The same condition as for the configuration heading in solarHeader.
    if (ctx.templateRun || ctx.ownReference)
        t.Col(src->projectVars.Get(keys::kTemplateReference, L""));
    t.Col(joined(names));
    t.Col(joined(counts));
    t.Col(joined(areas));

    // Both branches write exactly two cells, name and volume, so the columns that follow do not
    // shift whether or not there is a separate tank.
    const int tanks = src->CountObjectsOfGroup(L"TANK");
    if (tanks > 0) {
        std::vector<std::wstring> tankNames, tankVolumes;
        for (int k = 0; k < tanks; ++k) {
            Vars v = src->GetResultObjectVars(c, L"TANK", k);
            tankNames.push_back(v.Get(keys::kName, L""));
            tankVolumes.push_back(FormatFixed(v.GetFloat(keys::kVolTank, 0) * 1000, 0));
        }
        t.Col(joined(tankNames));
        t.Col(joined(tankVolumes));
    } else {
        t.Col(text(txt::CollectorsWithIntegratedTank));
        // The volume gathered from the collectors is used only here; dashes stand for a plant
        // whose collectors have none either.
        t.Col(vol > 0 ? FormatFixed(vol * 1000, 0) : L"---");
    }
    // The flags come from the header's source and not from this case, so a case whose own fraction
    // is 0 still writes 0.0 under the heading. The stored value is a ratio: 0.655 is shown as
    // 65.5.
    if (f.acs)
        t.Col(FormatFixed(caseVars.GetFloat(L"FacsY", 0) * 100, 1));
    if (f.ris)
        t.Col(FormatFixed(caseVars.GetFloat(L"FrisY", 0) * 100, 1));
    if (f.psc)
        t.Col(FormatFixed(caseVars.GetFloat(L"FpscY", 0) * 100, 1));
    // The rating has to be in the case's variables before the table is written; without it the
    // cell shows 0.0.
    if (ctx.templateRun || ctx.ownReference)
        t.Col(FormatFixed(caseVars.GetFloat(keys::kCoeffRating10, 0), 1));
    // Asks the header's source and not src, because the heading was decided there. A template
    // without a circuit of its own still gets its seven cells.
    if (hasCircuits(headerSource(ctx)))
        circuitColumns(t, src, c);
    return area;
}

// Errors come first, then warnings, each as a list under its own title, and a kind without
// messages leaves no title behind. When both are empty the result is a fixed text, so the notes
// cell is not blank.
std::wstring messagesHtml(const std::vector<std::wstring>& errors, const std::vector<std::wstring>& warnings)
{
    std::wstring html;
    if (!errors.empty()) {
        html += L" " + text(txt::Error) + L" <img src=\"images/error.gif\"/> : <br></br><ul>";
        for (const auto& e : errors)
            html += L"<li>" + e + L"</li>";
        html += L"</ul>";
    }
    if (!warnings.empty()) {
        html += L" " + text(txt::Tovra3D) + L" <img src=\"images/warning.gif\"/> : <br></br><ul>";
        for (const auto& w : warnings)
            html += L"<li>" + w + L"</li>";
        html += L"</ul>";
    }
    return errors.empty() && warnings.empty() ? text(txt::NoEntries) : html;
}

// Sets the 14 columns that monthlyRow and imageRow fill: description, year and twelve months. The
// month names are twelve consecutive text ids, in the order of kMonthLetters.
void monthHeader(ResultTable& t)
{
    t.BeginRow(0);
    t.Col(text(txt::Description_965));
    t.Col(text(txt::Year));
    for (int id = 925; id <= 936; ++id)
        t.Col(text(id));
}

// Expects monthHeader to have written row 0 already. For each use the plant has it writes
// fraction, demand and solar yield, then the figures for the whole plant, the notes and last the
// charts. The area is the one solarRow returned for the same case.
void solarDataTable(ResultTable& t, SolarDoc* src, Vars& cv, float area, const std::vector<std::wstring>& errors,
                    const std::vector<std::wstring>& warnings)
{
    // Chart addresses are collected while the figures are at hand and written after the notes, so
    // the images stand together at the end of the table.
    std::vector<std::wstring> addresses;
    int idrow = 0;
    // Which uses get rows depends on the loads in the design, not on the results: a load with a
    // yield of 0 still has its three rows. Heating counts as present with either of its two load
    // groups.
    const bool acs = countGroup(src, L"LOAD_ACS") > 0;
    const bool ris = countGroup(src, L"LOAD_RAT") > 0 || countGroup(src, L"LOAD_RBT") > 0;
    const bool psc = countGroup(src, L"PISCINA") > 0;
    struct Use {
        bool present;
        const wchar_t* key; // Facs / Qacs / QSacs
        const wchar_t* tag;
        int fracLabel, demandLabel, solarLabel;
        int use;
    };
    const Use uses[3] = {
        {acs, L"acs", L"ACS", txt::SolarFractionHotWater, txt::HotWaterDemandKWh, txt::SolarYieldForHot, 0},
        {ris, L"ris", L"RIS", txt::SolarFractionHeating, txt::HeatingDemandKWh, txt::SolarYieldForHeating, 1},
        {psc, L"psc", L"PSC", txt::SolarFractionPool, txt::PoolDemandKWh, txt::SolarYieldForPool, 2}};
    float m[12], demand[12], solar[12];
    for (const Use& u : uses) {
        if (!u.present)
            continue;
        // The key is the middle of the variable names. For acs the fractions are FacsA to FacsL
        // with FacsY for the year, the demand is QacsA and so on, and the yield is QSacsMxA and so
        // on. The year of the yield has no Mx: it is QSacsY.
        const std::wstring key = u.key;
        monthly(cv, L"F" + key, 100, m);
        const float fy = cv.GetFloat(L"F" + key + L"Y", 0) * 100;
        monthlyRow(t, ++idrow, text(u.fracLabel) + (u.use == 0 ? L" [%]" : L""), fy, m, 1);
        // Built from m at once, because m is filled again for the next rows.
        addresses.push_back(BarAddress(u.use, m, fy));
        monthly(cv, L"Q" + key, 1 / kJoulePerKWh, demand);
        monthlyRow(t, ++idrow, text(u.demandLabel), cv.GetFloat(L"Q" + key + L"Y", 0) / kJoulePerKWh, demand, 0);
        monthly(cv, L"QS" + key + L"Mx", 1 / kJoulePerKWh, solar);
        monthlyRow(t, ++idrow, text(u.solarLabel), cv.GetFloat(L"QS" + key + L"Y", 0) / kJoulePerKWh, solar, 0);
        addresses.push_back(AreaAddress(u.use, demand, solar));
    }
    const float qsY = cv.GetFloat(keys::kQsY, 0);
    // Guards the division: a case without collector area gets no row. With 7.2e9 J in the year and
    // 4 m² the yearly cell is 2000 / 4 = 500 kWh/m².
    if (qsY > 0 && area > 0) {
        monthly(cv, L"Qs", 1 / kJoulePerKWh / area, m);
        monthlyRow(t, ++idrow, text(txt::SpecificYield) + L" [kWh/m\u00B2]", qsY / kJoulePerKWh / area, m, 0);
    }
    const float qeY = cv.GetFloat(keys::kQeY, 0);
    // The combined chart below sits inside this condition, so a plant that needs no back-up energy
    // gets neither the row nor that chart.
    if (qeY > 0) {
        monthly(cv, L"Qe", 1 / kJoulePerKWh, m);
        monthlyRow(t, ++idrow, text(txt::BackUpEnergyKWh), qeY / kJoulePerKWh, m, 0);
        // With a single use the combined chart is left out; it takes at least two of the three.
        if (int(acs) + int(ris) + int(psc) >= 2) {
            float available[12];
            monthly(cv, L"Hb", 1 / kJoulePerKWh, available);
            // Scales the values by collector area and by the days of the month: 4 kWh with 10 m²
            // in a month of 31 days gives 1240 kWh.
            for (int k = 0; k < 12; ++k)
                available[k] *= area * static_cast<float>(kDaysOfMonth[k]);
            // Reuses the arrays of the loop above. That is possible because the addresses built
            // from them are already finished texts.
            monthly(cv, L"Qp", 1 / kJoulePerKWh, demand);
            monthly(cv, L"QsMax", 1 / kJoulePerKWh, solar);
            addresses.push_back(TotalAreaAddress(available, demand, solar));
        }
    }
    // Written for every case that has results, with the fixed text when there is nothing to
    // report. The plant table leaves this row out instead.
    t.BeginRow(++idrow);
    t.Col(text(txt::Notes));
    t.Col(messagesHtml(errors, warnings));
    for (const auto& a : addresses)
        imageRow(t, ++idrow, a);
}

// ---- equation plant calculation -----------------------------------------------------------------

void equationDataTable(ResultTable& t, Vars& cv, const std::vector<std::wstring>& errors,
                       const std::vector<std::wstring>& warnings)
{
    // The rows the results window shows too (document/project/EquationResultRows.h).
    const std::vector<EquationResultRow>& rows = EquationResultRows();
    // Stays empty unless the row that is asked for a chart delivers an address; an empty address
    // adds no image row.
    std::wstring bar;
    // Some 230 figures from a set of some thousand names: through an index.
    VarsIndex index(cv);
    // Row ids start at 1, after the header. Only the fourth entry (r = 3) is asked for a chart
    // address, so a row inserted before it in the shared list would move the chart to another
    // quantity.
    for (size_t r = 0; r < rows.size(); ++r)
        AddMonthlyRow(index, t, static_cast<int>(r) + 1, rows[r].label, rows[r].yearly, rows[r].monthlyBase,
                      rows[r].factor, rows[r].decimals, r == 3 ? &bar : nullptr);
    // Continues the ids after the last figure row: with 230 rows the chart is row 231 and the
    // notes 232, or the notes 231 when there is no chart.
    int idrow = static_cast<int>(rows.size());
    if (!bar.empty())
        imageRow(t, ++idrow, bar);
    // The case's errors and warnings, as its row's verdict has them (a case without any has none).
    if (!errors.empty() || !warnings.empty()) {
        t.BeginRow(++idrow);
        t.Col(text(txt::Notes));
        t.Col(messagesHtml(errors, warnings));
    }
}

// ---- boiler cascade selection -------------------------------------------------------------------

void cascadeDataTable(ResultTable& t, SolarDoc* src, int c)
{
    // Boilers take precedence: a project that holds both groups is shown as a boiler cascade.
    // WriteSolutionTable makes the same choice for the columns of the case row.
    const bool boilers = src->CountObjectsOfGroup(L"BOILER_TARQ") > 0;
    const bool satellites = !boilers && src->CountObjectsOfGroup(L"SATELLITI_TARQ") > 0;
    // Each entry describes one row in two variants, the label, unit and variable name for boilers
    // and the same three for satellites. Only one half is used in a given table.
    struct Prop {
        int boilerLabel;
        const wchar_t* boilerUnit;
        const wchar_t* boilerKey;
        int satLabel;
        const wchar_t* satUnit;
        const wchar_t* satKey;
    };
    // The position in this list is the row id. The loop bound of 7 and the id 7 of the notes row
    // depend on its length, so a new entry needs both changed.
    const Prop props[7] = {{386, L"", L"NAME", 386, L"", L"MODEL"},
                           {txt::NominalPower, L" [kW]", L"POWER_NOM", txt::MBusMetering, L"", L"FILTER_W_MBUS"},
                           {txt::MinimumPower, L" [kW]", L"POWER_MIN", txt::Zones, L"", L"FILTER_ZONE"},
                           {329, L"", L"WEIGHT", 329, L"", L"WEIGHT"},
                           {txt::Width, L" [m]", L"WIDTH", txt::Width, L" [m]", L"WIDTH"},
                           {txt::Height, L" [m]", L"HEIGHT", txt::Height, L" [m]", L"HEIGHT"},
                           {txt::Depth, L" [m]", L"DEPTH", txt::Depth, L" [m]", L"DEPTH"}};
    // CaseVars also checks that c is within the results, so it has to stand before the group is
    // looked up.
    CaseEntry* group = nullptr;
    if (CaseVars(src, c) && (boilers || satellites))
        group = src->GetResultGroupVars(c, boilers ? L"BOILER_TARQ" : L"SATELLITI_TARQ");
    if (!group || !group->vars) {
        // Without results or generators the table keeps its header row only.
        t.BeginRow(0);
        return;
    }
    // The table is turned on its side: properties run down and models across. Row 0 holds the
    // names and so serves as the header.
    for (int p = 0; p < 7; ++p) {
        const Prop& prop = props[p];
        t.BeginRow(p);
        Vars& gv = *group->vars;
        if (boilers) {
            t.Col(text(prop.boilerLabel) + prop.boilerUnit);
            // The number of models sets the number of cells, so all rows of a cascade have the
            // same width. With 0 models only the label column remains.
            const int models = GetVarInt(gv, keys::kTotNummodel);
            const std::wstring key = prop.boilerKey;
            for (int j = 1; j <= models; ++j) {
                // Models are numbered from 1: the weight of the second one is read from
                // CASC2_WEIGHT.
                const std::wstring name = L"CASC" + std::to_wstring(j) + L"_" + key;
                // The variable name decides the format. Names are copied as text, powers go from
                // watts to kilowatts (45000 becomes 45.0) and the rest gets one decimal.
                if (key.find(L"NAME") != std::wstring::npos)
                    t.Col(gv.Get(name, L""));
                else if (key.find(L"POWER_") != std::wstring::npos)
                    t.Col(FormatFixed(gv.GetFloat(name, 0) / 1000, 1));
                else
                    t.Col(FormatFixed(gv.GetFloat(name, 0), 1));
            }
        } else {
            t.Col(text(prop.satLabel) + prop.satUnit);
            const std::wstring value = gv.Get(prop.satKey, L"");
            // Satellite values can be words or numbers. A number gets one decimal, so 3 is shown
            // as 3.0, and any other text stays as it is.
            t.Col(IsNumberText(value) ? FormatFixed(gv.GetFloat(prop.satKey, 0), 1) : value);
        }
    }
    // What the selection took for a value left empty (read without adding the name to the case).
    if (Vars* project = CaseVars(src, c)) {
        const int at = project->IndexOf(keys::kCascadeNotes);
        const std::wstring notes = at >= 0 ? project->values[static_cast<size_t>(at)] : std::wstring();
        // Reached only when the group was found, since a case without it has returned above. Empty
        // notes add no row.
        if (!notes.empty()) {
            t.BeginRow(7);
            t.Col(text(txt::Notes));
            t.Col(notes);
        }
    }
}

// ---- flue calculation ---------------------------------------------------------------------------

struct FlueRow {
    // The order is that of the FloorChecks headings and of the keys in the JSON object: id, textV,
    // text, text2, text2c, text3, text4, text5. A change of order has to be made in all three
    // places.
    std::wstring columns[8];
};

// The columns as the results window's summary shows them (FlueCaseSummary): the verdict, how
// the system runs, the chimney of floor 1 and the pipe, the pressure check of the first condition,
// the velocity and the temperature of the gas leaving the top chimney.
FlueRow flueRow(SolarDoc* sub, int c)
{
    const FlueCaseSummary figures = SummariseFlueCase(*sub, c);
    FlueRow row;
    // The case index counts from 0, so the first data row of the table carries the id 0.
    row.columns[0] = FormatInt(c);
    // A case that was not calculated did not pass, whatever verdict an earlier run left in its input.
    row.columns[1] = figures.calculated ? figures.verdict : std::wstring(L"NO");
    // Whether the case was calculated is asked first, because the pressure mode means nothing
    // without a calculation.
    row.columns[2] = !figures.calculated   ? std::wstring(L"n.d.")
                     : figures.pressurised ? text(txt::PositivePressure)
                                           : text(txt::NegativePressure);
    row.columns[3] = figures.firstFloorChimney ? FlueElementName(figures.firstFloorChimney) : L"n.d.";
    row.columns[4] = figures.pipe ? FlueElementName(figures.pipe) : L"n.d.";
    row.columns[5] = figures.pressureCheck.empty() ? L"n.d." : figures.pressureCheck;
    // A case that was not calculated has no velocity or temperature (never the 0 K of a value it
    // lacks).
    row.columns[6] = figures.calculated ? FormatFixed(static_cast<float>(figures.velocity), 2) : L"n.d.";
    row.columns[7] = figures.calculated ? FormatFixed(static_cast<float>(figures.outletTemperature), 0) : L"n.d.";
    return row;
}

} // namespace

// Gives the variables of entry 0 of a case, or null when the document is missing, the index is out
// of range or nothing was stored. The other functions rely on null meaning a case without results.
// The pointer leads into the document's own results, so it is not for the caller to free.
Vars* CaseVars(SolarDoc* sub, int c)
{
    if (!sub || c < 0 || c >= static_cast<int>(sub->resultMaps.size()))
        return nullptr;
    CaseEntry* entry = sub->FindResultEntry(c, 0);
    return entry ? entry->vars : nullptr;
}

// A null document gives a default judgement and the discipline is not asked, since it takes the
// document by reference.
CaseJudgement JudgeRunCase(UnattendedMode mode, SolarDoc* sub, int c)
{
    if (!sub)
        return CaseJudgement();
    return JudgeCase(DisciplineOfMode(mode), *sub, c);
}

// Judges a case at the first request and then returns the stored answer for the same mode,
// document and case. A case must therefore be calculated before it is first asked about: results
// that change later do not change the stored judgement.
const CaseJudgement& RunJudgements::Of(UnattendedMode mode, SolarDoc* sub, int c)
{
    const auto key = std::make_tuple(mode, sub, c);
    auto found = m_made.find(key);
    if (found == m_made.end())
        found = m_made.emplace(key, JudgeRunCase(mode, sub, c)).first;
    return found->second;
}

// Works in a fixed order: boiler data for solar tables, removal of the old list, header, rows,
// data tables. A false result can come after the old list is gone and the new one is half written,
// so the caller must not treat the project element as unchanged.
bool WriteSolutionTable(XmlNode* projectElement, SolutionContext& ctx)
{
    if (!projectElement || !ctx.sub)
        return false;
    if (ctx.table == SolutionTableKind::SolarYields && !writeBoiler(projectElement, ctx.sub))
        return false;

    // The suffix keeps lists of different runs side by side in one project; only a list with the
    // same full name is replaced.
    const std::wstring listName = L"solutionList" + ctx.suffix;
    if (XmlNode* old = XmlNode::FindChild(projectElement, listName)) {
        // Unlinking has to come first: xmlFreeNode releases the node and its children but does not
        // take it out of its parent, which would be left pointing at freed memory.
        xmlUnlinkNode(XmlNode::Raw(old));
        xmlFreeNode(XmlNode::Raw(old));
    }
    XmlNode* list = XmlNode::AddChild(projectElement, listName, L"");
    // A list that could not be added leaves name null too, so one check covers both.
    XmlNode* name = list ? XmlNode::AddChild(list, L"solutionName", L"") : nullptr;
    if (!name)
        return false;
    ResultTable t(name);

    // Header (idrow 0).
    SolarDoc* hsrc = headerSource(ctx);
    // Null when the first case has no results. The flags below then stay false, the solar header
    // stays short and a solar table gets no rows.
    Vars* case0 = CaseVars(hsrc, 0);
    FractionColumns f;
    if (case0) {
        // A column appears only for a fraction above 0; a missing variable reads as 0 and hides
        // it.
        f.acs = case0->GetFloat(L"FacsY", 0) > 0;
        f.ris = case0->GetFloat(L"FrisY", 0) > 0;
        f.psc = case0->GetFloat(L"FpscY", 0) > 0;
    }
    // Taken once from the sub-project and used for the header and the rows alike, so both follow
    // the same layout.
    const bool hasBoilers = ctx.sub->CountObjectsOfGroup(L"BOILER_TARQ") > 0;
    const bool hasSatellites = ctx.sub->CountObjectsOfGroup(L"SATELLITI_TARQ") > 0;
    t.BeginRow(0);
    // Heads the verdict column, which all table kinds have. A Verdicts table has no other.
    t.Col(L"X");
    switch (ctx.table) {
    case SolutionTableKind::Verdicts:
        break;
    case SolutionTableKind::SolarYields:
        solarHeader(t, ctx, f, case0 != nullptr);
        break;
    case SolutionTableKind::CascadeSelection:
        // Seven headings for boilers and six for satellites; the rows below write the same numbers
        // of cells. With neither group the table shows verdicts only.
        if (hasBoilers) {
            for (int id : {txt::Family, txt::NoOfGenerators})
                t.Col(text(id));
            t.Col(text(txt::PowerRange) + L" [kW]");
            t.Col(text(txt::Combination));
            t.Col(text(txt::CascadeWidth) + L" [m]");
            t.Col(text(txt::PrimaryCircuitFlowRate) + L" [m\u00B3/h]");
            t.Col(text(txt::Price_1701));
        } else if (hasSatellites) {
            for (int id : {txt::Model, txt::Model, txt::MBusMetering, txt::Zones, txt::Options, txt::Options})
                t.Col(text(id));
        }
        break;
    case SolutionTableKind::PlantBalance:
        t.Col(text(txt::HeatGenerator));
        t.Col(text(txt::SolarFractionHotWater) + L" [%]");
        t.Col(text(txt::SolarFractionHeating) + L" [%]");
        t.Col(L"Fraz. RINN [%]");
        t.Col(L"COP");
        break;
    case SolutionTableKind::FloorChecks:
        for (const wchar_t* h : {L"id", L"textV", L"text", L"text2", L"text2c", L"text3", L"text4", L"text5"})
            t.Col(h);
        break;
    }

    // Data rows; the solar table has none when its header's first case has no results.
    std::vector<float> areas(static_cast<size_t>(std::max(ctx.caseCount, 0)) + 1, 0.0f);
    // Indexed by row number, so place 0 is unused and there is one place more than cases. A
    // negative case count is taken as 0. The messages are kept because the data tables written
    // later repeat them in their notes.
    std::vector<std::vector<std::wstring>> allErrors(areas.size()), allWarnings(areas.size());
    const bool rows = !(ctx.table == SolutionTableKind::SolarYields && !case0);
    for (int i = 1; rows && i <= ctx.caseCount; ++i) {
        int c = 0;
        SolarDoc* src = rowSource(ctx, i, c);
        // Templates are not judged here: their rows count as passed unless the results are
        // missing.
        Verdict verdict = Verdict::Passed;
        if (!ctx.templateRun) {
            // Prefers the judgements shared through the context, so a case judged earlier in the
            // run is not judged twice. Case numbers start at 0, hence i - 1.
            const CaseJudgement judgement =
                ctx.judgements ? ctx.judgements->Of(ctx.mode, ctx.sub, i - 1) : JudgeRunCase(ctx.mode, ctx.sub, i - 1);
            allErrors[i] = judgement.Errors();
            allWarnings[i] = judgement.Warnings();
            verdict = judgement.verdict;
        }
        Vars* cv = CaseVars(src, c);
        // A case the calculation stored nothing for (it stopped before it) has no result that could
        // be valid.
        if (!cv) {
            // Adds a reason only when the judgement gave none, so the failure is explained once.
            // The verdict is set to failed in either case, also for a template.
            if (allErrors[i].empty())
                allErrors[i].push_back(L"the calculation stored no result for this case");
            verdict = Verdict::Failed;
        }
        t.BeginRow(i);
        t.Col(VerdictKeyword(verdict));
        // The row then holds the verdict alone; its data table is still written further down.
        if (!cv)
            continue;
        switch (ctx.table) {
        case SolutionTableKind::Verdicts:
            break;
        case SolutionTableKind::SolarYields:
            // Kept for the data table of the same row, where the specific yield is divided by it.
            areas[i] = solarRow(t, ctx, src, c, *cv, f);
            break;
        case SolutionTableKind::CascadeSelection: {
            CaseEntry* g = nullptr;
            if (hasBoilers)
                g = ctx.sub->GetResultGroupVars(c, L"BOILER_TARQ");
            else if (hasSatellites)
                g = ctx.sub->GetResultGroupVars(c, L"SATELLITI_TARQ");
            // Leaves only the switch: the row keeps its verdict and the loop goes on with the next
            // case.
            if (!g || !g->vars)
                break;
            Vars& gv = *g->vars;
            if (hasBoilers) {
                t.Col(gv.Get(keys::kFamily, L""));
                t.Col(gv.Get(keys::kTotNumgen, L""));
                // Both ends of the range go from watts to whole kilowatts: 35000 and 100000 give
                // "35 -> 100".
                t.Col(FormatFixed(gv.GetFloat(keys::kTotPowerMin, 0) / 1000, 0) + L" -> " +
                      FormatFixed(gv.GetFloat(keys::kTotPowerNom, 0) / 1000, 0));
                t.Col(gv.Get(keys::kTotCombinaz, L""));
                t.Col(FormatFixed(gv.GetFloat(keys::kTotWidthCasc, 0), 1));
                // The factor 3.6 turns litres per second into cubic metres per hour: 0.5 is shown
                // as 1.8.
                t.Col(FormatFixed(gv.GetFloat(keys::kTotQprimario, 0) * 3.6f, 1));
                // The price is taken from its text and turned into cents, not read through
                // GetFloat like the other figures. A missing price counts as zero.
                t.Col(money::CentsText(money::ToCents(money::LeadingDecimal(gv.Get(keys::kTotPriceCasc, L"0.000000")))));
            } else {
                for (const wchar_t* k :
                     {L"MODEL", L"NUMSAT", L"FILTER_W_MBUS", L"FILTER_ZONE", L"FILTER_MONT", L"FILTER_ATTACCHI"})
                    t.Col(gv.Get(k, L""));
            }
            break;
        }
        case SolutionTableKind::PlantBalance:
            // Read from the design, so it is the same in all rows. The three fractions after it
            // are ratios shown in percent, while the COP is shown as stored.
            t.Col(heatGenerators(ctx.sub));
            t.Col(FormatFixed(cv->GetFloat(L"PercAcsTotAA", 0) * 100, 1));
            t.Col(FormatFixed(cv->GetFloat(L"PercRiscTotAA", 0) * 100, 1));
            t.Col(FormatFixed(cv->GetFloat(L"PercRinnTotAA", 0) * 100, 1));
            t.Col(FormatFixed(cv->GetFloat(L"copHPRiscAA", 0), 2));
            break;
        case SolutionTableKind::FloorChecks: {
            const FlueRow row = flueRow(ctx.sub, c);
            for (const auto& col : row.columns)
                t.Col(col);
            // The JSON list is optional. Cases without results have left the loop above, so they
            // have a row in the table but no object here.
            if (ctx.calcJson)
                ctx.calcJson->AddObject({{"id", row.columns[0]},
                                         {"textV", row.columns[1]},
                                         {"text", row.columns[2]},
                                         {"text2", row.columns[3]},
                                         {"text2c", row.columns[4]},
                                         {"text3", row.columns[5]},
                                         {"text4", row.columns[6]},
                                         {"text5", row.columns[7]}});
            break;
        }
        }
    }
    // Checked once after all rows; the single cell calls are not tested, so this is where a failed
    // write shows.
    if (!t.ok())
        return false;

    // One data table per case.
    for (int n = 1; n <= ctx.caseCount; ++n) {
        // Numbered from 1 like the rows, so dataResult2 belongs to row 2. Cases without results
        // get an element too, otherwise the numbers would no longer match.
        XmlNode* data = XmlNode::AddChild(list, L"dataResult" + std::to_wstring(n), L"");
        if (!data)
            return false;
        ResultTable d(data);
        int c = 0;
        SolarDoc* src = rowSource(ctx, n, c);
        Vars* cv = CaseVars(src, c);
        switch (ctx.table) {
        case SolutionTableKind::SolarYields:
        case SolutionTableKind::PlantBalance:
            monthHeader(d);
            // A case without results keeps its header only; the later cases still get theirs.
            if (cv && ctx.table == SolutionTableKind::SolarYields)
                solarDataTable(d, src, *cv, areas[n], allErrors[n], allWarnings[n]);
            else if (cv)
                equationDataTable(d, *cv, allErrors[n], allWarnings[n]);
            break;
        case SolutionTableKind::CascadeSelection:
            // Takes the sub-project and not src, as the case rows of this table kind do.
            cascadeDataTable(d, ctx.sub, c);
            break;
        case SolutionTableKind::Verdicts:
        case SolutionTableKind::FloorChecks:
            // These kinds have no details per case; the element is still there, with one empty
            // row.
            d.BeginRow(0);
            break;
        }
        if (!d.ok())
            return false;
    }
    return true;
}

} // namespace batch
