#include "reports/rtf/MakeRtf.h"

#include "catalogue/Units.h"
#include "core/LanguageText.h"
#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/UiServices.h"
#include "core/texts/CannotCreateReportFile.h"
#include "core/texts/ReportTemplateNotFound.h"
#include "core/texts/TextERROR.h"
#include "core/texts/Tovra3D.h"
#include "document/objects/ObjectLookup.h"
#include "reports/rtf/RtfPicture.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Retry/Cancel box and its answer (numbered as the message-box services number them).
constexpr unsigned kRetryCancel = 0x5;
constexpr int kAnswerRetry = 4;
// "The report template was not found:" (the path follows), in the program's language.
constexpr int kTemplateNotFoundText = txt::ReportTemplateNotFound;
// A table placeholder fills at most this many cells.
constexpr int kMaxTableRows = 1024;

bool startsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The value of the first variable named name without regard to case (Vars::Get without adding).
std::wstring getNoCase(const Vars& vars, const std::wstring& name)
{
    const std::wstring* value = vars.FindNoCase(name);
    return value ? *value : std::wstring();
}

// A file name taken from a variable must stay inside the folder it is looked up in.
bool isSafeRelativeName(const std::wstring& name)
{
    if (name.empty() || IsAbsolutePath(name))
        return false;
    const std::wstring normal = NormalizePath(name);
    size_t start = 0;
    while (start <= normal.size()) {
        size_t end = normal.find(L'/', start);
        if (end == std::wstring::npos)
            end = normal.size();
        if (normal.compare(start, end - start, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

CMakeRtf::~CMakeRtf()
{
    if (templateFile.is_open())
        templateFile.close();
    reportFile.Discard(); // a report never finished replaces nothing
}

bool CMakeRtf::OpenReport(const std::wstring& path, ReportWindow* parentWnd)
{
    reportFile.Discard();
    for (;;) {
        // Written beside the report and renamed over it by FinishReport: a failed report leaves
        // an earlier one as it was.
        if (OpenReplacingFile(path, reportFile)) {
            ClearVars();
            templatesWritten = 0;
            unfilled.clear();
            emptyRows.clear();
            return true;
        }
        if (!parentWnd)
            return false;
        if (Ui().MessageBox(GetLanguageString(txt::CannotCreateReportFile), GetLanguageString(txt::Tovra3D),
                            kRetryCancel) != kAnswerRetry)
            return false;
    }
}

bool CMakeRtf::OpenTemplate(const std::wstring& path, bool warnMissing)
{
    if (templateFile.is_open())
        templateFile.close();
    templateFile.clear();
    std::error_code ec;
    const std::string native = ResolvePath(path);
    if (fs::is_regular_file(native, ec))
        templateFile.open(native, std::ios::binary | std::ios::in);
    if (templateFile.is_open())
        return true;
    if (!BatchMode && warnMissing) {
        // The template's whole path says which template was missing and where it was looked for.
        const std::wstring text = LanguageStringOr(kTemplateNotFoundText, L"File della relazione non trovato !\nFile Name :");
        Ui().MessageBox(text + L" " + path, GetLanguageString(txt::TextERROR), MB_OK);
    }
    else
        WriteLogText(L"file relazione non trovato :" + path);
    return false;
}

void CMakeRtf::CloseTemplate()
{
    if (templateFile.is_open())
        templateFile.close();
}

void CMakeRtf::ClearVars()
{
    reportVars.names.clear();
    reportVars.values.clear();
    m_rtfNames.clear();
}

std::wstring CMakeRtf::FailureReason() const
{
    return Utf8ToWide(reportFile.Error());
}

bool CMakeRtf::FinishReport()
{
    if (!reportFile.IsOpen())
        return false;
    const bool ok = reportFile.Write("}", 1) && reportFile.Commit();
    if (!ok)
        WriteLogText(L"ERROR - " + Utf8ToWide(reportFile.Error()));
    return ok;
}

void CMakeRtf::writeBytes(const char* bytes, size_t count)
{
    if (count > 0)
        reportFile.Write(bytes, count); // a failure is kept and fails FinishReport
}

bool CMakeRtf::WriteTemplate(bool trimEnd)
{
    std::string buffer;
    try {
        templateFile.clear();
        templateFile.seekg(0, std::ios::end);
        const std::streamoff size = templateFile.tellg();
        if (size < 0)
            return false;
        templateFile.seekg(0, std::ios::beg);
        buffer.resize(static_cast<size_t>(size));
        if (size > 0 && !templateFile.read(buffer.data(), size))
            return false; // a template read short writes nothing
    } catch (const std::bad_alloc&) {
        return false;
    }
    expandRepeatedRows(buffer);
    const bool later = templatesWritten++ != 0;
    const size_t n = buffer.size();
    // Bytes after the last placeholder are copied up to here: the template's closing "}" (and with
    // trimEnd its final "\par }") stays behind.
    size_t limit = n > 0 ? n - 1 : 0;
    if (trimEnd)
        limit = limit >= 6 ? limit - 6 : 0;

    size_t copyStart = 0;
    size_t pos = 0;
    while (pos < n) {
        if (later && buffer.compare(pos, 6, "{\\info") == 0) {
            copyStart = pos; // a later template's header gives way to the first one's
            ++pos;
        } else if (buffer[pos] == '%' && pos + 1 < n && buffer[pos + 1] == '$') {
            writeBytes(buffer.data() + copyStart, pos - copyStart);
            const size_t end = buffer.find("$%", pos + 2);
            const std::string text =
                buffer.substr(pos + 2, end == std::string::npos ? std::string::npos : end - pos - 2);
            pos = end == std::string::npos ? n : end + 2;
            copyStart = pos;
            writePlaceholder(text);
        } else {
            ++pos;
        }
    }
    if (copyStart < limit)
        writeBytes(buffer.data() + copyStart, limit - copyStart);
    // The "}" that closes the body group is written even when a placeholder ends the template, so
    // the report's groups stay balanced whatever the template's last bytes are.
    if (trimEnd)
        writeBytes("}", 1);
    return true;
}

namespace
{

// The name part of a placeholder's text: up to its first '[' or ']' after any leading brackets.
std::string placeholderName(const std::string& text)
{
    size_t start = text.find_first_not_of("[]");
    if (start == std::string::npos)
        return std::string();
    const size_t bracket = text.find_first_of("[]", start);
    if (bracket != std::string::npos && bracket + 1 >= text.size())
        return text; // "NAME[" names a variable written exactly so
    return text.substr(start, bracket == std::string::npos ? std::string::npos : bracket - start);
}

// Position of the control word \word at or after from (followed by no letter), npos when none.
size_t findControlWord(const std::string& text, const char* word, size_t from)
{
    const std::string needle = std::string("\\") + word;
    for (size_t at = text.find(needle, from); at != std::string::npos; at = text.find(needle, at + 1)) {
        const size_t after = at + needle.size();
        if (after >= text.size() || !std::isalpha(static_cast<unsigned char>(text[after])))
            return at;
    }
    return std::string::npos;
}

} // namespace

void CMakeRtf::expandRepeatedRows(std::string& buffer)
{
    if (buffer.find('#') == std::string::npos)
        return;
    std::string out;
    size_t copied = 0;
    size_t from = 0;
    while (true) {
        const size_t rowStart = findControlWord(buffer, "trowd", from);
        if (rowStart == std::string::npos)
            break;
        const size_t rowMark = findControlWord(buffer, "row", rowStart + 6);
        if (rowMark == std::string::npos)
            break;
        const size_t rowEnd = rowMark + 4;
        const std::string row = buffer.substr(rowStart, rowEnd - rowStart);
        from = rowEnd;
        // The row's placeholders, and whether any names its variables with '#'.
        std::vector<std::string> counted;
        for (size_t at = row.find("%$"); at != std::string::npos;) {
            const size_t end = row.find("$%", at + 2);
            if (end == std::string::npos)
                break;
            const std::string name = placeholderName(row.substr(at + 2, end - at - 2));
            if (name != "#" && name.find('#') != std::string::npos)
                counted.push_back(name);
            at = row.find("%$", end + 2);
        }
        if (counted.empty())
            continue;
        out.append(buffer, copied, rowStart - copied);
        copied = rowEnd;
        for (int k = 1; k <= kMaxTableRows; ++k) {
            const std::string number = std::to_string(k);
            bool any = false;
            for (std::string name : counted) {
                for (size_t hash = name.find('#'); hash != std::string::npos; hash = name.find('#', hash))
                    name.replace(hash, 1, number), hash += number.size();
                any = any || reportVars.IndexOf(AnsiToWide(name)) >= 0;
            }
            if (!any) {
                if (k == 1)
                    for (const std::string& name : counted)
                        emptyRows.insert(AnsiToWide(name));
                break;
            }
            // The row with every '#' inside its placeholders (and a placeholder "#" alone) made k.
            std::string copy;
            size_t last = 0;
            for (size_t at = row.find("%$"); at != std::string::npos;) {
                const size_t end = row.find("$%", at + 2);
                if (end == std::string::npos)
                    break;
                copy.append(row, last, at - last);
                std::string text = row.substr(at + 2, end - at - 2);
                if (placeholderName(text) == "#") {
                    copy += number;
                } else {
                    for (size_t hash = text.find('#'); hash != std::string::npos; hash = text.find('#', hash))
                        text.replace(hash, 1, number), hash += number.size();
                    copy += "%$" + text + "$%";
                }
                last = end + 2;
                at = row.find("%$", last);
            }
            copy.append(row, last, std::string::npos);
            out += copy;
        }
    }
    if (copied == 0)
        return;
    out.append(buffer, copied, std::string::npos);
    buffer.swap(out);
}

namespace
{

// The unit of a placeholder's option: the named unit; with no unit named but decimals given
// ("NAME[][2]"), numbers are only rounded.
const Unit* optionUnit(const std::wstring& unitName, int decimals)
{
    if (!unitName.empty())
        return FindUnit(unitName);
    if (decimals < 0)
        return nullptr;
    static const Unit identity = [] {
        Unit u;
        u.scale = 1.0;
        return u;
    }();
    return &identity;
}

// A placeholder's text split into its name, its unit option and its decimals (-1: none given).
void splitPlaceholder(const std::string& text, std::string& name, std::string& option, int& decimals)
{
    // Name and unit option: split at '[' and ']' after any leading brackets. A further piece of
    // digits after the unit ("NAME[unit][1]") fixes the decimals of the converted numbers.
    size_t start = text.find_first_not_of("[]");
    if (start == std::string::npos)
        start = text.size();
    name.clear();
    option.clear();
    decimals = -1;
    const size_t bracket = text.find_first_of("[]", start);
    if (bracket == std::string::npos) {
        name = text.substr(start);
    } else if (bracket + 1 >= text.size()) {
        name = text; // "NAME[" names a variable written exactly so
    } else {
        name = text.substr(start, bracket - start);
        const size_t optionEnd = text.find_first_of("[]", bracket + 1);
        option = text.substr(bracket + 1, optionEnd == std::string::npos ? std::string::npos : optionEnd - bracket - 1);
        if (optionEnd != std::string::npos) {
            const size_t digits = text.find_first_not_of("[]", optionEnd);
            const size_t digitsEnd = digits == std::string::npos ? digits : text.find_first_of("[]", digits);
            if (digits != std::string::npos && digitsEnd != std::string::npos && digitsEnd - digits <= 1 &&
                text[digits] >= '0' && text[digits] <= '9')
                decimals = text[digits] - '0';
        }
    }
}

} // namespace

void CMakeRtf::NumberPlaceholders(const std::string& templateText, std::set<std::wstring>& names)
{
    for (size_t at = templateText.find("%$"); at != std::string::npos; at = templateText.find("%$", at + 2)) {
        const size_t end = templateText.find("$%", at + 2);
        if (end == std::string::npos)
            break;
        std::string name, option;
        int decimals = -1;
        splitPlaceholder(templateText.substr(at + 2, end - at - 2), name, option, decimals);
        // A unit the catalogue does not know prints the value as it stands.
        const std::wstring unitName = option.empty() ? std::wstring() : RtfToText(option);
        if (!name.empty() && name.find("_tab") == std::string::npos && optionUnit(unitName, decimals))
            names.insert(AnsiToWide(name));
        at = end;
    }
}

void CMakeRtf::writePlaceholder(const std::string& text)
{
    std::string name;
    std::string option;
    int decimals = -1;
    splitPlaceholder(text, name, option, decimals);
    const std::wstring unitName = option.empty() ? std::wstring() : RtfToText(option);
    const std::string out = name.find("_tab") != std::string::npos ? tableText(name, unitName, decimals)
                                                                   : valueText(name, unitName, decimals);
    writeBytes(out.data(), out.size());
}

namespace
{

// The numbers of the text runs of an RTF fragment converted into unit; control words, escaped
// characters and groups unchanged. A picture (a group "{\*\...") is left as it is.
std::wstring convertRtfTextRuns(const std::wstring& rtf, const Unit& unit, int decimals)
{
    if (rtf.rfind(L"{\\*\\", 0) == 0)
        return rtf;
    std::wstring out;
    std::wstring run;
    auto flush = [&]() {
        if (!run.empty())
            out += unit.ConvertTextFromInternal(run, decimals);
        run.clear();
    };
    for (size_t i = 0; i < rtf.size();) {
        const wchar_t c = rtf[i];
        if (c == L'{' || c == L'}') {
            flush();
            out += c;
            ++i;
        } else if (c == L'\\' && i + 1 < rtf.size()) {
            flush();
            size_t j = i + 1;
            if (std::iswalpha(static_cast<wint_t>(rtf[j])) && rtf[j] < 0x80) {
                while (j < rtf.size() && rtf[j] < 0x80 && std::iswalpha(static_cast<wint_t>(rtf[j])))
                    ++j;
                if (j < rtf.size() && rtf[j] == L'-')
                    ++j;
                while (j < rtf.size() && rtf[j] >= L'0' && rtf[j] <= L'9')
                    ++j;
                if (j < rtf.size() && rtf[j] == L' ')
                    ++j;
            } else if (rtf[j] == L'\'') {
                j = std::min(rtf.size(), j + 3);
            } else {
                ++j;
            }
            out.append(rtf, i, j - i);
            i = j;
        } else {
            run += c;
            ++i;
        }
    }
    flush();
    return out;
}

} // namespace

std::string CMakeRtf::written(const std::wstring& value, bool rtf, const Unit* unit, int decimals) const
{
    // The program's RTF whose groups would not close within it is written as text: it could
    // otherwise close a group of the report.
    if (rtf && RtfGroupsBalanced(value))
        return RtfToAscii(unit ? convertRtfTextRuns(value, *unit, decimals) : value);
    return TextToRtf(unit ? unit->ConvertTextFromInternal(value, decimals) : value);
}

std::string CMakeRtf::valueText(const std::string& nameAnsi, const std::wstring& unitName, int decimals)
{
    const std::wstring name = AnsiToWide(nameAnsi);
    std::wstring value;
    bool rtf = false;
    const int exact = reportVars.IndexOf(name);
    if (exact >= 0) {
        // A variable of exactly the placeholder's name is always the one written.
        value = reportVars.values[static_cast<size_t>(exact)];
        rtf = IsRtf(name);
    } else {
        // Column form: NAME + letter picks one item of the list held by NAME.
        if (name.size() < 2) {
            unfilled.insert(name);
            return std::string();
        }
        const std::wstring listName = name.substr(0, name.size() - 1);
        const int column = reportVars.IndexOf(listName);
        if (column < 0) {
            unfilled.insert(name);
            return std::string();
        }
        value = reportVars.values[static_cast<size_t>(column)];
        rtf = IsRtf(listName);
        const unsigned letter = static_cast<unsigned>(name.back()) & 0xFFu;
        if (letter >= 'A') {
            StringArray items;
            const size_t index = letter - 'A';
            if (SplitList(value, L",;)", false, items) && index < items.size())
                value = items[index];
        }
    }
    return written(value, rtf, optionUnit(unitName, decimals), decimals);
}

std::string CMakeRtf::tableText(const std::string& nameAnsi, const std::wstring& unitName, int decimals)
{
    std::wstring base = AnsiToWide(nameAnsi);
    ReplaceAll(base, L"_tab", L"_");
    const Unit* unit = optionUnit(unitName, decimals);
    std::string out;
    int k = 1;
    for (; k <= kMaxTableRows; ++k) {
        const std::wstring rowName = base + std::to_wstring(k);
        const int index = reportVars.IndexOf(rowName);
        if (index < 0)
            break;
        std::wstring value = reportVars.values[static_cast<size_t>(index)];
        bool rtf = IsRtf(rowName);
        if (unit) {
            const float internal = static_cast<float>(ParseLeadingDouble(value));
            const float converted =
                static_cast<float>(internal * static_cast<float>(unit->scale) + static_cast<float>(unit->bias));
            value = decimals >= 0 ? FormatFixedNumber(converted, decimals) : FormatConvertedNumber(converted);
            rtf = false;
        }
        if (k > 1)
            out += "\\tab ";
        out += written(value, rtf, nullptr, decimals);
    }
    if (k > kMaxTableRows && reportVars.IndexOf(base + std::to_wstring(k)) >= 0)
        WriteLog(L"RTF table {}: only the first {} rows are written", base, kMaxTableRows);
    return out;
}

bool CMakeRtf::SetVar(const std::wstring& name, const std::wstring& value)
{
    if (startsWith(name, L"IMAGE_") && FindManufacturerImage(nullptr, name, value))
        return true;
    reportVars.Set(name, UndoubleQuotes(value));
    m_rtfNames.erase(name);
    return true;
}

void CMakeRtf::AddVars(const std::wstring& prefix, const Vars& vars)
{
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const std::wstring& name = vars.names[i];
        if (startsWith(name, L"IMAGE_") && FindManufacturerImage(&vars, name, std::wstring()))
            continue;
        reportVars.Set(prefix + name, UndoubleQuotes(vars.values[i]));
        m_rtfNames.erase(prefix + name);
    }
}

void CMakeRtf::SetRtf(const std::wstring& name, const std::wstring& rtf)
{
    if (name.empty())
        return;
    reportVars.Set(name, rtf);
    m_rtfNames.insert(name);
}

void CMakeRtf::AddRtfVars(const std::wstring& prefix, const Vars& fragments)
{
    for (size_t i = 0; i < fragments.names.size(); ++i)
        SetRtf(prefix + fragments.names[i], fragments.values[i]);
}

void CMakeRtf::AppendVars(const std::wstring& separator, const Vars& vars)
{
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const std::wstring& name = vars.names[i];
        std::wstring current = reportVars.Get(name, std::wstring());
        if (startsWith(name, L"IMAGE_") && FindManufacturerImage(&vars, name, std::wstring()))
            continue;
        // The cells are text; the separator between them is the program's RTF.
        if (!IsRtf(name))
            current = EscapeRtfText(current);
        SetRtf(name, current + separator + EscapeRtfText(UndoubleQuotes(vars.values[i])));
    }
}

void CMakeRtf::AddImageFolder(const std::wstring& folder)
{
    AddRtfVars(L"", FolderPictures(folder));
}

Vars CMakeRtf::FolderPictures(const std::wstring& folder)
{
    Vars pictures;
    std::error_code ec;
    const std::string native = ResolvePath(folder);
    std::vector<fs::path> files;
    for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const wchar_t* ext : {L"DIB", L"EMF", L"JPEG"}) {
        for (const fs::path& file : files) {
            const std::wstring path = Utf8ToWide(file.string());
            if (GetFileExtUpper(path) != ext || file.stem().empty())
                continue;
            pictures.Set(Utf8ToWide(file.stem().string()), RtfPictureFromFile(path, 16.0));
        }
    }
    return pictures;
}

bool CMakeRtf::FindManufacturerImage(const Vars* vars, const std::wstring& name, const std::wstring& fileName)
{
    const std::wstring file = vars ? getNoCase(*vars, name) : fileName;
    const std::wstring manufacturer = vars ? getNoCase(*vars, keys::kManufacturer) : std::wstring();
    const size_t dot = file.rfind(L'.');
    if (dot == std::wstring::npos || dot + 1 >= file.size())
        return false;
    if (!isSafeRelativeName(file) || programFolder.empty())
        return false;
    const std::wstring ext = file.substr(dot + 1);
    std::wstring found;
    if (!manufacturer.empty() && isSafeRelativeName(manufacturer)) {
        const std::wstring base = programFolder + L"Data/Manufacturers/" + manufacturer + L"/";
        if (FileExists(base + file))
            found = base + file;
        else if (FileExists(base + ext + L"/" + file))
            found = base + ext + L"/" + file;
    }
    if (found.empty() && FileExists(programFolder + L"Data/Images/" + file))
        found = programFolder + L"Data/Images/" + file;
    if (found.empty())
        return false;
    SetRtf(name, RtfPictureFromFile(found, 0.0));
    return true;
}
