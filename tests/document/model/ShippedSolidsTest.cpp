// The solids the build writes for the sample catalogue's solar items (scripts/generate-model-
// solids.py), measured against the dimensions the catalogue gives each item: a model drawn at the
// wrong size misleads the designer who places it beside a wall or on a roof.

#include "document/ProjectTestSupport.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/TextConv.h"
#include "document/model/ColladaReader.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace
{

using namespace projtest;

// The extent of a model's solid along X (across the piece), Y (along it) and Z (towards the
// viewer), in metres.
struct Extent {
    float x = 0, y = 0, z = 0;
};

Extent SolidExtent(const DaeModelData& data)
{
    const double big = std::numeric_limits<double>::max();
    Vec3 lo(big, big, big), hi(-big, -big, -big);
    for (const Vec3& p : data.meshPositions) {
        lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    return {static_cast<float>(hi.x - lo.x), static_cast<float>(hi.y - lo.y), static_cast<float>(hi.z - lo.z)};
}

// Each solar item of the catalogue, by group: the dimensions its model must have. A collector and
// a pump group are boxes of their width, height and depth; a tank a standing cylinder of its
// outer diameter and height.
TEST_F(ShippedCatalogueTest, EverySolarModelHasItsItemsDimensions)
{
    int measured = 0;
    for (const wchar_t* group : {L"SOLARCOLL", L"TANK", L"CIRCUNIT"}) {
        StringArray names;
        ASSERT_TRUE(GetDistinctValuesInQuery(
            TheCommonDb(), names,
            std::wstring(L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='") + group + L"'",
            L"NAME", {}));
        ASSERT_FALSE(names.empty()) << WideToUtf8(group);
        for (const std::wstring& name : names) {
            SCOPED_TRACE(WideToUtf8(name));
            Vars item;
            ASSERT_TRUE(LoadObjectByName(TheCommonDb(), item, L"Fumaria Nord", name));
            const std::filesystem::path file = std::filesystem::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" /
                                               "Manufacturers" / WideToUtf8(item.Get(L"SOLAR_M3D", L""));
            DaeModelData model;
            std::wstring error;
            ASSERT_TRUE(ReadDaeModel(Utf8ToWide(file.string()), model, error)) << WideToUtf8(error);
            ASSERT_FALSE(model.meshPositions.empty());
            const Extent e = SolidExtent(model);
            const float height = item.GetFloat(L"HEIGHT", 0);
            ASSERT_GT(height, 0);
            EXPECT_NEAR(e.y, height, 0.002f);
            if (std::wstring(group) == L"TANK") {
                const float diameter = item.GetFloat(L"DIAM", 0);
                ASSERT_GT(diameter, 0);
                EXPECT_NEAR(e.x, diameter, 0.002f);
                EXPECT_NEAR(e.z, diameter, 0.002f);
            } else {
                const float width = item.GetFloat(L"WIDTH", 0), depth = item.GetFloat(L"DEPTH", 0);
                ASSERT_GT(width, 0);
                ASSERT_GT(depth, 0);
                EXPECT_NEAR(e.x, width, 0.002f);
                EXPECT_NEAR(e.z, depth, 0.002f);
            }
            ++measured;
        }
    }
    EXPECT_GE(measured, 9); // three collectors, four tanks, two pump groups
}

} // namespace
