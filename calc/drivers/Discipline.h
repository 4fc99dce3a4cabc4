#pragma once
// A calculation discipline of the program (flue systems, boiler cascades, solar plants, equation
// plants, simulations, air ducts) as one record: the sub-project types it designs and their module
// bits, the unattended switches that calculate and price it, the quote rules and result tables those
// runs use, and the driver that calculates it. Each discipline registers its record where it lives
// (calc's in RegisterCalcDrivers, the solar plant's in RegisterSolarDriver); the batch runner, the
// results window and the calculation wizard read the records and name no discipline themselves.
//
// What the type key finds on its own, by file name, needs no field: the results window's layouts
// (Data/Gui/<type>_CalcResultGrid*.xml), a type's own report folder (Data/<type>_Relaz_Calc) and
// the quote's print options (Data/Gui/<type>_PrintOption.xml).

#include "calc/drivers/UnattendedMode.h"

#include <optional>
#include <string>
#include <vector>

class SolarDoc;

// The calculation driver of a discipline: runs every case of the sub-project and leaves inputs and
// results in its case maps; true when every case ran.
using CalcDriverFn = bool (*)(SolarDoc* sub);

// A sub-project type of a discipline and the report set of its kind among the shared calculation
// reports (a folder of Data/Relaz_Calc; "" for none). Its module bit is core's for the key
// (GetModuleBit), which the document reads too.
struct SubProjectType {
    std::wstring key;       // "pyr-x"
    std::wstring reportSet; // "Fumi"
};

struct Discipline {
    // What its calculation is called in the run's messages ("flue calculation").
    std::wstring title;
    std::vector<SubProjectType> types;
    // The unattended switch that calculates it, and the one that prices it.
    std::optional<UnattendedMode> calcMode;
    std::optional<UnattendedMode> quoteMode;
    // The group of quote rules its quote applies.
    std::wstring quoteGroup = L"OFFER_DESIGN";
    // The quote window offers the export of the design as a DXF drawing.
    bool quoteExportsDxf = false;
    // The suffix of its result tables in the project ("_pyrx": "solutionList_pyrx", "offerList_pyrx").
    std::wstring tableSuffix;
    CalcDriverFn driver = nullptr;
    // The results window and the calculation wizard start the driver; a discipline whose
    // sub-projects are calculated only unattended (the cascade selection) says false.
    bool calculatesInWindows = true;
};

// Adds a discipline; a record with the same title takes the place of the one registered before, so
// registering again changes nothing.
void RegisterDiscipline(const Discipline& discipline);

// The registered disciplines, in registration order (tests replace a driver here and restore the
// whole list afterwards).
std::vector<Discipline>& Disciplines();

// The discipline that the unattended mode calculates or prices (null for the report modes and for a
// mode no registered discipline claims).
const Discipline* DisciplineOfMode(UnattendedMode mode);

// The discipline of a sub-project type key (exact, case-sensitive; null when none claims it).
const Discipline* DisciplineOfType(const std::wstring& typeKey);

// The suffix of the result tables an unattended mode writes ("" when its discipline has none, or
// for a mode no discipline claims).
std::wstring TableSuffixOfMode(UnattendedMode mode);
