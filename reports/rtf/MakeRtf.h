#pragma once
// CMakeRtf: writes one RTF report from RTF templates, filling their placeholders from report
// variables.
//
// Template format: an RTF file in Windows-1252 copied byte by byte, except
//  - placeholders "%$" NAME "$%" or "%$" NAME "[" unit "]" "$%", replaced by the value of the report
//    variable NAME (a NAME containing "_tab" fills one table row from NAME_1, NAME_2, ...; see
//    WriteTemplate), with every number converted into the unit; "%$" NAME "[" unit "][" d "]" "$%"
//    writes the converted numbers with d decimals (0 to 9), rounded, and "%$" NAME "[][" d "]$%"
//    rounds the numbers without converting them;
//  - a table row (from "\trowd" to its "\row") holding a placeholder whose name contains '#' is
//    written once for k = 1, 2, ... (at most 1024 times) with every '#' of its placeholders made k,
//    while at least one of those names (with k in place of '#') is a report variable; a
//    placeholder "%$#$%" writes k itself. A row that no k fills is left out, so a table grows with
//    the rows its variables hold (ROW_NAME_1, ROW_NAME_2, ...);
//  - in every template but the first of a report, everything before the group "{\info";
//  - the last byte of the template (its closing "}"), so the document group stays open; with
//    trimEnd the six bytes before it as well, and one "}" is written instead.
// The caller finishes the report with FinishReport (one "}", flush, close).
//
// A value is plain text unless the program itself stored it as RTF (SetRtf, AddRtfVars: its
// pictures, highlighted verdicts and rows of cells; the pictures FindManufacturerImage and
// AddImageFolder find; the rows AppendVars builds). Plain text is written as text whatever it holds
// ("{\*\", "\tab ", braces): backslashes, braces, apostrophes and line breaks escaped. In both,
// letters outside ASCII are written as "\'hh" of Windows-1252 or, when the code page lacks them, as
// the Unicode escape "\uN?", so every script prints. The program's RTF keeps its control words as
// long as its groups are balanced (else it is written as text).

#include "core/Vars.h"
#include "platform/Platform.h"

#include <fstream>
#include <set>
#include <string>


// The owner of the report writer's Retry/Cancel box; the window layer passes its frame, batch runs
// and tests pass nullptr (no box).
struct ReportWindow;
class Unit;

class CMakeRtf
{
  public:
    CMakeRtf() = default;
    // Closes whatever file is still open.
    virtual ~CMakeRtf();
    CMakeRtf(const CMakeRtf&) = delete;
    CMakeRtf& operator=(const CMakeRtf&) = delete;

    std::ifstream templateFile;
    platform::ReplacingFile reportFile; // replaces the report only when FinishReport succeeds
    int templatesWritten = 0;
    Vars reportVars;
    // The names of the placeholders written since OpenReport that named no report variable (they
    // were written as nothing): a caller that must fill every field of its set refuses the report.
    std::set<std::wstring> unfilled;
    // The names of the repeated table rows ("ROW_#") written since OpenReport that no number filled
    // (left out of the report).
    std::set<std::wstring> emptyRows;

    // Starts the report at path (an earlier report stays until FinishReport). On success the
    // report variables are emptied and templatesWritten is 0. On failure with parentWnd, the box
    // "text 1416" (caption text 9) offers Retry and Cancel; without a window the result is false
    // at once.
    bool OpenReport(const std::wstring& path, ReportWindow* parentWnd);
    // Opens a template for reading. A missing template is shown in a message box when warnMissing
    // is set outside batch mode, else logged ("file relazione non trovato :" + path); false.
    bool OpenTemplate(const std::wstring& path, bool warnMissing);
    // Copies the open template into the report with its placeholders filled. False only when the
    // template cannot be read into memory (nothing written then). The template stays open.
    bool WriteTemplate(bool trimEnd);
    // Closes the template after it was written.
    void CloseTemplate();
    // Empties the report variables.
    void ClearVars();
    // Writes the report's final "}" and puts the report in place of any earlier one. False (the
    // earlier report kept, the cause logged with the file's name) when the report was not open or
    // a write failed.
    bool FinishReport();
    // Why the report could not be created or put in place (the file and the system's reason,
    // "No space left on device"); "" while nothing failed.
    std::wstring FailureReason() const;

    // Stores name = value as plain text (pairs of double quotes made single). A name beginning
    // "IMAGE_" whose value names a picture found by FindManufacturerImage stores that picture
    // instead. True.
    bool SetVar(const std::wstring& name, const std::wstring& value);
    // Every variable of vars stored as plain text under prefix + name; "IMAGE_" pictures found for
    // the set are stored under their bare name.
    void AddVars(const std::wstring& prefix, const Vars& vars);
    // The program's own RTF (a picture, a highlighted text, a row of cells) stored under name and
    // written as it is.
    void SetRtf(const std::wstring& name, const std::wstring& rtf);
    // Every variable of fragments stored as the program's own RTF under prefix + name.
    void AddRtfVars(const std::wstring& prefix, const Vars& fragments);
    // Whether the report value name is RTF (else it is plain text).
    bool IsRtf(const std::wstring& name) const { return m_rtfNames.count(name) != 0; }
    // Every variable of vars appended as a cell of text to the report value of the same name after
    // separator, the program's RTF between cells (the separator also precedes the first value); the
    // value becomes RTF. A found "IMAGE_" picture replaces the value.
    void AppendVars(const std::wstring& separator, const Vars& vars);
    // Every "*.Dib", "*.emf" and "*.jpeg" file of folder (extensions matched without regard to case;
    // files of one pattern in name order) stored as a picture of 16 cm under its file title.
    void AddImageFolder(const std::wstring& folder);
    // The pictures AddImageFolder stores, as the program's RTF by file title (each file encoded
    // once, for a caller that adds them to several templates).
    static Vars FolderPictures(const std::wstring& folder);
    // Picture lookup: the file named by vars' variable name (or by fileName without a set) is
    // searched in "Data/Manufacturers/" + MANUFACTURER + "/" (and its extension subfolder), then in
    // "Data/Images/" of the program folder. A file name with a ".." component or an absolute path
    // names no picture. True when the picture was found and stored under name.
    bool FindManufacturerImage(const Vars* vars, const std::wstring& name, const std::wstring& fileName);

    // The program folder whose Data/ the pictures are looked up in (ending with '/'); with none no
    // picture is found. The report that writes sets it from its run's context.
    std::wstring programFolder;

    // The names of the values a template prints as numbers: its placeholders with a unit or with
    // decimals ("%$plAc[m2][2]$%", "%$annuale[][0]$%"), whose values are converted and rounded.
    // Table placeholders ("_tab") and names in column form are left out. Appended to names.
    static void NumberPlaceholders(const std::string& templateText, std::set<std::wstring>& names);

  private:
    // The names whose values are the program's RTF; every other value is plain text.
    std::set<std::wstring> m_rtfNames;

    // A value as it goes into the report: numbers converted into unit (when given), then plain text
    // escaped or the program's RTF kept, in 7-bit ASCII.
    std::string written(const std::wstring& value, bool rtf, const Unit* unit, int decimals) const;
    void expandRepeatedRows(std::string& buffer);
    void writeBytes(const char* bytes, size_t count);
    void writePlaceholder(const std::string& text);
    std::string valueText(const std::string& name, const std::wstring& unitName, int decimals);
    std::string tableText(const std::string& name, const std::wstring& unitName, int decimals);
};
