// Reading an engine's result file.

#include "calc/engines/SimResults.h"

#include "catalogue/Units.h"
#include "core/FilePaths.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "core/texts/TextTime.h"
#include "document/project/SolarDoc.h"

#include <cfloat>

namespace
{

// The name of the engines' time axis in the program's language.
constexpr int kTextTimeName = txt::TextTime;

bool isListSeparator(wchar_t c)
{
    return c == L'(' || c == L',' || c == L';' || c == L')';
}

bool endsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The id of an item result ("T_5" gives 5 when item 5 is in input case 0); 0 otherwise.
int itemIdOf(SolarDoc* sub, const std::wstring& name, std::wstring& base)
{
    const size_t last = name.rfind(L'_');
    if (last == std::wstring::npos || last == 0 || last + 1 >= name.size())
        return 0;
    const std::wstring tail = name.substr(last + 1);
    if (!IsDigits(tail))
        return 0;
    const int id = ReadLeadingInt(tail);
    if (id < 1 || !sub || sub->inputMaps.empty() || !sub->FindInputEntry(0, id))
        return 0;
    base = name.substr(0, last);
    return id;
}

std::wstring displayValue(float last, const std::wstring& unitName)
{
    if (!unitName.empty())
        if (const Unit* unit = FindUnit(unitName))
            return FormatConvertedNumber(static_cast<float>(unit->FromInternal(last)));
    return FormatConvertedNumber(last);
}

} // namespace

std::wstring FirstListItem(const std::wstring& text)
{
    size_t start = 0;
    while (start < text.size() && isListSeparator(text[start]))
        ++start;
    size_t end = start;
    while (end < text.size() && !isListSeparator(text[end]))
        ++end;
    return text.substr(start, end - start);
}

std::wstring ChartSeriesText(const std::vector<float>& times, const std::vector<float>& values)
{
    std::wstring out = L"(";
    for (size_t i = 0; i < times.size() && i < values.size(); ++i) {
        if (i)
            out += L",";
        out += FormatFloat(times[i]) + L"," + FormatFloat(values[i]);
    }
    return out + L")";
}

namespace
{

// The results of a parsed result file (see ReadSimResults); frees tree.
bool readResults(SolarDoc* sub, XmlTree& tree, Vars* target, const std::wstring& suffix)
{
    XmlNode* results = XmlNode::FindChild(tree.root, L"PostEvals");
    if (!results) {
        tree.Free();
        return false;
    }
    Vars& out = *target;
    std::wstring timeText;
    for (XmlNode* result = XmlNode::FirstChild(results); result; result = XmlNode::Next(result)) {
        if (!XmlNode::IsElement(result))
            continue;
        std::wstring name, solution;
        if (!XmlNode::ReadChildText(result, L"Name", name) || name.empty())
            continue;
        if (!XmlNode::ReadChildText(result, L"Solution", solution))
            continue;
        if (name == L"Time")
            timeText = solution;
        out.Set(name + suffix, solution);

        std::wstring alias, unit, limits[4];
        std::wstring base;
        if (const int id = itemIdOf(sub, name, base)) {
            Vars& entry = *sub->FindInputEntry(0, id)->vars;
            const std::wstring table = entry.Get(keys::kOutput, L"");
            std::vector<float> values;
            if (ParseFloatList(solution, values) && values.size() > 1)
                out.Set(base + suffix, FormatFloat(values.back()));
            else
                out.Set(base + suffix, FirstListItem(solution));
            alias = Trim(LookupTableCell(table, base, L"Alias"));
            unit = Trim(LookupTableCell(table, base, L"U.M."));
            const wchar_t* columns[4] = {L"ERR_MIN", L"ERR_MAX", L"WAR_MIN", L"WAR_MAX"};
            for (int k = 0; k < 4; ++k)
                limits[k] = Trim(LookupTableCell(table, base, columns[k]));
        } else if (name == L"Time") {
            unit = L"s"; // the engines' time axis
        } else if (const Vars* project = sub && !sub->inputMaps.empty() ? sub->inputMaps[0].Find(0) : nullptr) {
            // A result of the project's own post-evaluations: the unit its table gives it.
            const int at = project->IndexOf(keys::kPosteval);
            if (at >= 0)
                unit = Trim(LookupTableCell(project->values[static_cast<size_t>(at)], name, L"U.M."));
        }
        // The time axis is named in the program's language ("Tempo" in Italian).
        out.Set(name + L"_text" + suffix, name == L"Time" ? LanguageStringOr(kTextTimeName, name) : name);
        if (!alias.empty())
            out.Set(name + L"_text" + suffix, alias);
        if (!unit.empty())
            out.Set(name + L"_um" + suffix, unit);
        const wchar_t* limitNames[4] = {L"_errMIN", L"_errMAX", L"_warMIN", L"_warMAX"};
        for (int k = 0; k < 4; ++k)
            if (!limits[k].empty())
                out.Set(name + limitNames[k] + suffix, limits[k]);
        out.Set(name + L"_graph" + suffix, solution);
        out.Set(name + L"_graph_maxY" + suffix, FormatFloatG(0.0f));
    }

    std::vector<float> times;
    if (!timeText.empty() && ParseFloatList(timeText, times) && !times.empty()) {
        float tmin = 0, tmax = 0;
        GetMinMax(times, &tmin, &tmax);
        out.Set(L"Time_graph_maxY" + suffix, FormatFloatG(tmax));
        for (int i = 0; i < out.Count(); ++i) {
            const std::wstring name = out.names[i];
            if (!endsWith(name, L"_graph"))
                continue;
            std::vector<float> values;
            ParseFloatList(out.values[i], values);
            if (values.size() != times.size())
                continue;
            out.values[i] = ChartSeriesText(times, values);
            float maxY = -FLT_MAX, minY = FLT_MAX;
            for (float v : values) {
                if (v > maxY)
                    maxY = v;
                if (v < minY)
                    minY = v;
            }
            out.Set(name + L"_maxY" + suffix, FormatFloatG(maxY));
            out.Set(name + L"_minY" + suffix, FormatFloatG(minY));
            out.Set(name + L"_lastVal" + suffix, FormatFloatG(values.back()));
            out.Set(name + L"_firstVal" + suffix, FormatFloatG(values.front()));
            std::wstring plain = name;
            ReplaceAll(plain, L"_graph", L"");
            const std::wstring unitName = out.Get(plain + L"_um" + suffix, L"");
            out.Set(name + L"_lastVal_um" + suffix, displayValue(values.back(), unitName));
        }
    }

    XmlNode* info = XmlNode::FindChild(tree.root, L"Info");
    if (!info) {
        tree.Free();
        return false;
    }
    out.ReadXml(info);
    tree.Free();
    return true;
}

// The result file at path read (see ReadSimResults); showFailure false: a file that does not parse
// shows and logs nothing.
bool readFile(SolarDoc* sub, const std::wstring& path, Vars* target, const std::wstring& suffix, bool showFailure)
{
    if (!target || !FileExists(path))
        return false;
    XmlTree tree;
    if (!tree.Load(path, showFailure))
        return false;
    return readResults(sub, tree, target, suffix);
}

} // namespace

bool ReadSimResults(SolarDoc* sub, const std::wstring& path, Vars* target, const std::wstring& suffix)
{
    return readFile(sub, path, target, suffix, true);
}

bool ReadSimResultsQuietly(SolarDoc* sub, const std::wstring& path, Vars* target, const std::wstring& suffix)
{
    return readFile(sub, path, target, suffix, false);
}

bool FailEngineCase(SolarDoc* sub, const std::wstring& module, const std::wstring& reason, const std::wstring& message)
{
    WriteLogText(L"ERROR - " + module + L" : " + reason);
    Vars P;
    P.Set(keys::kCalcDriverError, reason);
    if (!message.empty())
        P.Set(keys::kCalcDriverMessage, message);
    sub->StoreCaseResults(0, P);
    return false;
}

OwnReportTexts EngineReportTexts()
{
    return {L"simulations and equation plants", {L"EQ_", L"SIM_"}};
}
