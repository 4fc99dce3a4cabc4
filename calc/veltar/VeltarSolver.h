#pragma once
// CSolverVeltar: one micro-perforated air-diffusion duct for one calculation case. The duct is a
// circular or semicircular duct fed with supply air at one end; the air leaves through rows of
// small holes in its wall. The solver holds the case data, the hole bands, the duct divided into
// short sections (pressure, flow and temperature march), the hole rows in the cross-section and an
// evaluation grid over the room's cross-section for the jets' velocity field.
//
// Units: lengths m, temperatures K, pressures Pa (relative to the room unless stated), volume
// flows m3/s, mass flows kg/s, angles in degrees. Numbers are single precision like the stored data.
// No window, no thread; every operation runs on the caller's thread.
//
// Operations that read a case check what they read: impossible data (no flow, zero length, holes
// as large as the duct, more rows in one section than it can hold, a band without a pitch) make
// them fail with LastError() naming the value and its accepted range; nothing is computed then.

#include "core/Vars.h"
#include "core/maths/Geometry.h"
#include "core/maths/IsoLines.h"
#include "core/texts/BothSides.h"
#include "core/texts/Cooling.h"
#include "core/texts/Heating.h"
#include "core/texts/HeatingAndCooling.h"
#include "core/texts/LeftSide.h"
#include "core/texts/RightSide.h"
#include "core/texts/SingleRow.h"
#include "core/texts/StaggeredInTwoRows.h"
#include "core/texts/Yes_10078.h"

#include <array>
#include <string>
#include <vector>

// Capacities that bound the work a case can ask for.
constexpr int kVeltarHoleSlots = 100;      // hole slots of one duct section
constexpr int kVeltarMaxSections = 20000;  // inner sections of one duct
constexpr int kVeltarMaxRowsPerBand = 100; // hole rows of one band
constexpr int kVeltarMaxBands = 100;       // bands of one duct
constexpr int kVeltarMaxGridPoints = 4000000;

// One hole band along the duct.
struct CDatiFasciaVeltar {
    float angle = 0;              // degrees around the duct ("alfa_"+i)
    int rows = 0;                 // parallel hole rows ("n_file_fascia_"+i)
    float diameter = 0;           // hole diameter ("diam_fori_fascia_"+i)
    float pitch = 0;              // longitudinal pitch, stretched by the socket factor
    float rowDistance = 0;        // distance between rows ("dist_file_"+i)
    std::vector<float> positions; // hole positions along the duct: 0, pitch, 2 pitch, ...
    int cursor = 0;               // next position not yet given to a section
};

// One hole row seen in the cross-section.
struct holeRow {
    float y = 0;         // horizontal position in the room's cross-section
    float z = 0;         // height
    float diameter = 0;  // hole diameter
    float direction = 0; // direction of the jets, degrees
    float velocity = 0;  // exit velocity, m/s
    float unused = 0;
};

// One band seen in the cross-section.
struct holeRowStrip {
    float angle = 0; // 270 minus the band's angle
    int count = 0;
    float rowDistance = 0; // measured along the outer surface
    std::vector<holeRow> rows;
};

// One section of the duct: 52 scalar fields and 100 hole slots of five floats each.
struct veltarSEZ {
    enum Field {
        DIAMETER = 0,
        PERIMETER = 1,
        WALL_THICKNESS = 2,
        HYDRAULIC_DIAMETER = 5,
        WALL_AREA = 6,
        BRANCH_LOSS = 8,
        FRICTION_FACTOR = 9,
        AREA = 10,
        HOLE_AREA = 11,
        HOLE_WEIGHTED_AREA = 12, // sum of hole area / sqrt(loss coefficient)
        P_STATIC_IN = 14,
        P_STATIC_OUT = 15,
        P_TOTAL_IN = 18,
        P_TOTAL_OUT = 19,
        VELOCITY_IN = 22,
        VELOCITY_OUT = 23,
        LENGTH = 25,
        MASS_IN = 27,
        MASS_OUT = 28,
        MASS_HOLES = 29,
        HUMIDITY = 30, // four copies, 30..33
        VISCOSITY = 34,
        SPECIFIC_HEAT = 35,
        CONDUCTIVITY = 36,
        WALL_CONDUCTIVITY = 37,
        REYNOLDS = 38,
        T_PROPERTIES = 41,
        DEW_POINT_DUCT = 42,
        DEW_POINT_ROOM = 43,
        T_IN = 45,
        T_OUT = 46,
        T_WALL_INNER = 48,
        T_WALL_OUTER = 49,
        DENSITY = 50,
        FRICTION_LOSS = 51,
    };
    static constexpr int kScalars = 52;
    std::array<float, kScalars + 5 * kVeltarHoleSlots> v{};

    float& operator[](Field f) { return v[f]; }
    float operator[](Field f) const { return v[f]; }
    float& HoleArea(int k) { return v[kScalars + 5 * k + 1]; }
    float& HoleLoss(int k) { return v[kScalars + 5 * k + 2]; }
    float& HoleVelocity(int k) { return v[kScalars + 5 * k + 3]; }
    float& HoleBand(int k) { return v[kScalars + 5 * k + 4]; }
    float HoleArea(int k) const { return v[kScalars + 5 * k + 1]; }
    float HoleLoss(int k) const { return v[kScalars + 5 * k + 2]; }
    float HoleVelocity(int k) const { return v[kScalars + 5 * k + 3]; }
    int HoleBand(int k) const { return static_cast<int>(v[kScalars + 5 * k + 4]); }
};

// The duct as the march sees it.
struct veltarDuct {
    int shape = 1;      // 1 circular, 2 semicircular
    float diameter = 0; // internal diameter
    float wallThickness = 0;
    float roughness = 0;
    float wallConductivity = 0;
    float massIn = 0;     // ṁ1, supplied at the inlet
    float massFarEnd = 0; // ṁ2, taken out at the far end by a second unit
    float supplyTemperature = 0;
    float density = 0;
    std::vector<veltarSEZ> sections; // n + 2: inlet, n pieces, far end
    float atmosphericPressure = 101325.0f;
    float roomPressure = 0; // "PRESS_AMB", relative
    int n = 0;              // inner sections
};

// c0 T^e0 + c1 T^e1 + c2 T^e2 (the fourth pair is not used).
struct VeltarPropertyLaw {
    std::array<float, 4> c{};
    std::array<float, 4> e{};
    float At(float T) const;
};

// The three air property laws: specific heat J/(kg K), dynamic viscosity Pa s, conductivity W/(m K).
struct VeltarProperties {
    VeltarPropertyLaw cp;
    VeltarPropertyLaw viscosity;
    VeltarPropertyLaw conductivity;
};

// Dew point (K) of air at temperature T (K) and relative humidity RH (%), Magnus formula.
float DewPointMagnus(float T, float RH);

// Section geometry of a duct of internal diameter D: shape 1 circular, 2 semicircular. False for
// another shape (nothing written).
bool VeltarSectionGeometry(int shape, float D, float& area, float& perimeter, float& hydraulicDiameter);

// Sets name in vars to value, matching the name without regard to case (the catalogue stores its
// column names upper-cased, the duct data are read without regard to case): the first such entry
// gets the value, else (name, value) is appended.
void VeltarSetVar(Vars& vars, const std::wstring& name, const std::wstring& value);

// A duct section of the given length: branch loss 0.4, geometry by shape (left unset for an
// unknown shape), wall area, thickness, temperatures T and wall conductivity; hole sums 0.
void VeltarSetupSection(veltarSEZ& s, int shape, float D, float length, float thickness, float T, float lambda);
// Hole slot k of the section gets a hole row of the given total area (m2) with the holes' loss
// coefficient 1.87; the area adds to the section's hole sums.
void VeltarAddHoleRow(veltarSEZ& s, int k, float area);

class CSolverVeltar
{
  public:
    CSolverVeltar();
    ~CSolverVeltar() = default;
    CSolverVeltar(const CSolverVeltar&) = delete;
    CSolverVeltar& operator=(const CSolverVeltar&) = delete;

    // Case parameters, bands, property laws and jet coefficients back to their defaults.
    void SetDefaults();

    // --- duct data and the flow march ---
    // A uniform layout of 0.02 m sections over the default (or current) case parameters.
    void InitSections();
    // mode 0: reads the duct case (automatic band layout when the duct names no bands and is not
    // two-sided), then builds the hole pattern and the sections. mode 1: reads the strips and the
    // jet data of the velocity field; suffix labels the duct point whose hole velocities the
    // results set holds (empty = "J"). False when a link is missing, the mode is unknown, or the
    // data are refused (LastError()).
    bool SetDuctData(const std::wstring& type, int mode, const std::wstring& suffix);
    // Inlet pressure by bisection on 0..10000 Pa so that the far end delivers ṁ2, then the
    // velocities and the temperatures. A bisection that ends on a bound adds a warning.
    void ComputeDuctFlow();
    // mode 0/1: pressures and flows from inletPressure (mode 1 also the exit velocities and total
    // pressures), *massLeft = mass flow leaving section n; mode 2: temperatures and dew points.
    int MarchSections(int mode, int n, float roomPressure, const VeltarProperties& laws, float inletPressure,
                      float* massLeft);
    // Heat transfer of one section (Dittus-Boelter inside, 10 W/(m2 K) outside): outlet air and
    // wall temperatures.
    static void SectionHeatTransfer(float massFlow, float Ti, float Tr, float Dh, float area, float wallArea,
                                    float thickness, float density, float viscosity, float cp, float k, float lambda,
                                    float& Tout, float& Twi, float& Two);

    // --- automatic band layout ---
    // Three bands aimed at the thirds of the room width at the reference height; writes n_fasce
    // and the band variables into the duct set. 1 = layout written; 0 = refused (n_fasce 0).
    int SetPipeFasceAuto();

    // --- hole pattern ---
    // Generates the bands of a two-sided duct, loads every band and rebuilds the sections with
    // their hole slots. False (LastError()) for refused data.
    bool BuildHolePattern(const std::wstring& type, Vars* room, Vars* unit, Vars* secondUnit, Vars* duct);
    // Positions and directions of the hole rows of the strips in the cross-section.
    void PlaceHoles();
    // The transform, hole diameter and exit velocity of every hole row. 0 without strips.
    int BuildHoleMatrices();

    // --- evaluation grid and velocity field ---
    // The grid tables of ni x nj points (ni, nj and the step set before). False when the grid is
    // empty or larger than kVeltarMaxGridPoints.
    bool AllocGrid();
    void InitGrid(float z0);
    // Jet velocity of one hole row in the row's own frame (x' along the jet, y' across).
    Vec4 JetVelocity(float d, float ue, float base, const Vec4& local) const;
    // 1 after computing the jet, temperature and buoyancy fields; 0 when the grid is not allocated
    // or a row transform cannot be inverted.
    int ComputeVelocityField();
    void FreeGrid();
    void FreeCellTable();

    const std::wstring& LastError() const { return m_error; }
    // The warnings of the last duct calculation, in the program's language (the log has them in the
    // calculation's own words).
    const std::vector<std::wstring>& Warnings() const { return m_warnings; }

    // --- case parameters ---
    int m_caseFlag = 1;
    float m_roomTemperature = 293.15f;
    std::array<float, 5> m_spare1{0.2f, 1.2f, 298.15f, 0.2f, 1.2f};
    float m_supplyFlow = 2.3868055f; // m3/s
    float m_spare2 = 0;
    float m_supplyTemperature = 303.15f;
    std::array<float, 3> m_spare3{};
    float m_farEndFlow = 0; // m3/s
    float m_ductLength = 24.45f;
    float m_roomHeight = 4.0f;
    float m_roomWidth = 10.0f;
    float m_perforatedLength = 4.0f;
    float m_socketLength = 0.1f;
    float m_wallThickness = 0.001f;
    float m_internalDiameter = 0.62f;
    std::array<float, 2> m_spare4{3.25f, 3.25f};
    float m_roughness = 1e-4f;
    float m_wallConductivity = 50.0f;
    std::array<float, 3> m_spare5{5.0f, 0.5f, 2.5f};
    int m_bandCount = 1;
    int m_shape = 1;
    int m_symmetricBands = 1;
    float m_roomHumidity = 70.0f;
    float m_supplyHumidity = 50.0f;
    bool m_twoSided = false;

    std::vector<CDatiFasciaVeltar> m_bands;
    VeltarProperties m_laws;
    veltarDuct m_duct;

    // Links to the case's sets (owned by the case maps).
    Vars* m_room = nullptr;
    Vars* m_unit = nullptr;
    Vars* m_ductVars = nullptr;
    Vars* m_results = nullptr;
    Vars* m_unit2 = nullptr;

    // Evaluation grid: row i at horizontal position i step, column j at height z0 + j step.
    std::vector<std::vector<Vec3>> m_gridPoints;
    std::vector<std::vector<Vec3>> m_gridVelocity;
    std::vector<std::vector<Vec3>> m_gridBuoyancy;
    std::vector<std::vector<Vec3>> m_gridJet;
    std::vector<std::vector<float>> m_gridSpeed;
    std::vector<std::vector<std::vector<float>>> m_rowSpeed; // per hole row
    std::vector<std::vector<float>> m_gridTemperature;
    bool m_gridAllocated = false;

    std::vector<holeRowStrip> m_strips;
    float m_outerDiameter = 0;
    float m_gridRoomWidth = 0;
    float m_gridRoomHeight = 0;
    int m_ni = 0;
    int m_nj = 0;
    int m_gridShape = 1;
    float m_posOA = 0; // duct centre, horizontal
    float m_posOB = 0; // duct centre, height
    float m_gridStep = 0.1f;
    float m_isoStep = 0;
    std::vector<std::vector<IsoSegment>> m_isoLines;
    std::vector<float> m_isoLevels;
    std::vector<Matrice> m_holeMatrices;
    std::vector<float> m_holeDiameters;
    std::vector<float> m_holeVelocities;
    float m_isoMax = 1.0f;
    float m_isoMin = 0;
    float m_fieldRoomTemperature = 0;
    float m_jetTemperature = 0;
    int m_holeRowCount = 0;
    float m_velocityCoeff = 7.246f;
    float m_temperatureCoeff = 1.0f;
    float m_r05Coeff = 1.0f;
    float m_holeShapeCoeff = 1.0f;

  private:
    bool fail(const std::wstring& text);
    bool readCase(const std::wstring& type, Vars* room, Vars* unit, Vars* secondUnit, Vars* duct);
    // The duct of n sections (n + 2 records) at the room pressure given, with the case's shape,
    // diameter, wall and supply air (density at 101325 Pa by the gas constant 288); section 0
    // holds the supply temperature and the wall's conductivity.
    void startDuct(int n, float roomPressure);
    bool generateTwoSidedBands(Vars& duct);
    bool loadBands(Vars& duct);
    void buildSections(Vars* room);
    float halfWidth(float d, float x) const;

    std::wstring m_error;
    std::vector<std::wstring> m_warnings;
};

// The language texts the duct data compare with, and the codes of the calculation type.
namespace veltar
{
// tipo_calcolo holds one of these codes (the ids of the texts the user picks from).
constexpr int kCalcBoth = txt::HeatingAndCooling;
constexpr int kCalcHeating = txt::Heating;
constexpr int kCalcCooling = txt::Cooling;
constexpr int kTextYes = txt::Yes_10078;
constexpr int kTextBothSides = txt::BothSides;
constexpr int kTextLeftSide = txt::LeftSide;
constexpr int kTextRightSide = txt::RightSide;
constexpr int kTextStaggerTwo = txt::StaggeredInTwoRows;
constexpr int kTextStaggerOne = txt::SingleRow;

// Heating and cooling asked by a tipo_calcolo code ("10034", "10035", "10036"); neither for any
// other value (a translated text is not a code).
void CalculationKinds(const std::wstring& code, bool& heating, bool& cooling);
// True when value is the code of text id ("%i") or the text itself in the current language.
bool MatchesText(const std::wstring& value, int id);
} // namespace veltar
