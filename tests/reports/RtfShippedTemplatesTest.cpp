// The shipped report templates meet the byte rules of the report writer: each ends with the "}"
// that the writer drops, holds the "{\info" group where later templates are cut, shares its set's
// header, closes every placeholder, and (when written with trimEnd) ends with "\par }}".

#include "RtfTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Templates that the writers copy without trimEnd; every other offer template is trimmed.
bool writtenWithoutTrim(const fs::path& file)
{
    const std::string set = file.parent_path().parent_path().filename().string();
    const std::string name = file.filename().string();
    return set == "Relaz_Calc" || name == "CloseOffer.rtf" || name == "OfferSol.rtf" || name == "closeSol.rtf" ||
           name == "OfferMat.rtf" || name == "closeMat.rtf" || name == "OfferGen.rtf" || name == "closeGen.rtf" ||
           (name == "PrjRef.rtf" && set != "Relaz_Offer");
}

std::vector<fs::path> shippedTemplates()
{
    std::vector<fs::path> files;
    for (const char* root : {"Data/Relaz_Calc", "Data/Relaz_Offer", "Data/Offerta"}) {
        const fs::path dir = fs::path(TOVRA_SOURCE_DIR) / root;
        if (!fs::exists(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() == ".rtf")
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(RtfShippedTemplates, EveryTemplateMeetsTheByteRules)
{
    const std::vector<fs::path> files = shippedTemplates();
    ASSERT_GE(files.size(), 30u);
    std::map<fs::path, std::string> headers;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = testsupport::TempAppFolder::read(file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.back(), '}');
        for (unsigned char c : bytes)
            ASSERT_LT(c, 0x80) << "8-bit characters are written as \\'hh escapes";
        const size_t info = bytes.find("{\\info");
        ASSERT_NE(info, std::string::npos);
        const auto [it, fresh] = headers.emplace(file.parent_path(), bytes.substr(0, info));
        if (!fresh) {
            EXPECT_EQ(bytes.substr(0, info), it->second) << "all templates of a set share the first one's header";
        }
        size_t opened = 0, closed = 0;
        for (size_t p = bytes.find("%$"); p != std::string::npos; p = bytes.find("%$", p + 2))
            ++opened;
        for (size_t p = bytes.find("$%"); p != std::string::npos; p = bytes.find("$%", p + 2))
            ++closed;
        EXPECT_EQ(opened, closed);
        EXPECT_GE(bytes.size() - bytes.rfind("$%"), 3u) << "no placeholder may end the template";
        if (!writtenWithoutTrim(file)) {
            EXPECT_EQ(bytes.substr(bytes.size() - 7), "\\par }}");
        }
        const rtftest::RtfDocument doc = rtftest::ParseRtf(bytes);
        EXPECT_TRUE(doc.ok) << doc.error;
    }
}

TEST(RtfShippedTemplates, EveryOfferLayoutAndCalculationSetIsComplete)
{
    const fs::path data = fs::path(TOVRA_SOURCE_DIR) / "Data";
    for (const char* layout : {"OfferDX", "OfferSX", "Offer"})
        for (const char* name : {"PrjRef.rtf", "row.rtf", "CloseOffer.rtf", "PrjRef2D.rtf", "row2D.rtf",
                                 "PrjRef2DAcc.rtf", "row2DAcc.rtf"})
            EXPECT_TRUE(fs::exists(data / "Relaz_Offer" / layout / name)) << layout << "/" << name;
    for (const char* set : {"Solare", "Fumi", "Zindo", "Simulazione", "Veltar"})
        for (const char* name : {"PrjRef.rtf", "ResultCalc.rtf"})
            EXPECT_TRUE(fs::exists(data / "Relaz_Calc" / set / name)) << set << "/" << name;
}

// The placeholders of a template, in order.
std::vector<std::string> placeholders(const std::string& bytes)
{
    std::vector<std::string> names;
    for (size_t p = bytes.find("%$"); p != std::string::npos; p = bytes.find("%$", p + 2)) {
        const size_t end = bytes.find("$%", p + 2);
        if (end == std::string::npos)
            break;
        names.push_back(bytes.substr(p + 2, end - p - 2));
        p = end;
    }
    return names;
}

// Every calculation set speaks both languages of the program: its English sub-folder holds the same
// templates, each naming the same fields in the same order, so a report in English says all that
// the Italian one says.
TEST(RtfShippedTemplates, EveryCalculationSetHasItsEnglishVersion)
{
    const fs::path sets = fs::path(TOVRA_SOURCE_DIR) / "Data/Relaz_Calc";
    int checked = 0;
    for (const auto& set : fs::directory_iterator(sets)) {
        if (!set.is_directory())
            continue;
        SCOPED_TRACE(set.path().filename().string());
        for (const auto& entry : fs::directory_iterator(set.path())) {
            if (!entry.is_regular_file() || entry.path().extension() != ".rtf")
                continue;
            const fs::path english = set.path() / "eng" / entry.path().filename();
            ASSERT_TRUE(fs::exists(english)) << english;
            EXPECT_EQ(placeholders(testsupport::TempAppFolder::read(english)),
                      placeholders(testsupport::TempAppFolder::read(entry.path())))
                << entry.path().filename();
            ++checked;
        }
    }
    EXPECT_GE(checked, 40);
}

// --- the offers' tables: every figure on one line ------------------------------------------------

// Advance widths of the offers' font (Arial, whose widths are Helvetica's, Adobe's Helvetica.afm),
// in thousandths of an em, for the characters of the figures below.
double advance(char c)
{
    if (c >= '0' && c <= '9')
        return 556;
    switch (c) {
    case '.':
    case ',':
    case ' ':
    case 't':
        return 278;
    case 'i':
        return 222;
    case 'r':
        return 333;
    case 'm':
        return 833;
    case 'z':
    case 's':
    case 'c':
        return 500;
    case '+':
        return 584;
    default: // a e g h n o u
        return 556;
    }
}

// The width of text in twips at a font size of halfPoints (RTF's \fs).
double twips(const std::string& text, int halfPoints)
{
    double em = 0;
    for (char c : text)
        em += advance(c);
    return em / 1000.0 * halfPoints / 2.0 * 20.0;
}

// The widest text the offer writes into a placeholder of a table row, in the template's language:
// a discount at its widest is a surcharge of 100 % (a doubled price), an amount 99,999,999.99, a
// unit price the catalogue's largest, 1,000,000.00.
std::string widest(const std::string& name, bool english)
{
    if (name == "DISCOUNT")
        return english ? "surcharge 100.0" : "maggiorazione 100,0";
    if (name == "TPRICE" || name == "TPRICE_VAR")
        return english ? "99,999,999.99" : "99.999.999,99";
    if (name == "PRICE")
        return english ? "1,000,000.00" : "1.000.000,00";
    return "";
}

struct TableRow {
    int gap = 0;                    // \trgaph: the space left on each side of a cell's text
    std::vector<int> bounds;        // \cellx: each cell's right edge
    std::vector<std::string> cells; // the text of each cell
};

// The table rows of a template: from each \trowd to its \row.
std::vector<TableRow> tableRows(const std::string& bytes)
{
    std::vector<TableRow> rows;
    const std::regex gap(R"(\\trgaph(\d+))"), bound(R"(\\cellx(\d+))"), cellEnd(R"(\\cell(?![a-z]))");
    for (size_t at = bytes.find("\\trowd"); at != std::string::npos; at = bytes.find("\\trowd", at + 1)) {
        const size_t end = bytes.find("\\row", at + 6);
        if (end == std::string::npos)
            break;
        const std::string span = bytes.substr(at, end - at);
        TableRow row;
        std::smatch m;
        if (std::regex_search(span, m, gap))
            row.gap = std::stoi(m[1]);
        size_t last = 0;
        for (auto it = std::sregex_iterator(span.begin(), span.end(), bound); it != std::sregex_iterator(); ++it) {
            row.bounds.push_back(std::stoi((*it)[1]));
            last = static_cast<size_t>(it->position() + it->length());
        }
        size_t from = last;
        for (auto it = std::sregex_iterator(span.begin() + static_cast<std::ptrdiff_t>(last), span.end(), cellEnd);
             it != std::sregex_iterator(); ++it) {
            const size_t to = last + static_cast<size_t>(it->position());
            row.cells.push_back(span.substr(from, to - from));
            from = to + static_cast<size_t>(it->length());
        }
        rows.push_back(row);
    }
    return rows;
}

// Every offer layout's table gives each figure a cell wide enough for it on one line: a surcharge
// ("maggiorazione 100,0") is never wrapped in the middle of its word, an amount of 99,999,999.99
// never broken between its digits. Measured with the font's own widths, at the cell's font size,
// inside the cell's gaps.
TEST(RtfShippedTemplates, EveryOfferFigureFitsItsCellOnOneLine)
{
    int checked = 0;
    for (const fs::path& file : shippedTemplates()) {
        if (file.string().find("Relaz_Calc") != std::string::npos)
            continue;
        const bool english = file.parent_path().filename() == "eng";
        const std::string bytes = testsupport::TempAppFolder::read(file);
        for (const TableRow& row : tableRows(bytes)) {
            int size = 24; // RTF's default, 12 points
            const std::regex fontSize(R"(\\fs(\d+))");
            for (size_t c = 0; c < row.cells.size() && c < row.bounds.size(); ++c) {
                for (auto it = std::sregex_iterator(row.cells[c].begin(), row.cells[c].end(), fontSize);
                     it != std::sregex_iterator(); ++it)
                    size = std::stoi((*it)[1]);
                const double room = (row.bounds[c] - (c == 0 ? 0 : row.bounds[c - 1])) - 2.0 * row.gap;
                for (const std::string& name : placeholders(row.cells[c])) {
                    const std::string figure = widest(name, english);
                    if (figure.empty())
                        continue;
                    ++checked;
                    EXPECT_LE(twips(figure, size), room)
                        << file.string() << ": \"" << figure << "\" (" << name << ") needs " << twips(figure, size)
                        << " twips, the cell has " << room;
                }
            }
        }
    }
    // The row templates of the three layouts and the offer document's set, in both languages.
    EXPECT_GE(checked, 30);
}

// The column heads of each layout stand over their figures: the head's table and the row
// templates share their cell bounds.
TEST(RtfShippedTemplates, OfferHeadsShareTheirRowsColumns)
{
    const fs::path data = fs::path(TOVRA_SOURCE_DIR) / "Data";
    std::vector<std::pair<fs::path, std::vector<const char*>>> sets;
    for (const char* layout : {"Relaz_Offer/Offer", "Relaz_Offer/OfferDX", "Relaz_Offer/OfferSX"})
        for (const char* language : {"", "eng"})
            sets.push_back({data / layout / language, {"PrjRef.rtf", "row.rtf", "rowlevel.rtf"}});
    for (const char* language : {"", "eng"})
        sets.push_back({data / "Offerta" / language, {"OfferSol.rtf", "OfferGen.rtf", "row.rtf"}});
    for (const auto& [folder, names] : sets) {
        std::vector<int> first;
        for (const char* name : names) {
            const std::vector<TableRow> rows = tableRows(testsupport::TempAppFolder::read(folder / name));
            ASSERT_FALSE(rows.empty()) << folder / name;
            if (first.empty())
                first = rows.front().bounds;
            else
                EXPECT_EQ(rows.front().bounds, first) << folder / name;
        }
    }
}

} // namespace
