// The equation engine's input files.

#include "calc/engines/EquationInput.h"

#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/maths/Hydraulics.h"
#include "core/maths/SunPosition.h"
#include "core/texts/XMLLibraryErrorIn.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>

// Day of the year that stands for each month, index 0 being January: 47 is 16 February and 162 is
// 11 June in a 365-day year. BuildMonthClimate takes both the sunrise and the sun's position from
// it, so a month's temperature and irradiance profiles belong to the same day.
const int kMonthDayNumbers[12] = {17, 47, 75, 105, 135, 162, 198, 228, 258, 288, 318, 344};

namespace
{

const wchar_t kHeatingTemplate[] = L"Input_RISC.xml";
const wchar_t kCoolingTemplate[] = L"Input_RAFF.xml";
constexpr float kPi = 3.1415927410125732f;

// The lists are built with a comma after each value; the last one has to go before the closing
// bracket. Empty text is left as it is.
void dropLastComma(std::wstring& text)
{
    if (!text.empty() && text.back() == L',')
        text.pop_back();
}

} // namespace

float KelvinToCelsius(float kelvin)
{
    return kelvin - 273.15f;
}

// The section pointers that ReadFile keeps point into these two trees, so they are of no use once
// the trees are freed.
EquationInputXml::~EquationInputXml()
{
    m_heating.Free();
    m_cooling.Free();
}

bool EquationInputXml::ReadFile(bool cooling)
{
    // Both templates must be there even for a heating-only run, although the cooling one is loaded
    // only when asked for. The names carry no folder, so they are looked for in the current
    // directory.
    if (!FileExists(kHeatingTemplate) || !FileExists(kCoolingTemplate)) {
        WriteLog(L"ERROR : Input_RISC/RAFF.xml, Load error");
        return false;
    }
    if (!m_heating.Load(kHeatingTemplate)) {
        WriteLog(L"EquationInputXml::ReadFile Input_RISC : ERROR");
        return false;
    }
    if (cooling && !m_cooling.Load(kCoolingTemplate)) {
        WriteLog(L"EquationInputXml::ReadFile Input_RAFF : ERROR");
        return false;
    }
    // Index 0 is the heating tree and index 1 the cooling tree, in both arrays. The setters use
    // these pointers without searching the tree for its sections again.
    m_constants[0] = XmlNode::FindChild(m_heating.root, L"Constants");
    m_expressions[0] = XmlNode::FindChild(m_heating.root, L"Expressions");
    if (!m_constants[0] || !m_expressions[0]) {
        WriteLog(L"EquationInputXml::ReadFile Input_RISC.xml (Constants, Expressions) : ERROR");
        return false;
    }
    if (cooling) {
        m_constants[1] = XmlNode::FindChild(m_cooling.root, L"Constants");
        m_expressions[1] = XmlNode::FindChild(m_cooling.root, L"Expressions");
        if (!m_constants[1] || !m_expressions[1]) {
            WriteLog(L"EquationInputXml::ReadFile Input_RAFF.xml (Constants, Expressions) : ERROR");
            return false;
        }
    }
    return true;
}

bool EquationInputXml::WriteFile(bool coolingTree, const std::wstring& path, std::wstring* error)
{
    // The engine's exchange file, written anew for every month of every run and read back by the
    // run itself: not synced (the results it brings are stored with the project, which is). The
    // templates open with a comment, which the tree's one-pass writer leaves to libxml2 after a
    // pass of its own: dumped by libxml2 straight away (the bytes XmlTree::Save writes), and the
    // file opened once.
    XmlTree& tree = Tree(coolingTree);
    if (!tree.doc)
        return false;
    // libxml2 indents the dump only when this global setting is on as well as the format argument
    // below.
    xmlIndentTreeOutput = 1;
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(tree.doc, &memory, &size, "UTF-8", 1);
    if (!memory || size < 1) {
        if (memory)
            xmlFree(memory);
        ShowErrorById(txt::XMLLibraryErrorIn, L"xmlDocDumpFormatMemory");
        return false;
    }
    // The buffer belongs to libxml2 and is released with xmlFree after the write, whether or not
    // that succeeded. The tree itself is unchanged, so the next month can be set in it and written
    // again.
    const bool written = WriteFileBytes(path, memory, static_cast<size_t>(size), error, WriteDurability::Scratch);
    xmlFree(memory);
    return written;
}

// Does nothing when the tree's section was not found or not loaded. The cooling flag given to
// ReadFile therefore has to agree with items.cooling, or the cooling entries are dropped without a
// message.
void EquationInputXml::SetConstant(bool coolingTree, const std::wstring& name, float value)
{
    if (XmlNode* section = m_constants[coolingTree ? 1 : 0])
        XmlNode::SetNodeContent(section, L"Constant", L"Name", name, L"Expr", value, true);
}

void EquationInputXml::SetExpression(bool coolingTree, const std::wstring& name, const std::wstring& value)
{
    if (XmlNode* section = m_expressions[coolingTree ? 1 : 0])
        XmlNode::SetNodeContent(section, L"Expression", L"Name", name, L"Expr", value, true);
}

void EquationInputXml::SetConstantBoth(const std::wstring& name, float value)
{
    SetConstant(false, name, value);
    if (HasCoolingTree())
        SetConstant(true, name, value);
}

void EquationInputXml::SetExpressionBoth(const std::wstring& name, const std::wstring& value)
{
    SetExpression(false, name, value);
    if (HasCoolingTree())
        SetExpression(true, name, value);
}

// The text lists fourteen hours and then the fourteen values that go with them. Pairs of nearly
// equal hours, such as 6.99 and 7, make the flow jump instead of climbing slowly. For 180 litres a
// day each draw is 60 litres over 30 minutes, so 180 / 3 / 30 / 60 gives 0.0333 kg/s.
std::wstring DrawProfile(float dailyLitres)
{
    std::wstring profile = L"linear(THMOD, 0, 6.99, 7, 7.49, 7.50, 11.99, 12, 12.49,  12.50, 20.49, 20.50,  20.99,  "
                           L"21.00, 24, 0, 0, 0.10, 0.10, 0,     0,  0.08,  0.08,  0,   0,    0.08,  0.08,  0,   0)";
    // The day's litres in three half-hour draws, as litres (kg) per second. The first draw's value
    // is replaced first: a new value such as "0.100000" would otherwise be taken for it again.
    const float draw = dailyLitres / 3 / 30 / 60;
    ReplaceAll(profile, L" 0.10", FormatFloat(draw));
    ReplaceAll(profile, L" 0.08", FormatFloat(draw));
    return profile;
}

// Gives 25 hourly points, 0 to 24. Only the exact flag "on" selects the set temperature; a missing
// flag counts as off. offText is added as it stands, so it must bring its own comma, as "15.0,"
// does.
std::wstring SetPointProfile(Vars& load, const std::wstring& flagPrefix, float onCelsius, const wchar_t* offText)
{
    std::wstring hours, values;
    for (int h = 0; h <= 24; ++h) {
        hours += FormatInt(h) + L",";
        // Hour 24 closes the day with the flag of hour 23.
        if (load.Get(flagPrefix + FormatInt(std::min(h, 23)), L"") == L"on")
            values += FormatFloat(onCelsius) + L",";
        else
            values += offText;
    }
    // Only the values lose their last comma: the one left after hour 24 separates the two lists.
    dropLastComma(values);
    return L"linear(THMOD," + hours + values + L")";
}

// Sets the entries that stay the same for all months; FillMonthEntries adds the monthly ones. The
// climate lists are checked before anything is set, so a false return leaves the trees untouched.
bool FillRunEntries(EquationInputXml& files, EquationItems& items, ClimateLists& climate)
{
    Vars& building = *items.building;
    const std::pair<const wchar_t*, std::vector<float>*> lists[] = {
        {L"Tmed", &climate.tmed},        {L"Tx_med", &climate.tx},    {L"Tn_med", &climate.tn},
        {L"Radiaz", &climate.radiation}, {L"UR_max", &climate.rhMax}, {L"UR_min", &climate.rhMin},
    };
    bool allTwelve = true;
    for (const auto& [name, values] : lists) {
        // Parsing comes before the test, so every list is filled even after one has proved short.
        ParseFloatList(building.Get(name, L""), *values);
        allTwelve = allTwelve && values->size() == 12;
    }
    if (!allTwelve) {
        WriteLog(L"ParseVector ClimaticData TEMP : ERROR");
        return false;
    }

    const float S = building.GetFloat(keys::kSupEdificio, 0);
    const float UG = building.GetFloat(keys::kUg, 0);
    files.SetConstantBoth(L"APP", S);
    // For S = 200 this is 400 + 26.4 * 10 = 664.
    files.SetConstantBoth(L"AP", 2 * S + 2 * 4 * 3.3f * std::sqrt(0.5f * S));
    float lambda = 1;
    // Both tests guard the division: UG must be positive, and 1 / UG must exceed 0.1684, or lambda
    // stays 1. With UG = 0.5 the remainder is 1.8316 and lambda about 0.136.
    if (UG > 0 && 1 / UG - 0.1684f > 0)
        lambda = 0.25f / (1 / UG - 0.1684f);
    files.SetConstantBoth(L"LAMBDAP", lambda);
    files.SetConstantBoth(L"CPGL", items.liquid->GetFloat(keys::kHeatcapCalc, 0));
    files.SetConstantBoth(L"MACC", items.tank->GetFloat(keys::kVolTank, 0) * 1000);

    Vars& acs = *items.loadAcs;
    const float tingr = KelvinToCelsius(acs.GetFloat(keys::kTempAfredda, 0));
    const float tacs = KelvinToCelsius(acs.GetFloat(keys::kTempACS, 0));
    float ngw = 1;
    const float ngwValue = acs.GetFloat(keys::kNgw, 0);
    if (acs.Get(keys::kSerie, L"") == L"ACS-11300" && ngwValue > 0)
        ngw = ngwValue;
    files.SetConstantBoth(L"TINGR", tingr);
    // Equals tingr + (tacs - tingr) / ngw. With 10 and 45 degrees, ngw = 1 leaves 45 and ngw = 2
    // gives 27.5.
    files.SetConstantBoth(L"TRICHACS", tacs + (tacs - tingr) * (1 / ngw - 1));
    files.SetConstantBoth(L"TW_INIT", tacs);
    // The page's daily litres are those of one unit; "Numero di unità" counts the units the plant
    // serves (none given: one), as in the solar plant, so the draw is the one unit's times their count.
    float units = acs.GetFloat(L"numerounita", 0);
    if (units < 1)
        units = 1;
    files.SetExpressionBoth(L"MACS", DrawProfile(acs.GetFloat(keys::kGgLoadtot, 0) * units));
    // The store loses heat through its insulation to the building around it: its loss coefficient
    // from the tank's insulation and size, as the solar calculation takes it.
    Vars& tank = *items.tank;
    files.SetConstantBoth(L"UA_ACC",
                          CalcTankLossCoeff(tank.GetFloat(keys::kRt, 0), tank.GetFloat(keys::kThicknessInsul, 0),
                                            tank.GetFloat(keys::kLambda, 0), tank.GetFloat(keys::kExcArea, 0),
                                            tank.GetFloat(keys::kDiam, 0), tank.GetFloat(keys::kHeight, 0), 0, 0));
    files.SetConstantBoth(L"TAMB_ACC", KelvinToCelsius(building.GetFloat(keys::kTempEdificio, 0)));

    Vars& coll = *items.solarColl;
    const float area = coll.GetFloat(keys::kAreaAbsor, 0);
    const float count = coll.GetFloat(keys::kNumColl1, 0);
    files.SetConstantBoth(L"MC", area * count * coll.GetFloat(keys::kFlowrateM2, 0));
    files.SetConstantBoth(L"A0_COLL", coll.GetFloat(keys::kCollEff0, 0));
    files.SetConstantBoth(L"A1_COLL", coll.GetFloat(keys::kCoeffA1, 0));
    files.SetConstantBoth(L"A2_COLL", coll.GetFloat(keys::kCoeffA2, 0));
    files.SetConstantBoth(L"A_COLL", area * count);

    Vars& rbt = *items.loadRbt;
    Vars& rat = *items.loadRat;
    const float trbt = KelvinToCelsius(rbt.GetFloat(keys::kTempMandata, 0));
    const float srbt = rbt.GetFloat(keys::kSupRisc, 0);
    const float trat = KelvinToCelsius(rat.GetFloat(keys::kTempMandata, 0));
    const float srat = rat.GetFloat(keys::kSupRisc, 0);
    float fRBT = 0.5f, fRAT = 0.5f;
    // Without a floor area, or with both surfaces zero, the halves set above stay. With S = 200,
    // srbt = 150 and srat = 50 the shares are 0.75 and 0.25, so AR is 150 + 5 = 155 and MR 7750;
    // supplies at 35 and 65 degrees then give TWIN = 42.5.
    if (S > 0 && !(srbt / S == 0 && srat / S == 0)) {
        fRBT = srbt / S;
        fRAT = srat / S;
    }
    const float ar = S * fRBT + 0.1f * S * fRAT;
    files.SetConstant(false, L"TWIN", fRAT * trat + fRBT * trbt);
    files.SetConstant(false, L"AR", ar);
    files.SetConstant(false, L"MR", 50 * ar);
    if (items.cooling) {
        float arCooling = S * fRBT;
        // Cooling counts the srbt share alone, which may be zero. The tiny area keeps AR and MR
        // above zero, and the negated test also catches a NaN.
        if (!(arCooling > 0))
            arCooling = 0.000001f;
        files.SetConstant(true, L"AR", arCooling);
        files.SetConstant(true, L"MR", 50 * arCooling);
    }
    files.SetExpression(
        false, L"TSET",
        SetPointProfile(rbt, L"LOAD_DAY_H", KelvinToCelsius(building.GetFloat(keys::kTempEdificio, 0)), L"15.0,"));
    if (items.cooling) {
        // The cooling supply temperature comes from the same load item as the heating one, under
        // its own key, and is not weighted with the other load.
        files.SetConstant(true, L"TWIN", KelvinToCelsius(rbt.GetFloat(L"tempMandata_RAFF", 0)));
        files.SetExpression(true, L"TSET",
                            SetPointProfile(rbt, L"LOADRAFF_DAY_H",
                                            KelvinToCelsius(building.GetFloat(L"TEMP_EDIFICIO_COOLING", 0)), L"30.0,"));
    }
    return true;
}

// The item powers are multiplied by 1000 for the engine. The heat pump has a separate maximum for
// each tree, while the heater's heating power goes into both.
void FillPowerEntries(EquationInputXml& files, EquationItems& items)
{
    files.SetConstant(false, L"POTHP", items.heatPump->GetFloat(L"POWER_RISC_MAX", 0) * 1000);
    if (items.cooling)
        files.SetConstant(true, L"POTHP", items.heatPump->GetFloat(L"POWER_RAFF_MAX", 0) * 1000);
    files.SetConstantBoth(L"POTRISCCALD", items.heater->GetFloat(L"POWER_RISC_MAX", 0) * 1000);
}

// m runs from 0 to 11 and is not checked here, so the lists must already have passed the
// twelve-value test of FillRunEntries. The error texts show this zero-based number. On failure out
// is left unchanged.
bool BuildMonthClimate(const ClimateLists& climate, int m, float latitude, float tilt, float azimuth, MonthClimate& out,
                       std::wstring& error)
{
    const float Tx = climate.tx[m], Tn = climate.tn[m], Tmed = climate.tmed[m], H = climate.radiation[m];
    const float URx = climate.rhMax[m], URn = climate.rhMin[m];
    const float n = static_cast<float>(kMonthDayNumbers[m]);
    const float Tavg = (Tx + Tn) * 0.5f, dT = Tx - Tn, A = 0.5f * dT;
    const float URavg = (URx + URn) * 0.5f, dUR = URx - URn;
    // dT divides the humidity formula below, so equal extremes have to be refused first.
    if (dT == 0) {
        error = L"month " + FormatInt(m) + L": the mean daily maximum and minimum temperatures are equal (" +
                FormatFloatG(Tx) + L" C), so the humidity profile is undefined";
        return false;
    }
    // Solar declination in radians for day n, with an amplitude of 23.45 degrees and a period of
    // 365 days.
    const float delta = 0.4092797338962555f * std::sin(0.017214206978678703f * (284 + n));
    const float cosArg = -std::tan(delta) * std::tan(latitude * 0.01745329238474369f);
    // Outside -1 to 1 the arccosine has no value: the sun stays up or down all day. At latitude 70
    // on day 162 cosArg is about -1.17. Written as a negation, the test refuses a NaN too.
    if (!(cosArg >= -1 && cosArg <= 1)) {
        error = L"month " + FormatInt(m) + L": the sun does not rise and set on day " + FormatInt(kMonthDayNumbers[m]) +
                L" at latitude " + FormatFloatG(latitude) + L", so the temperature profile is undefined";
        return false;
    }
    // Sunrise hour: the half-day angle in degrees, at 15 degrees an hour, taken back from noon. A
    // cosArg of 0 gives 90 degrees, hence 6 o'clock. The result lies between 0 and 12, so neither
    // 13 - tsr nor tsr + 11 can be zero below.
    const float tsr = 12 - std::acos(cosArg) * 180 / kPi / 15;

    std::wstring hours, temps, humidity = L"(", irradiance;
    bool first = true;
    // Half-hour steps are exact in a float, and the limit of 24.1 lets hour 24 in, which makes 49
    // points.
    for (float h = 0; h < 24.1f; h += 0.5f) {
        float T = 0;
        // Three cosine arcs: the minimum Tn falls at sunrise, the maximum Tx at 13, and the
        // evening arc falls towards the next sunrise at tsr + 24. The first and last arcs are the
        // same curve a day apart, so hours 0 and 24 give the same temperature.
        if (h < tsr)
            T = Tavg - A * std::cos(kPi * (tsr - h) / (tsr + 11));
        else if (h < 13)
            T = Tavg + A * std::cos(kPi * (13 - h) / (13 - tsr));
        else
            T = Tavg - A * std::cos(kPi * (tsr + 24 - h) / (tsr + 11));
        // Humidity runs against temperature. With Tx = 20, Tn = 10, Tmed = 15 and humidities of 80
        // and 40, the hottest hour gets 60 - 0.5 * 40 = 40 and the coldest 80.
        const float RH = URavg - (T - Tmed) / dT * dUR;
        if (first)
            out.teInit = T, first = false;
        hours += FormatFloatPrec(h, 1) + L",";
        temps += FormatFloatPrec(T, 3) + L",";
        // Unlike the other profiles, this one alternates time and value, and its time is in
        // seconds.
        humidity += FormatFloatPrec(h * 3600, 0) + L"," + FormatFloatPrec(RH, 2) + L",";
        float IT = 0, Ib = 0, Id = 0, I = 0;
        // Only IT is used of the four results. Dividing by 3600 turns an hour's joules into mean
        // watts, so 3,600,000 becomes 1000.
        CalcSunPosition(latitude, n, h, tilt, azimuth, H * 1000000.0f, 2, 0.2f, IT, Ib, Id, I);
        irradiance += FormatFloatPrec(IT / 3600, 3) + L",";
    }
    dropLastComma(temps);
    dropLastComma(humidity);
    dropLastComma(irradiance);
    // hours keeps its last comma as the separator before the values, and the same list serves the
    // irradiance below.
    out.te = L"linear(THMOD, " + hours + L" " + temps + L")";
    out.humidity = humidity + L")";
    out.irradiance = L"linear(THMOD, " + hours + L" " + irradiance + L")";
    out.teMean = Tmed;
    return true;
}

// Call it before each month's WriteFile: the tree keeps the previous month's values until these
// four entries are replaced. The humidity profile is not set here.
void FillMonthEntries(EquationInputXml& files, bool coolingTree, const MonthClimate& month)
{
    files.SetExpression(coolingTree, L"TE", month.te);
    files.SetConstant(coolingTree, L"TE_MEDIA", month.teMean);
    files.SetConstant(coolingTree, L"TE_INIT", month.teInit);
    files.SetExpression(coolingTree, L"G", month.irradiance);
}
