// The energy balances of the equation plant.

#include "calc/engines/EquationBalances.h"

#include "core/Formula.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/maths/TableInterp.h"

#include <cmath>
#include <fmt/xchar.h>
#include <vector>

namespace
{

constexpr float kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The yearly sums of one pass.
struct YearSums {
    float richRisc = 0, richAcs = 0, richTot = 0, solarAcs = 0, caldAcs = 0, caldRisc = 0, hpRisc = 0, elHPRisc = 0,
          richRaff = 0, hpRaff = 0, rinnAcs = 0, rinnRisc = 0, rinnRaff = 0, caldTot = 0, solarTot = 0, hpTot = 0,
          rinnTot = 0;
};

// A yearly result in the order it is written: a sum, or with a whole the ratio of two sums,
// written only where the whole is positive.
struct YearKey {
    const wchar_t* name;
    float YearSums::*part;
    float YearSums::*whole = nullptr;
};

const YearKey kYearKeys[] = {
    {L"EnRichRiscAA", &YearSums::richRisc},
    {L"EnRichRaffAA", &YearSums::richRaff},
    {L"EnRichAcsAA", &YearSums::richAcs},
    {L"EnRichTotAA", &YearSums::richTot},
    {L"EnSolarAcsAA", &YearSums::solarAcs},
    {L"EnCaldAcsAA", &YearSums::caldAcs},
    {L"EnCaldRiscAA", &YearSums::caldRisc},
    {L"EnHPRiscAA", &YearSums::hpRisc},
    {L"EnHPRaffAA", &YearSums::hpRaff},
    {L"EnElHPRiscAA", &YearSums::elHPRisc},
    {L"copHPRiscAA", &YearSums::hpRisc, &YearSums::elHPRisc},
    {L"EnRinnAcsAA", &YearSums::rinnAcs},
    {L"EnRinnRiscAA", &YearSums::rinnRisc},
    {L"EnRinnRaffAA", &YearSums::rinnRaff},
    {L"EnCaldTotAA", &YearSums::caldTot},
    {L"EnSolarTotAA", &YearSums::solarTot},
    {L"EnHPotAA", &YearSums::hpTot},
    {L"EnRinnTotAA", &YearSums::rinnTot},
    {L"PercRinnTotAA", &YearSums::rinnTot, &YearSums::richTot},
    {L"PercAcsTotAA", &YearSums::rinnAcs, &YearSums::richAcs},
    {L"PercRiscTotAA", &YearSums::rinnRisc, &YearSums::richRisc},
    {L"PercRaffTotAA", &YearSums::rinnRaff, &YearSums::richRaff},
};

struct BalanceInput {
    std::wstring copKeys, copTable;
    float eerMax = 0;
    std::vector<float> daysHeating, daysCooling;
};

// The sums of a month's hourly series. The second pass reads the same series (neither pass writes
// them; the heat pump's electricity it would write again is the first pass's), so it takes these.
struct MonthSums {
    float richRisc = 0, caldRisc = 0, hpRisc = 0, richAcs = 0, solarAcs = 0, caldAcs = 0, elHPRisc = 0;
};

// The texts of the plant the balances read, as EquationEnergyBalances reads them.
struct SharedTexts {
    std::wstring copKeys, eerMax, copTable, daysRisc, daysRaff;
    bool operator==(const SharedTexts&) const = default;
};

BalanceInput balanceInput(const SharedTexts& t)
{
    BalanceInput in;
    in.copKeys = t.copKeys;
    in.eerMax = static_cast<float>(ReadLeadingDouble(t.eerMax));
    in.copTable = t.copTable;
    ParseFloatList(t.daysRisc, in.daysHeating);
    ParseFloatList(t.daysRaff, in.daysCooling);
    return in;
}

// Whether month m is a cooling month, and its share of the month's days.
bool coolingMonth(const BalanceInput& in, int m, float* r)
{
    const float D = kDaysInMonth[m];
    float d = D;
    bool coolingPeriod = false;
    if (in.daysHeating.size() == 12) {
        d = in.daysHeating[m];
        if (in.daysCooling.size() == 12 && !(in.daysHeating[m] > 0) && in.daysCooling[m] > 0) {
            d = in.daysCooling[m];
            coolingPeriod = true;
        }
    }
    if (r)
        *r = d / D;
    return coolingPeriod;
}

// The month's series summed in the first pass, in the order they are read.
const wchar_t* const kSummed[] = {L"EnRichRisc", L"EnCaldRisc", L"EnHPRisc", L"EnRichAcs", L"EnSolarAcs", L"EnCaldAcs"};

// One month worked out from these texts.
struct MonthWork {
    bool done = false;
    std::wstring time, outdoor, power, humidity; // the series the electricity is worked out from
    bool sameLength = false;                     // the three series are as long
    std::wstring elList, copList;
    std::wstring summed[std::size(kSummed)];
    float sums[std::size(kSummed)] = {};
    float elSum = 0;
};

// The heat pump's COP and electricity lists from the month's series.
void electricityLists(const std::vector<float>& time, const std::vector<float>& outdoor,
                      const std::vector<float>& power, const std::wstring& humidityText, const BalanceInput& in,
                      const Table2D& copTable, bool coolingPeriod, std::wstring& copList, std::wstring& elList)
{
    copList = L"(";
    elList = L"(";
    // The humidity table is read once for the month's samples.
    const PairTable humidity(humidityText);
    for (size_t i = 0; i < time.size(); ++i) {
        const float dt = i == 0 ? 0.0f : time[i] - time[i - 1];
        const float W = std::fabs(power[i]);
        const float RH = humidity.At(time[i]);
        float cop = copTable.At(outdoor[i], RH);
        if (coolingPeriod && in.eerMax > 0)
            cop = in.eerMax;
        const float E = cop > 0 ? W / cop * dt / 3600 : 0.0f;
        copList += FormatFloat(cop) + L",";
        elList += FormatFloat(E) + L",";
    }
    if (copList.back() == L',')
        copList.pop_back();
    if (elList.back() == L',')
        elList.pop_back();
    copList += L")";
    elList += L")";
}

} // namespace

struct EquationBalanceWork::Data {
    SharedTexts shared;
    BalanceInput in;
    Table2D copTable;
    MonthWork months[12];

    explicit Data(const SharedTexts& t) : shared(t), in(balanceInput(t)), copTable(in.copTable, in.copKeys) {}
};

EquationBalanceWork::EquationBalanceWork(const std::wstring& copKeys, const std::wstring& copTable,
                                         const std::wstring& eerMax, const std::wstring& daysRisc,
                                         const std::wstring& daysRaff)
    : m_data(std::make_unique<Data>(SharedTexts{copKeys, eerMax, copTable, daysRisc, daysRaff}))
{
}

EquationBalanceWork::~EquationBalanceWork() = default;

void EquationBalanceWork::Month(int m, Vars& results, const std::wstring& humidity)
{
    if (m < 0 || m >= 12)
        return;
    Data& d = *m_data;
    MonthWork& w = d.months[m];
    const std::wstring sfx = L"_" + FormatInt(m);
    w.time = results.Get(L"Time" + sfx, L"");
    w.outdoor = results.Get(L"Testerna" + sfx, L"");
    w.power = results.Get(L"PotHPRisc" + sfx, L"");
    w.humidity = humidity;
    std::vector<float> time, outdoor, power;
    ParseFloatList(w.time, time);
    ParseFloatList(w.outdoor, outdoor);
    ParseFloatList(w.power, power);
    w.sameLength = time.size() == outdoor.size() && time.size() == power.size();
    w.elList.clear();
    w.copList.clear();
    if (w.sameLength)
        electricityLists(time, outdoor, power, humidity, d.in, d.copTable, coolingMonth(d.in, m, nullptr), w.copList,
                         w.elList);
    for (size_t i = 0; i < std::size(kSummed); ++i) {
        w.summed[i] = results.Get(kSummed[i] + sfx, L"");
        w.sums[i] = SumFloatList(w.summed[i]);
    }
    w.elSum = SumFloatList(w.elList);
    w.done = true;
}

namespace
{

void setG(VarsIndex& P, const std::wstring& name, float value)
{
    // A product with a zero flag is a zero, never "-0".
    P.Set(name, FormatFloatG(value + 0.0f));
}

// The heat pump's electricity and COP lists of month sfx; both empty when the three series differ
// in length. Where the month's work was made from the texts read here, its lists are taken.
void electricityAndCop(VarsIndex& P, const std::wstring& sfx, const BalanceInput& in, const Table2D& copTable,
                       bool coolingPeriod, const MonthWork* work)
{
    const std::wstring timeText = P.Get(L"Time" + sfx, L"");
    const std::wstring outdoorText = P.Get(L"Testerna" + sfx, L"");
    const std::wstring powerText = P.Get(L"PotHPRisc" + sfx, L"");
    const bool same = work && timeText == work->time && outdoorText == work->outdoor && powerText == work->power;
    std::vector<float> time, outdoor, power;
    if (!same) {
        ParseFloatList(timeText, time);
        ParseFloatList(outdoorText, outdoor);
        ParseFloatList(powerText, power);
    }
    std::wstring copList, elList;
    if (same ? work->sameLength : (time.size() == outdoor.size() && time.size() == power.size())) {
        const std::wstring humidity = P.Get(L"HR_HOUR" + sfx, L"");
        if (same && humidity == work->humidity) {
            copList = work->copList;
            elList = work->elList;
        } else {
            if (same) {
                ParseFloatList(timeText, time);
                ParseFloatList(outdoorText, outdoor);
                ParseFloatList(powerText, power);
            }
            electricityLists(time, outdoor, power, humidity, in, copTable, coolingPeriod, copList, elList);
        }
    }
    P.Set(L"EnElHPRisc" + sfx, elList);
    P.Set(L"HPcop" + sfx, copList);
}

// The sum of a month's list: the work's where it was made from this very text.
float sumOf(const std::wstring& text, const std::wstring* workText, float workSum)
{
    return workText && text == *workText ? workSum : SumFloatList(text);
}

void monthStep(VarsIndex& P, int m, const BalanceInput& in, const Table2D& copTable, bool secondPass, MonthSums& sums,
               YearSums& y, const MonthWork* work)
{
    const std::wstring sfx = L"_" + FormatInt(m);
    const float D = kDaysInMonth[m];
    float r = 1;
    const bool coolingPeriod = coolingMonth(in, m, &r);

    if (!secondPass) {
        electricityAndCop(P, sfx, in, copTable, coolingPeriod, work);
        auto summed = [&](size_t i) {
            return sumOf(P.Get(kSummed[i] + sfx, L""), work ? &work->summed[i] : nullptr, work ? work->sums[i] : 0);
        };
        sums.richRisc = summed(0);
        sums.caldRisc = summed(1);
        sums.hpRisc = summed(2);
        sums.richAcs = summed(3);
        sums.solarAcs = summed(4);
        sums.caldAcs = summed(5);
        sums.elHPRisc = sumOf(P.Get(L"EnElHPRisc" + sfx, L""), work ? &work->elList : nullptr, work ? work->elSum : 0);
    }

    float Ric = sums.richRisc * r;
    const float Cald = sums.caldRisc * r;
    const float HP = sums.hpRisc * r;
    const float Acs = sums.richAcs;
    const float Solar = sums.solarAcs;
    const float CA = sums.caldAcs;
    const float El = sums.elHPRisc * r;
    const float s = Ric >= 0 ? 1.0f : 0.0f;
    const float c = Ric >= 0 ? 0.0f : -1.0f;
    if (secondPass)
        Ric = HP + Cald;

    auto both = [&P, &sfx, D](const std::wstring& name, float gg, float mm) {
        setG(P, name + L"GG" + sfx, gg);
        setG(P, name + L"MM" + sfx, mm);
    };
    // A daily figure whose month is the days' sum and adds to the year's sum.
    auto daily = [&both, &y, D](const std::wstring& name, float gg, float YearSums::*sum) {
        both(name, gg, gg * D);
        y.*sum += gg * D;
    };
    both(L"EnRichRisc", Ric * s, std::fabs(Ric * D * s));
    y.richRisc += Ric * D * s;
    daily(L"EnRichAcs", Acs, &YearSums::richAcs);
    daily(L"EnRichTot", std::fabs(Ric) + Acs, &YearSums::richTot);
    daily(L"EnSolarAcs", Solar, &YearSums::solarAcs);
    daily(L"EnCaldAcs", CA, &YearSums::caldAcs);
    daily(L"EnCaldRisc", Cald, &YearSums::caldRisc);
    both(L"EnHPRisc", HP * s, std::fabs(HP * D * s));
    y.hpRisc += HP * D * s;
    daily(L"EnElHPRisc", El, &YearSums::elHPRisc);
    const float cop = El > 0 ? std::fabs(HP) / El : 0.0f;
    both(L"copHPRisc", cop, cop);
    both(L"EnRichRaff", Ric * c, Ric * D * c);
    y.richRaff += Ric * D * c;
    both(L"EnHPRaff", HP * c, HP * D * c);
    y.hpRaff += HP * D * c;
    daily(L"EnRinnAcs", Solar, &YearSums::rinnAcs);
    const float rinnRisc = HP * s - El;
    daily(L"EnRinnRisc", rinnRisc, &YearSums::rinnRisc);
    const float rinnRaff = coolingPeriod ? HP * c - El : 0.0f;
    daily(L"EnRinnRaff", rinnRaff, &YearSums::rinnRaff);
    daily(L"EnCaldTot", CA + Cald, &YearSums::caldTot);
    daily(L"EnSolarTot", Solar, &YearSums::solarTot);
    daily(L"EnHPTot", std::fabs(HP), &YearSums::hpTot);
    both(L"EnElHPTot", El, El * D);
    const float rinnTot = rinnRisc + Solar;
    daily(L"EnRinnTot", rinnTot, &YearSums::rinnTot);

    const float richTotGG = std::fabs(Ric) + Acs;
    const float richRiscGG = Ric * s, richRaffGG = Ric * c;
    if (richTotGG > 0)
        setG(P, L"PercRinnTot" + sfx, rinnTot / richTotGG);
    if (Acs > 0)
        setG(P, L"PercAcsTot" + sfx, Solar / Acs);
    setG(P, L"PercRiscTot" + sfx, richRiscGG > 0 ? rinnRisc / richRiscGG : 0.0f);
    setG(P, L"PercRaffTot" + sfx, richRaffGG > 0 ? rinnRaff / richRaffGG : 0.0f);
}

// Runs one pass and returns its yearly sums; logs the heating deficit.
YearSums runPass(VarsIndex& P, const BalanceInput& in, const Table2D& copTable, bool secondPass,
                 std::vector<MonthSums>& sums, float& deficit, const MonthWork* work)
{
    YearSums y;
    for (int m = 0; m < 12; ++m)
        monthStep(P, m, in, copTable, secondPass, sums[static_cast<size_t>(m)], y,
                  work && work[m].done ? &work[m] : nullptr);
    const float delivered = y.hpRisc + y.caldRisc;
    deficit = y.richRisc - delivered;
    if (!(deficit > 0))
        deficit = 0;
    WriteLogText(L"diffEnFornitaRisc : " + FormatFloat(deficit) + L" - EnRichRiscAA:" + FormatFloat(y.richRisc));
    return y;
}

} // namespace

int EquationEnergyBalances(Vars& vars)
{
    // Some thousand names and as many look-ups: through an index of the set.
    VarsIndex P(vars);
    return EquationEnergyBalances(P);
}

int EquationEnergyBalances(VarsIndex& P)
{
    return EquationEnergyBalances(P, nullptr);
}

int EquationEnergyBalances(VarsIndex& P, const EquationBalanceWork* work)
{
    SharedTexts texts;
    texts.copKeys = P.Get(keys::kCopCurveHr, L"");
    texts.eerMax = P.Get(keys::kEerMax, fmt::format(L"{:f}", 0.0));
    texts.copTable = P.Get(keys::kCopCurveT, L"");
    texts.daysRisc = P.Get(keys::kDaysRisc, L"");
    texts.daysRaff = P.Get(keys::kDaysRaff, L"");
    const BalanceInput in = balanceInput(texts);
    // The months' work applies only where it was made from these texts.
    const MonthWork* months = work && work->data().shared == texts ? work->data().months : nullptr;

    // The heat pump's table, read once for every month.
    const Table2D copTable(in.copTable, in.copKeys);
    std::vector<MonthSums> sums(12);
    float deficit = 0;
    YearSums y = runPass(P, in, copTable, false, sums, deficit, months);
    if (y.richRisc > 0 && deficit / y.richRisc * 100 < 3)
        y = runPass(P, in, copTable, true, sums, deficit, nullptr);

    for (const YearKey& key : kYearKeys) {
        if (!key.whole)
            setG(P, key.name, y.*key.part);
        else if (y.*key.whole > 0)
            setG(P, key.name, y.*key.part / y.*key.whole);
    }
    P.Set(L"COP_EERTotAA", L"0");
    return 1;
}

float SetExpr(FormulaParser* parser, const std::wstring& expression)
{
    if (!parser)
        return 0;
    try {
        parser->SetFormula(expression);
        return static_cast<float>(parser->Eval());
    } catch (const mu::ParserError&) {
        WriteLog(L"ERROR - Calcolo_Sim::SetExpr+Eval - SetExpr({})", expression);
    } catch (...) {
        WriteLog(L"ERROR - Calcolo_Sim::SetExpr+Eval(...) - SetExpr({})", expression);
    }
    return 0;
}
