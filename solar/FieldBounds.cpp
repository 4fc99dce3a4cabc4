// The bounds of a collector field, shared by the sizing and the judge of a case.

#include "solar/FieldBounds.h"

#include "core/ItemKeys.h"
#include "core/maths/SunPosition.h"

namespace
{

const wchar_t* const kSurfaceVars[3][4] = {{L"supLunghezza1", L"supLarghezza1", L"inclinazColl1", L"supInclinazT1"},
                                           {L"supLunghezza2", L"supLarghezza2", L"inclinazColl2", L"supInclinazT2"},
                                           {L"supLunghezza3", L"supLarghezza3", L"inclinazColl3", L"supInclinazT3"}};

} // namespace

bool IsCheckOffWord(const std::wstring& value)
{
    for (const wchar_t* w : {L"falso", L"false", L"off", L"0", L"FALSO", L"FALSE", L"OFF"})
        if (value == w)
            return true;
    return false;
}

int RoofCollectorCount(const Vars& collector, float latitude, RoofLayout (&surfaces)[3])
{
    // Read from a copy: a value read with its default is added to the set it is read from.
    Vars v(collector);
    const float lc = v.GetFloat(keys::kHeight, 0), wc = v.GetFloat(keys::kWidth, 0),
                g = v.GetFloat(keys::kZonaPerim, 0);
    // CalcCollectorRows reports the row pitch without the gap but counts rows at pitch + gap; the
    // count is the conservative one (the rows it gives always fit the roof), so both are used
    // as it returns them: the count sizes the field, the pitch is written as distPanel.
    int total = 0;
    for (int si = 2; si >= 0; --si) {
        RoofLayout& sf = surfaces[si];
        int cols = sf.columns, rows = sf.rows;
        float pitch = sf.pitch;
        const int fit = CalcCollectorRows(v.GetFloat(kSurfaceVars[si][0], 0), v.GetFloat(kSurfaceVars[si][1], 0),
                                          v.GetFloat(kSurfaceVars[si][3], 0), v.GetFloat(kSurfaceVars[si][2], 0), lc,
                                          wc, g, latitude, cols, rows, pitch);
        if (fit > 0 || cols != sf.columns || rows != sf.rows) {
            sf.columns = cols, sf.rows = rows, sf.pitch = pitch;
        }
        total += fit;
    }
    if (v.Contains(L"CHECK_AREA") && IsCheckOffWord(v.Get(L"CHECK_AREA", L"")))
        total = 0;
    return total;
}

int RoofCollectorCount(const Vars& collector, float latitude)
{
    RoofLayout surfaces[3];
    return RoofCollectorCount(collector, latitude, surfaces);
}

StorePerArea StorePerAbsorber(const std::vector<StoreUse>& stores, float f, float A, float k)
{
    float hotWater = 0, heating = 0;
    for (const StoreUse& store : stores) {
        if (store.use == L"ACS")
            hotWater += store.volume;
        else if (store.use == L"RIS")
            heating += store.volume;
        else {
            hotWater += store.volume * f;
            heating += store.volume * (1 - f);
        }
    }
    StorePerArea out;
    if (!(A > 0))
        return out;
    out.hotWater = f > 0 ? hotWater / (f * A * k) : 0;
    out.heating = f < 1 ? heating / ((1 - f) * A * k) : 0;
    return out;
}
