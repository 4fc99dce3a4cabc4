#pragma once
// The modes of an unattended run, one per switch of the command line. A switch that calculates or
// prices a sub-project is declared once, in the record of its discipline (calcSwitch, quoteSwitch,
// calc/drivers/Discipline.h): its mode, its key and its line of the usage text. The command line,
// the batch runner and the usage text take the switches from the records (UnattendedSwitches); the
// two report switches, which are no discipline's, are declared here.

#include <string>

// A mode's number is the one its run's dump names ("tipoCal : 9") and stays as it is. The names
// below are those of the switches the program ships (a new switch may name its number here too).
enum class UnattendedMode : int {
    SolarCalc = 0,          // "/c " (also a project path without a switch)
    Quote = 1,              // "/p "
    CalcReport = 2,         // "/r " with "/path <template set>"
    OfferReport = 3,        // "/f " with "/path <template set>"
    CascadeCalc = 4,        // "/cg": the boiler cascade selection
    CascadeQuote = 5,       // "/pg"
    EquationCalc = 6,       // "/ce": the equation plant calculation
    EquationQuote = 7,      // "/pe"
    AirDuctQuote = 8,       // "/pm"
    FlueCalc = 9,           // "/cc": the flue calculation
    FlueAssemblyQuote = 10, // "/pc": the flue assembly and its quote
};

// One switch of the command line.
struct UnattendedSwitch {
    UnattendedMode mode = UnattendedMode::SolarCalc;
    // The first three characters of a command line that asks for it, so a one-letter switch ends
    // with the blank that separates it from the project ("/c ", "/cc").
    std::wstring key;
    // What it does, as the usage text lists it ("flue calculation").
    std::wstring usage;
};

// The mode of a command line that names a project without a switch.
inline constexpr UnattendedMode kModeOfAProjectPathAlone = UnattendedMode::SolarCalc;

// The report switches, the runner's own: a report from a template set of the calculation ("/r ")
// and of the offer ("/f "), each with "/path <template set>".
inline const UnattendedSwitch kCalcReportSwitch{UnattendedMode::CalcReport, L"/r ",
                                                L"calculation report (template sets: folders of Data/Relaz_Calc)"};
inline const UnattendedSwitch kOfferReportSwitch{UnattendedMode::OfferReport, L"/f ",
                                                 L"offer report (template sets: Offerta, Relaz_Offer/Offer)"};

// The modes that write a report from a template set ("/r " and "/f ").
constexpr bool IsReportMode(UnattendedMode mode)
{
    return mode == UnattendedMode::CalcReport || mode == UnattendedMode::OfferReport;
}
