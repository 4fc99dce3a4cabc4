/*
 * Turns one calculated duct case into named texts for the report. The placed items are picked by
 * group into ducts, rooms and units, whose localized names come first. Figures come from the
 * case's own results, limits from the results of the first duct, the first room and the units. The
 * calculation type then decides which sides get a row, and the list of failed checks decides each
 * row's verdict. Everything is written into the caller's set, which stays untouched when the case
 * has no results.
 */
#include "reports/report/DuctReport.h"

#include "calc/drivers/CaseChecks.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/ResultTexts.h"
#include "calc/veltar/VeltarDriver.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/texts/Cooling.h"
#include "core/texts/Heating.h"
#include "core/texts/InCooling.h"
#include "core/texts/InHeating.h"
#include "core/texts/NotVerified.h"
#include "core/texts/Verified.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "reports/report/ReportValues.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// A case's value, read without adding its name.
std::wstring ductValue(const Vars* vars, const std::wstring& name)
{
    // A null set and a missing name both give empty text, so callers can pass the results of an
    // item that has none.
    const std::wstring* value = vars ? vars->FindNoCase(name) : nullptr;
    return value ? *value : std::wstring();
}

float ductFloat(const Vars* vars, const std::wstring& name)
{
    return static_cast<float>(ReadLeadingDouble(ductValue(vars, name)));
}

// A limit as a designer writes it, "-" for no limit (0 or below switches a check off).
std::wstring ductLimit(float value)
{
    return value > 0 ? FormatFloatG(value) : std::wstring(L"-");
}

// The placed items of a GROUP, in placing order.
std::vector<const SolarObject*> ductItems(const SolarDoc& sub, const wchar_t* group)
{
    // The variable's name is looked up without regard to case, but its value must equal the group
    // exactly. Null entries and items without an object are skipped.
    std::vector<const SolarObject*> out;
    for (const SolarObject* item : sub.items)
        if (item && item->object && ductValue(&item->object->vars.Read(), keys::kGroup) == group)
            out.push_back(item);
    return out;
}

// The name of an item as the report's language gives it.
std::wstring ductItemName(const SolarObject& item)
{
    // The localized entry is a local set, so the item keeps its own values; the name has to be
    // read after the localizing step.
    Vars vars = BuildItemEntry(item);
    LocalizeReportVars(vars);
    return ductValue(&vars, keys::kName);
}

// The case index is not checked here, so the caller must have done it. Null comes back for a null
// item as well as for one without results.
const Vars* ductResult(SolarDoc& sub, int c, const SolarObject* item)
{
    return item ? sub.resultMaps[size_t(c)].Find(item->id) : nullptr;
}

// Sentences one a line as the program's RTF, "Nessuna voce" when there are none.
} // namespace

void AddDuctReportVars(SolarDoc& sub, int c, Vars& texts)
{
    // Both ends are checked before any indexing, here and in ductResult: with two stored cases,
    // only 0 and 1 go on.
    if (c < 0 || size_t(c) >= sub.resultMaps.size())
        return;
    // Entry 0 holds the results of the case itself; items are found under their own ids.
    const Vars* P = sub.resultMaps[size_t(c)].Find(0);
    if (!P)
        return;
    const std::vector<const SolarObject*> ducts = ductItems(sub, L"TUBAZIONE");
    const std::vector<const SolarObject*> rooms = ductItems(sub, L"AMBIENTE");
    const std::vector<const SolarObject*> units = ductItems(sub, L"UTA");
    texts.Set(L"VELTAR_DUCT", ducts.empty() ? std::wstring() : ductItemName(*ducts.front()));
    texts.Set(L"VELTAR_ROOM", rooms.empty() ? std::wstring() : ductItemName(*rooms.front()));
    std::wstring unitNames;
    for (const SolarObject* unit : units)
        unitNames += (unitNames.empty() ? L"" : L", ") + ductItemName(*unit);
    texts.Set(L"VELTAR_UNITS", unitNames);
    const std::wstring calcType = VeltarCaseCalcType(sub, c);
    // The number the type's text starts with doubles as a language text id. It is used only for a
    // type known as heating or cooling; another type is shown as it stands.
    const int typeId = static_cast<int>(ReadLeadingDouble(calcType));
    texts.Set(L"VELTAR_TYPE",
              VeltarHeating(calcType) || VeltarCooling(calcType) ? GetLanguageString(typeId) : calcType);

    const std::vector<FailedCheck> failed = FailedDuctChecks(sub, c);
    const Vars* duct = ducts.empty() ? nullptr : ductResult(sub, c, ducts.front());
    const Vars* room = rooms.empty() ? nullptr : ductResult(sub, c, rooms.front());
    const float vMin = ductFloat(duct, L"vel_Min_canale"), vMax = ductFloat(duct, L"vel_Max_canale");
    struct Side {
        bool on;
        const wchar_t* prefix;
        int name;
        int where; // the side in the checks' sentences
        const wchar_t* fan;
        const wchar_t* comfort;
    };
    // What differs between heating and cooling sits in this table, so one loop fills both. Its
    // order sets the row order.
    const Side sides[] = {
        {VeltarHeating(calcType), L"RISC_", txt::Heating, txt::InHeating, L"DP_RISC", L"VEL_COMFORT_RISC"},
        {VeltarCooling(calcType), L"RAFF_", txt::Cooling, txt::InCooling, L"DP_RAFF", L"VEL_COMFORT_RAFF"}};
    int row = 0;
    for (const Side& side : sides) {
        if (!side.on)
            continue;
        // Only calculated sides advance the counter, so a case with cooling alone gets its figures
        // in row 1, not row 2.
        const std::wstring k = std::to_wstring(++row), prefix = side.prefix;
        // The fan the side's pressure is checked against: the first unit that gives a pressure.
        float fan = 0;
        // Once a pressure above 0 is found the later units are not read: 0, 120 and 150 give 120.
        for (const SolarObject* unit : units)
            if (fan <= 0)
                fan = ductFloat(ductResult(sub, c, unit), side.fan);
        // This text is numbered by row, whereas the caption goes by side: the first four letters
        // of "RISC_" give VELTAR_CAPTION_RISC.
        texts.Set(L"VELTAR_SIDE_" + k, GetLanguageString(side.name));
        // The caption over the side's charts and maps.
        texts.Set(L"VELTAR_CAPTION_" + prefix.substr(0, 4), GetLanguageString(side.name));
        texts.Set(L"VELTAR_PRESSURE_" + k, FormatFixedFigure(ductFloat(P, prefix + L"PressPs"), 1));
        texts.Set(L"VELTAR_FAN_" + k, ductLimit(fan));
        texts.Set(L"VELTAR_INLET_" + k, FormatFixedFigure(ductFloat(P, prefix + L"VelocIn"), 1));
        // One limit is enough to show the range: no lowest velocity and a highest of 8 read "- -
        // 8".
        texts.Set(L"VELTAR_DUCT_LIMITS_" + k,
                  vMin > 0 || vMax > 0 ? ductLimit(vMin) + L" - " + ductLimit(vMax) : std::wstring(L"-"));
        texts.Set(L"VELTAR_REFERENCE_" + k, FormatFixedFigure(ductFloat(P, prefix + L"VelocMaxRef"), 2));
        texts.Set(L"VELTAR_COMFORT_" + k, ductLimit(ductFloat(room, side.comfort)));
        texts.Set(L"VELTAR_HOLES_" + k, FormatFixedFigure(ductFloat(P, prefix + L"VelocMin"), 1) + L" - " +
                                            FormatFixedFigure(ductFloat(P, prefix + L"VelocMax"), 1));
        // A failed check belongs to the side its first argument names, compared as words, so both
        // must be in the same language. A check without arguments counts against neither side.
        const std::wstring where = GetLanguageString(side.where);
        bool passed = true;
        for (const FailedCheck& check : failed)
            passed = passed && (check.args.empty() || check.args.front() != where);
        texts.Set(L"VELTAR_VERDICT_" + k, GetLanguageString(passed ? txt::Verified : txt::NotVerified));
    }
}
