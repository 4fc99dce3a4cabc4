// The VRML reader: a token scan of the fields the makers' files hold (not a VRML parser). One shape
// per "Transform"; marker tetrahedra coloured by node number become node frames and leave the
// geometry; the remaining shapes are merged into one model.

#include "core/FileUtils.h"
#include "core/Strings.h"
#include "document/model/Model.h"
#include "document/model/ModelReaders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fmt/xchar.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Has to be at least the number of palette entries: those 15 give node numbers 0 to 14, and
// isMarker uses the number as an index into frames without a further test.
constexpr int kNodeSlots = 16;

// The lists of one "Transform". coordIndices and normalIndices hold three entries per triangle,
// with the file's -1 dropped; colourIndices holds one per triangle. All count from 0 within this
// shape until ReadVrmlModel adds the bases of the merged arrays.
struct VrmlShape {
    std::vector<Vec3> coordinates;
    std::vector<Vec3> normals;
    std::vector<Vec4> colours;
    std::vector<int> coordIndices;
    std::vector<int> normalIndices;
    std::vector<int> colourIndices;
    // Opacity, 1 minus the file's transparency. Colours copy it while their list is read, so a
    // later "transparency" no longer reaches them; the grey of an uncoloured shape takes it at the
    // merge.
    float alpha = 1.0f;
    int kind = MaterialNone;
};

// Palette of the node markers, node number = position (single-precision values of the texts).
const std::array<std::array<float, 3>, 15> kPalette = {{
    {0, 0, 0},
    {1, 0, 0},
    {0, 1, 0},
    {1, 1, 0},
    {0, 0, 1},
    {1, 0, 1},
    {0, 1, 1},
    {1, 1, 1},
    {0.909804f, 0.443137f, 0.031373f},
    {0.501961f, 0.501961f, 0.501961f},
    {1, 0.752941f, 0.752941f},
    {0.996078f, 0.870588f, 0.760784f},
    {1, 1, 0.752941f},
    {0.752941f, 1, 0.752941f},
    {0.752941f, 1, 1},
}};

// Scans the text once from front to back; m_pos never goes back, so Parse is called once per
// loader. The public members are its result and are complete only after Parse has returned true:
// shapes without the markers, and the frames taken from the markers.
class VrmlLoader
{
  public:
    VrmlLoader(std::string text, std::wstring path) : m_text(std::move(text)), m_path(std::move(path)) {}

    bool Parse(std::wstring& error);
    std::vector<std::unique_ptr<VrmlShape>> shapes;
    // Indexed by node number, the marker colour's position in kPalette. A number without a marker
    // keeps the default Matrice.
    std::array<Matrice, kNodeSlots> frames{};
    // Highest node number found plus 1, or 0 when the file has no marker.
    int slots = 0;

  private:
    bool next();
    bool fail(std::wstring& error, const std::wstring& why);
    bool openList(std::wstring& error, const char* field);
    bool readVectors(std::vector<Vec3>& out, std::wstring& error, const char* field);
    bool readFaces(std::vector<int>& out, std::wstring& error, const char* field);
    bool isMarker(const VrmlShape& shape);

    std::string m_text;
    std::wstring m_path;
    size_t m_pos = 0;
    std::string m_token;
};

// Returns false in every case, so that a caller can set the error and leave in one statement.
bool VrmlLoader::fail(std::wstring& error, const std::wstring& why)
{
    error = L"the VRML file " + m_path + L": " + why;
    return false;
}

// Skips separators (signed bytes up to ',' and every byte of 128 or more), then takes the run of
// bytes above the blank.
bool VrmlLoader::next()
{
    // The bound 44 lies just below '-', '.' and the digits, so negative numbers and fractions keep
    // their first character, while blanks, quotes, '#' and commas are dropped. A zero byte ends
    // the scan for good, since m_pos stays on it.
    while (m_pos < m_text.size() && static_cast<signed char>(m_text[m_pos]) <= 44) {
        if (m_text[m_pos] == 0)
            return false;
        ++m_pos;
    }
    if (m_pos >= m_text.size())
        return false;
    const size_t start = m_pos;
    // The run takes at least one byte, because the skip stopped on one above 44; m_token[0] can
    // therefore be read after each successful call. A comma directly after a number stays in the
    // token ("0.5,"), where strtof and strtol stop at it.
    while (m_pos < m_text.size() && static_cast<signed char>(m_text[m_pos]) > 32)
        ++m_pos;
    m_token = m_text.substr(start, m_pos - start);
    return true;
}

// Passes over whatever stands between the field and its list. For "coord Coordinate { point [" it
// drops three words and leaves the scan behind the bracket. A repeated field name inside that
// stretch is swallowed too and does not start a second list.
bool VrmlLoader::openList(std::wstring& error, const char* field)
{
    while (next())
        if (m_token[0] == '[')
            return true;
    return fail(error, fmt::format(L"the list of \"{}\" has no '['", Utf8ToWide(field)));
}

// Appends to out, so a second list of the same field in one shape extends the first. An empty list
// is accepted and adds nothing.
bool VrmlLoader::readVectors(std::vector<Vec3>& out, std::wstring& error, const char* field)
{
    if (!openList(error, field))
        return false;
    for (;;) {
        float v[3];
        for (int k = 0; k < 3; ++k) {
            if (!next())
                return fail(error, fmt::format(L"the list of \"{}\" ends without ']'", Utf8ToWide(field)));
            // The closing bracket counts only where a new triple would begin: "1 2 3 ]" gives one
            // vector, "1 2 3 4 ]" is refused at k = 1.
            if (m_token[0] == ']') {
                if (k != 0)
                    return fail(error, fmt::format(L"the list of \"{}\" ends inside a triple", Utf8ToWide(field)));
                return true;
            }
            v[k] = std::strtof(m_token.c_str(), nullptr);
        }
        out.emplace_back(v[0], v[1], v[2]);
    }
}

// Triangles written as three indices and -1.
bool VrmlLoader::readFaces(std::vector<int>& out, std::wstring& error, const char* field)
{
    if (!openList(error, field))
        return false;
    // Corners since the last -1. They reach out only as a complete triangle, which keeps the
    // length of out a multiple of 3: "0 1 2 -1 2 3 0 -1" appends 0 1 2 2 3 0, and "0 1 2 3 -1" is
    // refused.
    std::vector<int> face;
    for (;;) {
        if (!next())
            return fail(error, fmt::format(L"the list of \"{}\" ends without ']'", Utf8ToWide(field)));
        if (m_token[0] == ']')
            break;
        const long value = std::strtol(m_token.c_str(), nullptr, 10);
        if (value == -1) {
            if (face.size() != 3)
                return fail(error, fmt::format(L"\"{}\" has a face of {} corners (triangles only)", Utf8ToWide(field),
                                               static_cast<int>(face.size())));
            out.insert(out.end(), face.begin(), face.end());
            // The upper bound keeps the value well inside int, for the cast here and for the base
            // added at the merge.
            face.clear();
        } else if (value < 0 || value > 100000000) {
            return fail(error, fmt::format(L"\"{}\" holds the index {}", Utf8ToWide(field), value));
        } else {
            face.push_back(static_cast<int>(value));
        }
    }
    // The -1 after the last face may be missing, so a remainder of three corners is still taken.
    if (!face.empty()) {
        if (face.size() != 3)
            return fail(error, fmt::format(L"\"{}\" has a face of {} corners (triangles only)", Utf8ToWide(field),
                                           static_cast<int>(face.size())));
        out.insert(out.end(), face.begin(), face.end());
    }
    return true;
}

// Each known field name is matched exactly, case included, and its branch consumes the data behind
// it; other words are passed over. Fields go to the shape of the latest "Transform", since nesting
// is not followed. Markers are taken out last, when every list of a shape is known.
bool VrmlLoader::Parse(std::wstring& error)
{
    VrmlShape* current = nullptr;
    auto needShape = [&](const char* field) {
        if (current)
            return true;
        fail(error, fmt::format(L"\"{}\" comes before the first \"Transform\"", Utf8ToWide(field)));
        return false;
    };
    while (next()) {
        // A reference to m_token, so it changes with the next read. The comparisons below all
        // happen before a branch reads on.
        const std::string& t = m_token;
        if (t == "Transform") {
            shapes.push_back(std::make_unique<VrmlShape>());
            current = shapes.back().get();
        } else if (t == "material") {
            if (!needShape("material"))
                return false;
            // A file that ends here is not refused: the loop stops and the shapes read so far are
            // used.
            if (!next())
                break;
            std::string word = m_token;
            std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
            static const char* const names[] = {"glass", "wood", "fire", "ceramica", "nero", "marmovenaturenere"};
            // The kind is the position in names plus 1, so "wood" gives 2; the order of names must
            // follow the material constants. An unknown word leaves the kind as it was.
            for (int k = 0; k < 6; ++k)
                if (word == names[k])
                    current->kind = k + 1;
        } else if (t == "transparency") {
            if (!needShape("transparency"))
                return false;
            if (!next())
                break;
            current->alpha = 1.0f - std::strtof(m_token.c_str(), nullptr);
        } else if (t == "coord") {
            if (!needShape("coord") || !readVectors(current->coordinates, error, "coord"))
                return false;
        } else if (t == "normal") {
            if (!needShape("normal"))
                return false;
            std::vector<Vec3> read;
            if (!readVectors(read, error, "normal"))
                return false;
            for (Vec3& n : read) {
                n.Normalize();
                current->normals.push_back(n);
            }
        } else if (t == "color") {
            if (!needShape("color"))
                return false;
            std::vector<Vec3> read;
            if (!readVectors(read, error, "color"))
                return false;
            for (const Vec3& c : read)
                current->colours.emplace_back(c.x, c.y, c.z, current->alpha);
        } else if (t == "texCoord") {
            // Texture coordinates of the file have no corner indices: they are passed over and
            // generated instead.
            if (!openList(error, "texCoord"))
                return false;
            // Unlike the other lists, this one may end with the file without being refused, as
            // nothing is kept from it.
            while (next() && m_token[0] != ']') {
            }
        } else if (t == "coordIndex") {
            if (!needShape("coordIndex") || !readFaces(current->coordIndices, error, "coordIndex"))
                return false;
        } else if (t == "normalIndex") {
            if (!needShape("normalIndex") || !readFaces(current->normalIndices, error, "normalIndex"))
                return false;
        } else if (t == "colorIndex") {
            if (!needShape("colorIndex") || !openList(error, "colorIndex"))
                return false;
            for (;;) {
                if (!next())
                    return fail(error, L"the list of \"colorIndex\" ends without ']'");
                if (m_token[0] == ']')
                    break;
                const long value = std::strtol(m_token.c_str(), nullptr, 10);
                // Separators are dropped without counting, because each triangle has one colour
                // index; ReadVrmlModel later compares the total with the number of triangles.
                if (value == -1)
                    continue;
                if (value < 0 || value > 100000000)
                    return fail(error, fmt::format(L"\"colorIndex\" holds the index {}", value));
                current->colourIndices.push_back(static_cast<int>(value));
            }
        }
    }
    // Markers become node frames and leave the geometry.
    shapes.erase(std::remove_if(shapes.begin(), shapes.end(), [&](const auto& s) { return isMarker(*s); }),
                 shapes.end());
    return true;
}

// Tests for a tetrahedron of four triangles in one opaque palette colour, with edges of 30, 50 and
// 25 mm meeting in one corner. On success it also stores the frame, so the call is more than a
// test: a later marker of the same colour replaces the earlier frame.
bool VrmlLoader::isMarker(const VrmlShape& shape)
{
    if (shape.coordinates.size() != 4 || shape.colours.size() != 1 || shape.coordIndices.size() != 12 ||
        shape.colourIndices.size() != 4)
        return false;
    const Vec4& c = shape.colours[0];
    int number = -1;
    for (size_t k = 0; k < kPalette.size(); ++k)
        if (static_cast<float>(c.x) == kPalette[k][0] && static_cast<float>(c.y) == kPalette[k][1] &&
            static_cast<float>(c.z) == kPalette[k][2] && c.w == 1.0) {
            number = static_cast<int>(k);
            break;
        }
    if (number < 0)
        return false;
    // Edge kinds: 1 X (30 mm), 2 Y (50 mm), 3 Z (25 mm).
    int kind[4][4] = {};
    // Both ends are counted for each ordered pair, so a matching edge adds 2 to each of its
    // corners. The corner where all three meet reaches 6; the others stay at 2, as the remaining
    // edges of a right-angled marker (about 58, 56 and 39 mm) match no length.
    int count[4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (i == j)
                continue;
            // Coordinates are in metres, compared here in millimetres. A squared difference below
            // 0.1 allows about 0.3 mm either way.
            const float d = static_cast<float>(Length(shape.coordinates[i] - shape.coordinates[j]) * 1000.0);
            int k = 0;
            if ((d - 50) * (d - 50) < 0.1f)
                k = 2;
            else if ((d - 25) * (d - 25) < 0.1f)
                k = 3;
            else if ((d - 30) * (d - 30) < 0.1f)
                k = 1;
            if (k) {
                kind[i][j] = k;
                ++count[i];
                ++count[j];
            }
        }
    int corner = -1;
    for (int i = 0; i < 4 && corner < 0; ++i)
        if (count[i] == 6)
            corner = i;
    if (corner < 0)
        return false;
    // Indexed by edge kind, entry 0 unused. The lengths tell the axes apart, so the order of the
    // vertices in the file does not matter; two edges of one kind leave another kind at -1 and the
    // shape stays geometry.
    int axis[4] = {-1, -1, -1, -1};
    for (int j = 0; j < 4; ++j)
        if (kind[corner][j] && axis[kind[corner][j]] < 0)
            axis[kind[corner][j]] = j;
    if (axis[1] < 0 || axis[2] < 0 || axis[3] < 0)
        return false;
    const Vec3 o = shape.coordinates[corner];
    Vec3 x = shape.coordinates[axis[1]] - o, y = shape.coordinates[axis[2]] - o, z = shape.coordinates[axis[3]] - o;
    x.Normalize();
    y.Normalize();
    z.Normalize();
    frames[number] = Matrice::Set(x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z, o.x, o.y, o.z);
    slots = std::max(slots, number + 1);
    return true;
}

bool checkIndices(const std::vector<int>& indices, size_t size)
{
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= size)
            return false;
    return true;
}

} // namespace

// Checks all shapes before it touches the model, so a refused file leaves the model as it came in.
bool ReadVrmlModel(Model& model, const std::wstring& path, std::wstring& error)
{
    std::string text;
    if (!ReadFileToStringA(text, path)) {
        error = L"the VRML file " + path + L" cannot be read";
        return false;
    }
    VrmlLoader loader(std::move(text), path);
    if (!loader.Parse(error))
        return false;

    // Every index must lie in its shape's list, and the index lists must be complete.
    bool allNormals = true;
    for (size_t s = 0; s < loader.shapes.size(); ++s) {
        const VrmlShape& shape = *loader.shapes[s];
        const size_t triangles = shape.coordIndices.size() / 3;
        auto refuse = [&](const wchar_t* why) {
            // The number counts the shapes left after the markers are gone: with a marker as first
            // "Transform", the third one is reported as shape 2.
            error = fmt::format(L"the VRML file {}, shape {}: {}", path, static_cast<int>(s + 1), why);
            return false;
        };
        if (!checkIndices(shape.coordIndices, shape.coordinates.size()))
            return refuse(L"a coordinate index lies outside its coordinates");
        if (!checkIndices(shape.normalIndices, shape.normals.size()))
            return refuse(L"a normal index lies outside its normals");
        if (!checkIndices(shape.colourIndices, shape.colours.size()))
            return refuse(L"a colour index lies outside its colours");
        if (!shape.normalIndices.empty() && shape.normalIndices.size() != shape.coordIndices.size())
            return refuse(L"the normal indices do not match the coordinate indices");
        if (!shape.colourIndices.empty() && shape.colourIndices.size() != triangles)
            return refuse(L"the colour indices do not match the triangles");
        // One shape with triangles but no normal indices is enough to drop the normals of the
        // whole file.
        if (triangles && shape.normalIndices.empty())
            allNormals = false;
    }

    // Gaps are added too, so that a node's position stays its number: markers 0 and 2 give three
    // nodes, the middle one with the default frame.
    for (int slot = 0; slot < loader.slots; ++slot)
        model.AddNode(loader.frames[slot]);

    model.faceCount = 0;
    for (const auto& shapePtr : loader.shapes) {
        const VrmlShape& shape = *shapePtr;
        // The bases are taken before this shape's entries are appended. After a first shape of 8
        // vertices, index 3 of the second becomes 11.
        const int vertexBase = static_cast<int>(model.vertices.size());
        const int normalBase = static_cast<int>(model.normals.size());
        int colourBase = static_cast<int>(model.materialColors.size());
        const size_t triangles = shape.coordIndices.size() / 3;
        // One kind per colour keeps materialKinds parallel to materialColors.
        for (size_t k = 0; k < shape.colours.size(); ++k)
            model.materialKinds.push_back(shape.kind);
        model.materialColors.insert(model.materialColors.end(), shape.colours.begin(), shape.colours.end());
        for (int i : shape.coordIndices)
            model.vertexIndices.push_back(i + vertexBase);
        if (allNormals)
            for (int i : shape.normalIndices)
                model.normalIndices.push_back(i + normalBase);
        if (shape.colourIndices.empty() && triangles) {
            // A shape without colours is drawn in a neutral grey, so every triangle has a material.
            colourBase = static_cast<int>(model.materialColors.size());
            // The base is taken anew above, since a shape may list colours without using them and
            // the grey then stands behind those.
            model.materialColors.emplace_back(0.8, 0.8, 0.8, shape.alpha);
            model.materialKinds.push_back(shape.kind);
            model.faceMaterials.insert(model.faceMaterials.end(), triangles, colourBase);
        } else {
            for (int i : shape.colourIndices)
                model.faceMaterials.push_back(i + colourBase);
        }
        model.vertices.insert(model.vertices.end(), shape.coordinates.begin(), shape.coordinates.end());
        if (allNormals)
            model.normals.insert(model.normals.end(), shape.normals.begin(), shape.normals.end());
        model.faceCount += static_cast<unsigned>(triangles);
    }
    // Normals are computed for all when some shapes have none.
    if (!allNormals) {
        model.normals.clear();
        model.normalIndices.clear();
    }
    // Run after the merge, so that they work on the arrays of all shapes together.
    model.ComputeNormals();
    model.ComputeTexCoords();
    model.ComputePlanes();
    model.ComputeEdges();
    model.ComputeBoundingBox();
    return true;
}
