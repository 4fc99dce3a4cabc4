/*
 * Decides whether an item may be placed or calculated, and gives the first reason found against it
 * as an ItemRefusal holding the key, a sentence in the program's language and a log text.
 * Placement works on one set of values, testing physical ranges first and then the figures its
 * kind needs. The check before a calculation walks the sub-project's items, builds the values of
 * each relevant one with its catalogue's help, and sends them by GROUP to the rules of that kind.
 * A default ItemRefusal means no objection, so callers test Found(). The rules change neither the
 * items nor the values they are given.
 */
#include "document/project/ItemChecks.h"

#include "catalogue/ClimateKeys.h"
#include "catalogue/ItemValues.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/PhysicalRanges.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/texts/CalculationCannotStartBuilding.h"
#include "core/texts/CalculationCannotStartGives.h"
#include "core/texts/CalculationCannotStartSolar.h"
#include "core/texts/CalculationCannotStartStorage.h"
#include "core/texts/CannotBePlacedItsCatalogueItemGives.h"
#include "core/texts/CannotBePlacedItsCatalogueItemHas.h"
#include "core/texts/ColdWaterTemperature.h"
#include "core/texts/DesignHeatingPower.h"
#include "core/texts/HeatedArea.h"
#include "core/texts/HotWaterTemperature.h"
#include "core/texts/IndoorTemperature.h"
#include "core/texts/MeanTransmittanceWM2K.h"
#include "core/texts/NumberOfCollectors.h"
#include "core/texts/OutdoorDesignTemperature.h"
#include "core/texts/Town_25120.h"
#include "core/texts/Volume.h"
#include "document/objects/CollectorOrientation.h"
#include "document/objects/ItemCatalogue.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/ProjectPlace.h"
#include "document/project/SolarDoc.h"

#include <utility>
#include <vector>

namespace
{

// An absent key and a key with an empty value both come back as empty text, so callers cannot tell
// them apart. The value is not trimmed.
std::wstring textOf(const Vars& values, const wchar_t* key)
{
    const std::wstring* value = values.FindNoCase(key);
    return value ? *value : std::wstring();
}

// The item's name as the designer reads it.
std::wstring nameOf(const Vars& values)
{
    // A localized name of blanks only counts as missing, because the trim comes before the empty
    // test; the plain name is then used.
    const std::wstring local = Trim(textOf(values, (L"NAME." + LanguageCode()).c_str()));
    return local.empty() ? Trim(textOf(values, keys::kName)) : local;
}

// The key must be a valid string, as it is joined into the log text. The logged value is
// untrimmed, so stray blanks stay visible between the quotes, and an absent key is logged as ''.
ItemRefusal refusal(const wchar_t* key, const Vars& values, std::wstring sentence)
{
    ItemRefusal out;
    out.key = key;
    out.sentence = std::move(sentence);
    out.logged = std::wstring(key) + L" = '" + textOf(values, key) + L"'";
    return out;
}

// A figure the item must give as one number.
bool givesNumber(const Vars& values, const wchar_t* key, double* number = nullptr)
{
    // A missing key fails just like text that is not a number. Only readability is tested here: a
    // caller that needs a range must ask for the number and compare it itself.
    const std::wstring* text = values.FindNoCase(key);
    double value = 0;
    if (!text || !ReadNumberText(*text, value))
        return false;
    // Written only on success, so on failure the caller's variable keeps its earlier value.
    if (number)
        *number = value;
    return true;
}

// The town is settled before the heating figures, so a building with both faults is refused for
// its town first.
ItemRefusal buildingRefusal(const Vars& values)
{
    // The comparison is exact: only "true" in lower case lets a building go without a town, while
    // "True" or "1" still needs one.
    if (textOf(values, L"manual") != L"true" && Trim(textOf(values, keys::kTown)).empty())
        return refusal(keys::kTown, values,
                       FormatLanguageString(txt::CalculationCannotStartBuilding,
                                            {nameOf(values), GetLanguageString(txt::Town_25120)}));
    std::wstring sentence;
    // Runs for manual buildings too, since the test above only excuses an empty town.
    if (UnknownTownRefusal(values, sentence))
        return refusal(keys::kTown, values, sentence);
    // Other kinds of building need nothing beyond the town, so the figures below are not asked of
    // them.
    if (textOf(values, keys::kSolarType) != L"BUILDING_HEATING")
        return ItemRefusal();
    // The design point of its heating need.
    const std::pair<const wchar_t*, int> figures[] = {{keys::kSupEdificio, txt::HeatedArea},
                                                      {keys::kTempEdificio, txt::IndoorTemperature},
                                                      {keys::kProjTemp, txt::OutdoorDesignTemperature},
                                                      {keys::kPowHeat, txt::DesignHeatingPower}};
    // The order of the table decides which figure is named when several are missing.
    for (const auto& [key, caption] : figures)
        if (!givesNumber(values, key))
            return refusal(key, values,
                           FormatLanguageString(txt::CalculationCannotStartGives,
                                                {nameOf(values), GetLanguageString(caption), key}));
    return ItemRefusal();
}

ItemRefusal hotWaterRefusal(const Vars& values)
{
    // Both temperatures must be readable numbers; their values are not compared with each other or
    // with a range here.
    const std::pair<const wchar_t*, int> figures[] = {{keys::kTempACS, txt::HotWaterTemperature},
                                                      {keys::kTempAfredda, txt::ColdWaterTemperature}};
    for (const auto& [key, caption] : figures)
        if (!givesNumber(values, key))
            return refusal(key, values,
                           FormatLanguageString(txt::CalculationCannotStartGives,
                                                {nameOf(values), GetLanguageString(caption), key}));
    return ItemRefusal();
}

ItemRefusal collectorRefusal(const std::wstring& typeKey, const Vars& values)
{
    // An equation plant calculates the field it is given: its collectors must be counted.
    double count = 0;
    // The count is compared only once it has been read. For an equation plant an empty count, "0"
    // and "0.5" are refused, while "1" passes; other sub-project types skip this test and go
    // straight to the orientation.
    if (typeKey == subtype::kEquation && !(givesNumber(values, keys::kNumColl1, &count) && count >= 1.0))
        return refusal(
            keys::kNumColl1, values,
            FormatLanguageText(GetLanguageString(txt::CalculationCannotStartSolar),
                               {Trim(textOf(values, keys::kName)), GetLanguageString(txt::NumberOfCollectors)}));
    std::wstring sentence, key;
    if (CollectorOrientationRefusal(values, sentence, &key)) {
        // The reported key is turned back into one of two constants: the azimuth when it matches,
        // and the inclination for anything else, so a new key from the orientation check would be
        // reported as the inclination.
        ItemRefusal out =
            refusal(key == keys::kSupAngAzim1 ? keys::kSupAngAzim1 : keys::kInclinazColl1, values, sentence);
        return out;
    }
    return ItemRefusal();
}

ItemRefusal storeRefusal(const Vars& values)
{
    // The condition states what is accepted and negates it, so a missing, unreadable, zero or
    // negative volume all end in the same refusal.
    double volume = 0;
    if (!(givesNumber(values, keys::kVolTank, &volume) && volume > 0))
        return refusal(keys::kVolTank, values,
                       FormatLanguageText(GetLanguageString(txt::CalculationCannotStartStorage),
                                          {Trim(textOf(values, keys::kName)), GetLanguageString(txt::Volume)}));
    return ItemRefusal();
}

// The figures a kind is calculated with that its catalogue item gives.
ItemRefusal lackedFigure(const Vars& values)
{
    // Groups without a table leave it empty, the loop does nothing and the item passes. The
    // building's table differs from the one used before a calculation: it adds SUP_DISP_EDIFICIO
    // and the transmittance but does not ask for the outdoor design temperature.
    const std::wstring group = textOf(values, keys::kGroup);
    std::vector<std::pair<const wchar_t*, int>> figures;
    if (group == L"BUILDING" && textOf(values, keys::kSolarType) == L"BUILDING_HEATING")
        figures = {{keys::kSupEdificio, txt::HeatedArea},
                   {L"SUP_DISP_EDIFICIO", 0},
                   {keys::kUg, txt::MeanTransmittanceWM2K},
                   {keys::kTempEdificio, txt::IndoorTemperature},
                   {keys::kPowHeat, txt::DesignHeatingPower}};
    else if (group == L"LOAD_ACS")
        figures = {{keys::kTempACS, txt::HotWaterTemperature}, {keys::kTempAfredda, txt::ColdWaterTemperature}};
    // A caption of 0 means there is no text for the figure, and the sentence then shows the key in
    // its place.
    for (const auto& [key, caption] : figures)
        if (!givesNumber(values, key))
            return refusal(key, values,
                           FormatLanguageString(txt::CannotBePlacedItsCatalogueItemGives,
                                                {nameOf(values), caption ? GetLanguageString(caption) : key, key}));
    return ItemRefusal();
}

// Whether the rules look at the item (by its GROUP, its own or its design object's): the items
// of other groups are not read from the catalogue.
bool checked(const SolarObject& item)
{
    // The item's own GROUP wins; the design object's is read only when the item's is absent or
    // empty.
    std::wstring group = textOf(item.varsDbObj, keys::kGroup);
    if (group.empty() && item.object)
        group = textOf(item.object->vars.Read(), keys::kGroup);
    // These must cover the groups FindItemRefusal has rules for: a rule added there for another
    // group would never run before a calculation unless the group is added here as well.
    return group == L"BUILDING" || group == L"LOAD_ACS" || group == L"SOLARCOLL" || group == L"TANK";
}

} // namespace

// Values are tested in their stored order, and the first physical fault ends the search. Missing
// figures are looked for only afterwards, so a value out of range is reported ahead of a figure
// that is not there.
ItemRefusal FindPlacementRefusal(const Vars& values)
{
    const std::wstring group = textOf(values, keys::kGroup);
    // Holds the values by reference, so it must not outlive this call.
    const ItemValueLookup lookup = [&values](const wchar_t* name) { return textOf(values, name); };
    for (size_t i = 0; i < values.names.size(); ++i) {
        const PhysicalFault fault = FindPhysicalFault(values.names[i], values.values[i], group, lookup);
        if (fault.Found()) {
            ItemRefusal out;
            out.key = values.names[i];
            out.logged = values.names[i] + L" = '" + values.values[i] + L"'";
            out.sentence = FormatLanguageString(txt::CannotBePlacedItsCatalogueItemHas,
                                                {nameOf(values), values.names[i], Trim(values.values[i]),
                                                 PhysicalFaultInLanguage(fault, Trim(values.values[i]))});
            return out;
        }
    }
    return lackedFigure(values);
}

// GROUP is matched exactly, including case. A tank is checked only in an equation plant, and the
// type key also reaches the collector rule, which needs it for the count; a group without a rule
// passes.
ItemRefusal FindItemRefusal(const std::wstring& typeKey, const Vars& values)
{
    const std::wstring group = textOf(values, keys::kGroup);
    if (group == L"BUILDING")
        return buildingRefusal(values);
    if (group == L"LOAD_ACS")
        return hotWaterRefusal(values);
    if (group == L"SOLARCOLL")
        return collectorRefusal(typeKey, values);
    if (group == L"TANK" && typeKey == subtype::kEquation)
        return storeRefusal(values);
    return ItemRefusal();
}

// Works on a copy of the item's own set, so completing it from the catalogue leaves the document
// as it was.
Vars CalculationValues(CommonDb& db, const SolarObject& item)
{
    Vars values(item.varsDbObj);
    TakeLackingValues(values, ItemCatalogueValues(db, item));
    return values;
}

ItemRefusal FindCalculationRefusal(CommonDb& db, const SolarDoc& sub, const SolarObject** refused)
{
    // Cleared before the walk, so the caller never keeps an old pointer when nothing is refused.
    if (refused)
        *refused = nullptr;
    for (const SolarObject* item : sub.items) {
        // The group test comes before the values are built, which spares items without rules a
        // catalogue look-up. Items with id 0 are passed over.
        if (!item || item->id == 0 || !checked(*item))
            continue;
        const ItemRefusal found = FindItemRefusal(sub.typeKey, CalculationValues(db, *item));
        if (found.Found()) {
            // Points at the sub-project's own item, not a copy, so it is usable only while that
            // item exists.
            if (refused)
                *refused = item;
            return found;
        }
    }
    return ItemRefusal();
}
