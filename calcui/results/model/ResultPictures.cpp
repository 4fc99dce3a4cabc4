/*
 * Turns a calculated case into picture files and a written report. WriteCaseReport runs the whole
 * path: pictures are drawn into a temporary folder, then MakeReport builds the report with them
 * before the folder goes. SolarPictures and VeltarPictures list the pictures with the check boxes
 * to tick; ExportResultImages ticks them in the window's own grids, refills the results and saves
 * the chart. The ticks, seriesShown and the ticked summary row are thus shared with the window,
 * and the series ticks are put back afterwards. Duct maps go through a solver whose results are
 * swapped while they are drawn.
 */
#include "calcui/results/model/ResultPictures.h"
#include "ui/frame/model/WindowContext.h"

#include "calc/veltar/VeltarDriver.h"
#include "calc/veltar/VeltarSolver.h"
#include "calcui/iso/model/IsoMap.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/results/model/ResultLayouts.h"
#include "calcui/results/model/ResultVars.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/texts/CannotCreateReportFile.h"
#include "core/texts/NoReportFromResults.h"
#include "core/texts/ReportCannotBeWritten.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/CalculationState.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/chart/CairoChartPainter.h"
#include "reports/report/CalcReport.h"
#include "ui/quote/model/QuoteOutputs.h"

#include <filesystem>

namespace results
{

namespace
{

// Empty places in the item list and items without a design object are passed over, and ReadText
// leaves the variables as they are, so counting never changes the project.
int CountGroup(const SolarDoc& sub, const wchar_t* group)
{
    int n = 0;
    for (const SolarObject* item : sub.items)
        if (item && item->object && ReadText(&item->object->vars.Read(), keys::kGroup) == group)
            ++n;
    return n;
}

// Folder and file are joined as plain text, so folder must already end with its separator.
void Delete(const std::wstring& folder, const std::wstring& file)
{
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(folder + file), ec); // absent or locked: ignored
}

// The size test comes first because the subtraction would wrap round for a text shorter than end.
bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::wstring ResultOutputFolder(const SolarDoc& sub)
{
    if (!sub.owner || sub.owner->filePath.empty())
        return quoteui::QuoteOutputFolder(sub);
    const std::filesystem::path folder = std::filesystem::path(sub.owner->filePath).parent_path();
    std::wstring text = folder.wstring();
    // A bare file name such as "villa.tovra" has no parent path; "." makes the result "./" instead
    // of "/", which would be the root of the drive.
    if (text.empty())
        text = L".";
    return text + L"/";
}

std::wstring ReportProjectPath(const SolarDoc& sub)
{
    if (sub.owner && !sub.owner->filePath.empty())
        return sub.owner->filePath;
    // The file named here need not exist: the path serves to give a report its folder and its
    // name.
    return ResultOutputFolder(sub) + quoteui::QuoteOutputBase(sub) + L".tovra";
}

// Gives four pictures for each load group the plant has and four totals in any case, so the list
// holds from 4 to 16 jobs and is never empty. It also has an effect on disk: the pictures of an
// absent group are deleted, so that none from an earlier export is taken for a current one.
std::vector<PictureJob> SolarPictures(const SolarDoc& sub, const std::wstring& folder)
{
    struct Group {
        bool included;
        const wchar_t* tag;
        const wchar_t* suffix;
    };
    const bool dhw = CountGroup(sub, L"LOAD_ACS") > 0;
    // The sum is formed before the comparison, so one object of either group is enough to count as
    // heating.
    const bool heating = CountGroup(sub, L"LOAD_RAT") + CountGroup(sub, L"LOAD_RBT") > 0;
    const bool pool = CountGroup(sub, L"PISCINA") > 0;
    std::vector<PictureJob> jobs;
    for (const Group& g : {Group{dhw, L"ACS", L"acs"}, Group{heating, L"RIS", L"ris"}, Group{pool, L"PSC", L"psc"}}) {
        const std::wstring tag = g.tag, s = g.suffix;
        // The suffix goes into both the file name and the cell ids. With tag ACS and suffix acs
        // the second entry becomes the picture "IMG_ACS_Qacs_QSacsMx" with the cells
        // "(Qacs_checkbox,QSacsMx_checkbox)". The ids must match those of the grids, as a cell
        // that is not found is simply not ticked.
        const PictureJob four[] = {
            {L"IMG_" + tag + L"_F" + s, L"(F" + s + L"_checkbox)"},
            {L"IMG_" + tag + L"_Q" + s + L"_QS" + s + L"Mx", L"(Q" + s + L"_checkbox,QS" + s + L"Mx_checkbox)"},
            {L"IMG_" + tag + L"_FPrimRinn" + s, L"(FPrimRinn" + s + L"_checkbox)"},
            {L"IMG_" + tag + L"_Q" + s + L"_QPrimRinn" + s, L"(Q" + s + L"_checkbox,QPrimRinn" + s + L"_checkbox)"},
        };
        for (const PictureJob& job : four) {
            if (g.included)
                jobs.push_back(job);
            else
                Delete(folder, job.name + L".dib");
        }
    }
    jobs.push_back({L"IMG_TOT_F", L"(F_checkbox)"});
    jobs.push_back({L"IMG_TOT_Qp_QsMax", L"(Qp_checkbox,QsMax_checkbox)"});
    jobs.push_back({L"IMG_TOT_FPrimRinnTot", L"(FPrimRinnTot_checkbox)"});
    jobs.push_back({L"IMG_TOT_Qp_QPrimRinnTot", L"(Qp_checkbox,QPrimRinnTot_checkbox)"});
    return jobs;
}

// Lists the pictures of the heating side (RISC) and the cooling side (RAFF), then the velocity
// pictures the two share. With neither side on, the list is empty and ExportResultImages stops
// before it touches the grids.
std::vector<PictureJob> VeltarPictures(SolarDoc& sub, const std::wstring& folder)
{
    const std::wstring calcType = VeltarCaseCalcType(sub, 0);
    const bool heating = VeltarHeating(calcType), cooling = VeltarCooling(calcType);
    // A map is exported for the value 1 alone; any other number turns it off.
    const bool mesh = GetVarInt(ConfigVars(), L"bExportImgMesh", 1) == 1;
    const bool iso = GetVarInt(ConfigVars(), L"bExportImgIsocurve", 1) == 1;
    std::vector<PictureJob> jobs;
    for (const wchar_t* side : {L"RISC", L"RAFF"}) {
        const std::wstring s = side;
        const bool on = s == L"RISC" ? heating : cooling;
        if (on) {
            jobs.push_back({L"IMG_" + s + L"_PST_PTO", L"(" + s + L"_PressSt_checkbox," + s + L"_PressTo_checkbox)"});
            jobs.push_back({L"IMG_" + s + L"_TEMP_EXT", L"(" + s + L"_TempTn_checkbox," + s + L"_TempAi_checkbox," + s +
                                                            L"_TempPe_checkbox," + s + L"_TempTre_checkbox)"});
            if (mesh)
                jobs.push_back({L"IMG_" + s + L"_MESH", L"(" + s + L"_IdOnlymeshJ)"});
            if (iso)
                jobs.push_back({L"IMG_" + s + L"_ISOCURVE", L"(" + s + L"_IdIsocurveJ)"});
        } else {
            // The maps are removed as .dib and as .jpeg, the chart pictures as .dib alone.
            for (const wchar_t* file :
                 {L"_PST_PTO.dib", L"_MESH.dib", L"_MESH.jpeg", L"_ISOCURVE.dib", L"_ISOCURVE.jpeg", L"_TEMP_EXT.dib"})
                Delete(folder, L"IMG_" + s + file);
        }
    }
    // The velocity pictures keep the same two names whichever sides are on; only the ticked curves
    // differ. Whoever looks for these files therefore need not know the calculation type.
    if (heating && cooling) {
        jobs.push_back({L"IMG_RISC_RAFF_VC", L"(RISC_VelocCa_checkbox,RAFF_VelocCa_checkbox)"});
        jobs.push_back({L"IMG_RISC_RAFF_VF", L"(RISC_VelocF1_checkbox,RAFF_VelocF1_checkbox)"});
    } else if (heating) {
        jobs.push_back({L"IMG_RISC_RAFF_VC", L"(RISC_VelocCa_checkbox)"});
        jobs.push_back({L"IMG_RISC_RAFF_VF", L"(RISC_VelocF1_checkbox)"});
    } else if (cooling) {
        jobs.push_back({L"IMG_RISC_RAFF_VC", L"(RAFF_VelocCa_checkbox)"});
        jobs.push_back({L"IMG_RISC_RAFF_VF", L"(RAFF_VelocF1_checkbox)"});
    }
    return jobs;
}

void CalcResultModel::syncSwitches()
{
    // The switches follow the check boxes of the first grid, as a click on each would set them.
    seriesShown.fill(0);
    if (grids.empty())
        return;
    // FindCell goes before GetValue, so a switch whose cell this grid lacks stays off. Where two
    // names lead to the same key, one ticked cell is enough to turn it on.
    for (size_t k = 0; k < SwitchNames().size(); ++k) {
        const auto& [name, key] = SwitchNames()[k];
        if (grids[0]->FindCell(name) && grids[0]->GetValue(name) == L"1" && !seriesShown[size_t(key)])
            seriesShown[size_t(key)] = 1;
    }
}

// Clears the check boxes in all grids, not just in the first one that syncSwitches reads. The
// switches themselves are left alone, so syncSwitches has to run afterwards for the chart to
// follow.
void CalcResultModel::untickSeries()
{
    for (CGridWnd* grid : grids) {
        QuietFill quiet(*grid);
        for (const auto& cell : grid->cells) {
            const std::wstring& id = cell->attributes.texts[GA_ID];
            if (!EndsWith(id, L"_checkbox"))
                continue;
            // A cell bound to a quantity takes its zero as a number, the others as text.
            if (CGridWnd::IsQuantityBound(*cell))
                grid->CellSetFloat(*cell, 0.0f);
            else
                grid->CellSetValue(*cell, L"0");
        }
    }
}

// Lends the solver a private copy of the case results for as long as this object lives. The solver
// then points into this object, so the object must stay at its address and must not outlive the
// solver.
IsoCurveCase::IsoCurveCase(CSolverVeltar& s, int c, const Vars& caseResults) : solver(s), caseIndex(c)
{
    Vars::CopyNonEmptyNames(caseResults, m_results);
    // The old pointer has to be kept before it is replaced, since the destructor gives it back.
    m_saved = solver.m_results;
    solver.m_results = &m_results;
}

IsoCurveCase::~IsoCurveCase()
{
    solver.m_results = m_saved;
}

// Readies the solver of the one ticked case for the map named by a cell id, or returns null when
// there is no map to draw. The caller has to hold the returned object while it draws: dropping it
// gives the solver its former results back.
std::unique_ptr<IsoCurveCase> CalcResultModel::PrepareIsoCurves(const std::wstring& id)
{
    // A map belongs to a single case, so none or several ticked cases give no map.
    const std::vector<int> ticked = TickedCases();
    if (!doc || ticked.size() != 1 || id.size() < 5)
        return nullptr;
    const int c = ticked[0];
    auto& solvers = VeltarSolvers(*doc);
    const Vars* results = ProjectResults(c);
    if (size_t(c) >= solvers.size() || !solvers[size_t(c)] || !results)
        return nullptr;
    auto iso = std::make_unique<IsoCurveCase>(*solvers[size_t(c)], c, *results);
    // The duct side is the first four characters of the id and the last character is passed on as
    // it stands: "RISC_IdIsocurveJ" gives "RISC" and "J". The length test above keeps the two
    // parts from overlapping. When the call fails, the return destroys iso and so restores the
    // solver.
    if (!iso->solver.SetDuctData(id.substr(0, 4), 1, id.substr(id.size() - 1))) {
        WriteLogText(L"CalcResult : the iso-curve map of " + id + L" cannot be made: " + iso->solver.LastError());
        return nullptr;
    }
    return iso;
}

// Returns how many pictures were written, 0 also for a bad case, an empty folder or a view without
// pictures. A picture that fails is left out of the count and does not stop the others.
int CalcResultModel::ExportResultImages(int c, const std::wstring& folder, int width, int height)
{
    if (!doc || folder.empty() || c < 0 || c >= CaseCount())
        return 0;
    std::vector<PictureJob> jobs;
    if (view == ResultsKind::SolarPlant)
        jobs = SolarPictures(*doc, folder);
    else if (view == ResultsKind::AirDucts)
        jobs = VeltarPictures(*doc, folder);
    if (jobs.empty())
        return 0;
    // The pictures are drawn with the window's own grids: the curves the user had ticked come back
    // afterwards, so the window shows them again beside the case of the pictures.
    std::vector<std::pair<CGridWnd*, std::pair<std::wstring, std::wstring>>> ticks;
    // Ticks are remembered by grid and cell id together, since the same id may stand in more than
    // one grid.
    for (CGridWnd* grid : grids)
        for (const auto& cell : grid->cells) {
            const std::wstring& id = cell->attributes.texts[GA_ID];
            if (EndsWith(id, L"_checkbox"))
                ticks.push_back({grid, {id, grid->GetValue(id)}});
        }
    // Rows are numbered from 1 and cases from 0, so case 2 is ticked in row 3. The other rows are
    // cleared because PrepareIsoCurves accepts a single ticked case only.
    if (summary) {
        for (int r = 1; r <= CaseCount(); ++r)
            summary->SetCellValue(r, 1, L"0");
        summary->SetCellValue(c + 1, 1, L"1");
    }
    int written = 0;
    for (const PictureJob& job : jobs) {
        // Starting from no ticks keeps the curves of the user or of the job before out of this
        // picture.
        untickSeries();
        StringArray items;
        if (!SplitList(job.cells, L",)", false, items))
            continue;
        bool isoPicture = false;
        for (const std::wstring& item : items) {
            if (item.find(L"_IdIsocurve") != std::wstring::npos || item.find(L"_IdOnlymesh") != std::wstring::npos) {
                // The map of the duct side, drawn without a window as the map's export draws it.
                isoPicture = true;
                if (const std::unique_ptr<IsoCurveCase> iso = PrepareIsoCurves(item))
                    written += ExportIsoMap(iso->solver, IsoSettingsFor(item), folder + job.name) ? 1 : 0;
                continue;
            }
            // The cell is ticked in every grid that has it, and a grid without it is left as it
            // is.
            for (CGridWnd* grid : grids) {
                QuietFill quiet(*grid);
                if (grid->FindCell(item))
                    grid->SetValue(item, L"1");
            }
        }
        // A map was already written by ExportIsoMap; saving the chart as well would add a picture
        // the job does not ask for.
        if (isoPicture)
            continue;
        // The order matters: the ticks become switches, the results are filled by them, and then
        // the chart is saved.
        syncSwitches();
        FillResults();
        std::wstring error;
        if (chart::SaveChartPicture(chart, width, height, folder + job.name + L".dib", &error))
            ++written;
        else
            WriteLogText(error);
        untickSeries();
    }
    // The job loop ends with the boxes cleared, so the remembered values are written back first;
    // the switches and the results then follow from them.
    for (const auto& [grid, tick] : ticks) {
        QuietFill quiet(*grid);
        grid->SetValue(tick.first, tick.second);
    }
    syncSwitches();
    FillResults();
    return written;
}

// Saves the charts announced by title cells, for the case c alone. Unlike ExportResultImages it
// needs the summary grid, and it leaves the series ticks untouched.
int CalcResultModel::RenderCaseCharts(int c, const std::wstring& folder, int width, int height)
{
    if (!doc || folder.empty() || c < 0 || c >= CaseCount() || !summary)
        return 0;
    for (int r = 1; r <= CaseCount(); ++r)
        summary->SetCellValue(r, 1, L"0");
    summary->SetCellValue(c + 1, 1, L"1");
    int written = 0;
    for (CGridWnd* grid : grids)
        for (const auto& cell : grid->cells) {
            const std::wstring& id = cell->attributes.texts[GA_ID];
            const size_t at = id.rfind(L"_TITLE_");
            // An id such as "GRAPHCALC_TEMP_TITLE_2" passes: it starts with the prefix, and the
            // text after the 7 characters of "_TITLE_" is the number "2". The picture is then
            // named by the part before, "GRAPHCALC_TEMP.dib". The test for npos must come before
            // substr, as npos + 7 would wrap round to a small position.
            if (id.rfind(L"GRAPHCALC_", 0) != 0 || at == std::wstring::npos || !IsDigits(id.substr(at + 7)))
                continue;
            const GraphCalcChart graph = BuildGraphCalc(id);
            if (!graph.valid)
                continue;
            std::wstring error;
            if (chart::SaveChartPicture(graph.data, width, height, folder + id.substr(0, at) + L".dib", &error))
                ++written;
            else
                WriteLogText(error);
        }
    // The ticked case was changed above, so the window's results are filled anew for it.
    FillResults();
    return written;
}

// Writes the report of case c and gives its path. On failure reportPath is empty; error is set
// when the calculation is outdated or the writing fails, but stays as it was when there is no
// document or no such case.
bool CalcResultModel::MakeReport(const std::wstring& reportModel, int c, std::wstring& reportPath, std::wstring& error,
                                 const std::wstring& pictureFolder)
{
    reportPath.clear();
    if (!doc || c < 0 || c >= CaseCount())
        return false;
    // A case of the design before a change would be reported beside the design as it stands.
    if (CalculationOutdated(*doc)) {
        WriteLogText(L"The report " + reportModel + L" was not written: the project changed after its calculation");
        error = GetLanguageString(txt::NoReportFromResults);
        return false;
    }
    // Beside the project, or where the quote window puts its outputs for a project never saved.
    const std::wstring projectPath = ReportProjectPath(*doc);
    // The report's title block carries the header of the project the results belong to.
    // The reason goes to the log as the unattended run words it; the window says it in the
    // program's language: nothing of this case for the template to report, or a file that cannot
    // be written.
    bool refused = false;
    std::wstring why;
    // A project whose header names no code is named by its file, as its offer is and as the
    // unattended report names it from the case file the run wrote ("<project>_<case>"); a project
    // never saved by its name alone (the report adds its description once, after it).
    ProjectInfo header = doc->owner ? doc->owner->info : ProjectInfo();
    // A saved "villa.tovra" gives the code "villa". The file stem also serves when there is no
    // owner, or when a project never saved has no name either; projectPath is then the one
    // ReportProjectPath made up. The header is a copy, so the project keeps its empty code.
    if (header.code.empty())
        header.code = doc->owner && doc->owner->filePath.empty() && !doc->owner->GetName().empty()
                          ? doc->owner->GetName()
                          : std::filesystem::path(projectPath).stem().wstring();
    if (!GeneraRelazioneCalcolo(*doc, WindowContext(), unsigned(c), reportModel, projectPath, nullptr, &header, &why, &refused,
                                &pictureFolder)) {
        WriteLogText(L"The report " + reportModel + L" was not written: " + why);
        // The message counts cases from 1, so case 0 is shown as 1.
        error = refused ? FormatLanguageString(txt::ReportCannotBeWritten, {reportModel, c + 1})
                        : GetLanguageString(txt::CannotCreateReportFile);
        return false;
    }
    // The path is worked out from the same project path and model that the report was written
    // with; a change to one call has to be made in the other.
    reportPath = CalcReportPath(*doc, projectPath, reportModel);
    return true;
}

bool CalcResultModel::WriteCaseReport(const std::wstring& reportModel, int c, int width, int height,
                                      std::wstring& reportPath, std::wstring& error)
{
    reportPath.clear();
    if (!doc || c < 0 || c >= CaseCount())
        return false;
    // A project never saved is not asked to be saved first: MakeReport writes its report where the
    // quote window writes such a project's outputs.
    // The pictures are the report's alone: made where nobody else looks, embedded, then gone with
    // their folder. A report of a case never picks up a picture another case or project left.
    const TemporaryFolder pictures(L"tovra-report-");
    // Pictures are an addition to the report: without a folder for them it is still written, and
    // MakeReport gets the empty path.
    if (pictures.Path().empty()) {
        WriteLogText(L"CalcResult : no temporary folder for the pictures of the report " + reportModel +
                     L"; the report is written without them");
    } else {
        ExportResultImages(c, pictures.Path(), width, height);
        // These charts have a size of their own, 840 by 500, whatever width and height the caller
        // asks for the others.
        if (resultSetsPerObject)
            RenderCaseCharts(c, pictures.Path(), 840, 500);
    }
    // The report is finished before the temporary folder goes out of scope, so the pictures are
    // still there while it is built.
    return MakeReport(reportModel, c, reportPath, error, pictures.Path());
}

} // namespace results
