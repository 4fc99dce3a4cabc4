#include "view3d/gl/ModelDrawing.h"

#include "document/model/Model.h"
#include "document/model/ModelLoader.h"
#include "view3d/gl/GlSupport.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdint>
#include <cstring>

namespace
{

void vertex(const Model& m, size_t i, bool withTex)
{
    {
        const int n = m.NormalIndexOf(i);
        if (n >= 0 && n < static_cast<int>(m.normals.size()))
            glNormal3d(m.normals[n].x, m.normals[n].y, m.normals[n].z);
    }
    if (withTex && !m.texCoordIndices.empty() && i < m.texCoordIndices.size()) {
        const int t = m.texCoordIndices[i];
        if (t >= 0 && t < static_cast<int>(m.texCoords.size()))
            glTexCoord2d(m.texCoords[t].x, m.texCoords[t].y);
    }
    const int v = m.vertexIndices[i];
    if (v >= 0 && v < static_cast<int>(m.vertices.size()))
        glVertex3d(m.vertices[v].x, m.vertices[v].y, m.vertices[v].z);
}

// The line segments, unlit, in the current colour: the caller chooses it (the model's line colour,
// the selection colour, the shadow grey), so lines look the same in every viewport whatever the
// light and the normal left over from the last triangle.
void lines(const Model& m)
{
    if (m.lineIndices.empty())
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(2);
    glBegin(GL_LINES);
    for (int idx : m.lineIndices)
        if (idx >= 0 && idx < static_cast<int>(m.vertices.size()))
            glVertex3d(m.vertices[idx].x, m.vertices[idx].y, m.vertices[idx].z);
    glEnd();
    glPopAttrib();
}

void plainFaces(const Model& m)
{
    if (!m.vertexIndices.empty()) {
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i < m.vertexIndices.size(); ++i)
            vertex(m, i, true);
        glEnd();
    }
}

// A model whose normals go with its vertices, without texture coordinates, every index in range
// (a flexible pipe's tube, remade with the pipe): the GL takes its triangles from the arrays as
// they stand in one call rather than two calls per corner. It draws the same triangles from the same
// values (the GL turns the doubles to floats either way) and leaves the last corner's normal
// current as the corner by corner drawing does.
bool drawnFromArrays(const Model& m)
{
    static_assert(sizeof(Vec3) == 3 * sizeof(double), "a model's points lie packed for the GL");
    if (!m.normalPerVertex || !m.normalIndices.empty() || !m.texCoordIndices.empty() || m.vertexIndices.empty() ||
        m.normals.size() < m.vertices.size() || m.vertexIndices.size() > static_cast<size_t>(INT32_MAX))
        return false;
    const int nv = static_cast<int>(m.vertices.size());
    for (int v : m.vertexIndices)
        if (v < 0 || v >= nv)
            return false;
    // The arrays are read from the model's memory only while no buffer object is bound for them.
    GLint arrayBuffer = 0, elementBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    if (arrayBuffer != 0 || elementBuffer != 0)
        return false;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_DOUBLE, sizeof(Vec3), m.vertices.data());
    glNormalPointer(GL_DOUBLE, sizeof(Vec3), m.normals.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m.vertexIndices.size()), GL_UNSIGNED_INT,
                   m.vertexIndices.data());
    glPopClientAttrib();
    const Vec3& last = m.normals[static_cast<size_t>(m.vertexIndices.back())];
    glNormal3d(last.x, last.y, last.z);
    return true;
}

void drawPlain(const Model& m)
{
    if (!drawnFromArrays(m))
        plainFaces(m);
    lines(m);
}

void materialFaces(Model& m)
{
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool textures = ext && std::strstr(ext, "GL_ARB_texture_env_combine");
    const GlStock& g = Gl();
    for (size_t i = 0; i < m.materialColors.size(); ++i) {
        bool sphere = false;
        const int kind = i < m.materialKinds.size() ? m.materialKinds[i] : 0;
        if (kind == MaterialPlain) {
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
        } else if (textures) {
            GLuint tex = 0;
            GLint mode = GL_MODULATE;
            bool setWhite = false;
            switch (kind) {
            case MaterialNone:
            case MaterialGlass:
                tex = g.texReflection, sphere = true, mode = GL_ADD;
                break;
            case MaterialWood:
                tex = g.texWood, setWhite = true;
                break;
            case MaterialFire:
                tex = g.texFire, setWhite = true;
                break;
            case MaterialCeramica:
                tex = g.texReflection, sphere = true;
                break;
            case MaterialNero:
                m.materialColors[i] = Vec4(0.1, 0.1, 0.1, 1);
                break;
            default:
                tex = g.texMarble, setWhite = true;
                break;
            }
            if (setWhite)
                m.materialColors[i] = Vec4(1, 1, 1, 1);
            glBindTexture(GL_TEXTURE_2D, tex);
            if (sphere) {
                glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                glEnable(GL_TEXTURE_GEN_S);
                glEnable(GL_TEXTURE_GEN_T);
            } else {
                glDisable(GL_TEXTURE_GEN_S);
                glDisable(GL_TEXTURE_GEN_T);
            }
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
        }
        // The colour reaches the light through the colour material the object drawing enables;
        // a drawing in one colour (selection, shadow) switches that off and keeps its own.
        const Vec4& c = m.materialColors[i];
        const GLfloat diffuse[4] = {static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z),
                                    static_cast<GLfloat>(c.w)};
        glColor4fv(diffuse);
        if (!m.vertexIndices.empty()) {
            glBegin(GL_TRIANGLES);
            for (size_t k = 0; k < m.faceMaterials.size() && 3 * k + 2 < m.vertexIndices.size(); ++k) {
                if (m.faceMaterials[k] != static_cast<int>(i))
                    continue;
                for (size_t j = 0; j < 3; ++j)
                    vertex(m, 3 * k + j, !sphere);
            }
            glEnd();
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Models are often read before any view exists (a project is opened, then its window made): the
// list is compiled now when a context is current, else at the model's first drawing.
class ViewDisplayListBuilder : public ModelDisplayListBuilder
{
  public:
    void BuildDisplayList(Model& model) override
    {
        if (glXGetCurrentContext())
            BuildModelDisplayList(model);
    }
};

} // namespace

void BuildModelDisplayList(Model& model)
{
    // Three lists in a row: the whole drawing (it calls the next two), the faces, the lines.
    if (model.displayList != 0)
        glDeleteLists(model.displayList, 3);
    model.displayList = glGenLists(3);
    if (model.displayList == 0)
        return;
    glNewList(model.displayList + 1, GL_COMPILE);
    if (model.materialColors.empty())
        plainFaces(model);
    else
        materialFaces(model);
    glEndList();
    glNewList(model.displayList + 2, GL_COMPILE);
    lines(model);
    glEndList();
    glNewList(model.displayList, GL_COMPILE);
    glCallList(model.displayList + 1);
    glCallList(model.displayList + 2);
    glEndList();
}

void DrawModelImmediate(const Model& model)
{
    drawPlain(model);
}

void DrawModel(Model& model)
{
    if (model.displayList == 0)
        BuildModelDisplayList(model);
    if (model.displayList != 0)
        glCallList(model.displayList);
    else
        drawPlain(model);
}

void DrawModelFaces(Model& model)
{
    if (model.displayList == 0)
        BuildModelDisplayList(model);
    if (model.displayList != 0)
        glCallList(model.displayList + 1);
    else
        plainFaces(model);
}

Vec4 ModelLineColour(const Model& model, const Vec4& before)
{
    if (model.materialColors.empty())
        return before;
    const Vec4& c = model.materialColors.back();
    // As the drawing hands it to glColor4fv.
    return Vec4(static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z),
                static_cast<GLfloat>(c.w));
}

void DrawModelEdges(Model& m, const Vec3& eye)
{
    glPolygonOffset(1.0f, 0.5f);
    glEnable(GL_POLYGON_OFFSET_LINE);
    m.facing.resize(m.planes.size());
    for (size_t p = 0; p < m.planes.size(); ++p) {
        const Plane& q = m.planes[p];
        m.facing[p] = q.a * eye.x + q.b * eye.y + q.c * eye.z + q.d > 0;
    }
    const int nv = static_cast<int>(m.vertices.size());
    const int np = static_cast<int>(m.facing.size());
    for (const Edge& e : m.edges) {
        if (e.end1 < 0 || e.end1 >= nv || e.end2 < 0 || e.end2 >= nv)
            continue;
        bool draw = e.sharp;
        if (!draw && e.face1Plane >= 0 && e.face1Plane < np && e.face2Plane >= 0 && e.face2Plane < np)
            draw = m.facing[e.face1Plane] != m.facing[e.face2Plane];
        if (draw)
            GlDrawSegment(m.vertices[e.end2], m.vertices[e.end1], 0);
    }
    glDisable(GL_POLYGON_OFFSET_LINE);
}

bool GlContextCurrent()
{
    return glXGetCurrentContext() != nullptr;
}

void InstallModelDisplayLists()
{
    static ViewDisplayListBuilder builder;
    ModelDisplayBuilder() = &builder;
}
