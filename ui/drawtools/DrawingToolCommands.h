#pragma once
// The drawing and folder tools of the main frame's menu, each a command of its own: the DXF
// export of the current sub-project, the conversion of a folder of DXF drawings, the template
// order of a folder of documents and the check of the catalogue's element models. The tools
// themselves are in model/; here are their dialogs, the busy cursor, the progress on the status
// bar and the message each ends with.

#include "document/project/RunContext.h"
#include "ui/drawtools/model/DrawingTools.h"
#include "ui/frame/FormPage.h"

#include <functional>

namespace drawtoolsui
{

// Exports the current sub-project's drawing of the context's document: the module's option page
// (askPage), the save dialog, the file, then the message that says how it went.
void ExportDxf(const AskFormPage& askPage, const RunContext& context);

// Converts every DXF drawing of a folder the user picks (the last one, a setting of the context,
// offered first), on a thread of its own with a window of its progress and "Annulla"; the main
// window stays live meanwhile. Asked again while one runs, the running one is shown.
void DxfFolderToCollada(const RunContext& context);

// Puts every document of a folder the user picks into template order.
void OrderTemplateFolder(const RunContext& context);

// Checks every element model of the context's catalogue on the current sub-project of its
// document, shown where viewOf says (the design view of that sub-project, which lies above this
// folder).
void RunModelCheck(const std::function<ModelCheckHooks(SolarDoc&)>& viewOf, const RunContext& context);

} // namespace drawtoolsui
