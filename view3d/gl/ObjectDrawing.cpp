// Buffer objects (OpenGL 1.5) are called by name.
#define GL_GLEXT_PROTOTYPES
#include "view3d/gl/ObjectDrawing.h"

#include "core/Log.h"
#include "core/Settings.h"
#include "document/model/Model.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/Quota.h"
#include "view3d/gl/GlSupport.h"
#include "view3d/gl/ModelDrawing.h"
#include "view3d/model/BoxSilhouette.h"
#include "view3d/model/ObjectPaint.h"
#include "view3d/model/ViewController.h"
#include "view3d/model/ViewVolume.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <set>
#include <tuple>
#include <utility>

namespace
{

void colour(const Vec4& c)
{
    glColor4d(c.x, c.y, c.z, c.w);
}

void white()
{
    glColor4d(1, 1, 1, 1);
}

// A point's x y z, a colour's r g b a, appended to an array the GL reads as floats.
void appendXyz(std::vector<GLfloat>& to, const Vec3& p)
{
    to.insert(to.end(), {static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y), static_cast<GLfloat>(p.z)});
}

void appendRgba(std::vector<GLfloat>& to, const Vec4& c)
{
    to.insert(to.end(), {static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z),
                         static_cast<GLfloat>(c.w)});
}

// Binds buffer to target, made the first time; when fill, its contents become the parts (start,
// bytes) one after the other.
void bindBuffer(GLenum target, GLuint& buffer, bool fill, std::initializer_list<std::pair<const void*, size_t>> parts)
{
    if (buffer == 0)
        glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    if (!fill)
        return;
    size_t total = 0;
    for (const auto& part : parts)
        total += part.second;
    glBufferData(target, static_cast<GLsizeiptr>(total), nullptr, GL_STATIC_DRAW);
    size_t at = 0;
    for (const auto& part : parts) {
        glBufferSubData(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(part.second), part.first);
        at += part.second;
    }
}

template <class T> std::pair<const void*, size_t> bytesOf(const std::vector<T>& v)
{
    return {v.data(), v.size() * sizeof(T)};
}

// The model's drawing under the world matrix (scaled along Y by the elongation); only its faces
// when facesOnly (a catalogue model's lines then drawn by the caller).
void drawModelAt(Object& o, bool elongate, bool facesOnly = false)
{
    glPushMatrix();
    glMultMatrixd(&o.world.m[0][0]);
    if (elongate && o.elongation != 1.0f)
        glScaled(1, o.elongation, 1);
    if (o.geometryKind != kGeometryModel)
        DrawModelImmediate(*o.model); // pipes and dimension lines rebuild their arrays
    else if (facesOnly)
        DrawModelFaces(*o.model);
    else
        DrawModel(*o.model);
    glPopMatrix();
}

// The colour an object shows when nothing else is asked: the model's own colours for a solid with
// materials (set by its drawing), its line colour for a line drawing, a light grey for a mesh
// without colours.
Vec4 ownColour(const Model& m)
{
    if (!m.lineIndices.empty() && m.vertexIndices.empty())
        return Vec4(m.lineColor.x, m.lineColor.y, m.lineColor.z, 1);
    return Vec4(0.75, 0.75, 0.75, 1);
}

// Lit in the object's own colours: the colour material follows every colour the model's drawing
// sets, so no colour is left over from the object drawn before.
void drawOwnColours(Object& o, bool elongate)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    colour(ownColour(*o.model));
    drawModelAt(o, elongate);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    white();
}

// Lit in one colour c whatever colours the model's drawing sets (selection, collision): the colour
// material is off, the material's diffuse is c; lines take c as they are unlit.
void drawInColour(Object& o, bool elongate, const Vec4& c)
{
    const GLfloat diffuse[4] = {static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z),
                                static_cast<GLfloat>(c.w)};
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, diffuse);
    colour(c);
    drawModelAt(o, elongate);
    glDisable(GL_LIGHTING);
    white();
}

// Flat in c with its alpha, unshaded, whatever colours the model's drawing sets: the light adds
// nothing (diffuse black), the material emits c.
void beginFlat(const Vec4& c)
{
    const GLfloat emission[4] = {static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z), 1};
    const GLfloat diffuse[4] = {0, 0, 0, static_cast<GLfloat>(c.w)};
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, diffuse);
}

void endFlat()
{
    const GLfloat black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT, GL_EMISSION, black);
    glDisable(GL_LIGHTING);
    white();
}

void drawFlat(Object& o, bool elongate, const Vec4& c)
{
    beginFlat(c);
    colour(c);
    drawModelAt(o, elongate);
    endFlat();
}

void drawHidden(Object& o, bool elongate)
{
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawFlat(o, elongate, Vec4(0, 0, 0.5, 0.3));
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void drawBoxLines(const Vec3& a, const Vec3& b)
{
    const Vec3 c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                       {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    const int e[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    glBegin(GL_LINES);
    for (const auto& k : e) {
        glVertex3d(c[k[0]].x, c[k[0]].y, c[k[0]].z);
        glVertex3d(c[k[1]].x, c[k[1]].y, c[k[1]].z);
    }
    glEnd();
}

void drawBoxFaces(const Vec3& a, const Vec3& b)
{
    glBegin(GL_QUADS);
    const double f[6][4][3] = {
        {{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}},
        {{b.x, a.y, a.z}, {a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}},
        {{a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}},
        {{b.x, a.y, b.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}},
        {{a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}},
        {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}},
    };
    for (const auto& q : f)
        for (const auto& v : q)
            glVertex3dv(v);
    glEnd();
}

// An object without a model: its box in grey lines, logged once per object.
void drawMissing(Object& o)
{
    static std::set<const Object*> logged;
    if (logged.insert(&o).second)
        WriteLog(L"Design view: item %d has no model; drawn as its box.", static_cast<int>(o.placedItemId));
    Vec3 a, b;
    FallbackBox(o, a, b);
    glDisable(GL_LIGHTING);
    glLineWidth(1);
    glColor4d(o.selected ? 1.0 : 0.35, o.selected ? 0.5 : 0.35, o.selected ? 0.0 : 0.35, 1);
    drawBoxLines(a, b);
    white();
}

Vec4 settingColour(const wchar_t* key)
{
    return GetConfigVec4(key);
}

void drawFlexible(Flessibile& p)
{
    const DrawStyle style = p.GetDrawStyle();
    if (style.drawCase == DrawCase::None)
        return;
    const Vec4 tube = DisplayColour(p.colour);
    const GLfloat diffuse[4] = {static_cast<GLfloat>(tube.x), static_cast<GLfloat>(tube.y),
                                static_cast<GLfloat>(tube.z), 1};
    switch (style.drawCase) {
    case DrawCase::Hidden:
        drawHidden(p, false);
        return;
    case DrawCase::Selected: {
        glPushMatrix();
        glMultMatrixd(&p.world.m[0][0]);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        colour(settingColour(L"coloreElementoSelezionato"));
        DrawModelImmediate(*p.model);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glLineWidth(2);
        glDisable(GL_DEPTH_TEST);
        glColor3d(0, 0, 0);
        glBegin(GL_LINE_STRIP);
        for (const Vec3& v : p.points)
            glVertex3d(v.x, v.y, v.z);
        glEnd();
        glLineWidth(1);
        glPointSize(4);
        glColor3d(0, 0, 1);
        glBegin(GL_POINTS);
        for (const Vec3& v : p.points)
            glVertex3d(v.x, v.y, v.z);
        glEnd();
        white();
        glPointSize(1);
        glEnable(GL_DEPTH_TEST);
        glPopMatrix();
        return;
    }
    case DrawCase::Collided:
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        colour(settingColour(L"coloreElementoSelezionato"));
        drawModelAt(p, false);
        white();
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        return;
    default:
        glEnable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, diffuse);
        drawModelAt(p, false);
        glDisable(GL_LIGHTING);
        return;
    }
}

void drawQuotaLabel(Quota& q, const GlViewport& vp)
{
    const Vec3 m = (q.points[2] + q.points[3]) * 0.5;
    glPushMatrix();
    glTranslated(m.x, m.y, m.z);
    const Matrice r1 = q.inverseWorld.GetRotation();
    glMultMatrixd(&r1.m[0][0]);
    const Matrice r2 = vp.view.InverseRigid().GetRotation();
    glMultMatrixd(&r2.m[0][0]);
    glTranslated(0, ConfigVars().GetFloat(L"altezzaTesto", 0) * 0.5 / 1000, 0);
    GlPrintText3D(q.LabelText());
    glPopMatrix();
}

void drawQuota(Quota& q, const GlViewport& vp)
{
    const DrawStyle style = q.GetDrawStyle();
    if (style.drawCase == DrawCase::None)
        return;
    if (style.drawCase == DrawCase::Hidden) {
        DrawObjectPlain(q, vp);
        return;
    }
    glPushMatrix();
    glMultMatrixd(&q.world.m[0][0]);
    if (style.drawCase == DrawCase::Selected) {
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        colour(style.colour);
        DrawModelImmediate(*q.model);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glLineWidth(2);
        glDisable(GL_DEPTH_TEST);
        glBegin(GL_LINE_STRIP);
        for (const Vec3& v : q.points)
            glVertex3d(v.x, v.y, v.z);
        glEnd();
        glEnable(GL_DEPTH_TEST);
        glLineWidth(1);
    } else {
        colour(Vec4(q.model->lineColor.x, q.model->lineColor.y, q.model->lineColor.z, 1));
        DrawModelImmediate(*q.model);
    }
    drawQuotaLabel(q, vp);
    white();
    glPopMatrix();
}

} // namespace

void FallbackBox(const Object& o, Vec3& a, Vec3& b)
{
    a = b = FramePosition(o.world);
    for (const Connection& c : o.connections) {
        a = Vec3Min(a, FramePosition(c.world));
        b = Vec3Max(b, FramePosition(c.world));
    }
    a = a - Vec3(0.05, 0.05, 0.05);
    b = b + Vec3(0.05, 0.05, 0.05);
}

void DrawObject(Object& o, const GlViewport& vp)
{
    if (o.geometryKind == kGeometryFlexible) {
        if (o.model)
            drawFlexible(static_cast<Flessibile&>(o));
        return;
    }
    if (o.geometryKind == kGeometryQuote) {
        if (o.model)
            drawQuota(static_cast<Quota&>(o), vp);
        return;
    }
    if (!o.model) {
        drawMissing(o);
        return;
    }
    const ObjectPaint paint = PaintOf(o.GetDrawStyle());
    switch (paint.kind) {
    case ObjectPaint::Kind::Nothing:
        return;
    case ObjectPaint::Kind::Translucent:
        drawHidden(o, true);
        return;
    case ObjectPaint::Kind::OneColour:
        drawInColour(o, true, paint.colour);
        return;
    case ObjectPaint::Kind::OwnColours:
        drawOwnColours(o, true);
        if (paint.outline) {
            glLineWidth(2);
            glColor4d(0, 0, 1, 1);
            DrawObjectOutline(o, vp);
            white();
            glLineWidth(1);
        }
        return;
    }
}

void DrawObjectPlain(Object& o, const GlViewport&)
{
    if (!o.model || o.selected)
        return;
    if (o.geometryKind != kGeometryModel) {
        if (o.hidden)
            drawHidden(o, false);
        return;
    }
    if (o.hidden) {
        drawHidden(o, true);
        return;
    }
    drawOwnColours(o, true);
}

void DrawObjectOutline(Object& o, const GlViewport& vp)
{
    if (!o.model)
        return;
    glPushMatrix();
    glMultMatrixd(&o.world.m[0][0]);
    Vec3 eye;
    if (vp.perspective) {
        eye = TransformPoint(o.inverseWorld, vp.eye);
    } else {
        const Vec3 back(vp.camera.m[2][0], vp.camera.m[2][1], vp.camera.m[2][2]);
        eye = TransformPoint(o.inverseWorld, vp.eye + back * 100.0);
    }
    DrawModelEdges(*o.model, eye);
    white();
    glPopMatrix();
}

void DrawConnection(Connection& c)
{
    double s = c.vars.GetFloat(L"diameter", 0) * 0.5 * 0.001 * 0.25;
    if (s < 0.01)
        s = 0.01;
    glPushMatrix();
    glMultMatrixd(&c.world.m[0][0]);
    glScaled(s, s, s);
    glCallList(Gl().arrowList);
    glPopMatrix();
}

void DrawObjectConnections(Object& o)
{
    const std::wstring type = o.ObjType();
    if (type == L"ACCESSORY" || type == L"QUOTE")
        return;
    for (Connection& c : o.connections) {
        if (c.selected)
            glColor4d(0, 1, 0, 1);
        else
            glColor4d(1, 0, 0, 1);
        DrawConnection(c);
    }
    white();
}

void DrawObjectShadow(Object& o, const Vec4& c)
{
    if (o.model)
        drawFlat(o, o.geometryKind == kGeometryModel, c);
}

void DrawObjectShape(Object& o)
{
    if (o.model) {
        drawModelAt(o, o.geometryKind == kGeometryModel);
        return;
    }
    Vec3 a, b;
    FallbackBox(o, a, b);
    drawBoxFaces(a, b);
}

namespace
{

bool sameVec(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool sameMatrix(const Matrice& a, const Matrice& b)
{
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

} // namespace

bool DrawnBox(const Object& o, Vec3& a, Vec3& b)
{
    if (o.geometryKind != kGeometryModel)
        return false;
    if (!o.model) {
        FallbackBox(o, a, b);
        return true;
    }
    const Model& m = *o.model;
    if (m.bboxMin.x > m.bboxMax.x || m.bboxMin.y > m.bboxMax.y || m.bboxMin.z > m.bboxMax.z)
        return false; // no vertices
    if (sameVec(m.bboxMin, m.bboxMax) && m.vertices.size() > 1)
        return false; // a box never computed
    // The model's box stretched along Y by the elongation, as the drawing scales it, in the world.
    Vec3 lo = m.bboxMin, hi = m.bboxMax;
    if (o.elongation != 1.0f) {
        lo.ScaleY(o.elongation);
        hi.ScaleY(o.elongation);
    }
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 w =
            TransformPoint(o.world, Vec3(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z));
        a = corner ? Vec3Min(a, w) : w;
        b = corner ? Vec3Max(b, w) : w;
    }
    return true;
}

// ---------------------------------------------------------------- a design's objects per frame

bool DesignObjectsDrawing::leftOut(const Object& o, const ViewVolume& volume)
{
    Vec3 a, b;
    if (!leaveOutUnseen || !o.model || !DrawnBox(o, a, b) || !volume.Excludes(a, b))
        return false;
    ++leftOutCount;
    return true;
}

int DesignObjectsDrawing::detailCut(const ViewVolume::BoxSight* sight, float& pointSize)
{
    pointSize = 0;
    if (!simplifySmall || !sight)
        return 0;
    const double span = sight->span;
    if (!(span < kDetailFromPixels))
        return 0;
    ++simplifiedCount;
    if (span >= kSolidFromPixels)
        return 1;
    ++pointCount;
    pointSize = span >= 1 ? 2.0f : 1.0f;
    return 2;
}

const DesignObjectsDrawing::ModelLevels& DesignObjectsDrawing::solidLevels(const Model& m)
{
    ModelLevels& known = m_levels[&m];
    if (known.made > 0 && known.vertices == m.vertices.data() && known.vertexCount == m.vertices.size() &&
        known.indices == m.vertexIndices.data() && known.indexCount == m.vertexIndices.size() &&
        known.edges == m.edges.data() && known.edgeCount == m.edges.size())
        return known;
    known.vertices = m.vertices.data();
    known.vertexCount = m.vertices.size();
    known.indices = m.vertexIndices.data();
    known.indexCount = m.vertexIndices.size();
    known.edges = m.edges.data();
    known.edgeCount = m.edges.size();
    known.made = ++m_levelsMade;
    known.levels = MakeSolidLevels(m);
    return known;
}

namespace
{

// At most how far a move by one model unit goes in the world under the object's matrix, the model
// stretched along Y by its elongation or not (the outline is not): the root of the largest row sum
// of A A^T, A the matrix's 3 x 3 part with its Y row stretched, bounds A's largest stretch.
double stretchOf(const Object& o)
{
    const double e = std::max(1.0, static_cast<double>(std::fabs(o.elongation)));
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = o.world.m[r][c] * (r == 1 ? e : 1.0);
    double most = 0;
    for (int r = 0; r < 3; ++r) {
        double row = 0;
        for (int q = 0; q < 3; ++q)
            row += std::fabs(a[r][0] * a[q][0] + a[r][1] * a[q][1] + a[r][2] * a[q][2]);
        most = std::max(most, row);
    }
    return std::sqrt(most);
}

} // namespace

bool DesignObjectsDrawing::BoxRecord::Holds(const Object& o) const
{
    return object == &o && model == o.model && kind == o.geometryKind && elongation == o.elongation &&
           vertexCount == o.model->vertices.size() && sameVec(modelMin, o.model->bboxMin) &&
           sameVec(modelMax, o.model->bboxMax) && sameMatrix(world, o.world);
}

void DesignObjectsDrawing::BoxRecord::Take(const Object& o)
{
    object = &o;
    model = o.model;
    kind = o.geometryKind;
    elongation = o.elongation;
    modelMin = o.model->bboxMin;
    modelMax = o.model->bboxMax;
    vertexCount = o.model->vertices.size();
    world = o.world;
    boxed = DrawnBox(o, box[0], box[1]);
    stretch = stretchOf(o);
}

int DesignObjectsDrawing::levelFor(const Object& o, const ViewVolume::BoxSight* sight, double stretch)
{
    if (!coarserSolids || !sight || !o.model)
        return 0;
    const std::vector<SolidLevel>& levels = solidLevels(*o.model).levels;
    if (levels.empty())
        return 0;
    // Pixels per world unit of move, bounded over the box grown by the largest move of any level
    // (and so for every smaller one).
    double largest = 0;
    for (const SolidLevel& level : levels)
        largest = std::max(largest, level.error * stretch);
    const double perUnit = largest > 0 ? sight->Moved(largest) / largest : 0;
    const int chosen = SolidLevel::Coarsest(levels, stretch * perUnit, kMostPixelsMoved);
    if (chosen < 0)
        return 0;
    ++coarserCount;
    return chosen + 1;
}

Vec4 DesignObjectsDrawing::mainColour(const Model& m)
{
    MainMaterial& known = m_mainMaterial[&m];
    if (known.faces != m.faceMaterials.data() || known.faceCount != m.faceMaterials.size() ||
        known.materialCount != m.materialColors.size()) {
        known.faces = m.faceMaterials.data();
        known.faceCount = m.faceMaterials.size();
        known.materialCount = m.materialColors.size();
        known.material = -1;
        // The triangles each material draws (as the list does: those with all three corners).
        std::vector<size_t> count(m.materialColors.size(), 0);
        for (size_t k = 0; k < m.faceMaterials.size() && 3 * k + 2 < m.vertexIndices.size(); ++k) {
            const int i = m.faceMaterials[k];
            if (i >= 0 && static_cast<size_t>(i) < count.size())
                ++count[static_cast<size_t>(i)];
        }
        for (size_t i = 0; i < count.size(); ++i)
            if (count[i] > 0 && (known.material < 0 || count[i] > count[static_cast<size_t>(known.material)]))
                known.material = static_cast<int>(i);
    }
    if (known.material < 0)
        return ownColour(m);
    // As the drawing hands it to glColor4fv.
    const Vec4& c = m.materialColors[static_cast<size_t>(known.material)];
    return Vec4(static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z),
                static_cast<GLfloat>(c.w));
}

void DesignObjectsDrawing::drawPoints(const GlViewport& vp)
{
    if (m_points[0].xyz.empty() && m_points[1].xyz.empty())
        return;
    // Lit as a face turned to the viewer would be, untextured, square.
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_POINT_SMOOTH);
    const Vec3 back(vp.camera.m[2][0], vp.camera.m[2][1], vp.camera.m[2][2]);
    glNormal3d(back.x, back.y, back.z);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (size_t size = 0; size < m_points.size(); ++size) {
        Points& p = m_points[size];
        if (p.xyz.empty())
            continue;
        glPointSize(static_cast<GLfloat>(size + 1));
        glVertexPointer(3, GL_FLOAT, 0, p.xyz.data());
        glColorPointer(4, GL_FLOAT, 0, p.rgba.data());
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(p.xyz.size() / 3));
        p.xyz.clear();
        p.rgba.clear();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
}

void DesignObjectsDrawing::Draw(const std::vector<Object*>& objects, const GlViewport& vp)
{
    if (oneByOne) {
        for (Object* o : objects)
            if (o)
                DrawObject(*o, vp);
        return;
    }
    // What this viewport draws, in order: objects whose drawn box lies outside its view volume
    // are left out (nothing of them could reach a pixel).
    const ViewVolume volume = ViewVolume::Of(vp, kCullMarginPixels);
    ++m_drawCall;
    if (facesTogether)
        updateFaces(objects);
    m_drawnSlots.clear();
    m_plan.clear();
    m_outlined.clear();
    m_outlineBox.clear();
    m_outlineLevel.clear();
    m_lined.clear();
    // Each object's drawn box, kept from frame to frame and shared by the viewports.
    m_boxes.resize(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        Object* o = objects[i];
        if (!o)
            continue;
        BoxRecord& record = m_boxes[i];
        if (o->model && !record.Holds(*o))
            record.Take(*o);
        // The box is projected once for leaving out, the detail and the level.
        const bool boxed = o->model && record.boxed;
        const Vec3* box = record.box;
        const ViewVolume::BoxSight sight = boxed ? volume.Sight(box[0], box[1]) : ViewVolume::BoxSight();
        if (boxed && leaveOutUnseen && sight.excluded) {
            ++leftOutCount;
            continue;
        }
        PlannedObject planned;
        planned.object = o;
        if (o->geometryKind == kGeometryModel && o->model) {
            const ObjectPaint paint = PaintOf(o->GetDrawStyle());
            const bool own = paint.kind == ObjectPaint::Kind::OwnColours;
            const Model& m = *o->model;
            const int cut = own ? detailCut(boxed ? &sight : nullptr, planned.point) : 0;
            if (cut == 2)
                planned.middle = (box[0] + box[1]) * 0.5;
            planned.ownColours = own;
            if (own && cut < 2)
                planned.level = levelFor(*o, boxed ? &sight : nullptr, record.stretch);
            if (own && paint.outline && cut < 2) {
                m_outlined.push_back(o);
                m_outlineBox.push_back(cut == 1);
                m_outlineLevel.push_back(cut == 0 ? planned.level : 0);
            }
            // The lines' colour, and the colour of the triangles of a point, are known once the list
            // is made (it settles the materials).
            if (own && o->model->displayList == 0 && (cut == 2 || !m.lineIndices.empty()))
                BuildModelDisplayList(*o->model);
            // A model of lines alone keeps them until it is drawn as a point.
            planned.lined = own && !m.lineIndices.empty() && (cut == 0 || (cut == 1 && m.vertexIndices.empty()));
            if (own && cut < 2 && facesTogether) {
                const auto slot = m_faces.slotOf.find(o);
                if (slot != m_faces.slotOf.end())
                    planned.faceSlot = slot->second + 1;
            }
            planned.withinDepth = boxed && sight.withinDepth;
        }
        m_plan.push_back(planned);
    }
    if (leaveOutHiddenCopies && !vp.perspective)
        markHiddenCopies(vp);
    for (const PlannedObject& p : m_plan) {
        if (p.behind)
            continue;
        if (p.faceSlot > 0)
            m_drawnSlots.push_back(DrawnSlot{p.faceSlot - 1, p.level});
        if (p.lined)
            m_lined.push_back(p.object);
    }
    const size_t index = vp.index >= 0 && vp.index < 4 ? static_cast<size_t>(vp.index) : 3;
    ModelLines& lines = m_lines[index];
    if (!currentLines(lines))
        rebuildLines(lines);
    ViewportFaces& faces = m_viewportFaces[index];
    if (facesTogether)
        updateViewportFaces(faces, vp);

    // Objects in their own colours, one after the other, share the lit state (as each would set
    // and clear it) and their models' lines are drawn together after the run's faces (switching
    // between faces and lines costs a software renderer much more than the lines themselves);
    // any other object is drawn by DrawObject with the state as it expects it.
    bool lit = false;
    size_t linedDone = 0, linedSeen = 0, facesDone = 0, facesSeen = 0;
    auto endFaces = [&] {
        if (facesSeen > facesDone) {
            drawFaces(faces, facesDone, facesSeen);
            facesDone = facesSeen;
        }
    };
    auto endLit = [&] {
        endFaces();
        if (lit) {
            drawPoints(vp);
            glDisable(GL_COLOR_MATERIAL);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
            white();
            lit = false;
        }
        if (linedSeen > linedDone) {
            drawLines(lines, linedDone, linedSeen, m_lined.size() > kSmoothLinesUpTo);
            linedDone = linedSeen;
        }
    };
    for (const PlannedObject& p : m_plan) {
        Object& o = *p.object;
        if (p.behind)
            continue;
        if (p.ownColours) {
            if (!lit) {
                glEnable(GL_LIGHTING);
                glEnable(GL_TEXTURE_2D);
                glEnable(GL_COLOR_MATERIAL);
                lit = true;
            }
            if (p.point > 0) {
                // At the middle of its box, which the model's box under its world matrix shares.
                const Vec3& middle = p.middle;
                if (PaintOf(o.GetDrawStyle()).outline) {
                    // Its outline would cover it: a point a pixel wider in the outline's colour.
                    appendXyz(m_outlinePoints[p.point > 1 ? 1 : 0], middle);
                    continue;
                }
                const Vec4 c = mainColour(*o.model);
                Points& points = m_points[p.point > 1 ? 1 : 0];
                appendXyz(points.xyz, middle);
                appendRgba(points.rgba, c);
                continue;
            }
            if (p.faceSlot > 0) {
                ++facesSeen;
            } else {
                endFaces(); // in their order
                colour(ownColour(*o.model));
                drawModelAt(o, true, true);
            }
            if (p.lined)
                ++linedSeen;
            continue;
        }
        endLit();
        DrawObject(o, vp);
    }
    endLit();
    if (m_outlined.empty() && m_outlinePoints[0].empty() && m_outlinePoints[1].empty())
        return;

    // The outlines: sharp and silhouette edges in blue, two pixels wide.
    ViewportOutlines& kept = m_outlines[index];
    if (!current(kept, vp))
        rebuild(kept, vp);
    glPolygonOffset(1.0f, 0.5f);
    glLineWidth(2);
    glColor4d(0, 0, 1, 1);
    // Smoothed wide lines cost a software renderer several times plain ones: past a few hundred
    // outlined items the outlines are drawn plain (one pixel of their edge differs).
    const bool plain = m_outlined.size() > kSmoothOutlinesUpTo && glIsEnabled(GL_LINE_SMOOTH);
    if (plain)
        glDisable(GL_LINE_SMOOTH);
    if (!kept.points.empty()) {
        // Sent to the GL once per camera and set of outlines, not with every frame.
        bindBuffer(GL_ARRAY_BUFFER, kept.buffer, !kept.sent, {bytesOf(kept.points)});
        kept.sent = true;
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(kept.points.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (plain)
        glEnable(GL_LINE_SMOOTH);
    if (!m_outlinePoints[0].empty() || !m_outlinePoints[1].empty()) {
        glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT);
        glDisable(GL_POINT_SMOOTH);
        glEnableClientState(GL_VERTEX_ARRAY);
        for (size_t size = 0; size < m_outlinePoints.size(); ++size) {
            std::vector<GLfloat>& points = m_outlinePoints[size];
            if (points.empty())
                continue;
            glPointSize(static_cast<GLfloat>(size + 2));
            glVertexPointer(3, GL_FLOAT, 0, points.data());
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / 3));
            points.clear();
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopAttrib();
    }
    white();
    glLineWidth(1);
}

void DesignObjectsDrawing::markHiddenCopies(const GlViewport& vp)
{
    // In a parallel view two objects drawn from the same model under the same turn, whose origins
    // show at the same point, show the same picture at the same pixels, the nearer one in front at
    // every pixel (its depth is the other's less their distance): the farther one's faces and lines
    // change no pixel (the outline, drawn after every face, is still drawn for both).
    const double pixel = vp.height > 0 ? 2.0 * vp.zoom / vp.height : 0;
    if (!(pixel > 0))
        return;
    const double grain = pixel / (1 << 20);
    const Vec3 right(vp.camera.m[0][0], vp.camera.m[0][1], vp.camera.m[0][2]);
    const Vec3 up(vp.camera.m[1][0], vp.camera.m[1][1], vp.camera.m[1][2]);
    const Vec3 back(vp.camera.m[2][0], vp.camera.m[2][1], vp.camera.m[2][2]);
    m_copies.clear();
    for (size_t i = 0; i < m_plan.size(); ++i) {
        const PlannedObject& p = m_plan[i];
        if (!p.ownColours || p.point > 0 || p.faceSlot == 0)
            continue;
        const Object& o = *p.object;
        const Vec3 at(o.world.m[3][0], o.world.m[3][1], o.world.m[3][2]);
        m_copies.push_back(CopyCandidate{std::llround((at.x * right.x + at.y * right.y + at.z * right.z) / grain),
                                         std::llround((at.x * up.x + at.y * up.y + at.z * up.z) / grain), o.model,
                                         p.level, p.lined, o.elongation, i,
                                         at.x * back.x + at.y * back.y + at.z * back.z});
    }
    // Candidates that may be copies of each other next to each other, in the plan's order.
    auto drawnAs = [](const CopyCandidate& c) {
        return std::make_tuple(c.x, c.y, reinterpret_cast<uintptr_t>(c.model), c.level, c.lined, c.elongation);
    };
    auto order = [&drawnAs](const CopyCandidate& a, const CopyCandidate& b) {
        const auto ka = drawnAs(a), kb = drawnAs(b);
        return ka != kb ? ka < kb : a.index < b.index;
    };
    std::sort(m_copies.begin(), m_copies.end(), order);
    auto sameTurn = [this](size_t a, size_t b) {
        const Matrice &p = m_plan[a].object->world, &q = m_plan[b].object->world;
        for (int r = 0; r < 3; ++r)
            if (std::memcmp(p.m[r], q.m[r], 3 * sizeof p.m[r][0]) != 0)
                return false;
        return true;
    };
    std::vector<size_t>& nearest = m_copyNearest; // per turn in the run: its nearest candidate
    for (size_t first = 0; first < m_copies.size();) {
        size_t end = first + 1;
        const CopyCandidate& a = m_copies[first];
        while (end < m_copies.size() && drawnAs(m_copies[end]) == drawnAs(a))
            ++end;
        nearest.clear();
        for (size_t k = first; k < end; ++k) {
            const CopyCandidate& c = m_copies[k];
            size_t* same = nullptr;
            for (size_t& n : nearest)
                if (sameTurn(m_copies[n].index, c.index)) {
                    same = &n;
                    break;
                }
            if (!same) {
                nearest.push_back(k);
                continue;
            }
            const CopyCandidate& n = m_copies[*same];
            if (c.nearness > n.nearness && m_plan[c.index].withinDepth) {
                m_plan[n.index].behind = true;
                ++hiddenCopyCount;
                *same = k;
            } else if (n.nearness >= c.nearness && m_plan[n.index].withinDepth) {
                m_plan[c.index].behind = true;
                ++hiddenCopyCount;
            }
        }
        first = end;
    }
}

void DesignObjectsDrawing::DrawShadows(const std::vector<Object*>& objects, const GlViewport& vp, const Matrice& shadow,
                                       const Vec4& c)
{
    // Each shadow is drawn as DrawObjectShadow draws it, the flat state set once for them all;
    // shadows that fall outside the viewport's view volume are left out.
    if (oneByOne) {
        for (Object* o : objects)
            if (o && o->model)
                DrawObjectShadow(*o, c);
        return;
    }
    const ViewVolume volume = ViewVolume::Of(vp, kCullMarginPixels, shadow);
    bool flat = false;
    for (Object* o : objects) {
        if (!o || !o->model || leftOut(*o, volume))
            continue;
        if (!flat) {
            beginFlat(c);
            flat = true;
        }
        colour(c);
        drawModelAt(*o, o->geometryKind == kGeometryModel);
    }
    if (flat)
        endFlat();
}

namespace
{

// The point outlines are seen from, in model coordinates: the eye, or far behind the camera for a
// parallel projection.
Vec3 outlineEye(const Object& o, bool perspective, const Vec3& eye, const Vec3& back)
{
    return TransformPoint(o.inverseWorld, perspective ? eye : eye + back * 100.0);
}

Vec3 cameraBack(const GlViewport& vp)
{
    return Vec3(vp.camera.m[2][0], vp.camera.m[2][1], vp.camera.m[2][2]);
}

} // namespace

const std::vector<int>& DesignObjectsDrawing::sameEdges(const Model& m)
{
    ModelEdges& known = m_modelEdges[&m];
    if (known.vertices == m.vertices.data() && known.edgeCount == m.edges.size() &&
        known.sameAs.size() == m.edges.size())
        return known.sameAs;
    known.vertices = m.vertices.data();
    known.edgeCount = m.edges.size();
    known.sameAs.assign(m.edges.size(), -1);
    // Edges keyed by their two end points, the smaller first.
    struct Key {
        Vec3 a, b;
        bool operator==(const Key& o) const { return sameVec(a, o.a) && sameVec(b, o.b); }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            size_t h = 0;
            for (double d : {k.a.x, k.a.y, k.a.z, k.b.x, k.b.y, k.b.z})
                h = h * 1000003u ^ std::hash<double>()(d);
            return h;
        }
    };
    auto less = [](const Vec3& p, const Vec3& q) {
        return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
    };
    std::unordered_map<Key, int, KeyHash> first;
    const int nv = static_cast<int>(m.vertices.size());
    for (size_t k = 0; k < m.edges.size(); ++k) {
        const Edge& e = m.edges[k];
        if (e.end1 < 0 || e.end1 >= nv || e.end2 < 0 || e.end2 >= nv)
            continue;
        const Vec3& p = m.vertices[e.end1];
        const Vec3& q = m.vertices[e.end2];
        const Key key = less(q, p) ? Key{q, p} : Key{p, q};
        const auto [it, added] = first.emplace(key, static_cast<int>(k));
        if (!added)
            known.sameAs[k] = it->second;
    }
    return known.sameAs;
}

bool DesignObjectsDrawing::current(const ViewportOutlines& kept, const GlViewport& vp) const
{
    if (!kept.valid || kept.perspective != vp.perspective || !sameVec(kept.eye, vp.eye) || kept.once != outlinesOnce ||
        kept.silhouettes != boxSilhouettes || kept.zoom != vp.zoom || kept.height != vp.height ||
        (!vp.perspective && !sameVec(kept.back, cameraBack(vp))) || kept.keys.size() != m_outlined.size())
        return false;
    for (size_t i = 0; i < m_outlined.size(); ++i) {
        const OutlineKey& k = kept.keys[i];
        const Object* o = m_outlined[i];
        if (k.object != o || k.model != o->model || !sameMatrix(k.world, o->world) ||
            k.box != static_cast<bool>(m_outlineBox[i]) || k.elongation != o->elongation ||
            k.level != m_outlineLevel[i])
            return false;
    }
    return true;
}

void DesignObjectsDrawing::rebuild(ViewportOutlines& kept, const GlViewport& vp)
{
    kept.valid = true;
    kept.sent = false;
    kept.perspective = vp.perspective;
    kept.eye = vp.eye;
    kept.back = cameraBack(vp);
    kept.once = outlinesOnce;
    kept.silhouettes = boxSilhouettes;
    kept.zoom = vp.zoom;
    kept.height = vp.height;
    kept.keys.resize(m_outlined.size());
    kept.points.clear();
    for (size_t i = 0; i < m_outlined.size(); ++i) {
        const Object& o = *m_outlined[i];
        kept.keys[i] =
            OutlineKey{&o, o.model, o.world, static_cast<bool>(m_outlineBox[i]), o.elongation, m_outlineLevel[i]};
        const Model& m = *o.model;
        if (m_outlineBox[i]) {
            // The model's box as it is drawn: stretched along Y, then placed.
            Vec3 lo = m.bboxMin, hi = m.bboxMax;
            if (o.elongation != 1.0f) {
                lo.ScaleY(o.elongation);
                hi.ScaleY(o.elongation);
            }
            std::array<Vec3, 8> world;
            for (int corner = 0; corner < 8; ++corner)
                world[static_cast<size_t>(corner)] = TransformPoint(
                    o.world, Vec3(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z));
            if (boxSilhouettes) {
                // Its silhouette as a closed loop: each turn starts one segment. Which edges of the
                // box make it depends only on where the eye is (in a parallel view: the direction
                // it looks in), as the outlines kept do.
                std::array<Vec3, 8> screen;
                for (size_t corner = 0; corner < 8; ++corner)
                    screen[corner] = ProjectToViewport(vp, world[corner]);
                const BoxSilhouette outline = SilhouetteOf(screen);
                if (outline.count >= 2) {
                    ++silhouetteCount;
                    for (int k = 0; k < outline.count; ++k) {
                        appendXyz(kept.points, world[static_cast<size_t>(outline.corners[static_cast<size_t>(k)])]);
                        appendXyz(
                            kept.points,
                            world[static_cast<size_t>(outline.corners[static_cast<size_t>((k + 1) % outline.count)])]);
                    }
                    continue;
                }
            }
            // Its twelve edges.
            for (int corner = 0; corner < 8; ++corner)
                for (int axis : {1, 2, 4}) {
                    if (corner & axis)
                        continue;
                    for (const int end : {corner, corner | axis})
                        appendXyz(kept.points, world[static_cast<size_t>(end)]);
                }
            continue;
        }
        // The edges the outline shows, as DrawModelEdges chooses them, in world coordinates.
        const Vec3 eye = outlineEye(o, kept.perspective, kept.eye, kept.back);
        m_facing.resize(m.planes.size());
        for (size_t p = 0; p < m.planes.size(); ++p) {
            const Plane& q = m.planes[p];
            m_facing[p] = q.a * eye.x + q.b * eye.y + q.c * eye.z + q.d > 0;
        }
        const int nv = static_cast<int>(m.vertices.size());
        const int np = static_cast<int>(m_facing.size());
        const std::vector<int>& same = sameEdges(m);
        m_drawn.assign(m.edges.size(), 0);
        // From a coarser level: each edge shown as its segment there, each segment once.
        const SolidLevel* level = nullptr;
        if (m_outlineLevel[i] > 0) {
            const std::vector<SolidLevel>& levels = solidLevels(m).levels;
            if (static_cast<size_t>(m_outlineLevel[i]) <= levels.size())
                level = &levels[static_cast<size_t>(m_outlineLevel[i]) - 1];
        }
        if (level)
            m_segmentDrawn.assign(level->segments.size(), 0);
        for (size_t k = 0; k < m.edges.size(); ++k) {
            const Edge& e = m.edges[k];
            if (e.end1 < 0 || e.end1 >= nv || e.end2 < 0 || e.end2 >= nv)
                continue;
            bool draw = e.sharp;
            if (!draw && e.face1Plane >= 0 && e.face1Plane < np && e.face2Plane >= 0 && e.face2Plane < np)
                draw = m_facing[e.face1Plane] != m_facing[e.face2Plane];
            if (!draw)
                continue;
            m_drawn[k] = 1;
            if (level) {
                const int segment = level->segmentOf[k];
                if (segment < 0 || m_segmentDrawn[static_cast<size_t>(segment)])
                    continue;
                m_segmentDrawn[static_cast<size_t>(segment)] = 1;
                for (const int end : level->segments[static_cast<size_t>(segment)])
                    appendXyz(kept.points, TransformPoint(o.world, level->points[static_cast<size_t>(end)]));
                continue;
            }
            if (same[k] >= 0 && m_drawn[static_cast<size_t>(same[k])])
                continue; // that segment is drawn already
            for (const int end : {e.end1, e.end2})
                appendXyz(kept.points, TransformPoint(o.world, m.vertices[end]));
        }
    }
    if (outlinesOnce && !vp.perspective && m_outlined.size() > kSmoothOutlinesUpTo)
        sameOutlineCount += keepNearestCopies(kept, vp);
}

size_t DesignObjectsDrawing::keepNearestCopies(ViewportOutlines& kept, const GlViewport& vp)
{
    // In a parallel view a segment shows where its two ends show; of segments that show the same
    // from the same end to the same end (to a thousandth of a pixel), one nearer than another at both ends covers every
    // pixel the other could reach in the same blue, unsmoothed: the other is left out.
    const double pixel = vp.height > 0 ? 2.0 * vp.zoom / vp.height : 0;
    if (!(pixel > 0))
        return 0;
    const double grain = pixel / 1024;
    const Vec3 right(vp.camera.m[0][0], vp.camera.m[0][1], vp.camera.m[0][2]);
    const Vec3 up(vp.camera.m[1][0], vp.camera.m[1][1], vp.camera.m[1][2]);
    const Vec3 back = cameraBack(vp);
    std::vector<GLfloat>& p = kept.points;
    const size_t count = p.size() / 6;
    struct End {
        int64_t x, y;
        double near;
    };
    auto end = [&](size_t at) {
        const double x = p[at], y = p[at + 1], z = p[at + 2];
        return End{std::llround((x * right.x + y * right.y + z * right.z) / grain),
                   std::llround((x * up.x + y * up.y + z * up.z) / grain), x * back.x + y * back.y + z * back.z};
    };
    struct KeyHash {
        size_t operator()(const std::array<int64_t, 4>& k) const
        {
            uint64_t h = 0;
            for (int64_t v : k)
                h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(v);
            return static_cast<size_t>(h ^ (h >> 31));
        }
    };
    std::unordered_map<std::array<int64_t, 4>, size_t, KeyHash> shown;
    std::vector<std::array<double, 2>> nearness(count);
    std::vector<char> keep(count, 1);
    for (size_t i = 0; i < count; ++i) {
        // In the order drawn: a line's end pixels depend on its direction.
        const End a = end(6 * i), b = end(6 * i + 3);
        nearness[i] = {a.near, b.near};
        const auto [it, added] = shown.emplace(std::array<int64_t, 4>{a.x, a.y, b.x, b.y}, i);
        if (added)
            continue;
        const size_t j = it->second;
        if (nearness[i][0] > nearness[j][0] && nearness[i][1] > nearness[j][1]) {
            keep[j] = 0;
            it->second = i;
        } else if (nearness[j][0] >= nearness[i][0] && nearness[j][1] >= nearness[i][1]) {
            keep[i] = 0;
        }
    }
    size_t to = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!keep[i])
            continue;
        if (to != i)
            std::copy(p.begin() + static_cast<std::ptrdiff_t>(6 * i),
                      p.begin() + static_cast<std::ptrdiff_t>(6 * i + 6),
                      p.begin() + static_cast<std::ptrdiff_t>(6 * to));
        ++to;
    }
    p.resize(6 * to);
    return count - to;
}

bool DesignObjectsDrawing::currentLines(const ModelLines& kept) const
{
    if (!kept.valid || kept.keys.size() != m_lined.size())
        return false;
    for (size_t i = 0; i < m_lined.size(); ++i) {
        const LineKey& k = kept.keys[i];
        const Object* o = m_lined[i];
        if (k.object != o || k.model != o->model || k.elongation != o->elongation || k.colour != ownColourKey(*o) ||
            !sameMatrix(k.world, o->world))
            return false;
    }
    return true;
}

Vec4 DesignObjectsDrawing::ownColourKey(const Object& o)
{
    return ModelLineColour(*o.model, ownColour(*o.model));
}

void DesignObjectsDrawing::rebuildLines(ModelLines& kept)
{
    kept.valid = true;
    kept.sent = false;
    kept.keys.resize(m_lined.size());
    kept.firstVertex.assign(1, 0);
    kept.points.clear();
    kept.colours.clear();
    for (size_t i = 0; i < m_lined.size(); ++i) {
        const Object& o = *m_lined[i];
        const Model& m = *o.model;
        const Vec4 c = ownColourKey(o);
        kept.keys[i] = LineKey{&o, o.model, o.world, o.elongation, c};
        // Each vertex as the list draws it: stretched along Y by the elongation, then placed.
        const int nv = static_cast<int>(m.vertices.size());
        for (int idx : m.lineIndices) {
            if (idx < 0 || idx >= nv)
                continue;
            Vec3 v = m.vertices[idx];
            if (o.elongation != 1.0f)
                v.ScaleY(o.elongation);
            appendXyz(kept.points, TransformPoint(o.world, v));
            appendRgba(kept.colours, c);
        }
        // A list of an odd count draws its last vertex alone: nothing; keep pairs only.
        size_t count = kept.points.size() / 3 - kept.firstVertex.back();
        if (count % 2) {
            kept.points.resize(kept.points.size() - 3);
            kept.colours.resize(kept.colours.size() - 4);
        }
        kept.firstVertex.push_back(kept.points.size() / 3);
    }
}

void DesignObjectsDrawing::drawLines(ModelLines& kept, size_t from, size_t to, bool plain)
{
    if (to >= kept.firstVertex.size() || from >= to)
        return;
    const size_t first = kept.firstVertex[from], end = kept.firstVertex[to];
    if (end <= first)
        return;
    // As each model's list draws them: unlit, untextured, two pixels wide.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(2);
    // Smoothed wide lines cost a software renderer several times plain ones: past a few hundred
    // items the lines are drawn plain (one pixel of their edge differs).
    if (plain)
        glDisable(GL_LINE_SMOOTH);
    // Sent to the GL once per set of lines, not with every frame.
    const size_t pointBytes = bytesOf(kept.points).second;
    bindBuffer(GL_ARRAY_BUFFER, kept.buffer, !kept.sent, {bytesOf(kept.points), bytesOf(kept.colours)});
    kept.sent = true;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glColorPointer(4, GL_FLOAT, 0, reinterpret_cast<const void*>(pointBytes));
    glDrawArrays(GL_LINES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopAttrib();
    white();
}

// ---------------------------------------------------------------- faces in one buffer

DesignObjectsDrawing::~DesignObjectsDrawing()
{
    // Buffer objects belong to the context all views share; without it current they go with it.
    if (!GlContextCurrent())
        return;
    if (m_faces.buffer != 0)
        glDeleteBuffers(1, &m_faces.buffer);
    for (ViewportFaces& v : m_viewportFaces)
        if (v.buffer != 0)
            glDeleteBuffers(1, &v.buffer);
    for (ModelLines& l : m_lines)
        if (l.buffer != 0)
            glDeleteBuffers(1, &l.buffer);
    for (ViewportOutlines& o : m_outlines)
        if (o.buffer != 0)
            glDeleteBuffers(1, &o.buffer);
}

const DesignObjectsDrawing::FaceShape& DesignObjectsDrawing::faceShape(const Model& m)
{
    FaceShape& s = m_faceShapes[&m];
    // Looked at once per drawing of a viewport: the model cannot change meanwhile.
    if (s.checkedIn == m_drawCall && m_drawCall != 0)
        return s;
    s.checkedIn = m_drawCall;
    const ModelLevels& solid = solidLevels(m);
    if (s.indices == m.vertexIndices.data() && s.indexCount == m.vertexIndices.size() &&
        s.normalIndexCount == m.normalIndices.size() && s.triangleCount == m.faceMaterials.size() &&
        s.normalCount == m.normals.size() && s.vertexCount == m.vertices.size() && s.colours == m.materialColors &&
        s.kinds == m.materialKinds && s.levelsMade == solid.made)
        return s;
    s = FaceShape{};
    ++m_shapesMade;
    s.levelsMade = solid.made;
    s.checkedIn = m_drawCall;
    s.indices = m.vertexIndices.data();
    s.indexCount = m.vertexIndices.size();
    s.normalIndexCount = m.normalIndices.size();
    s.triangleCount = m.faceMaterials.size();
    s.normalCount = m.normals.size();
    s.vertexCount = m.vertices.size();
    s.colours = m.materialColors;
    s.kinds = m.materialKinds;
    // Only what the list draws the same from any state: every material a plain colour (the list
    // then binds no texture), every corner with its vertex and its normal.
    if (m.materialColors.empty() || m.materialKinds.size() < m.materialColors.size() ||
        m.normalIndices.size() < m.vertexIndices.size())
        return s;
    for (size_t i = 0; i < m.materialColors.size(); ++i)
        if (m.materialKinds[i] != MaterialPlain)
            return s;
    const int nv = static_cast<int>(m.vertices.size()), nn = static_cast<int>(m.normals.size());
    for (size_t i = 0; i < m.vertexIndices.size(); ++i)
        if (m.vertexIndices[i] < 0 || m.vertexIndices[i] >= nv || m.normalIndices[i] < 0 || m.normalIndices[i] >= nn)
            return s;
    // Material by material, each material's triangles in order, as the list draws them; corners
    // with the same vertex (at a level: the same point), normal and material shared.
    std::vector<size_t> all;
    for (size_t k = 0; k < m.faceMaterials.size() && 3 * k + 2 < m.vertexIndices.size(); ++k)
        all.push_back(k);
    for (size_t l = 0; l <= solid.levels.size(); ++l) {
        const SolidLevel* level = l > 0 ? &solid.levels[l - 1] : nullptr;
        const std::vector<size_t>& triangles = level ? level->triangles : all;
        FaceCorners& f = s.levels.emplace_back();
        std::unordered_map<uint64_t, GLuint> cornerOf;
        for (size_t i = 0; i < m.materialColors.size(); ++i)
            for (size_t k : triangles) {
                if (k >= m.faceMaterials.size() || m.faceMaterials[k] != static_cast<int>(i))
                    continue;
                for (size_t j = 0; j < 3; ++j) {
                    const int vertex = m.vertexIndices[3 * k + j], n = m.normalIndices[3 * k + j];
                    const int v = level ? level->pointOf[static_cast<size_t>(vertex)] : vertex;
                    const uint64_t key = (static_cast<uint64_t>(v) << 40) ^ (static_cast<uint64_t>(n) << 16) ^ i;
                    const auto [it, added] = cornerOf.emplace(key, static_cast<GLuint>(f.position.size()));
                    if (added) {
                        f.position.push_back(level ? level->points[static_cast<size_t>(v)]
                                                   : m.vertices[static_cast<size_t>(v)]);
                        f.normal.push_back(n);
                        f.material.push_back(static_cast<int>(i));
                    }
                    f.order.push_back(it->second);
                }
            }
    }
    s.levelFirst.assign(1, 0);
    for (const FaceCorners& f : s.levels)
        s.levelFirst.push_back(s.levelFirst.back() + static_cast<GLuint>(f.position.size()));
    s.together = true;
    return s;
}

void DesignObjectsDrawing::updateFaces(const std::vector<Object*>& objects)
{
    bool same = m_faces.made > 0;
    size_t slot = 0;
    for (const Object* o : objects) {
        if (!same)
            break;
        if (!o || o->geometryKind != kGeometryModel || !o->model || !faceShape(*o->model).together)
            continue;
        if (slot >= m_faces.keys.size()) {
            same = false;
            break;
        }
        const FaceKey& k = m_faces.keys[slot++];
        same = k.object == o && k.model == o->model && k.elongation == o->elongation && sameMatrix(k.world, o->world);
    }
    if (same && slot == m_faces.keys.size() && m_faces.shapesMade == m_shapesMade)
        return;
    rebuildFaces(objects);
}

void DesignObjectsDrawing::rebuildFaces(const std::vector<Object*>& objects)
{
    WorldFaces& f = m_faces;
    f.keys.clear();
    f.slotOf.clear();
    f.firstCorner.assign(1, 0);
    f.points.clear();
    // Per corner: x y z, normal, r g b a.
    std::vector<GLfloat> data;
    for (Object* o : objects) {
        if (!o || o->geometryKind != kGeometryModel || !o->model)
            continue;
        const Model& m = *o->model;
        const FaceShape& s = faceShape(m);
        if (!s.together)
            continue;
        f.slotOf[o] = f.keys.size();
        f.keys.push_back(FaceKey{o, o->model, o->world, o->elongation});
        // The list's vertices are stretched along Y by the elongation, then placed (row vectors:
        // p times A, A the world's 3 x 3 with its Y row stretched); normals go by the inverse of A
        // transposed, as the GL takes them, and are normalised there as before.
        double a[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a[r][c] = o->world.m[r][c] * (r == 1 ? o->elongation : 1.0);
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        double inv[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        if (det != 0)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                    inv[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
                }
        for (const FaceCorners& corners : s.levels)
            for (size_t k = 0; k < corners.position.size(); ++k) {
                Vec3 v = corners.position[k];
                if (o->elongation != 1.0f)
                    v.ScaleY(o->elongation);
                const Vec3 w = TransformPoint(o->world, v);
                const Vec3& n = m.normals[static_cast<size_t>(corners.normal[k])];
                const double nx = n.x * inv[0][0] + n.y * inv[0][1] + n.z * inv[0][2];
                const double ny = n.x * inv[1][0] + n.y * inv[1][1] + n.z * inv[1][2];
                const double nz = n.x * inv[2][0] + n.y * inv[2][1] + n.z * inv[2][2];
                const Vec4& c = m.materialColors[static_cast<size_t>(corners.material[k])];
                appendXyz(data, w);
                appendXyz(f.points, w);
                appendXyz(data, Vec3(nx, ny, nz));
                appendRgba(data, c);
            }
        f.firstCorner.push_back(f.firstCorner.back() + s.levelFirst.back());
    }
    bindBuffer(GL_ARRAY_BUFFER, f.buffer, true, {bytesOf(data)});
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    f.shapesMade = m_shapesMade;
    ++f.made;
}

void DesignObjectsDrawing::updateViewportFaces(ViewportFaces& kept, const GlViewport& vp)
{
    const Vec3 back = cameraBack(vp);
    const Matrice toClip = Matrice::Product(vp.projection, vp.view);
    if (kept.made == m_faces.made && kept.slots == m_drawnSlots && kept.perspective == vp.perspective &&
        (vp.perspective ? sameVec(kept.eye, vp.eye) : sameVec(kept.back, back)) && kept.specks == leaveOutSpecks &&
        (!leaveOutSpecks || (sameMatrix(kept.toClip, toClip) && kept.x == vp.x && kept.y == vp.y &&
                             kept.width == vp.width && kept.height == vp.height)))
        return;
    kept.made = m_faces.made;
    kept.slots = m_drawnSlots;
    kept.perspective = vp.perspective;
    kept.eye = vp.eye;
    kept.back = back;
    kept.specks = leaveOutSpecks;
    kept.toClip = toClip;
    kept.x = vp.x;
    kept.y = vp.y;
    kept.width = vp.width;
    kept.height = vp.height;
    kept.firstIndex.assign(1, 0);
    std::vector<GLuint> indices;
    // A triangle turns its back to the camera where its normal by the right-hand rule (counter-
    // clockwise is the front) points away from the eye, or from the viewer in a parallel
    // projection: the GL culls it. One seen edge on covers no area. Those clearly turned away or
    // seen edge on (to rounding) are left out here.
    const std::vector<GLfloat>& p = m_faces.points;
    auto turnedAway = [&](GLuint a, GLuint b, GLuint c) {
        if (3 * static_cast<size_t>(std::max({a, b, c})) + 2 >= p.size())
            return false;
        const double ax = p[3 * a], ay = p[3 * a + 1], az = p[3 * a + 2];
        const double ux = p[3 * b] - ax, uy = p[3 * b + 1] - ay, uz = p[3 * b + 2] - az;
        const double vx = p[3 * c] - ax, vy = p[3 * c + 1] - ay, vz = p[3 * c + 2] - az;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const Vec3 to = vp.perspective ? Vec3(vp.eye.x - ax, vp.eye.y - ay, vp.eye.z - az) : back;
        const double dot = nx * to.x + ny * to.y + nz * to.z;
        const double lengths = std::sqrt((nx * nx + ny * ny + nz * nz) * (to.x * to.x + to.y * to.y + to.z * to.z));
        return dot < 1e-6 * lengths;
    };
    // A triangle that covers no pixel's centre draws nothing (the GL samples a pixel at its centre):
    // one whose corners' window points, grown by a margin for the GL's rounding, leave every centre
    // out is left out too. Corners on or behind the eye's plane are not judged.
    auto window = [&](GLuint k, double& x, double& y) {
        const double px = p[3 * k], py = p[3 * k + 1], pz = p[3 * k + 2];
        const Matrice& t = toClip;
        const double w = px * t.m[0][3] + py * t.m[1][3] + pz * t.m[2][3] + t.m[3][3];
        if (!(w > 0))
            return false;
        x = vp.x + ((px * t.m[0][0] + py * t.m[1][0] + pz * t.m[2][0] + t.m[3][0]) / w + 1) * 0.5 * vp.width;
        y = vp.y + ((px * t.m[0][1] + py * t.m[1][1] + pz * t.m[2][1] + t.m[3][1]) / w + 1) * 0.5 * vp.height;
        return true;
    };
    auto speck = [&](GLuint a, GLuint b, GLuint c) {
        if (!leaveOutSpecks || 3 * static_cast<size_t>(std::max({a, b, c})) + 2 >= p.size())
            return false;
        double x[3], y[3];
        if (!window(a, x[0], y[0]) || !window(b, x[1], y[1]) || !window(c, x[2], y[2]))
            return false;
        return MissesPixelCentres(x, y, kSpeckMarginPixels);
    };
    for (const DrawnSlot& drawn : kept.slots) {
        const FaceShape& s = faceShape(*m_faces.keys[drawn.slot].model);
        const size_t level = static_cast<size_t>(drawn.level) < s.levels.size() ? static_cast<size_t>(drawn.level) : 0;
        const GLuint first = m_faces.firstCorner[drawn.slot] + s.levelFirst[level];
        const std::vector<GLuint>& order = s.levels[level].order;
        for (size_t t = 0; t + 2 < order.size(); t += 3) {
            const GLuint a = first + order[t], b = first + order[t + 1], c = first + order[t + 2];
            if (turnedAway(a, b, c))
                continue;
            if (speck(a, b, c)) {
                ++speckCount;
                continue;
            }
            indices.insert(indices.end(), {a, b, c});
        }
        kept.firstIndex.push_back(indices.size());
    }
    bindBuffer(GL_ELEMENT_ARRAY_BUFFER, kept.buffer, true, {bytesOf(indices)});
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DesignObjectsDrawing::drawFaces(const ViewportFaces& kept, size_t from, size_t to)
{
    if (to >= kept.firstIndex.size() || from >= to || kept.firstIndex[to] <= kept.firstIndex[from])
        return;
    // The corners these slots use lie between the first corner of the lowest slot and the end of
    // the highest.
    size_t low = kept.slots[from].slot, high = kept.slots[from].slot;
    for (size_t i = from + 1; i < to; ++i) {
        low = std::min(low, kept.slots[i].slot);
        high = std::max(high, kept.slots[i].slot);
    }
    // As the lists draw plain colours: no texture, no generated coordinates.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindBuffer(GL_ARRAY_BUFFER, m_faces.buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, kept.buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const GLsizei stride = 10 * sizeof(GLfloat);
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(GLfloat)));
    glColorPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(6 * sizeof(GLfloat)));
    glDrawRangeElements(GL_TRIANGLES, m_faces.firstCorner[low], m_faces.firstCorner[high + 1] - 1,
                        static_cast<GLsizei>(kept.firstIndex[to] - kept.firstIndex[from]), GL_UNSIGNED_INT,
                        reinterpret_cast<const void*>(kept.firstIndex[from] * sizeof(GLuint)));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
