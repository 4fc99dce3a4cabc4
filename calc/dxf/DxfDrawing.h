#pragma once
// The frame every DXF drawing of the program shares: the file written under a temporary name beside
// its target and put in the target's place only once whole, and the sections around the drawing's
// own blocks and entities (the header, the viewport, the continuous line type, the layers, the
// model-space and paper-space blocks, the end of file).

#include <memory>
#include <string>
#include <vector>

class DL_Dxf;
class DL_WriterA;

// The view a drawing opens with (its active viewport), in drawing units.
struct DxfView {
    const char* name = "*ACTIVE"; // as the drawing spells it
    double centreX = 0;
    double centreY = 0;
    double height = 0;
    double aspect = 1.0;      // width over height
    bool snapAndGrid = false; // snap and grid on
};

// One drawing, written in the order of its sections: Open, BeginBlocks, the drawing's own blocks,
// BeginEntities, its entities, Finish. A drawing that is not finished, or fails, leaves no file of
// its own behind and the target as it was.
class DxfDrawing
{
  public:
    DxfDrawing();
    // Removes the temporary file of a drawing not finished.
    ~DxfDrawing();
    DxfDrawing(const DxfDrawing&) = delete;
    DxfDrawing& operator=(const DxfDrawing&) = delete;

    // Creates the temporary file beside target (a file-system path). False when it cannot be made.
    bool Open(const std::string& target);
    // The header, the tables (the view, the line type "CONTINUOUS", layer "0" then layers, each
    // white and continuous) and the start of the blocks with the model-space and paper-space blocks.
    void BeginBlocks(const DxfView& view, const std::vector<std::string>& layers);
    // Ends the blocks and starts the entities.
    void BeginEntities();
    // Ends the entities and the file, and puts it in place of the target. False, with the
    // temporary file removed and the target untouched, when the file is not whole (nothing or not
    // all of it was written) or cannot be put in place.
    bool Finish();

    DL_Dxf& Dxf() { return *m_dxf; }
    DL_WriterA& Writer() { return *m_writer; }

  private:
    std::unique_ptr<DL_Dxf> m_dxf;
    std::unique_ptr<DL_WriterA> m_writer;
    std::string m_target;
    std::string m_temporary;
};
