#pragma once
// A sub-project of placed items with hand-made line models, and a drawing context that records
// its calls, for the drawing and export tests.

#include "document/ProjectTestSupport.h"
#include "document/ServicesTestSupport.h"
#include "document/drawing/DrawingContext.h"
#include "document/model/Model.h"
#include "document/objects/Quota.h"

#include <memory>
#include <string>
#include <vector>

namespace assemblytest
{

// Records every call as a short text: "M x y", "L x y", "POLY x y x y ...", "FILL x y ...",
// "TEXT x y align 'text' height escapement".
class RecordingContext : public DrawingContext
{
  public:
    std::vector<std::string> calls;
    DrawPen pen;
    DrawBrush brush;
    DrawFont font;
    unsigned alignment = 0;
    bool transparent = false;

    DrawPen SelectPen(const DrawPen& p) override { return std::exchange(pen, p); }
    DrawBrush SelectBrush(const DrawBrush& b) override { return std::exchange(brush, b); }
    DrawFont SelectFont(const DrawFont& f) override { return std::exchange(font, f); }
    void SetTextColour(uint32_t) override {}
    void SetTextAlignment(unsigned flags) override { alignment = flags; }
    void SetTransparentText(bool t) override { transparent = t; }
    void MoveTo(int x, int y) override { calls.push_back("M " + xy(x, y)); }
    void LineTo(int x, int y) override { calls.push_back("L " + xy(x, y)); }
    void DrawPolyline(const std::vector<Point>& points) override { calls.push_back("POLY" + list(points)); }
    void DrawPolygon(const std::vector<Point>& points) override
    {
        calls.push_back((brush.hollow ? "OUTLINE" : "FILL") + list(points));
    }
    void DrawRectangle(int, int, int, int) override { calls.push_back("RECT"); }
    void DrawEllipse(int, int, int, int) override { calls.push_back("ELLIPSE"); }
    void DrawString(int x, int y, const std::wstring& text) override
    {
        calls.push_back("TEXT " + xy(x, y) + " " + std::to_string(alignment) + " '" + WideToUtf8(text) + "' " +
                        std::to_string(font.height) + " " + std::to_string(font.escapement) +
                        (transparent ? " transparent" : ""));
    }

  private:
    static std::string xy(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    static std::string list(const std::vector<Point>& points)
    {
        std::string out;
        for (const Point& p : points)
            out += " " + xy(p.x, p.y);
        return out;
    }
};

struct Segment {
    Vec3 a, b;
};

// A line model of the given segments (and one node at its origin), owned by the fixture.
struct ModelStore {
    std::vector<std::unique_ptr<Model>> models;
    Model* Lines(const std::vector<Segment>& segments)
    {
        auto model = std::make_unique<Model>();
        for (const Segment& s : segments) {
            model->lineIndices.push_back(static_cast<int>(model->vertices.size()));
            model->vertices.push_back(s.a);
            model->lineIndices.push_back(static_cast<int>(model->vertices.size()));
            model->vertices.push_back(s.b);
        }
        model->AddNode(Matrice());
        model->ComputeBoundingBox();
        models.push_back(std::move(model));
        return models.back().get();
    }
};

// A 2-D sub-project; items are placed straight from variables (no catalogue).
struct SubProjectFixture : testing::Test {
    testsupport::TempAppFolder app;
    projtest::StateGuard state;
    SolarDoc sub{nullptr, L"pyr-x", L"2d", L"Prospetto", L"G"};
    ModelStore store;

    Object* Place(int id, const wchar_t* type, Model* model, double x, double y)
    {
        SolarObject* item = servicestest::AddPlainItem(sub, id, {{L"OBJ_TYPE", type}});
        item->object->model = model;
        item->object->SetPosition(static_cast<float>(x), static_cast<float>(y), 0);
        return item->object;
    }
    // A dimension object whose line runs from p1 to p2 (its own coordinates, world = identity), laid
    // out as the design view places one: measured points 0.1 below the line's ends (P0, P5), the
    // extension corners half-way (P1, P4), the line P2-P3.
    Quota* Dimension(int id, const Vec3& p1, const Vec3& p2)
    {
        SolarObject* item = servicestest::AddPlainItem(sub, id, {{L"OBJ_TYPE", L"QUOTE"}});
        auto* quota = dynamic_cast<Quota*>(item->object);
        quota->points = {p1 - Vec3(0, 0.1, 0), p1 - Vec3(0, 0.05, 0), p1, p2, p2 - Vec3(0, 0.05, 0),
                         p2 - Vec3(0, 0.1, 0)};
        return quota;
    }
};

} // namespace assemblytest
