#pragma once
// The conversion between the 2-D drawing ("#1524", view "2d") and the 3-D design ("#1523", view
// "3d") of a flue project: the empty design of the other kind is loaded from the sub-project
// models, every item is made again with the same id and catalogue choice, the joints between the
// standard elements are made again with the same matrices and the accessories hung on again; then
// the old design goes (or, when an element could not be made, the new one goes and the old one
// stays).

#include <functional>
#include <string>

class SolarDoc;
class TovraDoc;
struct RunContext;

// What the window layer does with the design tabs. A tab is found by its sub-project (never by
// its caption). Every member may be empty (no windows).
struct ConversionWindows {
    // The position of the sub-project's tab in the document's inner tab window, -1 without one.
    std::function<int(SolarDoc*)> tabIndexOf;
    // Removes the tab of the sub-project (called just before the sub-project is destroyed).
    std::function<void(SolarDoc*)> removeTab;
    // Makes the sub-project's tab the active one.
    std::function<void(SolarDoc*)> activateTab;
    // Shows a message (language text 1739 with caption text 9 after an exception).
    std::function<void(const std::wstring& text, const std::wstring& caption)> message;
};

enum class ConversionResult {
    NothingDone, // no document, no design sub-project or no model file: the document is unchanged
    Converted,   // the new design replaced the old one (or both remain when the old one is first)
    Failed,      // an element could not be made: the new design was removed, the old one stays
};

// The model file of the other kind for sub-project source: appFolder + "Data/SubPrjModels/" + type
// key + "/3d.tovra" from a 2-D drawing, "/2d.tovra" from a 3-D design, "" otherwise.
std::wstring ConversionModelPath(const SolarDoc& source, const std::wstring& appFolder);

// Converts the current sub-project of doc, with the models of the context's program folder. The
// current table of the context's catalogue is "elements" while the items are made and is given
// back as it was, whatever happens.
ConversionResult ConvertDesign(TovraDoc& doc, const ConversionWindows& windows, const RunContext& context);
