#pragma once
// Pictures and reports of the results window: the folder they go to (beside the project, never the
// program folder), the chart pictures of a case and the calculation report of a case.

#include <string>
#include <vector>

class SolarDoc;

namespace results
{

// The folder a project's result pictures and reports go to (ending with '/'): the folder holding the
// project file; for a project never saved, where the quote window writes its outputs (the user's
// documents folder), so a report is written without a save first.
std::wstring ResultOutputFolder(const SolarDoc& sub);
// The project path a report of sub is named after and written beside: the saved project's, else
// one in ResultOutputFolder named as the quote window names its outputs ("<title>.tovra").
std::wstring ReportProjectPath(const SolarDoc& sub);

// One picture of the export: its name (without extension) and the list text of the check-box cells
// ticked for it ("(Qacs_checkbox,QSacsMx_checkbox)").
struct PictureJob {
    std::wstring name;
    std::wstring cells;
};

// The pictures of a solar sub-project; the files of the load groups the plant lacks are deleted
// from folder.
std::vector<PictureJob> SolarPictures(const SolarDoc& sub, const std::wstring& folder);
// The pictures of a duct sub-project (settings "bExportImgMesh" and "bExportImgIsocurve" decide the
// map pictures); the files of a side that is off are deleted from folder.
std::vector<PictureJob> VeltarPictures(SolarDoc& sub, const std::wstring& folder);

} // namespace results
