#pragma once
// Small model files written by hand for the reader and cache tests.

#include "core/HullProgram.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "document/DocumentTestSupport.h"
#include "document/model/Model.h"
#include "document/model/ModelLoader.h"
#include "document/project/Hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace modeltest
{

using doctest::ExpectVecNear;

struct Segment {
    double x1, y1, z1, x2, y2, z2;
};
struct DaeLayer {
    std::string id; // geometry id, e.g. "line-N_1_" or "line-0"
    std::vector<Segment> segments;
};

// How a drawing's segments are put into lines elements: one element holding all the segments of
// a layer (as the DXF conversion writes them), or one element per segment (older drawings).
enum class DaeLines { PerLayer, PerSegment };

// A COLLADA 1.5 line drawing: one geometry per layer, its segments in lines elements as layout
// says; unit millimetre unless told.
inline std::string DaeDocument(const std::vector<DaeLayer>& layers, const std::string& unit = "0.001",
                               DaeLines layout = DaeLines::PerLayer)
{
    std::string geometries, nodes;
    for (const DaeLayer& layer : layers) {
        const std::string& n = layer.id;
        std::string values;
        for (const Segment& s : layer.segments)
            for (double v : {s.x1, s.y1, s.z1, s.x2, s.y2, s.z2})
                values += std::to_string(v) + " ";
        geometries += "<geometry id=\"" + n + "\"><mesh><source id=\"" + n + "-position\"><float_array id=\"" + n +
                      "-position-array\" count=\"" + std::to_string(6 * layer.segments.size()) + "\">" + values +
                      "</float_array><technique_common><accessor count=\"" + std::to_string(2 * layer.segments.size()) +
                      "\" source=\"#" + n +
                      "-position-array\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
                      "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source>"
                      "<vertices id=\"" +
                      n + "-vertices\"><input semantic=\"POSITION\" source=\"#" + n + "-position\"/></vertices>";
        const std::string input = "<input offset=\"0\" semantic=\"VERTEX\" source=\"#" + n + "-vertices\"/>";
        if (layout == DaeLines::PerSegment) {
            for (size_t j = 0; j < layer.segments.size(); ++j)
                geometries += "<lines count=\"1\">" + input + "<p>" + std::to_string(2 * j) + " " +
                              std::to_string(2 * j + 1) + "</p></lines>";
        } else if (!layer.segments.empty()) {
            std::string p;
            for (size_t j = 0; j < 2 * layer.segments.size(); ++j)
                p += (j ? " " : "") + std::to_string(j);
            geometries +=
                "<lines count=\"" + std::to_string(layer.segments.size()) + "\">" + input + "<p>" + p + "</p></lines>";
        }
        geometries += "</mesh></geometry>";
        nodes += "<node id=\"" + n + "-scene\" name=\"" + n + "-scene\"><instance_geometry url=\"#" + n + "\"/></node>";
    }
    std::string unitElement = unit.empty() ? "" : "<unit meter=\"" + unit + "\" name=\"millimeter\"/>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\"><asset>" +
           unitElement + "<up_axis>Z_UP</up_axis></asset><library_geometries>" + geometries +
           "</library_geometries><library_visual_scenes><visual_scene id=\"scene\" name=\"scene\">" + nodes +
           "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#scene\"/></scene>"
           "</COLLADA>\n";
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Temporary program folder with a log, the texts the model loader shows, an empty cache and no
// hull program (no hull is made).
struct ModelFixture : doctest::DocumentFixture {
    void SetUp() override
    {
        DocumentFixture::SetUp();
        ASSERT_TRUE(OpenLogFileNamed(app.folder() + L"models.log"));
        LanguageStrings().assign(1600, std::wstring());
        LanguageStrings()[845] = L"Cannot load the model '%s'.";
        LanguageStrings()[1236] = L"Generico";
        ModelCache().clear();
        m_savedQhull = QhullProgram();
        QhullProgram() = (app.path() / "no-hull-program").string();
        QuietModelLoad() = 0;
    }
    void TearDown() override
    {
        ModelCache().clear();
        QhullProgram() = m_savedQhull;
        LanguageStrings().clear();
        CloseLogFile();
        DocumentFixture::TearDown();
    }
    std::filesystem::path Manufacturers() const { return app.path() / "Data" / "Manufacturers"; }
    std::wstring File(const std::string& relative) const { return (app.path() / relative).wstring(); }
    std::string LogText() const
    {
        std::ifstream in(app.path() / "models.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string m_savedQhull;
};

} // namespace modeltest
