/*
 * Writes a DXF file through dxflib. Open creates the temporary file and the writer that all later
 * steps share; BeginBlocks and BeginEntities each end one section and start another, and the
 * caller writes its own blocks and entities in between through Dxf and Writer. Finish closes the
 * file, checks its end and renames it over the target. The order matters, and Open must have
 * succeeded, since the later steps use the writer without testing it.
 */
#include "calc/dxf/DxfDrawing.h"

#include "platform/Files.h"

#include <dl_dxf.h>

#include <cstdio>
#include <fmt/format.h>
#include <random>
#include <utility>

namespace
{

void writeViewport(DL_WriterA& dw, const DxfView& view)
{
    dw.dxfString(0, "TABLE");
    dw.dxfString(2, "VPORT");
    dw.dxfInt(70, 1);
    dw.dxfString(0, "VPORT");
    dw.dxfString(2, view.name);
    dw.dxfInt(70, 0);
    // Its corners, centre, snap base and spacing, grid spacing, direction, target, height, aspect,
    // lens, clipping planes and angles, then its modes.
    const std::pair<int, double> reals[] = {
        {10, 0.0}, {20, 0.0},  {11, 1.0},  {21, 1.0},  {12, view.centreX}, {22, view.centreY}, {13, 0.0},
        {23, 0.0}, {14, 10.0}, {24, 10.0}, {15, 10.0}, {25, 10.0},         {16, 0.0},          {26, 0.0},
        {36, 1.0}, {17, 0.0},  {27, 0.0},  {37, 0.0},  {40, view.height},  {41, view.aspect},  {42, 50.0},
        {43, 0.0}, {44, 0.0},  {50, 0.0},  {51, 0.0}};
    // The pairs are written in array order, each point's x code just before its y code.
    for (const auto& [code, value] : reals)
        dw.dxfReal(code, value);
    const int snapAndGrid = view.snapAndGrid ? 1 : 0;
    const std::pair<int, int> ints[] = {{71, 0},           {72, 100},         {73, 1}, {74, 3},
                                        {75, snapAndGrid}, {76, snapAndGrid}, {77, 0}, {78, 0}};
    for (const auto& [code, value] : ints)
        dw.dxfInt(code, value);
    dw.dxfString(0, "ENDTAB");
}

// Whether the file ends with the end-of-file record: a write that failed on the way (a full disk)
// leaves a file without it.
bool endsWithEof(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char tail[4] = {};
    // A file shorter than four bytes already fails at the seek, so an empty one counts as not
    // whole.
    const bool whole =
        std::fseek(file, -4, SEEK_END) == 0 && std::fread(tail, 1, 4, file) == 4 && std::string(tail, 4) == "EOF\n";
    std::fclose(file);
    return whole;
}

} // namespace

DxfDrawing::DxfDrawing() : m_dxf(std::make_unique<DL_Dxf>()) {}

DxfDrawing::~DxfDrawing()
{
    // A writer still held means that Open succeeded and Finish did not run. Finish releases it, so
    // a finished drawing is not touched here.
    if (m_writer) {
        m_writer->close();
        m_writer.reset();
        std::remove(m_temporary.c_str());
    }
}

bool DxfDrawing::Open(const std::string& target)
{
    // A name of its own, so that two drawings written into one folder at once never share it.
    std::random_device random;
    m_target = target;
    // The random number is written as eight hex digits: 42 gives the ending .0000002A.saving.
    m_temporary = target + fmt::format(".{:08X}.saving", static_cast<unsigned>(random()));
    m_writer.reset(m_dxf->out(m_temporary.c_str(), DL_Codes::AC1009));
    return m_writer != nullptr;
}

void DxfDrawing::BeginBlocks(const DxfView& view, const std::vector<std::string>& layers)
{
    DL_WriterA& dw = *m_writer;
    m_dxf->writeHeader(dw);
    // writeHeader leaves its section open, so it is ended here before the tables start.
    dw.sectionEnd();
    dw.sectionTables();
    writeViewport(dw, view);
    dw.dxfString(0, "TABLE");
    dw.dxfString(2, "LTYPE");
    dw.dxfInt(70, 1);
    m_dxf->writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    dw.dxfString(0, "ENDTAB");
    dw.dxfString(0, "TABLE");
    dw.dxfString(2, "LAYER");
    // One more than the caller's layers, for layer "0": three layers give 4.
    dw.dxfInt(70, static_cast<int>(layers.size()) + 1);
    const DL_Attributes layerAttributes("", 7, 1, "CONTINUOUS", 1.0);
    m_dxf->writeLayer(dw, DL_LayerData("0", 0), layerAttributes);
    for (const std::string& layer : layers)
        m_dxf->writeLayer(dw, DL_LayerData(layer, 0), layerAttributes);
    dw.dxfString(0, "ENDTAB");
    dw.sectionEnd();
    dw.sectionBlocks();
    // The section stays open after these two, ready for the caller's blocks, until BeginEntities
    // ends it.
    for (const char* space : {"$MODEL_SPACE", "$PAPER_SPACE"}) {
        m_dxf->writeBlock(dw, DL_BlockData(space, 0, 0.0, 0.0, 0.0));
        m_dxf->writeEndBlock(dw, space);
    }
}

void DxfDrawing::BeginEntities()
{
    m_writer->sectionEnd();
    m_writer->sectionEntities();
}

bool DxfDrawing::Finish()
{
    m_writer->sectionEnd();
    m_writer->dxfEOF();
    // Closing flushes what is still buffered, so it must come before the check of the file's end.
    m_writer->close();
    m_writer.reset();
    std::string error;
    // The rename is tried only once the end record is found, so a cut-off file never replaces the
    // target.
    if (endsWithEof(m_temporary) && platform::DurableRename(m_temporary, m_target, error))
        return true;
    std::remove(m_temporary.c_str());
    return false;
}
