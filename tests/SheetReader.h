#pragma once
// Reads the first sheet of a spreadsheet file (Office Open XML, ".xlsx") for the tests: the zip
// archive's central directory, its deflated entries inflated with zlib, and the sheet's cells with
// their kind, as a spreadsheet program reads them. No spreadsheet program is needed.

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace testsupport
{

struct SheetCell {
    bool number = false; // a number cell (no type, or t="n"), else text
    std::string text;    // the number as stored, or the text (XML entities resolved)
    std::string format;  // the number format the cell is shown with ("#,##0.00"; "" for general)
};

struct Sheet {
    bool ok = false;
    std::string error;
    std::map<std::string, SheetCell> cells; // by reference: "A1", "C12" ...
    std::map<int, double> columnWidths;     // by column number (1 = A): the width set, in characters
    std::string sheetName;
    const SheetCell* at(const std::string& ref) const
    {
        const auto found = cells.find(ref);
        return found == cells.end() ? nullptr : &found->second;
    }
};

namespace sheetdetail
{

inline uint32_t le(const std::string& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(k)]);
    return v;
}

// The entries of a zip archive by name, inflated.
inline std::optional<std::map<std::string, std::string>> unzip(const std::string& zip, std::string& error)
{
    std::map<std::string, std::string> entries;
    const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > zip.size()) {
        error = "no end of central directory";
        return std::nullopt;
    }
    size_t at = le(zip, end + 16, 4);
    const uint32_t count = le(zip, end + 10, 2);
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50) {
            error = "damaged central directory";
            return std::nullopt;
        }
        const uint32_t method = le(zip, at + 10, 2), packed = le(zip, at + 20, 4), size = le(zip, at + 24, 4);
        const uint32_t nameLength = le(zip, at + 28, 2), extra = le(zip, at + 30, 2), comment = le(zip, at + 32, 2);
        const uint32_t local = le(zip, at + 42, 4);
        const std::string name = zip.substr(at + 46, nameLength);
        at += 46 + nameLength + extra + comment;
        if (local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50) {
            error = "damaged entry " + name;
            return std::nullopt;
        }
        const size_t data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (data + packed > zip.size()) {
            error = "short entry " + name;
            return std::nullopt;
        }
        std::string out(size, '\0');
        if (method == 0) {
            out = zip.substr(data, packed);
        } else if (method == 8) {
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
                error = "zlib";
                return std::nullopt;
            }
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = size;
            const int r = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            if (r != Z_STREAM_END) {
                error = "entry " + name + " does not inflate";
                return std::nullopt;
            }
        } else {
            error = "entry " + name + " has compression method " + std::to_string(method);
            return std::nullopt;
        }
        entries[name] = out;
    }
    return entries;
}

inline std::string unescape(std::string text)
{
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + 1))
            text.replace(p, std::string(from).size(), to);
    return text;
}

} // namespace sheetdetail

inline Sheet ReadSheet(const std::string& path)
{
    Sheet sheet;
    std::ifstream in(path, std::ios::binary);
    const std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (zip.empty()) {
        sheet.error = "no file " + path;
        return sheet;
    }
    const auto entries = sheetdetail::unzip(zip, sheet.error);
    if (!entries)
        return sheet;
    const auto xml = entries->find("xl/worksheets/sheet1.xml");
    if (xml == entries->end()) {
        sheet.error = "no first sheet";
        return sheet;
    }
    std::vector<std::string> strings;
    if (const auto shared = entries->find("xl/sharedStrings.xml"); shared != entries->end()) {
        const std::regex si("<si>(.*?)</si>");
        const std::regex t("<t[^>]*>([^<]*)</t>");
        for (auto it = std::sregex_iterator(shared->second.begin(), shared->second.end(), si);
             it != std::sregex_iterator(); ++it) {
            const std::string item = (*it)[1];
            std::string text;
            for (auto p = std::sregex_iterator(item.begin(), item.end(), t); p != std::sregex_iterator(); ++p)
                text += sheetdetail::unescape((*p)[1]);
            strings.push_back(text);
        }
    }
    if (const auto book = entries->find("xl/workbook.xml"); book != entries->end()) {
        std::smatch m;
        if (std::regex_search(book->second, m, std::regex("<sheet name=\"([^\"]*)\"")))
            sheet.sheetName = sheetdetail::unescape(m[1]);
    }
    // The cells' number formats: the style index of a cell names an "xf" of cellXfs, which names a
    // format by id, a custom one of numFmts or one of the built-in ones.
    std::vector<std::string> styleFormats;
    if (const auto styles = entries->find("xl/styles.xml"); styles != entries->end()) {
        std::map<int, std::string> formats = {{1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
        const std::regex numFmt("<numFmt numFmtId=\"([0-9]+)\" formatCode=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(styles->second.begin(), styles->second.end(), numFmt);
             it != std::sregex_iterator(); ++it)
            formats[std::stoi((*it)[1])] = sheetdetail::unescape((*it)[2]);
        std::smatch xfs;
        if (std::regex_search(styles->second, xfs, std::regex("<cellXfs[^>]*>([\\s\\S]*?)</cellXfs>"))) {
            const std::string list = xfs[1];
            const std::regex xf("<xf numFmtId=\"([0-9]+)\"");
            for (auto it = std::sregex_iterator(list.begin(), list.end(), xf); it != std::sregex_iterator(); ++it) {
                const auto found = formats.find(std::stoi((*it)[1]));
                styleFormats.push_back(found == formats.end() ? std::string() : found->second);
            }
        }
    }
    const std::regex column("<col min=\"([0-9]+)\" max=\"([0-9]+)\" width=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(xml->second.begin(), xml->second.end(), column); it != std::sregex_iterator();
         ++it)
        for (int c = std::stoi((*it)[1]); c <= std::stoi((*it)[2]); ++c)
            sheet.columnWidths[c] = std::stod((*it)[3]);
    const std::regex cell("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(/>|>(.*?)</c>)");
    const std::regex value("<v>([^<]*)</v>");
    const std::regex inlineText("<t[^>]*>([^<]*)</t>");
    for (auto it = std::sregex_iterator(xml->second.begin(), xml->second.end(), cell); it != std::sregex_iterator();
         ++it) {
        const std::string attributes = (*it)[2];
        const std::string body = (*it)[4];
        SheetCell c;
        std::smatch m;
        if (std::regex_search(attributes, m, std::regex("s=\"([0-9]+)\"")) &&
            std::stoul(m[1]) < styleFormats.size())
            c.format = styleFormats[std::stoul(m[1])];
        if (attributes.find("t=\"s\"") != std::string::npos) {
            if (std::regex_search(body, m, value)) {
                const size_t index = std::stoul(m[1]);
                c.text = index < strings.size() ? strings[index] : std::string();
            }
        } else if (attributes.find("t=\"inlineStr\"") != std::string::npos ||
                   attributes.find("t=\"str\"") != std::string::npos) {
            if (std::regex_search(body, m, inlineText) || std::regex_search(body, m, value))
                c.text = sheetdetail::unescape(m[1]);
        } else if (std::regex_search(body, m, value)) {
            c.number = true;
            c.text = m[1];
        } else {
            continue; // a formatted empty cell
        }
        sheet.cells[(*it)[1]] = c;
    }
    sheet.ok = true;
    return sheet;
}

} // namespace testsupport
