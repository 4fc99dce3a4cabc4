#include "document/objects/PlacementNumbers.h"

#include "core/ListText.h"
#include "core/PhysicalRanges.h"
#include "core/Xml.h"

#include <algorithm>
#include <fmt/xchar.h>
#include <vector>

namespace
{

std::wstring quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

} // namespace

PlacementRead ReadPlacementNumbers(const XmlNode* element, const wchar_t* name, double* out, int count,
                                   std::wstring& why)
{
    std::wstring text;
    if (!XmlNode::ReadChildText(element, name, text))
        return PlacementRead::Absent;
    return ReadPlacementNumbersText(text, out, count, why);
}

PlacementRead ReadPlacementNumbersText(const std::wstring& text, double* out, int count, std::wstring& why)
{
    const wchar_t* const blanks = L" \t\r\n";
    std::vector<double> values;
    for (size_t at = text.find_first_not_of(blanks); at != std::wstring::npos;) {
        const size_t end = std::min(text.find_first_of(blanks, at), text.size());
        const std::wstring piece = text.substr(at, end - at);
        const PhysicalFault fault = FindNumberFault(piece);
        if (fault.Found()) {
            why = quoted(text) + L" holds " + quoted(piece) + L", which " + fault.text;
            return PlacementRead::Refused;
        }
        double value = 0;
        ReadNumberText(piece, value);
        values.push_back(value);
        at = text.find_first_not_of(blanks, end);
    }
    if (static_cast<int>(values.size()) != count) {
        why = quoted(text) + (values.empty() ? fmt::format(L" is empty: {} numbers are required", count)
                                             : fmt::format(L" holds {} numbers, where {} are required",
                                                           static_cast<int>(values.size()), count));
        return PlacementRead::Refused;
    }
    std::copy(values.begin(), values.end(), out);
    return PlacementRead::Read;
}

PlacementRead ReadPlacementNumber(const XmlNode* element, const wchar_t* name, double& out, std::wstring& why)
{
    std::wstring text;
    if (!XmlNode::ReadChildText(element, name, text))
        return PlacementRead::Absent;
    const PhysicalFault fault = FindNumberFault(text);
    if (fault.Found()) {
        why = quoted(text) + L" " + fault.text;
        return PlacementRead::Refused;
    }
    ReadNumberText(text, out);
    return PlacementRead::Read;
}

PlacementRead ReadPlacementWhole(const XmlNode* element, const wchar_t* name, int& out, std::wstring& why)
{
    double value = 0;
    const PlacementRead read = ReadPlacementNumber(element, name, value, why);
    if (read != PlacementRead::Read)
        return read;
    // Read as the calculation reads a count: its leading digits give the number the text holds.
    const std::wstring text = XmlNode::GetChildText(element, name);
    const int whole = ReadLeadingInt(text);
    if (static_cast<double>(whole) != value) {
        why = quoted(text) + L" is not a whole number written in digits";
        return PlacementRead::Refused;
    }
    out = whole;
    return PlacementRead::Read;
}
