#include "assembly/DxfExport.h"

#include "calc/dxf/DxfDrawing.h"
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

#include <algorithm>
#include <cmath>
#include <cstring>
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

    // The file is written beside the target and put in its place once whole.
    DxfDrawing drawing;
    if (!drawing.Open(ResolvePath(path))) {
        WriteLog(L"DXF file export: can't write file");
        return false;
    }
    // The view in the drawing's unit (millimetres), like every coordinate written below.
    const Vec3& lo = sub.scene.boundsMin;
    const Vec3& hi = sub.scene.boundsMax;
    // Its centre is written at the box's width and height, as the drawing has always been.
    DxfView view;
    view.name = "*Active";
    view.centreX = std::fabs(hi.x - lo.x) * kMillimetres;
    view.centreY = std::fabs(hi.y - lo.y) * kMillimetres;
    view.height = 2970.0;
    view.aspect = 10.92798353909465;
    view.snapAndGrid = true;
    drawing.BeginBlocks(view, layers);
    DL_Dxf& dxf = drawing.Dxf();
    DL_WriterA& dw = drawing.Writer();
    for (const Placed& p : placed) {
        dxf.writeBlock(dw, DL_BlockData(p.block, 0, 0.0, 0.0, 0.0));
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
                dxf.writeLine(dw, DL_LineData(a.x, a.y, a.z, b.x, b.y, b.z), attributes);
            }
        }
        dxf.writeEndBlock(dw, p.block);
    }

    drawing.BeginEntities();
    for (const Placed& p : placed)
        dxf.writeInsert(dw, DL_InsertData(p.block, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0),
                        DL_Attributes(p.layer, 256, -1, "BYLAYER", 1.0));
    // A file that could not be completed must not replace the old one.
    if (!drawing.Finish()) {
        WriteLog(L"DXF file export: can't write file");
        return false;
    }
    return true;
}
