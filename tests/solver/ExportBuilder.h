#pragma once
// Project exports written as text for the library's tests: a list of objects and joints, or a
// whole flue system of n floors with g generators each.

#include <string>
#include <vector>

namespace solvertest
{

struct ExportObject {
    int id;
    std::string group;
    std::string solarType;
    std::string sex;
    std::string dbVars; // extra children of varsDbObj, as XML text
};

struct ExportJoint {
    std::string object1;
    std::string object2;
};

inline std::string ExportXml(const std::vector<ExportObject>& objects, const std::vector<ExportJoint>& joints,
                             const std::string& projectVars = "<METHOD>UNI 10641</METHOD>")
{
    std::string xml = "<Export_Dravix_100><project><vars>" + projectVars + "</vars><solarobjects>";
    for (const auto& o : objects) {
        xml += "<solarobject id=\"" + std::to_string(o.id) + "\"><varsDbObj>" + o.dbVars + "</varsDbObj><object><vars>";
        if (!o.group.empty())
            xml += "<GROUP>" + o.group + "</GROUP>";
        if (!o.solarType.empty())
            xml += "<SOLAR_TYPE>" + o.solarType + "</SOLAR_TYPE>";
        if (!o.sex.empty())
            xml += "<SOLAR_CONNECTIONS_SEX>" + o.sex + "</SOLAR_CONNECTIONS_SEX>";
        xml += "</vars></object></solarobject>";
    }
    xml += "</solarobjects><joints>";
    for (const auto& j : joints)
        xml += "<joint object1=\"" + j.object1 + "\" object2=\"" + j.object2 + "\"/>";
    xml += "</joints></project></Export_Dravix_100>";
    return xml;
}

inline std::string Ref(int id, int node)
{
    return std::to_string(id) + "," + std::to_string(node);
}

// Ids of the generated system: chimney segment of floor f (from 0) 1000 + f, terminal 900,
// fuel 901 (a second one 1901), building 902, base 903; on floor f slot s: boiler
// b = 10000 + 100 f + 10 s + 1, its flue pipe b + 1, its collector b + 2, its air pipe b + 3;
// extra boilers 5000 + 10 e with the same offsets.
struct SystemSpec {
    int floors = 1;
    int generators = 1; // per floor
    bool collectors = false;
    bool airPipes = false;
    int extraBoilers = 0; // boilers with a pipe and collector joined to the lowest segment
    int fuels = 1;
    bool listTopFloorFirst = false;
};

inline int BoilerId(int floor, int slot)
{
    return 10000 + 100 * floor + 10 * slot + 1;
}
inline int SegmentId(int floor)
{
    return 1000 + floor;
}

inline std::string SystemXml(const SystemSpec& spec)
{
    std::vector<ExportObject> objects;
    std::vector<ExportJoint> joints;
    auto addSlot = [&](int boiler, int segment) {
        objects.push_back(
            {boiler, "PYRX_BOILER", "", spec.airPipes ? "(F,M)" : "(F)", "<TIPOLOGY>BOILERS_B</TIPOLOGY>"});
        objects.push_back({boiler + 1, "PYRX_CONN_PIPE", "PYRX_CONN_PIPE", "(M,F)", ""});
        joints.push_back({Ref(boiler, 1), Ref(boiler + 1, 1)});
        if (spec.collectors) {
            objects.push_back({boiler + 2, "PYRX_COLLECTOR", "", "(M,F)", ""});
            joints.push_back({Ref(boiler + 1, 2), Ref(boiler + 2, 1)});
            joints.push_back({Ref(boiler + 2, 2), Ref(segment, 3)});
        } else {
            joints.push_back({Ref(boiler + 1, 2), Ref(segment, 3)});
        }
        if (spec.airPipes) {
            objects.push_back({boiler + 3, "PYRX_CONN_PIPE", "PYRX_CONN_PIPE_A", "(F)", ""});
            joints.push_back({Ref(boiler + 3, 1), Ref(boiler, 2)});
        }
    };
    for (int i = 0; i < spec.floors; ++i) {
        const int f = spec.listTopFloorFirst ? spec.floors - 1 - i : i;
        objects.push_back({SegmentId(f), "PYRX_CHIMNEY", "PYRX_CHIM_SEGM", "(M,F,M)", ""});
        for (int s = 0; s < spec.generators; ++s)
            addSlot(BoilerId(f, s), SegmentId(f));
    }
    for (int e = 0; e < spec.extraBoilers; ++e)
        addSlot(5000 + 10 * e, SegmentId(0));
    for (int f = 0; f + 1 < spec.floors; ++f)
        joints.push_back({Ref(SegmentId(f), 2), Ref(SegmentId(f + 1), 1)});
    objects.push_back({900, "PYRX_TERMINAL", "", "(M)", ""});
    joints.push_back({Ref(SegmentId(spec.floors - 1), 2), Ref(900, 1)});
    for (int i = 0; i < spec.fuels; ++i)
        objects.push_back({901 + 1000 * i, "PYRX_FUEL", "", "", ""});
    objects.push_back({902, "PYRX_BUILDING", "", "", ""});
    objects.push_back({903, "PYRX_BASE", "", "", ""});
    return ExportXml(objects, joints);
}

} // namespace solvertest
