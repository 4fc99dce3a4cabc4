/*
 * Turns a fluid's stored variables into the properties and name the plant is calculated and
 * printed with. CompleteFromCatalogue fills gaps in an older item and has to run before
 * ApplyProperties if the mixture code or curves it adds are to count. ApplyProperties then checks
 * the fraction against the range of the curves, evaluates the glycol law and the curves, and
 * stores the results in the same Vars. IsMixture decides the branch in most of these functions,
 * and Fraction feeds both the law and the printed name, so figures and name agree.
 */
#include "catalogue/FluidMixture.h"

#include "catalogue/Items.h"
#include "catalogue/ValueTexts.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/maths/Hydraulics.h"
#include "core/maths/TableInterp.h"
#include "core/texts/FluidHasGlycolFraction.h"
#include "core/texts/FluidsOwnCatalogueValues.h"
#include "core/texts/MixedAt.h"
#include "core/texts/MixturesLawAtC.h"
#include "core/texts/Water.h"

#include <algorithm>
#include <cmath>
#include <fmt/xchar.h>
#include <vector>

namespace fluid
{

namespace
{

// The mixture's law is evaluated at 20 °C, the temperature the catalogue's figures are given at.
constexpr float kLawTemperature = 293.15f;

// A variable's value without adding it when missing.
std::wstring valueOf(const Vars& vars, const wchar_t* name)
{
    const int at = vars.IndexOf(name);
    return at < 0 ? std::wstring() : vars.values[static_cast<size_t>(at)];
}

// Falls back to the trimmed code itself when CodeInWords has no words for it, so an unlisted
// mixture still gets a name.
std::wstring mixtureName(const Vars& fluid)
{
    const std::wstring mix = Trim(valueOf(fluid, keys::kLiquidMix));
    const std::wstring words = CodeInWords(keys::kLiquidMix, mix);
    return words.empty() ? mix : words;
}

} // namespace

bool IsMixture(const Vars& fluid)
{
    std::wstring mix = valueOf(fluid, keys::kLiquidMix);
    mix.erase(std::remove(mix.begin(), mix.end(), L' '), mix.end());
    return !mix.empty();
}

float Fraction(const Vars& fluid)
{
    // Reads from a copy, so the caller's fluid stays unchanged whatever GetFloat does with a
    // missing key.
    return Vars(fluid).GetFloat(keys::kPercGlico, 0.0f);
}

float CalculatedFraction(const Vars& fluid)
{
    // PERCGLICOLE is in percent and PERC_GLICO already a fraction: 30 in the first gives 0.3, and
    // the second is returned undivided below.
    const float own = static_cast<float>(ReadLeadingDouble(valueOf(fluid, keys::kPercglicole))) / 100.0f;
    if (!IsMixture(fluid) && own > 0)
        return own;
    return static_cast<float>(ReadLeadingDouble(valueOf(fluid, keys::kPercGlico)));
}

bool FractionRange(const Vars& fluid, float& lowest, float& highest)
{
    bool any = false;
    lowest = 0, highest = 1;
    for (const wchar_t* curve : {keys::kTFreezCur, keys::kTBoilCur}) {
        std::vector<float> pairs;
        ParseFloatList(valueOf(fluid, curve), pairs);
        // Two points need four numbers; a single temperature stored in place of a curve must not
        // narrow the range.
        if (pairs.size() < 4)
            continue;
        // Intersects the curves: 0..0.6 and 0.1..0.5 give 0.1..0.5.
        lowest = std::max(lowest, pairs.front());
        // Index of the last complete pair's fraction: 6 numbers give index 4, and 7 also give 4
        // because the unpaired last number is skipped.
        highest = std::min(highest, pairs[pairs.size() - 2 - pairs.size() % 2]);
        any = true;
    }
    return any && lowest < highest;
}

std::wstring PercentText(float fraction)
{
    // Two decimals of a per cent at most: the single-precision fraction 0.3 is 30, not 30.0000012.
    return fmt::format(L"{:g}", std::round(static_cast<double>(fraction) * 10000.0) / 100.0);
}

std::wstring FilledName(const Vars& fluid)
{
    if (!IsMixture(fluid))
        return valueOf(fluid, keys::kName);
    // A mixture without glycol is water, and named so: no "glycol at 0 %".
    if (Fraction(fluid) == 0.0f)
        return GetLanguageString(txt::Water);
    return FormatLanguageString(txt::MixedAt, {mixtureName(fluid), PercentText(Fraction(fluid))});
}

std::wstring PropertySource(const Vars& fluid)
{
    if (!IsMixture(fluid))
        return GetLanguageString(txt::FluidsOwnCatalogueValues);
    return GetLanguageString(txt::MixturesLawAtC);
}

bool ApplyProperties(Vars& fluid, std::wstring* why)
{
    if (!IsMixture(fluid)) {
        fluid.Set(kFilledNameKey, FilledName(fluid));
        return true;
    }
    const float x = Fraction(fluid);
    float lowest = 0, highest = 1;
    const bool ranged = FractionRange(fluid, lowest, highest);
    // Written as a negated range test so that a NaN fraction is refused too. Without a usable
    // curve range just 0..1 is checked. This stands before the first write, so a refused fluid
    // keeps its old values.
    if (!(x >= 0 && x <= 1) || (ranged && (x < lowest || x > highest))) {
        if (why)
            *why = FormatLanguageString(
                txt::FluidHasGlycolFraction,
                {valueOf(fluid, keys::kName), PercentText(x), PercentText(ranged ? lowest : 0.0f),
                 PercentText(ranged ? highest : 1.0f)});
        return false;
    }
    fluid.SetFloat(keys::kDensityCalc, GlycolProperty(0, x, kLawTemperature));
    fluid.SetFloat(keys::kViscosityCalc, GlycolProperty(3, x, kLawTemperature));
    fluid.SetFloat(keys::kThercondCalc, GlycolProperty(2, x, kLawTemperature));
    // The law's heat capacity is scaled by 1000 to reach the J/(kg K) that HEATCAP_CALC holds.
    fluid.SetFloat(keys::kHeatcapCalc, GlycolProperty(1, x, kLawTemperature) * 1000.0f);
    const std::wstring freezing = valueOf(fluid, keys::kTFreezCur), boiling = valueOf(fluid, keys::kTBoilCur);
    // A blank curve leaves the temperature as it was, including one from an earlier call.
    if (!Trim(freezing).empty())
        fluid.SetFloat(keys::kTFreezCalc, InterpolateTable(x, freezing));
    if (!Trim(boiling).empty())
        fluid.SetFloat(keys::kTBoilCalc, InterpolateTable(x, boiling));
    fluid.Set(kFilledNameKey, FilledName(fluid));
    return true;
}

bool CompleteFromCatalogue(CommonDb& db, Vars& fluid)
{
    // Such an item holds its freezing and boiling points where the curves go: one number, no curve.
    auto isCurve = [&fluid](const wchar_t* key) {
        std::vector<float> points;
        ParseFloatList(valueOf(fluid, key), points);
        return points.size() >= 4;
    };
    // Spares the catalogue lookup when nothing essential is lacking. A LIQUID_MIX that is present
    // but empty counts as present, and a missing T_BOIL alone does not lead to a lookup.
    if (fluid.IndexOf(keys::kLiquidMix) >= 0 && isCurve(keys::kTFreezCur) && isCurve(keys::kTBoilCur))
        return false;
    const std::wstring name = valueOf(fluid, keys::kName);
    Vars item;
    if (name.empty() || !LoadObjectByName(db, item, valueOf(fluid, keys::kManufacturer), name))
        return false;
    bool added = false;
    for (const wchar_t* key : {keys::kLiquidMix, keys::kTFreezCur, keys::kTBoilCur, L"T_BOIL"}) {
        const int at = item.IndexOf(key);
        if (at < 0)
            continue;
        // Compares pointers, not texts, which works because the list holds these same key
        // constants.
        const bool curve = key == keys::kTFreezCur || key == keys::kTBoilCur;
        // A value the fluid already has is kept, except a curve key holding no curve: T_FREEZ_CUR
        // "258" is replaced, an existing T_BOIL is not.
        if (fluid.IndexOf(key) >= 0 && !(curve && !isCurve(key)))
            continue;
        // An identical value is no change, so a catalogue item that itself holds a single number
        // does not report an addition on each call. The IndexOf test matters because valueOf gives
        // an empty text for a missing key, which would equal an empty catalogue value.
        if (valueOf(fluid, key) == item.values[static_cast<size_t>(at)] && fluid.IndexOf(key) >= 0)
            continue;
        fluid.Set(key, item.values[static_cast<size_t>(at)]);
        added = true;
    }
    return added;
}

} // namespace fluid
