// Vars::LoadResultTable: the result table of the solar solver read into a variable set.

#include "core/FileUtils.h"
#include "core/ListText.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/Vars.h"

#include <algorithm>
#include <fmt/xchar.h>
#include <vector>

namespace
{

// At most the row name and 22 values of a line are used.
constexpr size_t kMaxFields = 23;

// Either '\r' or '\n' ends a line and empty pieces are dropped, so "a\r\n\r\nb" gives just "a" and
// "b".
std::vector<std::wstring> splitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Blanks only: the solver pads its columns with spaces, and a tab stays part of a field.
std::vector<std::wstring> splitFields(const std::wstring& line)
{
    std::vector<std::wstring> fields;
    size_t at = 0;
    while (at < line.size() && fields.size() < kMaxFields) {
        while (at < line.size() && line[at] == L' ')
            ++at;
        // Trailing blanks stop here; without this check they would add an empty last field, which
        // the caller would store as a value. A line of blanks alone yields no fields.
        if (at >= line.size())
            break;
        const size_t end = line.find(L' ', at);
        fields.push_back(line.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
        at = end == std::wstring::npos ? line.size() : end;
    }
    return fields;
}

bool beginsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

void removeAll(std::wstring& text, const std::wstring& what)
{
    ReplaceAll(text, what, std::wstring());
}

struct Fuel {
    const wchar_t* name;
    double factor;
};
constexpr Fuel kFuels[] = {{L"Metano", 0.0549}, {L"Gasolio", 0.0791}, {L"GPL", 0.0637}, {L"Elettr", 0.13}};

} // namespace

bool Vars::LoadResultTable(const std::wstring& path, float scale, bool yearly)
{
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(bytes, path))
        return false;
    const std::wstring text = AnsiToWide(std::string(bytes.begin(), bytes.end()));

    // Emptied only once the bytes are in hand, so that a failed read keeps the old entries.
    RemoveAll();
    double ibMax = 0;
    for (const std::wstring& line : splitLines(text)) {
        const std::vector<std::wstring> fields = splitFields(line);
        if (fields.empty())
            continue;
        const std::wstring& row = fields[0];
        const bool isIb = beginsWith(row, L"Ib-");
        const bool isQs = row.size() >= 2 && (beginsWith(row, L"QS") || beginsWith(row, L"Qs"));
        const bool isMax = isQs && (row.find(L"Mx") != std::wstring::npos || row.find(L"Max") != std::wstring::npos);

        std::wstring target, subtrahend;
        // Works out the two row names the difference needs: "QsMax" gives target "Qe" and
        // subtrahend "Qp", while "QSMxacs" gives "Qeacs" and "Qacs". Writing target[1] relies on
        // isQs, which guarantees at least two characters.
        if (isMax) {
            target = row;
            target[1] = L'e';
            removeAll(target, L"Mx");
            removeAll(target, L"Max");
            subtrahend = row;
            if (beginsWith(row, L"Qs")) {
                ReplaceAll(subtrahend, L"sMax", L"p");
            } else {
                removeAll(subtrahend, L"Mx");
                ReplaceAll(subtrahend, L"QS", L"Q");
            }
        }

        for (size_t j = 1; j < fields.size(); ++j) {
            const std::wstring& value = fields[j];
            const double v = ReadLeadingDouble(value);
            if (isIb) {
                // The maximum starts at 0, so a table with no "Ib-" rows, or with negative values
                // only, ends with 0.
                ibMax = std::max(ibMax, v);
                continue;
            }
            // Yearly, field 1 is "Y", field 2 is 'A' (2 + 63 = 65) and field 13 is 'L'; otherwise
            // field 1 is 'A' and field 12 is 'L'.
            const std::wstring suffix =
                yearly && j == 1 ? std::wstring(L"Y") : std::wstring(1, static_cast<wchar_t>(j + (yearly ? 63 : 64)));
            Set(row + suffix, value);
            if (isQs && scale > 0)
                SetFloat(row + L"R" + suffix, static_cast<float>(v / scale));
            // For example, v = 780000 gives 1000000 after the division by 0.78, hence 0.0549 for
            // "Metano".
            if (row == L"Qs")
                for (const Fuel& fuel : kFuels)
                    SetFloat(fuel.name + suffix, static_cast<float>(v / 0.78 * fuel.factor / 1000000.0));
            if (isMax) {
                // The subtrahend's row must come earlier in the file: when its entry is missing,
                // GetFloat appends it as zero and the difference is the full v. A later row would
                // overwrite that entry but not correct the difference.
                const double base = GetFloat(subtrahend + suffix, 0);
                SetFloat(target + suffix, static_cast<float>(std::max(0.0, v - base)));
            }
        }
    }

    // The yearly totals are the sums of the months, whatever the year column said.
    for (const wchar_t* name : {L"Qe", L"Qeacs", L"Qeris", L"Qepsc"}) {
        // A month without an entry counts as 0 and is appended to the set by GetFloat, so all
        // twelve month entries exist afterwards for each of the four names.
        float sum = 0;
        for (wchar_t month = L'A'; month <= L'L'; ++month)
            sum += GetFloat(name + std::wstring(1, month), 0);
        Set(std::wstring(name) + L"Y", fmt::format(L"{:g}", static_cast<double>(sum)));
    }
    // Set even when nothing was found, and shortened by "{:g}" to six significant digits.
    Set(keys::kIbMax, fmt::format(L"{:g}", ibMax));
    return true;
}
