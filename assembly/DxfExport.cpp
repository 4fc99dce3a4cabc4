#include "assembly/DxfExport.h"

#include "core/FilePaths.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "document/model/Model.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// Model metres to drawing millimetres.
constexpr double kMillimetres = 1000.0;

// A name DXF accepts: not empty, none of the characters its names may not hold.
std::string dxfName(const std::wstring& text)
{
    if (text.empty())
        return "0";
    std::string name = WideToUtf8(text);
    for (char& c : name)
        if (std::strchr("<>/\\\":;?*|=`,", c) || static_cast<unsigned char>(c) < 32)
            c = '_';
    return name;
}

void writeVport(DL_WriterA& dw, double width, double height)
{
    dw.dxfString(0, "TABLE");
    dw.dxfString(2, "VPORT");
    dw.dxfInt(70, 1);
    dw.dxfString(0, "VPORT");
    dw.dxfString(2, "*Active");
    dw.dxfInt(70, 0);
    const std::pair<int, double> reals[] = {
        {10, 0.0},    {20, 0.0},  {11, 1.0}, {21, 1.0},    {12, width},
        {22, height}, {13, 0.0},  {23, 0.0}, {14, 10.0},   {24, 10.0},
        {15, 10.0},   {25, 10.0}, {16, 0.0}, {26, 0.0},    {36, 1.0},
        {17, 0.0},    {27, 0.0},  {37, 0.0}, {40, 2970.0}, {41, 10.92798353909465},
        {42, 50.0},   {43, 0.0},  {44, 0.0}, {50, 0.0},    {51, 0.0},
    };
    for (const auto& [code, value] : reals)
        dw.dxfReal(code, value);
    const std::pair<int, int> ints[] = {{71, 0}, {72, 100}, {73, 1}, {74, 3}, {75, 1}, {76, 1}, {77, 0}, {78, 0}};
    for (const auto& [code, value] : ints)
        dw.dxfInt(code, value);
    dw.dxfString(0, "ENDTAB");
}

struct Placed {
    Object* object;
    std::string layer;
    std::string block;
};

} // namespace

bool ExportDxf2D(SolarDoc& sub, const std::wstring& path)
{
    if (!sub.is2d)
        return false;
    sub.scene.UpdateAll();

    std::vector<std::string> layers;
    std::vector<Placed> placed;
    for (SolarObject* item : sub.items) {
        if (!item || !item->object)
            continue;
        const std::wstring type = item->object->vars.GetText(keys::kObjType);
        const std::string layer = dxfName(type);
        if (layer != "0" && std::find(layers.begin(), layers.end(), layer) == layers.end())
            layers.push_back(layer);
        if (type != L"QUOTE")
            placed.push_back({item->object, layer, layer + "_" + std::to_string(item->object->passOrder)});
    }

    // The file is written beside the target and renamed over it once complete.
    const std::string target = ResolvePath(path);
    const std::string temporary = target + ".partial";
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(temporary.c_str(), DL_Codes::AC1009));
    if (!dw) {
        WriteLog(L"DXF file export: can't write file");
        return false;
    }

    dxf.writeHeader(*dw);
    dw->sectionEnd();

    dw->sectionTables();
    // The viewport in the drawing's unit (millimetres), like every coordinate written below.
    const Vec3& lo = sub.scene.boundsMin;
    const Vec3& hi = sub.scene.boundsMax;
    writeVport(*dw, std::fabs(hi.x - lo.x) * kMillimetres, std::fabs(hi.y - lo.y) * kMillimetres);
    dw->dxfString(0, "TABLE");
    dw->dxfString(2, "LTYPE");
    dw->dxfInt(70, 1);
    dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    dw->dxfString(0, "ENDTAB");
    dw->dxfString(0, "TABLE");
    dw->dxfString(2, "LAYER");
    dw->dxfInt(70, static_cast<int>(layers.size()) + 1);
    const DL_Attributes layerAttributes("", 7, 1, "CONTINUOUS", 1.0);
    dxf.writeLayer(*dw, DL_LayerData("0", 0), layerAttributes);
    for (const std::string& layer : layers)
        dxf.writeLayer(*dw, DL_LayerData(layer, 0), layerAttributes);
    dw->dxfString(0, "ENDTAB");
    dw->sectionEnd();

    dw->sectionBlocks();
    for (const char* space : {"$MODEL_SPACE", "$PAPER_SPACE"}) {
        dxf.writeBlock(*dw, DL_BlockData(space, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(*dw, space);
    }
    for (const Placed& p : placed) {
        dxf.writeBlock(*dw, DL_BlockData(p.block, 0, 0.0, 0.0, 0.0));
        const Object& object = *p.object;
        if (object.model)
            object.model->LoadGeometry();
        if (const Model* model = object.model) {
            const DL_Attributes attributes(p.layer, 7, 1, "CONTINUOUS", 1.0);
            const std::vector<int>& lines = model->lineIndices;
            auto point = [&](int index) {
                const Vec3& v = model->vertices[index];
                Vec4 q(v.x, v.y, v.z, 1);
                if (object.elongation != 1.0f)
                    q.ScaleY(object.elongation);
                const Vec4 w = object.world.Transform(q);
                return Vec3(w.x * kMillimetres, w.y * kMillimetres, w.z * kMillimetres);
            };
            for (size_t i = 0; i + 1 < lines.size(); i += 2) {
                if (lines[i] < 0 || lines[i + 1] < 0 || static_cast<size_t>(lines[i]) >= model->vertices.size() ||
                    static_cast<size_t>(lines[i + 1]) >= model->vertices.size())
                    continue;
                const Vec3 a = point(lines[i]), b = point(lines[i + 1]);
                dxf.writeLine(*dw, DL_LineData(a.x, a.y, a.z, b.x, b.y, b.z), attributes);
            }
        }
        dxf.writeEndBlock(*dw, p.block);
    }
    dw->sectionEnd();

    dw->sectionEntities();
    for (const Placed& p : placed)
        dxf.writeInsert(*dw, DL_InsertData(p.block, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0),
                        DL_Attributes(p.layer, 256, -1, "BYLAYER", 1.0));
    dw->sectionEnd();
    dw->dxfEOF();
    dw->close();
    dw.reset();

    // A file that could not be completed must not replace the old one.
    FILE* check = std::fopen(temporary.c_str(), "rb");
    bool complete = false;
    if (check) {
        std::fseek(check, 0, SEEK_END);
        complete = std::ftell(check) > 0;
        std::fclose(check);
    }
    if (!complete || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        WriteLog(L"DXF file export: can't write file");
        return false;
    }
    return true;
}
