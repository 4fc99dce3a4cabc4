/*
 * Turns a case's monthly results into line charts, and a list of plant blocks into a schematic,
 * each saved as a metafile. The charts take their value names from two tables, kUses and
 * kTotalSeries, to which a month letter is added; SolarChartReadsValue tests names against the
 * same tables, so it follows a change of a series name there. Energies arrive in J and are divided
 * down to kWh just before they enter a chart. The schematic shares nothing with the charts: it
 * places its boxes and pipes by fractions of the picture's size.
 */
#include "reports/report/SolarPictures.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/texts/AvailableSolarEnergy.h"
#include "core/texts/Demand.h"
#include "core/texts/HeatingDemandAndSolar.h"
#include "core/texts/HotWaterDemandAnd.h"
#include "core/texts/Jan.h"
#include "core/texts/MonthlySolarFractionHeating.h"
#include "core/texts/MonthlySolarFractionHot.h"
#include "core/texts/MonthlySolarFractionPool.h"
#include "core/texts/PoolDemandAndSolar.h"
#include "core/texts/SolarYield.h"
#include "core/texts/TotalEnergyBalance.h"
#include "reports/chart/ChartData.h"
#include "reports/chart/EmfChartPainter.h"

#include <algorithm>
#include <iterator>

namespace
{

constexpr double kJoulePerKWh = 3600000.0;
// February has 28 days, so a leap year's extra day is not counted in the total balance.
constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr wchar_t kMonthLetters[] = L"ABCDEFGHIJKL";
// Language texts of the month abbreviations (January to December).
constexpr int kTextFirstMonth = txt::Jan;

// The value of one month, month running from 0 to 11: base "Qacs" and month 2 read "QacsC". A
// value the results lack counts as 0, so the chart still gets all twelve points.
double monthly(Vars& results, const std::wstring& base, int month)
{
    return results.GetFloat(base + kMonthLetters[month], 0.0f);
}

// The monthly series of each use the charts draw: hot water, heating, pool.
struct Use {
    const wchar_t* key;      // chart names end with it
    const wchar_t* fraction; // monthly fraction base
    const wchar_t* demand;
    const wchar_t* solar;
    // Both titles are language text ids, looked up when the chart is drawn.
    int fractionTitle;
    int energyTitle;
};
// The order must stay that of present[] in DrawSolarCharts (hot water, heating, pool), because the
// two are paired by index.
const Use kUses[] = {
    {L"ACS", L"Facs", L"Qacs", L"QSacsMx", txt::MonthlySolarFractionHot, txt::HotWaterDemandAnd},
    {L"RIS", L"Fris", L"Qris", L"QSrisMx", txt::MonthlySolarFractionHeating, txt::HeatingDemandAndSolar},
    {L"PSC", L"Fpsc", L"Qpsc", L"QSpscMx", txt::MonthlySolarFractionPool, txt::PoolDemandAndSolar}};
// The series of the total balance: the daily irradiation, the whole demand, the solar yield.
const wchar_t* const kTotalSeries[] = {L"Hb", L"Qp", L"QsMax"};

// Splits at spaces only; several spaces in a row give no empty word, and an empty text gives no
// words at all.
std::vector<std::wstring> words(const std::wstring& text)
{
    std::vector<std::wstring> out;
    std::wstring word;
    for (wchar_t c : text) {
        if (c == L' ') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        out.push_back(word);
    return out;
}

// An empty line chart with its twelve month labels at positions 0 to 11; the callers must fill
// their series at the same positions.
chart::ChartData monthChart(const std::wstring& title)
{
    chart::ChartData data;
    data.kind = chart::ChartKind::Line;
    data.text = title;
    data.legend = true;
    // The month names are read as twelve consecutive text ids starting at January's.
    for (int m = 0; m < 12; ++m)
        data.SetXLabel(static_cast<size_t>(m), GetLanguageString(kTextFirstMonth + m));
    return data;
}

void styled(chart::ChartData& data, size_t series, chart::Rgb colour, chart::Marker marker)
{
    chart::Series& s = data.SeriesAt(series);
    s.hasStyle = true;
    s.style = {colour, 2.0, false, marker};
}

} // namespace

// folder is joined to the file name as it is, so it must end with a path separator. The flags
// choose only the charts of the single uses; the total balance is drawn even when all three are
// false.
std::vector<std::pair<std::wstring, std::wstring>> DrawSolarCharts(Vars& results, double collectorArea, bool hotWater,
                                                                   bool heating, bool pool,
                                                                   const std::wstring& folder)
{
    std::vector<std::pair<std::wstring, std::wstring>> out;
    // A chart that cannot be written is left out of the returned list and the remaining ones are
    // still drawn. The chart "bACS" goes to "chart_bACS.emf".
    auto save = [&](const std::wstring& name, const chart::ChartData& data) {
        const std::wstring file = folder + L"chart_" + name + L".emf";
        if (chart::SaveChartMetafile(data, 900, 480, file))
            out.emplace_back(name, file);
    };
    const bool present[] = {hotWater, heating, pool};
    for (size_t u = 0; u < std::size(kUses); ++u) {
        const Use& use = kUses[u];
        if (!present[u])
            continue;
        chart::ChartData fraction = monthChart(GetLanguageString(use.fractionTitle) + L" [%]");
        fraction.SetSeriesName(0, GetLanguageString(use.fractionTitle));
        styled(fraction, 0, {230, 120, 0}, chart::Marker::Square);
        // The results hold the fraction as a share of one: 0.45 is drawn as 45 %.
        for (int m = 0; m < 12; ++m)
            fraction.SetValue(static_cast<size_t>(m), 0, monthly(results, use.fraction, m) * 100.0);
        save(std::wstring(L"b") + use.key, fraction);

        // Trimmed so that exactly one space stands between the title and its unit.
        chart::ChartData energy = monthChart(Trim(GetLanguageString(use.energyTitle)) + L" [kWh]");
        energy.SetSeriesName(0, GetLanguageString(txt::Demand));
        energy.SetSeriesName(1, GetLanguageString(txt::SolarYield));
        styled(energy, 0, {40, 80, 200}, chart::Marker::Dot);
        styled(energy, 1, {230, 120, 0}, chart::Marker::Square);
        for (int m = 0; m < 12; ++m) {
            energy.SetValue(static_cast<size_t>(m), 0, monthly(results, use.demand, m) / kJoulePerKWh);
            energy.SetValue(static_cast<size_t>(m), 1, monthly(results, use.solar, m) / kJoulePerKWh);
        }
        save(std::wstring(L"a") + use.key, energy);
    }
    chart::ChartData total = monthChart(GetLanguageString(txt::TotalEnergyBalance) + L" [kWh]");
    total.SetSeriesName(0, GetLanguageString(txt::AvailableSolarEnergy));
    total.SetSeriesName(1, GetLanguageString(txt::Demand));
    total.SetSeriesName(2, GetLanguageString(txt::SolarYield));
    styled(total, 0, {200, 170, 0}, chart::Marker::Triangle);
    styled(total, 1, {40, 80, 200}, chart::Marker::Dot);
    styled(total, 2, {230, 120, 0}, chart::Marker::Square);
    // Only the irradiation is scaled, being a daily figure per square metre; demand and yield
    // already cover the month. In January 18000000 J give 5 kWh, and with 10 m² of collectors 5 x
    // 10 x 31 = 1550 kWh.
    for (int m = 0; m < 12; ++m) {
        total.SetValue(static_cast<size_t>(m), 0,
                       monthly(results, kTotalSeries[0], m) / kJoulePerKWh * collectorArea * kDays[m]);
        total.SetValue(static_cast<size_t>(m), 1, monthly(results, kTotalSeries[1], m) / kJoulePerKWh);
        total.SetValue(static_cast<size_t>(m), 2, monthly(results, kTotalSeries[2], m) / kJoulePerKWh);
    }
    save(L"aTOT", total);
    return out;
}

// Splits the name into a base and its last letter, and compares the base exactly, case included.
// "QacsC" is read; "Qp" is not, since it ends in no month letter. The answer does not depend on
// which uses a plant has.
bool SolarChartReadsValue(const std::wstring& name)
{
    if (name.size() < 2 || name.back() < L'A' || name.back() > L'L')
        return false;
    const std::wstring base = name.substr(0, name.size() - 1);
    for (const Use& use : kUses)
        if (base == use.fraction || base == use.demand || base == use.solar)
            return true;
    for (const wchar_t* series : kTotalSeries)
        if (base == series)
            return true;
    return false;
}

// Collectors, pump groups and storages each share one box with their names joined by commas, while
// each load and back-up gets a box of its own. The collector and storage boxes are drawn even
// without a name; the pump box only when there is a pump group.
bool DrawSolarSchema(const std::vector<SchemaBlock>& blocks, const std::wstring& path)
{
    return chart::SaveMetafilePicture(900, 420, [&blocks](chart::ChartPainter& p, int w, int h) {
        const chart::Rgb black{0, 0, 0}, hot{200, 40, 30}, cold{40, 80, 200}, fill{245, 245, 235};
        // Leaves the pen black and thin, so the pipes must set their own pen after each box.
        auto box = [&](double x, double y, double bw, double bh, const std::wstring& label) {
            p.SetPen(black, 2, false);
            p.FillRect({x, y, x + bw, y + bh}, fill, true);
            // The label on up to three lines of the box's width.
            std::vector<std::wstring> lines;
            std::wstring line;
            // Fills a line word by word and breaks before the word that would exceed the box's
            // width less 10. A single word wider than that is not split and stands on its own
            // line.
            for (const std::wstring& word : words(label)) {
                const std::wstring tried = line.empty() ? word : line + L" " + word;
                if (!line.empty() && p.Measure(tried).width > bw - 10) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = tried;
                }
            }
            if (!line.empty())
                lines.push_back(line);
            // One height for all lines, measured on a text with both a tall letter and a
            // descender, so that the spacing does not vary with the words.
            const double lh = p.Measure(L"Ag").height + 2;
            // Centres the block of lines: in a box 92 high, two lines of 18 start 28 below its
            // top.
            double ty = y + (bh - lh * static_cast<double>(lines.size())) / 2;
            for (const std::wstring& l : lines) {
                p.Text(l, x + (bw - p.Measure(l).width) / 2, ty, black);
                ty += lh;
            }
        };
        // The names of one role, in the order the blocks were given.
        auto names = [&](SchemaBlock::Role role) {
            std::vector<std::wstring> out;
            for (const SchemaBlock& b : blocks)
                if (b.role == role)
                    out.push_back(b.name);
            return out;
        };
        const std::vector<std::wstring> collectors = names(SchemaBlock::Collectors);
        const std::vector<std::wstring> pumps = names(SchemaBlock::PumpGroup);
        const std::vector<std::wstring> storages = names(SchemaBlock::Storage);
        const std::vector<std::wstring> loads = names(SchemaBlock::Load);
        const std::vector<std::wstring> backups = names(SchemaBlock::Backup);
        auto joined = [](const std::vector<std::wstring>& v) {
            std::wstring s;
            for (const std::wstring& n : v)
                s += (s.empty() ? L"" : L", ") + n;
            return s;
        };
        const double bw = w * 0.2, bh = h * 0.22;
        // Collectors top left, pump group below them, storage in the middle, loads to the right.
        const double cx = w * 0.04, cy = h * 0.08, px = w * 0.04, py = h * 0.62, sx = w * 0.40, sy = h * 0.35;
        const double lx = w * 0.76;
        box(cx, cy, bw, bh, joined(collectors));
        if (!pumps.empty())
            box(px, py, bw, bh, joined(pumps));
        box(sx, sy, bw, bh * 1.6, joined(storages));
        // The solar loop: hot from the collectors to the storage, cold back through the pump group.
        p.SetPen(hot, 3, false);
        // Leaves the collectors' right side, turns down 20 before the storage and enters its left
        // side.
        p.Polyline({{cx + bw, cy + bh * 0.3}, {sx - 20, cy + bh * 0.3}, {sx - 20, sy + bh * 0.4}, {sx, sy + bh * 0.4}});
        p.SetPen(cold, 3, false);
        // Ends at the top of the pump box, or straight at the collectors' bottom edge when there
        // is none. Both boxes have the same left edge and width, so the vertical pipe meets the
        // middle of each.
        p.Polyline({{sx, sy + bh * 1.2}, {px + bw * 0.5, sy + bh * 1.2}, {px + bw * 0.5, pumps.empty() ? cy + bh : py}});
        if (!pumps.empty())
            p.Line(px + bw * 0.5, py, px + bw * 0.5, cy + bh);
        // Each load from the storage.
        const size_t n = std::max<size_t>(loads.size() + backups.size(), 1);
        // Loads and back-ups share one column of 84 % of the height, with a gap of 10 after each
        // box. At a height of 420, four boxes get 352.8 / 4 - 10 = 78.2 each, while two would get
        // 166.4 and are held to bh, 92.4. n is at least 1, so an empty column does not divide by
        // zero.
        const double lh = std::min(bh, (h * 0.84) / static_cast<double>(n) - 10);
        double ly = h * 0.08;
        for (const std::wstring& load : loads) {
            box(lx, ly, bw, lh, load);
            p.SetPen(hot, 3, false);
            p.Polyline({{sx + bw, sy + bh * 0.3}, {lx - 20, sy + bh * 0.3}, {lx - 20, ly + lh / 2}, {lx, ly + lh / 2}});
            ly += lh + 10;
        }
        // Continues down the same column from where the loads ended. The pipe turns 30 right of
        // the storage, whereas the loads' pipes turn 20 left of their boxes, which keeps the
        // vertical runs apart.
        for (const std::wstring& backup : backups) {
            box(lx, ly, bw, lh, backup);
            p.SetPen(black, 2, true);
            p.Polyline({{lx, ly + lh / 2}, {sx + bw + 30, ly + lh / 2}, {sx + bw + 30, sy + bh}, {sx + bw, sy + bh}});
            ly += lh + 10;
        }
    }, path);
}
