/*
 * Turns the variables of one duct object into a DuctRecord. ReadDuct wraps the caller's variables
 * in DuctVars, reads the plain values, sums the local losses in one of two ways and passes the
 * inner and outer section through the same readSection, where the shape decides which variables
 * are read. The shaft walls come last, because ReadShaftWalls is handed the record already filled.
 * WithSecondaryNames serves a caller that wants the SEC_ values under the plain names instead of
 * giving ReadDuct a prefix.
 */
#include "solver/inputs/DuctInput.h"

#include "core/ItemKeys.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/Utilities.h"
#include "solver/api/VarsAccess.h"
#include "solver/inputs/ShaftWalls.h"

#include <algorithm>

namespace dravix
{

namespace
{

// Reads prefix + name with the warning fragment " <name> not found iPiano/iGen:".
class DuctVars
{
  public:
    DuctVars(Vars& vars, const std::wstring& kind, const std::wstring& position, const std::wstring& prefix)
        : m_vars(vars), m_kind(kind), m_position(position), m_prefix(prefix)
    {
    }

    float number(const std::wstring& name)
    {
        return vars::GetFloatLogged(m_vars, m_prefix + name, 0.0f, warning(name));
    }
    std::wstring text(const std::wstring& name) { return vars::GetLogged(m_vars, m_prefix + name, L"", warning(name)); }
    // Reads without a warning, for the further offset coefficients that a project may leave out.
    float quietNumber(const std::wstring& name) { return vars::GetFloat(m_vars, m_prefix + name, 0.0f); }
    // The name is reported without its prefix, so a missing SEC_DIAM_INT appears as <DIAM_INT>;
    // the kind text has to tell the ducts apart.
    std::wstring warning(const std::wstring& name) const
    {
        return L"\tWARNING " + m_kind + L" <" + name + L"> not found iPiano/iGen:" + m_position;
    }
    void notValid(const std::wstring& name) const
    {
        LogText(L"\tWARNING " + m_kind + L" <" + name + L"> not valid iPiano/iGen:" + m_position);
    }
    Vars& vars() { return m_vars; }

  private:
    Vars& m_vars;
    // These three are references, so the texts given to the constructor must outlive the object;
    // in ReadDuct they are the function's own parameters.
    const std::wstring& m_kind;
    const std::wstring& m_position;
    const std::wstring& m_prefix;
};

struct SectionNames {
    const wchar_t* shape;
    const wchar_t* diameter;
    const wchar_t* radius;
    const wchar_t* sideA;
    const wchar_t* sideB;
    const wchar_t* hydraulic;
    const wchar_t* area;
};

// The members refer into the DuctRecord, so readSection can take this struct by value and still
// write to the record. Callers fill it by position: the order here must match their initialiser
// lists.
struct SectionFields {
    int& shape;
    float& radius;
    float& sideA;
    float& sideB;
    float& hydraulic;
    float& area;
    float& characteristic;
    float& shapeFactor;
};

void readSection(DuctVars& in, const SectionNames& n, SectionFields f)
{
    f.shape = ShapeCode(in.text(n.shape));
    switch (f.shape) {
    case kShapeRectangular:
        f.radius = in.number(n.radius) / 2.0f;
        f.sideA = in.number(n.sideA);
        f.sideB = in.number(n.sideB);
        f.characteristic = f.sideA;
        // Set for the rectangular section alone; the other shapes leave the record's factor as it
        // was.
        f.shapeFactor = 1.1f;
        break;
    case kShapeGeneric:
        f.hydraulic = in.number(n.hydraulic);
        f.area = in.number(n.area);
        f.characteristic = f.hydraulic;
        break;
    case kShapeCircular:
        f.radius = in.number(n.diameter) / 2.0f;
        // A diameter of 0.2 gives radius 0.1 and a characteristic size of 0.2 again.
        f.characteristic = 2.0f * f.radius;
        break;
    default:
        // An unknown section is taken as circular, and said so.
        f.radius = in.number(n.diameter) / 2.0f;
        f.characteristic = 2.0f * f.radius;
        f.shape = kShapeCircular;
        in.notValid(n.shape);
        break;
    }
}

} // namespace

int JunctionAngleClass(const std::wstring& angle)
{
    const float a = LeadingFloat(angle);
    // Folds the angle so that 135 and 45 count alike. The limits belong to the lower class: 135
    // gives m = 45, class 2; 150 gives 30, class 1; 90 gives class 3. Above 180 m turns negative
    // and the class is 0.
    const float m = std::min(a, 180.0f - a);
    if (m > 45.0f)
        return 3;
    if (m > 30.0f)
        return 2;
    if (m > 0.0f)
        return 1;
    return 0;
}

int ShapeCode(const std::wstring& shape)
{
    if (shape == L"CIRC")
        return kShapeCircular;
    if (shape == L"RECT")
        return kShapeRectangular;
    if (shape == L"GENERIC")
        return kShapeGeneric;
    return 0;
}

int ReadDuct(Vars& vars, DuctRecord& record, float pressureCap, const std::wstring& kind, const std::wstring& position,
             Vars* shaft, const std::wstring& prefix)
{
    DuctVars in(vars, kind, position, prefix);
    record.height = in.number(keys::kAltezza);
    record.length = in.number(keys::kSviluppo);
    record.exposure = in.number(L"ESPOSIZIONE") * 100.0f;
    record.junctionClass = JunctionAngleClass(in.text(L"RACCORDO_ANGLE"));

    if (vars::GetBool(vars, prefix + L"ENABLE_SPOST")) {
        // The first coefficient counts twice, whatever the view. With 0.3 here and 0.2 and 0.1 for
        // the other two, VIEW3 gives 0.6 + 0.2 + 0.1 = 0.9, VIEW2 gives 0.8 and any other view
        // 0.6.
        float sum = 2.0f * in.number(keys::kCurvaSpostCoeff);
        // The view of the offset is a setting of the whole project: never prefixed.
        const std::wstring view = vars::Get(vars, keys::kConfPosizione, L"");
        if (view == L"VIEW2") {
            sum += in.quietNumber(L"CURVA_SPOST1_COEFF");
        } else if (view == L"VIEW3") {
            sum += in.quietNumber(L"CURVA_SPOST1_COEFF");
            sum += in.quietNumber(L"CURVA_SPOST2_COEFF");
        }
        record.localLossSum = sum;
    } else {
        // Without the offset the sum runs over four kinds of element, coefficient times count: 0.5
        // twice and 0.3 once give 1.3 when the other counts are 0.
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float coefficient = in.number(L"COEFF_C" + std::to_wstring(k));
            const float count = in.number(L"QTYELEM_C" + std::to_wstring(k));
            sum += coefficient * count;
        }
        record.localLossSum = sum;
    }

    record.wallResistance = in.number(keys::kRt);
    readSection(in, {L"SHAPE_INT", L"DIAM_INT", L"RADIUS_INT", L"A_INT", L"B_INT", L"DIAM_H_INT", L"AREA_INT"},
                {record.innerShape, record.innerRadius, record.innerSideA, record.innerSideB,
                 record.innerHydraulicDiameter, record.innerArea, record.innerCharacteristicSize,
                 record.innerShapeFactor});
    record.innerRoughness = in.number(L"RUGOSITY_INT");
    readSection(in, {L"SHAPE_EXT", L"DIAM_EXT", L"RADIUS_EXT", L"A_EXT", L"B_EXT", L"DIAM_H_EXT", L"AREA_EXT"},
                {record.outerShape, record.outerRadius, record.outerSideA, record.outerSideB,
                 record.outerHydraulicDiameter, record.outerArea, record.outerCharacteristicSize,
                 record.outerShapeFactor});
    record.outerRoughness = in.number(L"RUGOSITY_EXT");
    record.pressureLimit = in.number(L"PRESS_LIMIT");
    record.temperatureLimit = in.number(L"TEMP_LIMIT");

    if (pressureCap > 0.0f && record.pressureLimit > pressureCap)
        record.pressureLimit = pressureCap;
    // 973.15 K is 700 degrees C. This also catches a missing variable, since that reads 0.
    if (record.temperatureLimit == 0.0f)
        record.temperatureLimit = 973.15f;

    return ReadShaftWalls(kShaftInputMode, record, kind, position, shaft);
}

Vars WithSecondaryNames(const Vars& vars)
{
    // Starts from a full copy, so a name without a SEC_ counterpart keeps its plain value.
    // Defaults that ReadDuct later adds go into this copy and not into the object's own variables.
    Vars copy(vars);
    const std::wstring prefix = L"SEC_";
    // Walks the source and not the copy, because Set may add names to the copy while the loop
    // runs.
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const std::wstring& name = vars.names[i];
        // The strict size test skips a variable called just SEC_, which would otherwise set an
        // empty name.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            vars::Set(copy, name.substr(prefix.size()), vars.values[i]);
    }
    return copy;
}

} // namespace dravix
