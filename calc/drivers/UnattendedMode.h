#pragma once
// The modes of an unattended run, one per switch of the command line, and the switches' keys.
// A mode's number is the one its run's dump names ("tipoCal : 9") and stays as it is.

enum class UnattendedMode {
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

inline constexpr UnattendedMode kUnattendedModes[] = {UnattendedMode::SolarCalc,        UnattendedMode::Quote,
                                                      UnattendedMode::CalcReport,       UnattendedMode::OfferReport,
                                                      UnattendedMode::CascadeCalc,      UnattendedMode::CascadeQuote,
                                                      UnattendedMode::EquationCalc,     UnattendedMode::EquationQuote,
                                                      UnattendedMode::AirDuctQuote,     UnattendedMode::FlueCalc,
                                                      UnattendedMode::FlueAssemblyQuote};

// The mode of a command line that names a project without a switch.
inline constexpr UnattendedMode kModeOfAProjectPathAlone = UnattendedMode::SolarCalc;

// The switches' keys: the first three characters of a command line, so the one-letter switches end
// with the blank that separates them from the project. The calculation drivers are registered under
// the keys of the calculation modes.
inline constexpr const wchar_t* kSwitchSolarCalc = L"/c ";
inline constexpr const wchar_t* kSwitchQuote = L"/p ";
inline constexpr const wchar_t* kSwitchCalcReport = L"/r ";
inline constexpr const wchar_t* kSwitchOfferReport = L"/f ";
inline constexpr const wchar_t* kSwitchCascadeCalc = L"/cg";
inline constexpr const wchar_t* kSwitchCascadeQuote = L"/pg";
inline constexpr const wchar_t* kSwitchEquationCalc = L"/ce";
inline constexpr const wchar_t* kSwitchEquationQuote = L"/pe";
inline constexpr const wchar_t* kSwitchAirDuctQuote = L"/pm";
inline constexpr const wchar_t* kSwitchFlueCalc = L"/cc";
inline constexpr const wchar_t* kSwitchFlueAssemblyQuote = L"/pc";

// The key of a mode ("/c ", "/cc" ...).
constexpr const wchar_t* BatchSwitchKey(UnattendedMode mode)
{
    switch (mode) {
    case UnattendedMode::SolarCalc:
        return kSwitchSolarCalc;
    case UnattendedMode::Quote:
        return kSwitchQuote;
    case UnattendedMode::CalcReport:
        return kSwitchCalcReport;
    case UnattendedMode::OfferReport:
        return kSwitchOfferReport;
    case UnattendedMode::CascadeCalc:
        return kSwitchCascadeCalc;
    case UnattendedMode::CascadeQuote:
        return kSwitchCascadeQuote;
    case UnattendedMode::EquationCalc:
        return kSwitchEquationCalc;
    case UnattendedMode::EquationQuote:
        return kSwitchEquationQuote;
    case UnattendedMode::AirDuctQuote:
        return kSwitchAirDuctQuote;
    case UnattendedMode::FlueCalc:
        return kSwitchFlueCalc;
    case UnattendedMode::FlueAssemblyQuote:
        return kSwitchFlueAssemblyQuote;
    }
    return L"";
}

// The modes that calculate a sub-project: the solar, cascade, equation plant and flue calculations.
constexpr bool IsCalcMode(UnattendedMode mode)
{
    return mode == UnattendedMode::SolarCalc || mode == UnattendedMode::CascadeCalc ||
           mode == UnattendedMode::EquationCalc || mode == UnattendedMode::FlueCalc;
}

// The modes that price a sub-project.
constexpr bool IsQuoteMode(UnattendedMode mode)
{
    return mode == UnattendedMode::Quote || mode == UnattendedMode::CascadeQuote ||
           mode == UnattendedMode::EquationQuote || mode == UnattendedMode::AirDuctQuote ||
           mode == UnattendedMode::FlueAssemblyQuote;
}

// The modes that write a report from a template set ("/r " and "/f ").
constexpr bool IsReportMode(UnattendedMode mode)
{
    return mode == UnattendedMode::CalcReport || mode == UnattendedMode::OfferReport;
}
