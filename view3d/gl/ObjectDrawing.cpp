// One design object drawn on its own, as its draw style asks: a catalogue object lit in its own
// colours, in one colour, translucent when hidden, or as the wire box of a missing model; flexible
// pipes and dimension lines (with their label) by their kind; its outline, its connection markers,
// its shape for the picking pass, its flat shadow, and the world boxes it takes on the screen.
#include "view3d/gl/ObjectDrawing.h"

#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "document/model/Model.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/Quota.h"
#include "view3d/gl/DrawHelpers.h"
#include "view3d/gl/GlSupport.h"
#include "view3d/gl/ModelDrawing.h"
#include "view3d/model/ObjectPaint.h"
#include "view3d/model/ViewController.h"

#include <GL/gl.h>

#include <set>

using draw_helpers::beginFlat;
using draw_helpers::colour;
using draw_helpers::drawModelAt;
using draw_helpers::endFlat;
using draw_helpers::ownColour;
using draw_helpers::sameVec;
using draw_helpers::white;

namespace
{

// Lit in the object's own colours: the colour material follows every colour the model's drawing
// sets, so no colour is left over from the object drawn before.
void drawOwnColours(Object& o, bool elongate)
{
    glEnable(GL_LIGHTING);
    // Needed for models whose materials bind textures; the drawings in one colour leave texturing
    // alone.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    // A model without materials sets no colour in its list, so its faces and lines take this one.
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
    // Must come before glMaterialfv: while the colour material is on, the material follows glColor
    // and the values set below would not hold.
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, diffuse);
    colour(c);
    drawModelAt(o, elongate);
    glDisable(GL_LIGHTING);
    white();
}

// Shared by hidden objects and shadows, which differ in their colour and in the state set around
// this call.
void drawFlat(Object& o, bool elongate, const Vec4& c)
{
    beginFlat(c);
    colour(c);
    drawModelAt(o, elongate);
    endFlat();
}

// Translucent dark blue: 0.3 of the colour over 0.7 of what is there, so white turns to (0.7, 0.7,
// 0.85). Depth is tested but not written, so that things drawn later behind the object are not cut
// away by it.
void drawHidden(Object& o, bool elongate)
{
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawFlat(o, elongate, Vec4(0, 0, 0.5, 0.3));
    glDisable(GL_BLEND);
    // Must be restored: with the mask off, glClear would not clear the depth buffer either.
    glDepthMask(GL_TRUE);
}

void drawBoxLines(const Vec3& a, const Vec3& b)
{
    const Vec3 c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                       {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    // Four edges of the face at a.z, four of the face at b.z, then the four joining them.
    const int e[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    glBegin(GL_LINES);
    for (const auto& k : e) {
        glVertex3d(c[k[0]].x, c[k[0]].y, c[k[0]].z);
        glVertex3d(c[k[1]].x, c[k[1]].y, c[k[1]].z);
    }
    glEnd();
}

// Corners run counter-clockwise seen from outside, which holds only while a is the lower corner
// and b the upper; otherwise culling would drop the wrong faces.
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
    // Shared by all views and keyed by address; the pointers are compared, never followed.
    static std::set<const Object*> logged;
    if (logged.insert(&o).second)
        WriteLog(L"Design view: item {} has no model; drawn as its box.", static_cast<int>(o.placedItemId));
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

// The pipe is drawn without elongation in each case. The selected case sets the matrix itself,
// because the centre line and the points, given in the pipe's own coordinates, follow the tube
// under the same matrix.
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
        const draw_helpers::MirroredFront front(MirroredFrame(p.world));
        glPushMatrix();
        glMultMatrixd(&p.world.m[0][0]);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        colour(settingColour(L"coloreElementoSelezionato"));
        DrawModelImmediate(*p.model);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glLineWidth(2);
        // Without the depth test the centre line and its points show through the tube, so they
        // must come after it.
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
        // Off so that the material set next holds; the tube's colour comes from the material here
        // and not from glColor.
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, diffuse);
        drawModelAt(p, false);
        glDisable(GL_LIGHTING);
        return;
    }
}

// Expects the object's world matrix to be current and at least four points in q. The label hangs
// at the middle of points 2 and 3.
void drawQuotaLabel(Quota& q, const GlViewport& vp)
{
    const Vec3 m = (q.points[2] + q.points[3]) * 0.5;
    glPushMatrix();
    glTranslated(m.x, m.y, m.z);
    // The object's rotation is undone first, then the view's, so the text faces the screen
    // upright. Moving to the midpoint comes before both, as that point is in the object's
    // coordinates.
    const Matrice r1 = q.inverseWorld.GetRotation();
    glMultMatrixd(&r1.m[0][0]);
    const Matrice r2 = vp.view.InverseRigid().GetRotation();
    glMultMatrixd(&r2.m[0][0]);
    // Half the text height, in metres: at a setting of 100 this lifts by 0.05, while GlPrintText3D
    // lowers a single line by 0.055, so its baseline ends 0.005 under the midpoint.
    glTranslated(0, ConfigVars().GetFloat(keys::kAltezzaTesto, 0) * 0.5 / 1000, 0);
    GlPrintText3D(q.LabelText());
    glPopMatrix();
}

void drawQuota(Quota& q, const GlViewport& vp)
{
    const DrawStyle style = q.GetDrawStyle();
    if (style.drawCase == DrawCase::None)
        return;
    if (style.drawCase == DrawCase::Hidden) {
        // Called before the matrix is pushed, because the model is placed within that drawing; a
        // second world matrix would move it twice.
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
        // The measuring line stays visible through whatever is in front of it, in the selection
        // colour still current from above.
        glDisable(GL_DEPTH_TEST);
        glBegin(GL_LINE_STRIP);
        for (const Vec3& v : q.points)
            glVertex3d(v.x, v.y, v.z);
        glEnd();
        glEnable(GL_DEPTH_TEST);
        glLineWidth(1);
    } else {
        // Lighting is off and drawing from the arrays sets no colour, so this one reaches the
        // lines and the label as it is.
        colour(Vec4(q.model->lineColor.x, q.model->lineColor.y, q.model->lineColor.z, 1));
        DrawModelImmediate(*q.model);
    }
    // Has to stay inside the push, as the label's position is relative to the object.
    drawQuotaLabel(q, vp);
    white();
    glPopMatrix();
}

} // namespace

// The box is in world coordinates and is drawn without the object's matrix. The margin keeps it
// from being flat: an object at (1, 0, 0) without connections gets (0.95, -0.05, -0.05) to (1.05,
// 0.05, 0.05).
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

// The kind is tested before the model, since it decides the cast and what a missing model means:
// pipes and dimension lines then draw nothing, other objects their box.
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
            // Width and colour are set here because the outline draws its edges with whatever is
            // current. It follows the faces so that it lies over them.
            glLineWidth(2);
            glColor4d(0, 0, 1, 1);
            DrawObjectOutline(o, vp);
            white();
            glLineWidth(1);
        }
        return;
    }
}

// Selected objects are left out altogether; pipes and dimension lines are drawn only when hidden.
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
    // The eye is taken into the object's coordinates, because the edge pass tests it against the
    // model's own planes to tell which faces look towards it.
    if (vp.perspective) {
        eye = TransformPoint(o.inverseWorld, vp.eye);
    } else {
        // A parallel view has no single eye point, so one is taken 100 units back along the
        // camera's third axis.
        const Vec3 back(vp.camera.m[2][0], vp.camera.m[2][1], vp.camera.m[2][2]);
        eye = TransformPoint(o.inverseWorld, vp.eye + back * 100.0);
    }
    DrawModelEdges(*o.model, eye);
    white();
    glPopMatrix();
}

namespace
{
// The scale of a connection's marker from its values: a quarter of its radius in metres, at least
// 0.01.
double markerScale(Vars& vars)
{
    // The diameter is in millimetres: 100 gives 0.0125, while 50 would give 0.00625 and is raised
    // to 0.01. The floor applies below a diameter of 80, and so to a missing one, read as 0.
    double s = vars.GetFloat(keys::kDiameter, 0) * 0.5 * 0.001 * 0.25;
    if (s < 0.01)
        s = 0.01;
    return s;
}
} // namespace

void ConnectionMarkerBox(const Connection& c, const Matrice& world, Vec3& a, Vec3& b)
{
    // The arrow list's points lie within (-2, 0, -2) .. (2, 5, 2) (buildArrow), scaled by s. Read
    // from a copy of the values: reading a missing one adds it.
    Vars values = c.vars;
    const double s = markerScale(values);
    // The three bits of corner choose x, y and z: corner 5 is (2, 0, 2) times s. All eight are
    // needed, as a rotation can make any of them the outermost. Corner 0 starts a and b, whose
    // incoming values are not read.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 w = TransformPoint(world, Vec3((corner & 1 ? 2 : -2) * s, (corner & 2 ? 5 : 0) * s,
                                                  (corner & 4 ? 2 : -2) * s));
        a = corner ? Vec3Min(a, w) : w;
        b = corner ? Vec3Max(b, w) : w;
    }
}

// The arrow list comes from InitOpenGL, which must have run before. The scale is applied last, so
// it sizes the arrow about the connection's own origin without moving it.
void DrawConnection(Connection& c)
{
    const double s = markerScale(c.vars);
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

// Does no flattening: drawFlat also draws hidden objects where they stand, so the projection must
// already be in the matrix. An object without a model casts no shadow.
void DrawObjectShadow(Object& o, const Vec4& c)
{
    if (o.model)
        drawFlat(o, o.geometryKind == kGeometryModel, c);
}

// Sets no colour, as picking needs only the geometry. A missing model is given as solid faces, so
// that a pick inside the box hits as well as one on its edges.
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

// False means that no box is known, and a and b are then left untouched; this is the answer for
// pipes and dimension lines.
bool DrawnBox(const Object& o, Vec3& a, Vec3& b)
{
    if (o.geometryKind != kGeometryModel)
        return false;
    if (!o.model) {
        FallbackBox(o, a, b);
        return true;
    }
    return DrawnBoxAt(o, o.world, a, b);
}

// Takes the matrix separately, so a box can be had for a placement other than the object's current
// one.
bool DrawnBoxAt(const Object& o, const Matrice& world, Vec3& a, Vec3& b)
{
    if (o.geometryKind != kGeometryModel || !o.model)
        return false;
    const Model& m = *o.model;
    if (m.bboxMin.x > m.bboxMax.x || m.bboxMin.y > m.bboxMax.y || m.bboxMin.z > m.bboxMax.z)
        return false; // no vertices
    // With a single vertex, equal corners are a true box, so only models with more vertices are
    // turned away.
    if (sameVec(m.bboxMin, m.bboxMax) && m.vertices.size() > 1)
        return false; // a box never computed
    // The model's box stretched along Y by the elongation, as the drawing scales it, in the world.
    Vec3 lo = m.bboxMin, hi = m.bboxMax;
    // Only Y is stretched, and before the transform: a model from y = 0 to 2 with elongation 1.5
    // reaches y = 3 in its own coordinates, whichever way it is turned in the world.
    if (o.elongation != 1.0f) {
        lo.ScaleY(o.elongation);
        hi.ScaleY(o.elongation);
    }
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 w =
            TransformPoint(world, Vec3(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z));
        a = corner ? Vec3Min(a, w) : w;
        b = corner ? Vec3Max(b, w) : w;
    }
    return true;
}
