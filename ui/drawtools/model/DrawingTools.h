#pragma once
// The drawing and folder tools of the main frame, without windows: the DXF export of the current
// sub-project's drawing, the conversion of every DXF drawing of a folder into a COLLADA line
// model, the template order of every document of a folder and the check that every catalogue
// element's model loads. The frame supplies the dialogs and the status bar through small hooks and
// shows the message each tool ends with (a language text id, formatted as the tool says).

#include <functional>
#include <memory>
#include <string>

class CommonDb;
class SolarDoc;
class TovraDoc;
class Vars;

// ---------------------------------------------------------------- folder choice

// The folder a folder tool works in: the last one (setting settingKey of settings) when it still
// exists and askReuse (text 1532 with the folder) says yes; else chooseFolder (title text 1528; ""
// when cancelled), which is then stored in the setting. "" ends the tool.
std::wstring ChooseToolFolder(const std::wstring& settingKey, const std::function<bool(const std::wstring&)>& askReuse,
                              const std::function<std::wstring()>& chooseFolder, Vars& settings);

// Progress of a folder tool: the status text and the percentage (0..100); -1 when the run has
// ended (progress display removed, status "Ready").
using ToolProgress = std::function<void(const std::wstring& text, int percent)>;

// ---------------------------------------------------------------- DXF export

struct DxfExportHooks {
    // The option wizard of the module (page name type key + "_DxfOption") for sub; true when it
    // ended with Finish. Called only when "Data/Gui/" + type key + "_DxfOption.xml" exists.
    std::function<bool(SolarDoc& sub, const std::wstring& pageName)> runOptions;
    // The save dialog: initial folder and file name given; the full path chosen, "" when
    // cancelled. The file is written to exactly that path (never to the current folder).
    std::function<std::wstring(const std::wstring& folder, const std::wstring& name)> chooseFile;
};

struct DxfExportResult {
    enum Outcome { Refused, Cancelled, Written, WrittenWithWarning, Failed } outcome = Cancelled;
    int textId = 0;    // message to show: 1737 refused, 213 written, 10129 warning, 214 failed, 0 none
    std::wstring path; // the file written
    // A refusal no language text says on its own (a number of the duct the sheet cannot take, named
    // by its page and row): the sentence to show instead of textId.
    std::wstring refusal;
};

// The DXF export of doc's current sub-project (drawing of its 2-D sibling "#1524" for the flue
// modules, the developed duct for the duct module). The module's option page is looked for under
// appFolder. The developed duct takes its perforated length, socket and cut angle from its duct into
// the sub-project: one the duct holds that is no number read whole, or outside its range, refuses
// the export (refusal says which, by page and row), and nothing is copied or written.
DxfExportResult ExportDrawing(TovraDoc& doc, const DxfExportHooks& hooks, const std::wstring& appFolder);

// The message box a tool ends with: language texts of the message and the caption and the box's
// flags (core/UiServices.h). textId 0 and no text: nothing is shown.
struct ToolNotice {
    int textId = 0;
    int captionId = 0;
    int flags = 0;
    std::wstring text; // the sentence itself where no language text says it ("" otherwise)
};

// What an ended DXF export tells the user: a refused export and a file written with a warning
// warn (a refusal with its own sentence says that sentence), a written file informs, a failed
// export is an error; a cancelled one says nothing.
ToolNotice DxfExportNotice(const DxfExportResult& result);

// ---------------------------------------------------------------- DXF drawings to COLLADA

struct FolderRun {
    int done = 0;   // converted (or saved) files
    int failed = 0; // errors (or unchanged files)
    int textId = 0; // 1529 (formatted with done) or 1530 (with done and failed)
    bool cancelled = false; // the run was ended before its last file
    std::wstring Message() const;
};

// Converts every "*.dxf" of folder into the COLLADA model beside it, skipping a drawing whose
// model is newer, each as the converter tool converts it (assembly/DxfConversion.h: written under
// a temporary name, read back as it streams, then put in place): converted counts the models put
// in place. Failures are logged with the file name ("Error DXF->DAE : <model>, create DAE" or
// ", Load DAE" with why) and counted; the run never stops on a bad file. cancelled (when given) is
// asked as the run goes: once it says true the run ends (cancelled set), the drawing being
// converted leaving no model, and the files after it untouched.
FolderRun ConvertDxfFolder(const std::wstring& folder, const ToolProgress& progress,
                           const std::function<bool()>& cancelled = {});

// The folder conversion as the window runs it: on a thread of its own, so that the window stays
// live; progress is called on that thread, and ended too once the run has ended and the memory it
// took is given back to the system (the process keeps none of it). Destroying it cancels the run
// and waits for its end.
class DxfFolderConversion
{
  public:
    DxfFolderConversion(const std::wstring& folder, ToolProgress progress, std::function<void()> ended = {});
    ~DxfFolderConversion();
    DxfFolderConversion(const DxfFolderConversion&) = delete;
    DxfFolderConversion& operator=(const DxfFolderConversion&) = delete;

    // Asks the run to end as soon as it can (ConvertDxfFolder's cancelled).
    void Cancel();
    // Waits for the run's end and gives its outcome.
    FolderRun Wait();

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

// ---------------------------------------------------------------- template order

struct TemplateHooks {
    // Opens the document at path (null when it cannot be opened).
    std::function<TovraDoc*(const std::wstring& path)> open;
    // Closes a document opened by open.
    std::function<void(TovraDoc*)> close;
};

// Puts the items of every sub-project of every "*.tovra" of folder into template order; a
// document with a change is saved under its own path and counts as saved, any other file (also
// one that did not open) as unchanged.
FolderRun OrderTemplates(const std::wstring& folder, const TemplateHooks& hooks, const ToolProgress& progress);
// The template order of one sub-project; true when its item list changed.
bool ApplyTemplateOrder(SolarDoc& sub);

// ---------------------------------------------------------------- model check

struct ModelCheckHooks {
    // Shows a just-made item in the design view (fit, select, draw); may be empty.
    std::function<void(SolarDoc&, class SolarObject*)> show;
};

// Makes, shows and deletes again one item of every catalogue element that names a model
// ("SOLAR_M3D" in the 3-D design, else "SOLAR_M2D"); failures are logged and counted. The quiet
// load flag is on during the run and the table of catalogue db is "objects" afterwards.
FolderRun CheckModels(SolarDoc& sub, const ModelCheckHooks& hooks, const ToolProgress& progress, CommonDb& db);
