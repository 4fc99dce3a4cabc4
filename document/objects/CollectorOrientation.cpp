/*
 * Fills in a tilt and azimuth for a placed solar collector that has none, and refuses a collector
 * whose angles are still not usable numbers. Filling looks only for blank values, while the
 * refusal needs a finite number, so a text such as "abc" survives the first and is reported by the
 * second. The item overload runs the fill on a copy of the object's variables, then carries the
 * results to the object and the item.
 */
#include "document/objects/CollectorOrientation.h"

#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/texts/Azimuth.h"
#include "core/texts/SolarCollectorHasNo.h"
#include "core/texts/Tilt.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"

#include <cmath>
#include <cwchar>
#include <string>

namespace
{

// A missing key and an empty value look the same to the callers.
std::wstring valueOf(const Vars& vars, const wchar_t* key)
{
    const int at = vars.IndexOf(key);
    return at < 0 ? std::wstring() : vars.values[static_cast<size_t>(at)];
}

} // namespace

bool CollectorAngleGiven(const Vars& vars, const wchar_t* key, double* value)
{
    const std::wstring text = Trim(valueOf(vars, key));
    if (text.empty())
        return false;
    wchar_t* end = nullptr;
    const double v = std::wcstod(text.c_str(), &end);
    // The whole trimmed text must be a number: "30" passes, "30 deg" and "inf" do not. value is
    // then left untouched.
    if (end == text.c_str() || *end != L'\0' || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

bool GivePlacedCollectorItsOrientation(Vars& vars)
{
    if (valueOf(vars, keys::kGroup) != L"SOLARCOLL")
        return false;
    bool set = false;
    if (Trim(valueOf(vars, keys::kInclinazColl1)).empty()) {
        vars.SetInt(keys::kInclinazColl1, kPlacedCollectorTilt);
        set = true;
    }
    if (Trim(valueOf(vars, keys::kSupAngAzim1)).empty()) {
        vars.SetInt(keys::kSupAngAzim1, kPlacedCollectorAzimuth);
        // The page's compass word for the same azimuth.
        if (Trim(valueOf(vars, L"supOrientamento1")).empty())
            vars.Set(L"supOrientamento1", L"SUD");
        set = true;
    }
    return set;
}

bool GivePlacedCollectorItsOrientation(SolarObject& item)
{
    if (!item.object)
        return false;
    Vars design = item.object->vars.Read();
    if (!GivePlacedCollectorItsOrientation(design))
        return false;
    for (const wchar_t* key : {keys::kInclinazColl1, keys::kSupAngAzim1, L"supOrientamento1"}) {
        // Runs over angles that were already given, too: with only the azimuth filled, an existing
        // tilt still reaches the item where its own is blank.
        const std::wstring value = valueOf(design, key);
        if (value.empty())
            continue;
        if (valueOf(item.object->vars.Read(), key) != value)
            item.object->vars.Set(key, value);
        if (Trim(valueOf(item.varsDbObj, key)).empty())
            item.varsDbObj.Set(key, value);
    }
    return true;
}

// True means refused. Tilt is tested first and only the first missing angle is named; without a
// refusal, sentence and refusedKey keep their contents.
bool CollectorOrientationRefusal(const Vars& collector, std::wstring& sentence, std::wstring* refusedKey)
{
    // The captions of the collector page's rows: "Inclinazione", "Azimut".
    const std::pair<const wchar_t*, int> rows[] = {{keys::kInclinazColl1, txt::Tilt},
                                                   {keys::kSupAngAzim1, txt::Azimuth}};
    for (const auto& [key, caption] : rows) {
        if (CollectorAngleGiven(collector, key))
            continue;
        sentence = FormatLanguageString(txt::SolarCollectorHasNo,
                                        {valueOf(collector, keys::kName), GetLanguageString(caption)});
        if (refusedKey)
            *refusedKey = key;
        return true;
    }
    return false;
}
