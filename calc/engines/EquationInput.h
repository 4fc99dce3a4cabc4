#pragma once
// The equation engine's input files: the two templates beside the program ("Input_RISC.xml" for
// heating months, "Input_RAFF.xml" for cooling months), the entries the driver writes into them
// from the plant's items, and the monthly climate profiles.

#include "core/Xml.h"

#include <string>
#include <vector>

class Vars;

// The catalogue sets of the first item of each group the equation plant reads.
struct EquationItems {
    Vars* building = nullptr;
    Vars* solarColl = nullptr;
    Vars* tank = nullptr;
    Vars* liquid = nullptr;
    Vars* loadAcs = nullptr;
    Vars* loadRat = nullptr;
    Vars* loadRbt = nullptr; // the cooling load in cooling mode
    Vars* heater = nullptr;
    Vars* heatPump = nullptr;
    bool cooling = false;
};

// The six monthly climate lists of the building, twelve values each.
struct ClimateLists {
    std::vector<float> tx, tn, tmed, radiation, rhMax, rhMin;
};

// Middle-of-month day numbers used for the sun's position.
extern const int kMonthDayNumbers[12];

class EquationInputXml
{
  public:
    EquationInputXml() = default;
    ~EquationInputXml();
    EquationInputXml(const EquationInputXml&) = delete;
    EquationInputXml& operator=(const EquationInputXml&) = delete;

    // Loads the heating template and, in cooling mode, the cooling template, and finds their
    // "Constants" and "Expressions". Both files must exist in any case. False after logging the
    // loading message.
    bool ReadFile(bool cooling);
    // Saves the tree of the kind (cooling or heating) at path. False when it cannot be written
    // (error, when given, then holds the file writers' words: "cannot write <path>: <reason>").
    bool WriteFile(bool coolingTree, const std::wstring& path, std::wstring* error = nullptr);

    // Entry writers; a missing entry gets the not-found log line and nothing is written.
    void SetConstant(bool coolingTree, const std::wstring& name, float value);
    void SetExpression(bool coolingTree, const std::wstring& name, const std::wstring& value);
    // The heating tree, and the cooling tree too when it is loaded.
    void SetConstantBoth(const std::wstring& name, float value);
    void SetExpressionBoth(const std::wstring& name, const std::wstring& value);

    bool HasCoolingTree() const { return m_cooling.doc != nullptr; }
    XmlTree& Tree(bool coolingTree) { return coolingTree ? m_cooling : m_heating; }

  private:
    XmlTree m_heating;
    XmlTree m_cooling;
    XmlNode* m_constants[2] = {nullptr, nullptr};
    XmlNode* m_expressions[2] = {nullptr, nullptr};
};

// Kelvin to degrees Celsius as the plant's items need it.
float KelvinToCelsius(float kelvin);

// The entries written once per run (building, liquid, tank, hot-water load, collectors, loads) and
// the climate lists parsed from the building. False after the log line
// "ParseVector ClimaticData TEMP : ERROR" when a climate list does not hold twelve values.
bool FillRunEntries(EquationInputXml& files, EquationItems& items, ClimateLists& climate);
// The heat-pump and heater powers.
void FillPowerEntries(EquationInputXml& files, EquationItems& items);

// The hot-water draw profile for a daily load in litres.
std::wstring DrawProfile(float dailyLitres);
// The room set-point profile from the 24 hourly "on" flags of the load.
std::wstring SetPointProfile(Vars& load, const std::wstring& flagPrefix, float onCelsius, const wchar_t* offText);

// The climate of month m (0 = January) at latitude (degrees): TE, TE_INIT, the humidity pairs and
// the irradiance profile G on the collector plane (tilt, azimuth in degrees). False with error
// set when the month's temperatures have no daily swing (the humidity formula divides by it) or
// the sun does not rise and set that day at the latitude.
struct MonthClimate {
    std::wstring te;
    float teInit = 0;
    float teMean = 0;
    std::wstring humidity;
    std::wstring irradiance;
};
bool BuildMonthClimate(const ClimateLists& climate, int m, float latitude, float tilt, float azimuth, MonthClimate& out,
                       std::wstring& error);
// Writes the month's TE, TE_MEDIA, TE_INIT and G into the tree of the kind.
void FillMonthEntries(EquationInputXml& files, bool coolingTree, const MonthClimate& month);
