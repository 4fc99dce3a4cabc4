// How much of an object in its own colours a viewport draws: its drawn box kept from frame to
// frame, the detail left out where it shows only a few pixels across (no lines, or a point in the
// colour of most of its triangles), and the coarser level of its solid that moves no point by more
// than a fraction of a pixel.
#include "view3d/gl/DesignObjectsDrawing.h"

#include "document/model/Model.h"
#include "document/objects/Object.h"
#include "view3d/gl/DrawHelpers.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

using draw_helpers::ownColour;
using draw_helpers::sameMatrix;
using draw_helpers::sameVec;

int DesignObjectsDrawing::detailCut(const ViewVolume::BoxSight* sight, float& pointSize)
{
    pointSize = 0;
    if (!simplifySmall || !sight)
        return 0;
    const double span = sight->span;
    const ItemDetail detail = ItemDetailAt(m_detail, span);
    if (detail == ItemDetail::Full)
        return 0;
    ++simplifiedCount;
    if (detail != ItemDetail::Point)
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
    const int chosen = SolidLevel::Coarsest(levels, stretch * perUnit, m_detail.mostPixelsMoved);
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
