// The reports of unattended runs, read back as a reader sees them: the sample flue project is
// calculated by the program ("/cc"), each flue template set writes its report ("/r") from the
// per-case document, and every labelled value is compared with the calculated result converted
// into the unit of its heading here (K - 273.15 = °C, W / 1000 = kW, kg/s x 1000 = g/s, fraction
// x 100 = %). The offer ("/f") is written from an offer document listing the quote's items, and
// its rows and totals are compared with the quote table that "/p" wrote.

#include "BivalentPlantByHand.h"
#include "FlueHandBalance.h"
#include "TestSupport.h"
#include "reports/RtfTestSupport.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

// RTF as plain text: paragraphs become lines, tab marks tabs, 8-bit characters UTF-8; header
// groups (fonts, colours, document info) and pictures are left out.
std::string rtfText(const std::string& rtf)
{
    std::string out;
    std::vector<bool> skip{false};
    auto put = [&](const std::string& s) {
        if (!skip.back())
            out += s;
    };
    for (size_t i = 0; i < rtf.size();) {
        const char c = rtf[i];
        if (c == '{') {
            const bool hidden = skip.back() || rtf.compare(i, 9, "{\\fonttbl") == 0 ||
                                rtf.compare(i, 10, "{\\colortbl") == 0 || rtf.compare(i, 6, "{\\info") == 0 ||
                                rtf.compare(i, 3, "{\\*") == 0;
            skip.push_back(hidden);
            ++i;
        } else if (c == '}') {
            if (skip.size() > 1)
                skip.pop_back();
            ++i;
        } else if (c == '\\') {
            const char n = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
            if (n == '\\' || n == '{' || n == '}') {
                put(std::string(1, n));
                i += 2;
            } else if (n == '\'') {
                const int byte = std::stoi(rtf.substr(i + 2, 2), nullptr, 16);
                if (byte == 0x80)
                    put("\xE2\x82\xAC");
                else if (byte >= 0xA0)
                    put(std::string{static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))});
                i += 4;
            } else {
                size_t j = i + 1;
                while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                    ++j;
                const std::string word = rtf.substr(i + 1, j - i - 1);
                if (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j]))))
                    while (++j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j])))
                        ;
                if (j < rtf.size() && rtf[j] == ' ')
                    ++j;
                if (word == "par" || word == "line" || word == "row")
                    put("\n");
                else if (word == "tab" || word == "cell")
                    put("\t");
                else if (word == "rquote")
                    put("'");
                i = j;
            }
        } else {
            if (c != '\r' && c != '\n')
                put(std::string(1, c));
            ++i;
        }
    }
    return out;
}

std::string fixed(double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

// An amount as an Italian document writes it: two decimals after a comma, thousands after points.
std::string italianAmount(double value, int decimals = 2)
{
    const std::string plain = fixed(value, decimals);
    const size_t dot = plain.find('.');
    const std::string whole = plain.substr(0, dot);
    std::string out;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && whole[i - 1] != '-' && (whole.size() - i) % 3 == 0)
            out += '.';
        out += whole[i];
    }
    return dot == std::string::npos ? out : out + "," + plain.substr(dot + 1);
}

double number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

using VarMap = std::map<std::string, std::string>;

std::string textOf(xmlNode* n)
{
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

std::string name(xmlNode* n)
{
    return reinterpret_cast<const char*>(n->name);
}

xmlNode* child(xmlNode* parent, const std::string& wanted)
{
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && name(n) == wanted)
            return n;
    return nullptr;
}

VarMap varsOf(xmlNode* vars)
{
    VarMap out;
    for (xmlNode* n = vars ? vars->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            out[name(n)] = textOf(n);
    return out;
}

std::string attr(xmlNode* n, const char* a)
{
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(a));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// What a calculated per-case document holds: the project's results, its header and each placed
// item's variables by the report section it gets (SOLAR_WIZ_CALC).
struct CaseDocument {
    VarMap project;
    VarMap info;
    std::map<std::string, VarMap> items;
    std::vector<VarMap> all; // every item, in the document's order
};

CaseDocument readCaseDocument(const fs::path& file)
{
    CaseDocument out;
    xmlDoc* doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr) << file;
    if (!doc)
        return out;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (xmlNode* info = child(root, "info"))
        for (const char* a : {"code", "description", "modifiedDate"})
            out.info[a] = attr(info, a);
    xmlNode* project = child(child(root, "projects"), "project");
    out.project = varsOf(child(project, "vars"));
    for (xmlNode* o = child(child(project, "solarobjects"), "solarobject"); o; o = o->next)
        if (o->type == XML_ELEMENT_NODE) {
            VarMap vars = varsOf(child(o, "varsDbObj"));
            out.items[vars["SOLAR_WIZ_CALC"]] = vars;
            out.all.push_back(vars);
        }
    xmlFreeDoc(doc);
    return out;
}

class ReportRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path());
        fs::create_directories(projects());
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystemFull.tovra",
                      projects() / "FlueSystemFull.tovra");
    }

    fs::path projects() const { return program.path() / "Projects"; }
    // The dump and copy files a run left beside the projects.
    std::vector<std::string> traces() const
    {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(projects()))
            if (entry.path().extension() == ".dump" || entry.path().extension() == ".copy")
                out.push_back(entry.path().filename().string());
        return out;
    }

    int run(const std::string& args)
    {
        const std::string cmd = "cd '" + program.path().string() + "' && ./Tovra3D " + args + " > stdout.txt 2> '" +
                                (program.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        stderrText = TempAppFolder::read(program.path() / "stderr.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    TempAppFolder program;
    std::string stderrText;
};

// The lines of the report from the heading title on.
struct Report {
    std::vector<std::string> text;

    size_t find(const std::string& line, size_t from = 0) const
    {
        for (size_t i = from; i < text.size(); ++i)
            if (text[i] == line)
                return i;
        return std::string::npos;
    }
    // The value after "label\t" on the first such line at or after from ("<missing>" when none).
    std::string value(const std::string& label, size_t from = 0) const
    {
        const std::string head = label + "\t";
        for (size_t i = from; i < text.size(); ++i)
            if (text[i].rfind(head, 0) == 0)
                return text[i].substr(head.size());
        return "<missing " + label + ">";
    }
};

// A report read as a reader reads it: the text of the RTF (rtftest::ParseRtf, which reads
// pictures and tables as a word processor does) in lines, a table row a line of cells separated by
// tabs.
struct ReadReport {
    rtftest::RtfDocument doc;
    std::vector<std::string> lines;

    size_t find(const std::string& line, size_t from = 0) const
    {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line)
                return i;
        return std::string::npos;
    }
    // The cell after the cell "label" on the first such row at or after from.
    std::string value(const std::string& label, size_t from = 0) const
    {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(label + "\t", 0) == 0)
                return cells(lines[i]).at(1);
        return "<missing " + label + ">";
    }
    static std::vector<std::string> cells(const std::string& line)
    {
        std::vector<std::string> out;
        size_t start = 0;
        while (true) {
            const size_t tab = line.find('\t', start);
            out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                return out;
            start = tab + 1;
        }
    }
    // The table whose heading row starts with the cell first, at or after from: its headings and
    // the rows after it with as many cells.
    struct Table {
        std::vector<std::string> headings;
        std::vector<std::vector<std::string>> rows;
        size_t at = std::string::npos;
        // The cell of row r under the heading named so ("<no column>" when there is none).
        std::string cell(size_t r, const std::string& heading) const
        {
            for (size_t c = 0; c < headings.size(); ++c)
                if (headings[c] == heading)
                    return rows.at(r).at(c);
            return "<no column " + heading + ">";
        }
    };
    Table table(const std::string& first, size_t from = 0) const
    {
        Table t;
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i].rfind(first + "\t", 0) != 0)
                continue;
            t.at = i;
            t.headings = cells(lines[i]);
            for (size_t k = i + 1; k < lines.size(); ++k) {
                std::vector<std::string> row = cells(lines[k]);
                if (row.size() != t.headings.size())
                    break;
                t.rows.push_back(row);
            }
            break;
        }
        return t;
    }
};

// Text of the 8-bit code page of RTF reports (Windows-1252) as UTF-8.
std::string utf8FromCp1252(const std::string& text)
{
    static const char* const k80[32] = {"\xE2\x82\xAC", "", "\xE2\x80\x9A", "\xC6\x92", "\xE2\x80\x9E", "\xE2\x80\xA6",
                                        "\xE2\x80\xA0", "\xE2\x80\xA1", "\xCB\x86", "\xE2\x80\xB0", "\xC5\xA0",
                                        "\xE2\x80\xB9", "\xC5\x92", "", "\xC5\xBD", "", "", "\xE2\x80\x98",
                                        "\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\xA2",
                                        "\xE2\x80\x93", "\xE2\x80\x94", "\xCB\x9C", "\xE2\x84\xA2", "\xC5\xA1",
                                        "\xE2\x80\xBA", "\xC5\x93", "", "\xC5\xBE", "\xC5\xB8"};
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            out += k80[c - 0x80];
        else
            out += std::string{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

ReadReport readReport(const fs::path& file)
{
    ReadReport r;
    r.doc = rtftest::ParseRtf(TempAppFolder::read(file));
    r.doc.text = utf8FromCp1252(r.doc.text);
    for (auto& row : r.doc.tableRows)
        for (std::string& cell : row)
            cell = utf8FromCp1252(cell);
    std::istringstream in(r.doc.text);
    for (std::string line; std::getline(in, line);) {
        // A table row ends with the tab of its last cell.
        while (!line.empty() && (line.back() == '\t' || line.back() == ' '))
            line.pop_back();
        r.lines.push_back(line);
    }
    return r;
}

// The texts of a metafile's text records (EMR_EXTTEXTOUTW, UTF-16 of ASCII and Latin-1 here).
std::vector<std::string> emfTexts(const std::string& emf)
{
    std::vector<std::string> out;
    auto le32 = [&emf](size_t at) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v << 8 | static_cast<unsigned char>(emf[at + static_cast<size_t>(k)]);
        return v;
    };
    for (size_t at = 0; at + 8 <= emf.size();) {
        const uint32_t type = le32(at), size = le32(at + 4);
        if (size < 8 || at + size > emf.size())
            break;
        if (type == 84 && size >= 52) {
            const uint32_t count = le32(at + 44), offset = le32(at + 48);
            std::string text;
            for (uint32_t k = 0; k < count && at + offset + 2 * k + 1 < emf.size(); ++k) {
                const unsigned char c = static_cast<unsigned char>(emf[at + offset + 2 * k]);
                if (c < 0x80)
                    text += static_cast<char>(c);
                else
                    text += std::string{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
            }
            out.push_back(text);
        }
        at += size;
    }
    return out;
}

// The headings of a template set as its templates write them: every cell and paragraph that holds
// no placeholder.
std::set<std::string> templateHeadings(const fs::path& folder)
{
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".rtf")
            continue;
        const rtftest::RtfDocument doc = rtftest::ParseRtf(TempAppFolder::read(entry.path()));
        std::istringstream in(utf8FromCp1252(doc.text));
        for (std::string line; std::getline(in, line);)
            for (std::string cell : ReadReport::cells(line))
                if (cell.find("%$") == std::string::npos &&
                    cell.find_first_not_of(" ") != std::string::npos)
                    out.insert(cell.substr(0, cell.find_last_not_of(' ') + 1));
    }
    return out;
}

struct FlueReportCase {
    const char* set;
    const char* language; // "ita" or "eng"
};

class FlueReportRun : public ReportRun, public ::testing::WithParamInterface<FlueReportCase>
{
  protected:
    bool english() const { return std::string(GetParam().language) == "eng"; }
    // The Italian or the English text of a heading.
    std::string t(const std::string& ita, const std::string& eng) const { return english() ? eng : ita; }
};

class FlueFlowCheckReport : public FlueReportRun
{
};

// The sample flue project calculated and its report written with each flue template set, in
// Italian and in English, then read: every row has a value, every value is the calculated result
// in the unit of its heading (converted here: K - 273.15 = °C, W / 1000 = kW, kg/s x 1000 = g/s,
// fraction x 100 = %; the sample runs in the positive-pressure mode, so pressures are shown above
// the outside air positive: the library's draught-positive static pressure with its sign turned),
// the checks sit under their headings and the pressure balance adds up to the check it explains,
// the drawing is in it, no coded value or placeholder is left, and an English report holds no
// Italian heading.
TEST_P(FlueReportRun, EveryValueIsTheCalculatedResultUnderItsHeading)
{
    const std::string set = GetParam().set;
    if (english())
        program.write("Data/Custom/config.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><language>eng</language></config>");
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/r Projects/FlueSystemFull_1.tovra /path " + set), 0) << stderrText;
    const ReadReport report = readReport(projects() / ("FlueSystemFull_1_" + set + ".rtf"));
    ASSERT_TRUE(report.doc.ok) << report.doc.error;
    const CaseDocument calc = readCaseDocument(projects() / "FlueSystemFull_1.tovra");
    VarMap project = calc.project;
    VarMap boiler = calc.items.at("Boiler");
    VarMap building = calc.items.at("Pyrx_Building");
    auto celsius = [](const std::string& kelvin, int d) { return fixed(number(kelvin) - 273.15, d); };

    // Every cell of every table row holds something; no placeholder, text reference or coded
    // catalogue value is left.
    for (const auto& row : report.doc.tableRows)
        for (const std::string& cell : row)
            EXPECT_NE(cell.find_first_not_of(" \n"), std::string::npos) << "empty cell in " << row.at(0);
    for (const char* raw : {"%$", "$%", "BOILERS_B", "GAS", "#13"})
        EXPECT_EQ(report.doc.text.find(raw), std::string::npos) << raw;
    // The drawing of the system: a metafile word processors can size and show, with the item numbers.
    ASSERT_EQ(report.doc.pictures.size(), 1u);
    const rtftest::Picture& drawing = report.doc.pictures[0];
    EXPECT_EQ(drawing.blip, "emfblip");
    EXPECT_GT(drawing.goalWidth, 0);
    EXPECT_GT(drawing.goalHeight, 0);
    ASSERT_GT(drawing.bytes.size(), 88u);
    EXPECT_EQ(std::string(drawing.bytes.begin() + 40, drawing.bytes.begin() + 44), " EMF");

    // Header: the project's own code, description, date and persons; the site from the building,
    // with a warning naming both towns as the building is not in the project's town.
    EXPECT_EQ(report.value(t("Progetto", "Project")), calc.info.at("code") + " - " + calc.info.at("description"));
    EXPECT_EQ(report.value(t("Data del progetto", "Project date")), calc.info.at("modifiedDate"));
    EXPECT_EQ(report.value(t("Progettista", "Designer")), "Studio Tecnico Esempio");
    EXPECT_EQ(report.value(t("Installatore", "Installer")), "Termoidraulica Alpina s.n.c.");
    EXPECT_EQ(report.value(t("Edificio", "Building")), "Condominio Le Betulle, Via dei Pini 4 Torino");
    EXPECT_EQ(report.value(t("Località di calcolo", "Town of the calculation")), building["TOWN"]);
    ASSERT_NE(building["TOWN"], project["TOWN"]);
    bool warned = false;
    for (const std::string& line : report.lines)
        warned = warned || (line.find(building["TOWN"]) != std::string::npos &&
                            line.find(project["TOWN"]) != std::string::npos);
    EXPECT_TRUE(warned) << "no line names both " << building["TOWN"] << " and " << project["TOWN"];
    EXPECT_EQ(report.value(t("Altitudine [m]", "Altitude [m]")), fixed(number(building["SEA_LEVEL"]), 0));
    EXPECT_EQ(report.value(t("Norma", "Standard")), project["METHOD"]);
    EXPECT_EQ(report.value(t("Casi di carico calcolati", "Load cases calculated")), project["NUM_CASI"]);
    ASSERT_EQ(project["METHOD_IDCALC"].back(), 'p');
    EXPECT_EQ(report.value(t("Coefficiente di sicurezza del flusso S_E [-]", "Flow safety coefficient S_E [-]")),
              fixed(number(building["CALC_SE"]), 2));

    // The appliance: W to kW, kg/s to g/s, K to °C; its type in words.
    if (set == "Fumi") {
        EXPECT_EQ(report.value(t("Tipologia", "Type")),
                  t("apparecchio di tipo B (aria comburente dal locale)", "type B appliance (combustion air from the room)"));
        const ReadReport::Table data = report.table(t("Dato dell'apparecchio", "Appliance data"));
        ASSERT_EQ(data.rows.size(), 6u);
        EXPECT_EQ(data.rows[0][1], fixed(number(boiler["POWER_NOM"]) / 1000, 1));
        EXPECT_EQ(data.rows[0][2], fixed(number(boiler["POWER_MIN"]) / 1000, 1));
        EXPECT_EQ(data.rows[1][1], fixed(number(boiler["PORT_FUMI_MAX"]) * 1000, 2));
        EXPECT_EQ(data.rows[2][1], celsius(boiler["TEMP_FUMI_MAX"], 1));
        EXPECT_EQ(data.rows[3][1], fixed(number(boiler["CO2_MAX"]) * 100, 1));
    } else {
        const ReadReport::Table appliances = report.table(t("N.", "No."));
        ASSERT_EQ(appliances.rows.size(), 1u);
        EXPECT_EQ(appliances.cell(0, t("Potenza [kW]", "Output [kW]")), fixed(number(boiler["POWER_NOM"]) / 1000, 1));
        EXPECT_EQ(appliances.cell(0, t("Portata fumi [g/s]", "Flue gas [g/s]")),
                  fixed(number(boiler["PORT_FUMI_MAX"]) * 1000, 2));
        EXPECT_EQ(appliances.cell(0, t("Tipologia", "Type")),
                  t("apparecchio di tipo B (aria comburente dal locale)", "type B appliance (combustion air from the room)"));
    }

    // The pipe and the chimney: each load case's results under their headings.
    struct Column {
        std::string heading;
        const char* variable;
        double scale, offset;
        int decimals;
    };
    const std::vector<Column> columns = {
        {t("Portata [g/s]", "Mass flow [g/s]"), "CALC_QMASS", 1000, 0, 2},
        {t("Velocità [m/s]", "Velocity [m/s]"), "CALC_VMED", 1, 0, 2},
        {t("Pressione all'ingresso [Pa]", "Pressure at the inlet [Pa]"), "CALC_PS", -1, 0, 1},
        {t("Temperatura all'uscita [°C]", "Temperature at the outlet [°C]"), "CALC_TFOUT", 1, -273.15, 1},
        {t("T uscita [°C]", "Outlet temperature [°C]"), "CALC_TFOUT", 1, -273.15, 1},
        {t("Rugiada [°C]", "Dew point [°C]"), "CALC_TR", 1, -273.15, 1},
        {t("T rugiada [°C]", "Dew point [°C]"), "CALC_TR", 1, -273.15, 1},
    };
    const int cases = std::atoi(project["NUM_CASI"].c_str());
    ASSERT_EQ(cases, 4);
    for (const auto& [title, key] : {std::pair<std::string, std::string>{t("Canale da fumo", "Connecting flue pipe"), "ConnPipe"},
                                     {t("Camino (modulo terminale)", "Chimney (top section)"), "ChimneyTerm"}}) {
        SCOPED_TRACE(title);
        VarMap element = calc.items.at(key);
        const size_t section = report.find(title);
        ASSERT_NE(section, std::string::npos);
        const std::string name = english() ? element["NAME.ENG"] : element["NAME"];
        ASSERT_FALSE(name.empty());
        const ReadReport::Table results = report.table(t("Caso", "Case"), section);
        ASSERT_EQ(results.rows.size(), static_cast<size_t>(cases));
        int checkedColumns = 0;
        for (const Column& column : columns) {
            if (results.cell(0, column.heading).rfind("<no column", 0) == 0)
                continue;
            ++checkedColumns;
            for (int c = 1; c <= cases; ++c) {
                const std::string var = std::string(column.variable) + "_C" + std::to_string(c);
                ASSERT_TRUE(element.count(var)) << var;
                EXPECT_EQ(results.cell(static_cast<size_t>(c - 1), t("Caso", "Case")), std::to_string(c));
                EXPECT_EQ(results.cell(static_cast<size_t>(c - 1), column.heading),
                          fixed(number(element[var]) * column.scale + column.offset, column.decimals))
                    << var;
            }
        }
        EXPECT_GE(checkedColumns, 4);
        // The element's name in the report's language, and the number the drawing gives it.
        bool named = false;
        for (size_t i = section; i < results.at; ++i)
            named = named || report.lines[i].find(name) != std::string::npos;
        EXPECT_TRUE(named) << name;
    }

    // The checks: each active case's comparison text split into limit, value and margin, each under
    // its heading.
    EXPECT_EQ(report.value(t("Verifica globale del sistema", "Verdict on the whole system")),
              project["VER_GLOBALE"] == "SI" ? t("Verificato", "Verified") : t("Non verificato", "Not verified"));
    const ReadReport::Table checks = report.table(t("Verifica", "Check") + "\t" + t("Caso", "Case"));
    ASSERT_GE(checks.rows.size(), 5u);
    const std::regex upper(R"(^(-?[0-9.]+)<\((-?[0-9.]+)\)$)");
    const std::regex range(R"(^\((-?[0-9.]+)\)<(-?[0-9.]+)<\((-?[0-9.]+)\)$)");
    size_t row = 0;
    for (const char* check : {"VERPRESS", "VERVELOC", "VERTEMP", "VERPRESG", "VERPRCDF"})
        for (int c = 1; c <= cases; ++c) {
            if (project["ACTIVE_" + std::string(check) + "_C" + std::to_string(c)] != "1")
                continue;
            const std::string slot = "_C" + std::to_string(c) + "_V1";
            const std::string keys[] = {check, std::string(check) == "VERTEMP" ? "VERTEMPALTRO" : ""};
            for (const std::string& key : keys) {
                if (key.empty() || !project.count(key + slot))
                    continue;
                SCOPED_TRACE(key + slot);
                std::smatch m;
                const std::string text = project[key + slot];
                std::string limit, value;
                double margin = 0;
                if (std::regex_match(text, m, upper)) {
                    limit = "< " + m[2].str(), value = m[1], margin = number(m[2]) - number(m[1]);
                } else if (std::regex_match(text, m, range)) {
                    limit = m[1].str() + " - " + m[3].str(), value = m[2];
                    margin = std::min(number(m[2]) - number(m[1]), number(m[3]) - number(m[2]));
                } else {
                    ADD_FAILURE() << text;
                    continue;
                }
                ASSERT_LT(row, checks.rows.size());
                EXPECT_EQ(checks.cell(row, t("Caso", "Case")), std::to_string(c));
                EXPECT_EQ(checks.cell(row, t("Limite", "Limit")), limit);
                EXPECT_EQ(checks.cell(row, t("Calcolato", "Calculated")), value);
                EXPECT_EQ(checks.cell(row, t("Margine", "Margin")), fixed(margin, 1));
                EXPECT_EQ(checks.cell(row, t("Esito", "Verdict")),
                          project[key + slot + "_VALID"] == "1" ? t("Verificato", "Verified")
                                                                : t("Non verificato", "Not verified"));
                const std::string load =
                    project.count(key + slot + "_CARICO") ? project[key + slot + "_CARICO"] : project["STATOGEN" + slot];
                EXPECT_EQ(checks.cell(row, t("Carico", "Load")).rfind(load, 0), 0u);
                ++row;
            }
        }
    EXPECT_EQ(row, checks.rows.size());

    // The pressure balance explains the pressure check: the pressure at the chimney inlet is
    // PR - PH and equals the check's value, the limit is PW - PFV - PB - PL and equals the check's
    // limit (positive-pressure mode), within the rounding of one decimal.
    const ReadReport::Table balance = report.table(t("Caso", "Case") + "\t" + t("Gen.", "App.") + "\t" +
                                                   t("Tiraggio PH [Pa]", "Draught PH [Pa]"));
    ASSERT_GE(balance.rows.size(), 1u);
    for (size_t r = 0; r < balance.rows.size(); ++r) {
        const std::vector<std::string>& cells = balance.rows[r];
        ASSERT_EQ(cells.size(), 10u);
        const std::string text = project["VERPRESS_C" + cells[0] + "_V1"];
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, upper)) << text;
        const double ph = number(cells[2]), pr = number(cells[3]), pz = number(cells[4]), pfv = number(cells[5]),
                     pb = number(cells[6]), pl = number(cells[7]), pw = number(cells[8]), limit = number(cells[9]);
        EXPECT_NEAR(pz, pr - ph, 0.11);
        EXPECT_NEAR(pz, number(m[1]), 0.051);
        EXPECT_NEAR(limit, pw - pfv - pb - pl, 0.21);
        EXPECT_NEAR(limit, number(m[2]), 0.051);
    }

    // One language: an English report holds none of the Italian set's headings (headings written
    // alike in both languages aside), nor the Italian verdict words.
    const fs::path italian = program.path() / "Data/Relaz_Calc" / set;
    const std::set<std::string> ita = templateHeadings(italian);
    const std::set<std::string> eng = templateHeadings(italian / "eng");
    ASSERT_GE(ita.size(), 30u);
    for (const std::string& line : report.lines)
        for (const std::string& cell : ReadReport::cells(line)) {
            if (english()) {
                EXPECT_TRUE(!ita.count(cell) || eng.count(cell)) << "Italian heading in the English report: " << cell;
                EXPECT_EQ(cell.find("erificato"), std::string::npos) << cell;
                EXPECT_EQ(cell.find("Carico determinante"), std::string::npos) << cell;
            } else {
                EXPECT_TRUE(!eng.count(cell) || ita.count(cell)) << "English heading in the Italian report: " << cell;
            }
        }
}

// The ready sample saved for EN 13384-2 (boiler pressure curve -4110 + 4000 x^2 Pa, x the flow over
// the nominal one; flue gas at 70 degC, 62 degC at the lowest output) and its Fumi report: the
// appliance check compares the flue-gas mass flow the boiler reaches with the one its state needs,
// so it is titled as a flow check in g/s and its calculated value is the flow the curve gives at
// the pipe's inlet pressure (hand: nominal x sqrt((p + 4110) / 4000), kg/s x 1000 = g/s), its
// limit the nominal flow of the load (0.0115 kg/s at full load, 0.00223 kg/s at the lowest; odd
// cases run at full load, even ones at the lowest output).
TEST_P(FlueFlowCheckReport, TheApplianceCheckIsTheFlowInGramsPerSecond)
{
    if (english())
        program.write("Data/Custom/config.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><language>eng</language></config>");
    const std::string text =
        fluehand::FlueSampleByEN13384_2(TempAppFolder::read(projects() / "FlueSystemFull.tovra"), -4110);
    ASSERT_FALSE(text.empty()) << "the flue sample no longer holds a value the EN 13384-2 edit replaces";
    std::ofstream(projects() / "FlueSystemTwo.tovra", std::ios::binary) << text;
    ASSERT_EQ(run("/cc Projects/FlueSystemTwo.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/r Projects/FlueSystemTwo_1.tovra /path Fumi"), 0) << stderrText;
    const ReadReport report = readReport(projects() / "FlueSystemTwo_1_Fumi.rtf");
    ASSERT_TRUE(report.doc.ok) << report.doc.error;
    const CaseDocument calc = readCaseDocument(projects() / "FlueSystemTwo_1.tovra");
    VarMap pipe = calc.items.at("ConnPipe");

    const std::string title =
        t("Verifica della portata dei fumi ai generatori", "Flue-gas flow check at the appliances") + " [g/s]";
    const ReadReport::Table checks = report.table(t("Verifica", "Check") + "\t" + t("Caso", "Case"));
    int rows = 0;
    for (size_t r = 0; r < checks.rows.size(); ++r) {
        const std::string name = checks.cell(r, t("Verifica", "Check"));
        EXPECT_EQ(name.find("portata") == std::string::npos && name.find("flow") == std::string::npos,
                  name.find("[g/s]") == std::string::npos)
            << name;
        if (name != title)
            continue;
        const int c = std::stoi(checks.cell(r, t("Caso", "Case")));
        const double nominal = c % 2 == 1 ? 0.0115 : 0.00223; // the cases alternate full and lowest output
        const double flow = nominal * std::sqrt((number(pipe["CALC_PS_C" + std::to_string(c)]) + 4110) / 4000);
        SCOPED_TRACE(c);
        EXPECT_EQ(checks.cell(r, t("Limite", "Limit")), "> " + fixed(nominal * 1000, 1));
        EXPECT_NEAR(number(checks.cell(r, t("Calcolato", "Calculated"))), flow * 1000, 0.001 * flow * 1000 + 0.051);
        EXPECT_EQ(checks.cell(r, t("Esito", "Verdict")),
                  flow >= nominal ? t("Verificato", "Verified") : t("Non verificato", "Not verified"));
        ++rows;
    }
    EXPECT_EQ(rows, 4); // two conditions, each at both loads
    // Its description says what is compared.
    bool described = false;
    for (const std::string& line : report.lines)
        described = described || line.find(t("La portata massica dei fumi di ogni apparecchio",
                                             "The flue-gas mass flow of every appliance")) != std::string::npos;
    EXPECT_TRUE(described);
}

// The connecting pipe's "Pressione all'ingresso" is the pressure at its inlet, worked out by hand
// from the ready sample (EN 13384-1, positive pressure: a 24 kW fan boiler, full load 0.0115 kg/s at
// 9 % CO2, lowest output 0.00223 kg/s at 8.6 %; a DN 80 pipe 1.5 m long, 1 m high, zeta 0.4 into a
// DN 80 segment 3 m high under an open terminal; Milan at 122 m, 15 degC): the chimney's pressure
// where the pipe joins it plus the pipe's own change, above the outside air positive (about 7.2 Pa
// at full load, 5.2 Pa of the chimney and 2.0 Pa of the pipe's resistance). Both report sets print
// it under that heading, and the result file gives it as the pipe's "inletPressure_Pa".
TEST_F(ReportRun, ThePipesInletPressureIsThePressureAtItsInlet)
{
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    xmlDoc* doc = xmlReadFile((projects() / "FlueSystemFull_1.tovra").c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    std::map<int, VarMap> items;
    xmlNode* project = child(child(xmlDocGetRootElement(doc), "projects"), "project");
    for (xmlNode* o = child(child(project, "solarobjects"), "solarobject"); o; o = o->next)
        if (o->type == XML_ELEMENT_NODE)
            items[std::stoi(attr(o, "id"))] = varsOf(child(o, "varsDbObj"));
    xmlFreeDoc(doc);
    const fluehand::Calculated calc = [&](int id, const std::wstring& name) {
        VarMap& vars = items[id];
        const std::string key(name.begin(), name.end());
        EXPECT_TRUE(vars.count(key)) << id << " " << key;
        return vars.count(key) ? number(vars[key]) : NAN;
    };
    fluehand::Design d;
    d.chimneyId = 3, d.pipeId = 2;
    d.chimneyD = 0.08, d.chimneyL = 3, d.chimneyH = 3, d.chimneyZeta = 0;
    d.pipeD = 0.08, d.pipeL = 1.5, d.pipeH = 1, d.pipeZeta = 0.4;
    d.outletD = 0.08, d.terminalZeta = 1;
    d.altitude = 122, d.airTemperature = 288.15, d.roomPressure = 0, d.positive = true;
    const fluehand::Load loads[] = {{L"_C1", 0.0115, 0.09, -110}, {L"_C2", 0.00223, 0.086, -25}};
    double inlet[2] = {};
    for (int k = 0; k < 2; ++k) {
        const fluehand::Balance hand = fluehand::pressureBalance(calc, d, loads[k]);
        inlet[k] = -(hand.chimneyInlet + hand.pipeInlet); // above the outside air positive
    }
    EXPECT_NEAR(inlet[0], 7.2, 0.1); // the figure the pipe's pressure check prints

    const auto json = nlohmann::json::parse(TempAppFolder::read(projects() / "FlueSystemFull-CALC.json"));
    for (int k = 0; k < 2; ++k)
        for (const auto& e : json["cases"][0]["loadCases"][k]["elements"])
            if (e["id"] == 2) {
                SCOPED_TRACE(k + 1);
                EXPECT_NEAR(e["inletPressure_Pa"].get<double>(), inlet[k], 0.15);
                EXPECT_GT(std::fabs(e["inletPressure_Pa"].get<double>() -
                                    json["cases"][0]["loadCases"][k]["checks"][0]["balance"]["pipeResistance_Pa"].get<double>()),
                          1.0);
            }
    for (const char* set : {"Fumi", "Zindo"}) {
        SCOPED_TRACE(set);
        ASSERT_EQ(run("/r Projects/FlueSystemFull_1.tovra /path " + std::string(set)), 0) << stderrText;
        const ReadReport report = readReport(projects() / ("FlueSystemFull_1_" + std::string(set) + ".rtf"));
        const size_t section = report.find("Canale da fumo");
        ASSERT_NE(section, std::string::npos);
        const ReadReport::Table results = report.table("Caso", section);
        ASSERT_GE(results.rows.size(), 2u);
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(number(results.cell(static_cast<size_t>(k), "Pressione all'ingresso [Pa]")), inlet[k], 0.15)
                << "load case " << k + 1;
    }
}

// Labels that say what their figure is. The ready sample runs above the outside air's pressure
// (+5.2 Pa at the chimney inlet): "Funzionamento" says "In pressione", the method's mode stands
// under a heading of its own. Each outside air density stands beside the temperature it is for,
// by hand from the building (122 m; 15 degC outside, -5 degC design): p_L = 97000 exp(-g z /
// (R_L T_L)) with T_L the outside air temperature, rho = p_L / (R_L T) with R_L = 288, g = 9.81:
// 95611 Pa, 1.152 kg/m3 at 15 degC and 1.238 kg/m3 at -5 degC.
TEST_F(ReportRun, LabelsSayWhatTheirFigureIs)
{
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    const CaseDocument calc = readCaseDocument(projects() / "FlueSystemFull_1.tovra");
    VarMap building = calc.items.at("Pyrx_Building");
    const double z = number(building["SEA_LEVEL"]), ta = number(building["AIR_TEMPERATURE"]),
                 td = number(building["PROJ_TEMP"]);
    ASSERT_NEAR(ta, 288.15, 1e-6);
    ASSERT_NEAR(td, 268.15, 1e-6);
    const double p = 97000.0 * std::exp(-9.81 * z / (288.0 * ta));
    const std::string atOutside = fixed(p / (288.0 * ta), 3), atDesign = fixed(p / (288.0 * td), 3);
    EXPECT_EQ(atOutside, "1.152");
    EXPECT_EQ(atDesign, "1.238");

    ASSERT_EQ(run("/r Projects/FlueSystemFull_1.tovra /path Fumi"), 0) << stderrText;
    const ReadReport flueReport = readReport(projects() / "FlueSystemFull_1_Fumi.rtf");
    EXPECT_EQ(flueReport.value("Funzionamento"), "In pressione");
    EXPECT_EQ(flueReport.value("Modalità di calcolo"), "in pressione positiva (sovrapressione rispetto all'esterno)");
    EXPECT_EQ(flueReport.value("Temperatura dell'aria esterna [°C]"), "15.0");
    EXPECT_EQ(flueReport.value("Densità dell'aria alla temperatura esterna [kg/m³]"), atOutside);
    EXPECT_EQ(flueReport.value("Temperatura esterna di progetto [°C]"), "-5.0");
    EXPECT_EQ(flueReport.value("Densità dell'aria alla temperatura di progetto [kg/m³]"), atDesign);
    EXPECT_NEAR(number(flueReport.value("Pressione dell'aria di riferimento [Pa]")), p, 1.5);
    // A system that passed every check has nothing to say under its errors and warnings.
    const size_t messages = flueReport.find("Errori e avvisi del calcolo");
    ASSERT_NE(messages, std::string::npos);
    EXPECT_EQ(flueReport.lines.at(messages + 1), "Nessuna voce");

    ASSERT_EQ(run("/r Projects/FlueSystemFull_1.tovra /path Zindo"), 0) << stderrText;
    const ReadReport zindo = readReport(projects() / "FlueSystemFull_1_Zindo.rtf");
    const ReadReport::Table site = zindo.table("Località");
    ASSERT_EQ(site.rows.size(), 1u);
    EXPECT_EQ(site.cell(0, "Aria esterna [°C]"), "15.0");
    EXPECT_EQ(site.cell(0, "Densità a T esterna [kg/m³]"), atOutside);
    EXPECT_EQ(site.cell(0, "Progetto [°C]"), "-5.0");
    EXPECT_EQ(site.cell(0, "Densità a T progetto [kg/m³]"), atDesign);
    EXPECT_EQ(zindo.value("Funzionamento"), "In pressione");
}

// A system that fails a check says which under its errors and warnings, with the value and the
// limit, instead of "Nessuna voce", in the results window's words (its Note tab): the ready sample
// with its boiler's fan pressure at full load cut from 110 to 5 Pa, so the chimney's 5.2 Pa at its
// inlet exceeds what the fan leaves (5 - 2.0 Pa of the pipe, about 3 Pa) in the first condition.
TEST_F(ReportRun, AFailedSystemSaysWhichCheckFailed)
{
    std::string text = TempAppFolder::read(projects() / "FlueSystemFull.tovra");
    const std::string fan = "<PREVAL_MAX>110</PREVAL_MAX>";
    int replaced = 0;
    for (size_t at = text.find(fan); at != std::string::npos; at = text.find(fan, at), ++replaced)
        text.replace(at, fan.size(), "<PREVAL_MAX>5</PREVAL_MAX>");
    ASSERT_GT(replaced, 0) << "the sample's fan pressure at full load is no longer 110 Pa";
    std::ofstream(projects() / "FlueFailing.tovra", std::ios::binary) << text;
    run("/cc Projects/FlueFailing.tovra"); // a failed check may fail the run; the case is calculated
    ASSERT_TRUE(fs::exists(projects() / "FlueFailing_1.tovra")) << stderrText;
    ASSERT_EQ(run("/r Projects/FlueFailing_1.tovra /path Fumi"), 0) << stderrText;
    const ReadReport report = readReport(projects() / "FlueFailing_1_Fumi.rtf");
    EXPECT_EQ(report.value("Verifica globale del sistema"), "Non verificato");
    const size_t messages = report.find("Errori e avvisi del calcolo");
    ASSERT_NE(messages, std::string::npos);
    const std::string first = report.lines.at(messages + 1);
    EXPECT_EQ(first.rfind("Condizione 1: Verifica della pressione, apparecchio 1 (", 0), 0u) << first;
    EXPECT_NE(first.find(": 5.2 Pa, oltre il limite massimo (3 Pa)"), std::string::npos) << first;
}

INSTANTIATE_TEST_SUITE_P(Fumi, FlueFlowCheckReport,
                         ::testing::Values(FlueReportCase{"Fumi", "ita"}, FlueReportCase{"Fumi", "eng"}),
                         [](const ::testing::TestParamInfo<FlueReportCase>& info) { return std::string(info.param.language); });

INSTANTIATE_TEST_SUITE_P(FlueSets, FlueReportRun,
                         ::testing::Values(FlueReportCase{"Fumi", "ita"}, FlueReportCase{"Fumi", "eng"},
                                           FlueReportCase{"Zindo", "ita"}, FlueReportCase{"Zindo", "eng"}),
                         [](const ::testing::TestParamInfo<FlueReportCase>& info) {
                             return std::string(info.param.set) + "_" + info.param.language;
                         });

// The flue sample on two floors (fluehand::FlueSampleOnTwoFloors: floor 1's chimney module 8 on the
// base, fed by boiler 1 through pipe 2; floor 2's module 3 under the open terminal, fed by boiler 9
// through pipe 10; DN 80 modules 3 m high, DN 80 pipes 1.5 m long and 1 m high with zeta 0.4; Milan
// at 122 m, 15 degC) with a room under-pressure of 3 Pa, in either pressure mode: with the sample's
// fan (110 Pa in hand at full load, 25 Pa at the lowest output) and with natural draught, the
// boiler needing 6 Pa of draught at full load and 3 Pa at its lowest output. By EN 13384-1 floor
// 1's boiler runs (load case 1 at full load, 2 at its lowest output) and floor 2's stands idle.
// Each term of the pressure check of each floor, the check's value and its limit are worked out by
// hand (fluehand::twoFloorBalances, from the calculated mean temperatures and viscosities) and
// compared, each on its own, with what the result file and the Fumi report print: the draught summed
// over the segments from the floor up, the chimney's resistance, the pipe's, the room's term, the
// appliance's and the limit in the mode's own signs.
struct TwoFloorBalanceCase {
    const char* name;
    bool positive;
    int needFull, needLowest;           // the draught the boiler needs (natural draught)
    double availableFull, availableLowest; // PRESS_ - PREVAL_ of each load
};

void PrintTo(const TwoFloorBalanceCase& c, std::ostream* os)
{
    *os << c.name;
}

class FlueTwoFloorBalance : public ReportRun, public ::testing::WithParamInterface<TwoFloorBalanceCase>
{
};

TEST_P(FlueTwoFloorBalance, EveryPrintedTermIsTheHandCalculations)
{
    const TwoFloorBalanceCase& c = GetParam();
    const std::string text = fluehand::FlueSampleOnTwoFloors(TempAppFolder::read(projects() / "FlueSystemFull.tovra"),
                                                             c.positive, 3, c.needFull, c.needLowest);
    ASSERT_FALSE(text.empty()) << "the flue sample no longer holds a value the two-floor edit replaces";
    std::ofstream(projects() / "FlueTwoFloors.tovra", std::ios::binary) << text;
    ASSERT_EQ(run("/cc Projects/FlueTwoFloors.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/r Projects/FlueTwoFloors_1.tovra /path Fumi"), 0) << stderrText;

    std::map<int, VarMap> items;
    VarMap results;
    {
        xmlDoc* doc = xmlReadFile((projects() / "FlueTwoFloors_1.tovra").c_str(), nullptr, XML_PARSE_NONET);
        ASSERT_NE(doc, nullptr);
        xmlNode* project = child(child(xmlDocGetRootElement(doc), "projects"), "project");
        results = varsOf(child(project, "vars"));
        for (xmlNode* o = child(child(project, "solarobjects"), "solarobject"); o; o = o->next)
            if (o->type == XML_ELEMENT_NODE)
                items[std::stoi(attr(o, "id"))] = varsOf(child(o, "varsDbObj"));
        xmlFreeDoc(doc);
    }
    ASSERT_EQ(results["NUM_PIANI"], "2");
    const fluehand::Calculated calc = [&](int id, const std::wstring& name) {
        VarMap& vars = items[id];
        const std::string key(name.begin(), name.end());
        EXPECT_TRUE(vars.count(key)) << id << " " << key;
        return vars.count(key) ? number(vars[key]) : NAN;
    };
    fluehand::Design d;
    d.chimneyD = 0.08, d.chimneyL = 3, d.chimneyH = 3, d.chimneyZeta = 0;
    d.pipeD = 0.08, d.pipeL = 1.5, d.pipeH = 1, d.pipeZeta = 0.4;
    d.outletD = 0.08, d.terminalZeta = 1;
    d.altitude = 122, d.airTemperature = 288.15, d.roomPressure = 3, d.positive = c.positive;
    const int chimneys[2] = {8, 3}, pipes[2] = {2, 10};
    const fluehand::Load loads[] = {{L"_C1", 0.0115, 0.09, c.availableFull}, {L"_C2", 0.00223, 0.086, c.availableLowest}};

    const auto json = nlohmann::json::parse(TempAppFolder::read(projects() / "FlueTwoFloors-CALC.json"));
    EXPECT_EQ(json["pressureMode"], c.positive ? "positive" : "natural");
    const ReadReport report = readReport(projects() / "FlueTwoFloors_1_Fumi.rtf");
    ASSERT_TRUE(report.doc.ok) << report.doc.error;
    const ReadReport::Table printed = report.table("Caso\tGen.\tTiraggio PH [Pa]");
    ASSERT_GE(printed.rows.size(), 4u);

    // Within 1 % or 0.05 Pa (the hand calculation takes the mean temperatures the calculation
    // reports, the calculation those of its last pass); the report prints one decimal.
    auto near = [](double x) { return std::max(0.05, 0.01 * std::fabs(x)); };
    for (int load = 0; load < 2; ++load) {
        const std::array<fluehand::FloorBalance, 2> hand = fluehand::twoFloorBalances(calc, d, chimneys, pipes, loads[load]);
        for (int floor = 1; floor <= 2; ++floor) {
            const fluehand::FloorBalance& h = hand[static_cast<size_t>(floor - 1)];
            SCOPED_TRACE("load case " + std::to_string(load + 1) + ", floor " + std::to_string(floor));
            // The result file.
            const nlohmann::json* check = nullptr;
            for (const auto& lc : json["cases"][0]["loadCases"])
                if (lc["loadCase"] == load + 1)
                    for (const auto& k : lc["checks"])
                        if (k["check"] == "VERPRESS" && k["appliance"] == floor)
                            check = &k;
            ASSERT_NE(check, nullptr);
            const auto& b = (*check)["balance"];
            SCOPED_TRACE(check->dump());
            EXPECT_NEAR(b["draught_Pa"].get<double>(), h.draught, near(h.draught));
            EXPECT_NEAR(b["chimneyResistance_Pa"].get<double>(), h.chimneyResistance, near(h.chimneyResistance));
            EXPECT_NEAR(b["chimneyInletPressure_Pa"].get<double>(), h.value, near(h.value));
            EXPECT_NEAR(b["pipeResistance_Pa"].get<double>(), h.pipeResistance, near(h.pipeResistance));
            EXPECT_NEAR(b["airResistance_Pa"].get<double>(), h.airResistance, 1e-6);
            EXPECT_NEAR(b["roomUnderPressure_Pa"].get<double>(), h.room, 1e-6);
            EXPECT_NEAR(b["appliance_Pa"].get<double>(), h.appliance, 1e-4);
            EXPECT_NEAR(b["limit_Pa"].get<double>(), h.limit, near(h.limit));
            // The check itself, to the decimal it carries.
            EXPECT_NEAR((*check)["value"].get<double>(), h.value, near(h.value) + 0.05);
            const auto& limit = (*check)[c.positive ? "upperLimit" : "lowerLimit"];
            ASSERT_TRUE(limit.is_number());
            EXPECT_NEAR(limit.get<double>(), h.limit, near(h.limit) + 0.05);
            if (std::fabs(h.value - h.limit) > 0.3) {
                EXPECT_EQ((*check)["passed"], h.passes);
            }

            // The report's balance row of the case and appliance.
            const std::vector<std::string>* row = nullptr;
            for (const auto& r : printed.rows)
                if (r[0] == std::to_string(load + 1) && r[1] == std::to_string(floor))
                    row = &r;
            ASSERT_NE(row, nullptr);
            const double terms[] = {h.draught, h.chimneyResistance, h.value, h.pipeResistance,
                                    h.airResistance, h.room, h.appliance, h.limit};
            for (size_t k = 0; k < 8; ++k)
                EXPECT_NEAR(number((*row)[k + 2]), terms[k], near(terms[k]) + 0.05) << printed.headings[k + 2];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FlueTwoFloorBalance,
    ::testing::Values(TwoFloorBalanceCase{"PositivePressure", true, 0, 0, -110, -25},
                      TwoFloorBalanceCase{"NaturalDraught", false, 6, 3, 6, 3}),
    [](const ::testing::TestParamInfo<TwoFloorBalanceCase>& info) { return std::string(info.param.name); });

// The drawing of a flue report numbers exactly the elements its sections number: the numbers the
// sections give ("N. nello schema" of a Fumi section, the "N." column of a Zindo table) are the
// texts of the drawing, each once, and the drawing holds no other text. The connecting pipe has
// its section and so its number; the building and the fuel have sections without one and are not
// numbered. Both samples: the full one (its boiler stands in front of the chimney's foot, so the
// base's number goes beside the drawing) and the assembly sample.
struct DrawingNumbersCase {
    const char* project;
    const char* set;
};

class FlueReportDrawing : public ReportRun, public ::testing::WithParamInterface<DrawingNumbersCase>
{
};

TEST_P(FlueReportDrawing, TheDrawingNumbersEveryNumberedSectionAndNothingElse)
{
    const std::string project = GetParam().project, set = GetParam().set;
    if (!fs::exists(projects() / (project + ".tovra")))
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / (project + ".tovra"), projects() / (project + ".tovra"));
    ASSERT_EQ(run("/cc Projects/" + project + ".tovra"), 0) << stderrText;
    ASSERT_EQ(run("/r Projects/" + project + "_1.tovra /path " + set), 0) << stderrText;
    const ReadReport report = readReport(projects() / (project + "_1_" + set + ".rtf"));
    ASSERT_TRUE(report.doc.ok) << report.doc.error;

    auto isNumber = [](const std::string& cell) {
        return !cell.empty() && cell.find_first_not_of("0123456789") == std::string::npos;
    };
    std::multiset<std::string> sections;
    bool underNumbers = false;
    for (const std::string& line : report.lines) {
        const std::vector<std::string> cells = ReadReport::cells(line);
        if (cells.front() == "N. nello schema") {
            for (size_t c = 1; c < cells.size(); ++c)
                if (cells[c].find_first_not_of(' ') != std::string::npos) {
                    EXPECT_TRUE(isNumber(cells[c])) << "a section without its number: " << line;
                    sections.insert(cells[c]);
                }
            continue;
        }
        if (cells.front() == "N.") {
            underNumbers = true;
            continue;
        }
        // The rows under an "N." heading, up to the next heading (the load cases' "Caso").
        if (underNumbers && isNumber(cells.front()))
            sections.insert(cells.front());
        else
            underNumbers = false;
    }
    ASSERT_GE(sections.size(), 5u) << "boiler, pipe, chimney, terminal and base each have a section";
    ASSERT_EQ(report.doc.pictures.size(), 1u);
    const std::vector<std::string> texts =
        emfTexts(std::string(report.doc.pictures[0].bytes.begin(), report.doc.pictures[0].bytes.end()));
    // Each label is the element's number, with the lengths calculated after a colon where the
    // element has them ("3: H 3,00 m").
    std::multiset<std::string> drawn;
    for (const std::string& text : texts)
        drawn.insert(text.substr(0, text.find(':')));
    EXPECT_EQ(drawn, sections);
    // Numbered 1, 2 ... without a gap.
    for (size_t k = 1; k <= sections.size(); ++k)
        EXPECT_EQ(sections.count(std::to_string(k)), 1u) << k;
}

INSTANTIATE_TEST_SUITE_P(Samples, FlueReportDrawing,
                         ::testing::Values(DrawingNumbersCase{"FlueSystemFull", "Fumi"},
                                           DrawingNumbersCase{"FlueSystemFull", "Zindo"},
                                           DrawingNumbersCase{"FlueAssembly", "Fumi"},
                                           DrawingNumbersCase{"FlueAssembly", "Zindo"}),
                         [](const ::testing::TestParamInfo<DrawingNumbersCase>& info) {
                             return std::string(info.param.project) + "_" + info.param.set;
                         });

// The drawing of a flue report is the chimney as calculated: the full sample's chimney module is
// drawn at its model's 3 m, but with its height typed as 12 m (and its developed length with it)
// the calculation takes 12 m, and so does the drawing's label of that element, beside its number;
// the connecting pipe's label carries its 1.5 m run rising 1 m, the base its 0.55 m. No label
// says 3 m: the drawn size is not what was calculated.
TEST_F(ReportRun, TheFlueDrawingCarriesTheLengthsCalculated)
{
    std::string project = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystemFull.tovra");
    for (const char* tag : {"ALTEZZA", "SVILUPPO"}) {
        const std::string from = std::string("<") + tag + ">3</" + tag + ">";
        const std::string to = std::string("<") + tag + ">12</" + tag + ">";
        for (size_t at; (at = project.find(from)) != std::string::npos;)
            project.replace(at, from.size(), to);
    }
    program.write("Projects/Twelve.tovra", project);
    ASSERT_EQ(run("/cc Projects/Twelve.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/r Projects/Twelve_1.tovra /path Fumi"), 0) << stderrText;
    const ReadReport report = readReport(projects() / "Twelve_1_Fumi.rtf");
    ASSERT_TRUE(report.doc.ok) << report.doc.error;
    ASSERT_EQ(report.doc.pictures.size(), 1u);
    const std::vector<std::string> texts =
        emfTexts(std::string(report.doc.pictures[0].bytes.begin(), report.doc.pictures[0].bytes.end()));
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    EXPECT_NE(all.find(": H 12,00 m\n"), std::string::npos) << all;
    EXPECT_NE(all.find(": L 1,50 m, H 1,00 m\n"), std::string::npos) << all;
    EXPECT_NE(all.find(": H 0,55 m\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("3,00 m"), std::string::npos) << all;
}

class SolarReportRun : public ReportRun, public ::testing::WithParamInterface<const char*>
{
  protected:
    bool english() const { return std::string(GetParam()) == "eng"; }
    std::string t(const std::string& ita, const std::string& eng) const { return english() ? eng : ita; }
};

// The solar sample sized by "/c" and its report written with the set "Solare", then read: every
// row has a value, the yearly balance is the case's results in kWh (J / 3 600 000) with the back-up
// heat the demand less the solar yield (the printed back-up and yield add up to the printed demand) and the surplus
// under its own name, the site, climate, collectors (tilt, azimuth), pipe and persons filled, the
// schematic and every chart drawn, and an English report without Italian headings.
TEST_P(SolarReportRun, TheBalanceAndThePlantAreAsCalculated)
{
    if (english())
        program.write("Data/Custom/config.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><language>eng</language></config>");
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "SolarPlantFull.tovra", projects() / "SolarPlantFull.tovra");
    const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
    fs::copy_file(built / "heliqor", program.path() / "heliqor");
    ASSERT_EQ(run("/c Projects/SolarPlantFull.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/r Projects/SolarPlantFull_1.tovra /path Solare"), 0) << stderrText;
    const ReadReport report = readReport(projects() / "SolarPlantFull_1_Solare.rtf");
    ASSERT_TRUE(report.doc.ok) << report.doc.error;
    const CaseDocument calc = readCaseDocument(projects() / "SolarPlantFull_1.tovra");
    VarMap project = calc.project;
    VarMap collector = calc.items.at("SolarColl");
    VarMap building = calc.items.at("Building");
    auto kWh = [](const std::string& joules) { return fixed(number(joules) / 3600000.0, 0); };

    for (const auto& row : report.doc.tableRows)
        for (const std::string& cell : row)
            EXPECT_NE(cell.find_first_not_of(" \n"), std::string::npos) << "empty cell in " << row.at(0);
    EXPECT_EQ(report.doc.text.find("%$"), std::string::npos);

    // The yearly balance.
    const double demand = number(project["QpY"]), yield = number(project["QsY"]);
    ASSERT_GT(demand, yield);
    EXPECT_EQ(report.value(t("Fabbisogno termico annuo [kWh]", "Yearly heat demand [kWh]")), kWh(project["QpY"]));
    EXPECT_EQ(report.value(t("Energia solare utile annua [kWh]", "Useful solar energy per year [kWh]")),
              kWh(project["QsY"]));
    EXPECT_EQ(report.value(t("Fabbisogno integrativo annuo [kWh]", "Yearly back-up heat [kWh]")),
              fixed((demand - yield) / 3600000.0, 0));
    EXPECT_NEAR(number(report.value(t("Fabbisogno integrativo annuo [kWh]", "Yearly back-up heat [kWh]"))) +
                    number(report.value(t("Energia solare utile annua [kWh]", "Useful solar energy per year [kWh]"))),
                number(report.value(t("Fabbisogno termico annuo [kWh]", "Yearly heat demand [kWh]"))), 1.0);
    EXPECT_EQ(report.value(t("Energia solare eccedente non utilizzata [kWh]", "Surplus solar energy not used [kWh]")),
              kWh(project["QeY"]));
    EXPECT_EQ(report.value(t("Copertura solare complessiva [%]", "Overall solar fraction [%]")),
              fixed(yield / demand * 100, 1));
    EXPECT_EQ(report.value(t("Copertura solare [%]", "Solar fraction [%]")), fixed(number(project["FacsY"]) * 100, 1));
    EXPECT_EQ(report.value(t("Fabbisogno annuo [kWh]", "Yearly demand [kWh]")), kWh(project["QacsY"]));

    // The plant and its site.
    EXPECT_EQ(report.value(t("Località", "Town")), project["TOWN"]);
    EXPECT_EQ(report.value(t("Metodo di calcolo", "Calculation method")), "EN 15316-4");
    EXPECT_EQ(report.value(t("Progettista", "Designer")), "Studio Tecnico Esempio");
    EXPECT_EQ(report.value(t("Installatore", "Installer")), "Solare Valdostano s.r.l.");
    EXPECT_EQ(report.value(t("Edificio", "Building")), "Villetta Rossi, Via Roma 12 Aosta");
    EXPECT_EQ(report.value(t("Latitudine [°]", "Latitude [°]")), building["latitude"]);
    EXPECT_EQ(report.value(t("Altitudine [m]", "Altitude [m]")), fixed(number(building["sea_level"]), 0));
    EXPECT_EQ(report.value(t("Temperatura esterna di progetto [°C]", "Design outside temperature [°C]")),
              fixed(number(building["proj_temp"]) - 273.15, 1));
    EXPECT_EQ(report.value(t("Inclinazione [°]", "Tilt [°]")), collector["inclinazColl1"]);
    EXPECT_EQ(report.value(t("Azimut [°] (0 = sud)", "Azimuth [°] (0 = south)")), collector["supAngAzim1"]);
    EXPECT_EQ(report.value(t("Numero di collettori", "Number of collectors")), collector["numColl1"]);
    EXPECT_EQ(report.value(t("Area assorbitore del campo [m²]", "Absorber area of the field [m²]")),
              fixed(number(collector["plAc"]), 2));
    // Each pipe of the circuit (the DN 20 piece of 3 m and the DN 16 run of 16 m) with its own length;
    // together the circuit's pipe length.
    double pipes = 0, circuitLength = 0;
    for (VarMap item : calc.all) {
        if (item["GROUP"] != "FLEX")
            continue;
        if (!item["TOT_LENGHT"].empty())
            circuitLength = number(item["TOT_LENGHT"]);
        const std::string name = english() ? item["NAME.ENG"] : item["NAME"];
        // A section of its own for each pipe, titled with its name.
        EXPECT_NE(report.find(t("Tubazione del circuito solare: ", "Pipe of the solar circuit: ") + name),
                  std::string::npos)
            << name;
        const size_t at = report.find(t("Tubazione", "Pipe") + "\t" + name);
        ASSERT_NE(at, std::string::npos) << item["NAME"];
        EXPECT_EQ(report.value(t("Lunghezza [m]", "Length [m]"), at), fixed(number(item["LENGHT"]), 1));
        pipes += number(item["LENGHT"]);
    }
    EXPECT_NEAR(pipes, 3 + 16, 1e-9);
    EXPECT_EQ(report.find(t("Tubazioni del circuito solare", "Pipes of the solar circuit")), std::string::npos);
    EXPECT_NEAR(circuitLength, pipes, 1e-9);
    EXPECT_EQ(report.value(t("Collettore", "Collector")), english() ? collector["NAME.ENG"] : collector["NAME"]);

    // The schematic, the hot water's two charts and the total balance: metafiles a word processor
    // sizes and shows, their texts in the report's language (the months, the plant's items).
    ASSERT_EQ(report.doc.pictures.size(), 4u);
    std::vector<std::string> texts;
    for (const rtftest::Picture& p : report.doc.pictures) {
        EXPECT_EQ(p.blip, "emfblip");
        EXPECT_GT(p.goalWidth, 0);
        ASSERT_GT(p.bytes.size(), 88u);
        for (const std::string& text : emfTexts(std::string(p.bytes.begin(), p.bytes.end())))
            texts.push_back(text);
    }
    auto drawn = [&texts](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(drawn(t("Gen", "Jan")));
    EXPECT_TRUE(drawn(t("Dic", "Dec")));
    EXPECT_FALSE(drawn(t("Jan", "Gen")));
    EXPECT_TRUE(drawn(calc.items.at("Tank_1c").at(english() ? "NAME.ENG" : "NAME")));

    const fs::path italian = program.path() / "Data/Relaz_Calc/Solare";
    const std::set<std::string> ita = templateHeadings(italian), eng = templateHeadings(italian / "eng");
    for (const std::string& line : report.lines)
        for (const std::string& cell : ReadReport::cells(line)) {
            if (english()) {
                EXPECT_TRUE(!ita.count(cell) || eng.count(cell)) << "Italian heading in the English report: " << cell;
            } else {
                EXPECT_TRUE(!eng.count(cell) || ita.count(cell)) << "English heading in the Italian report: " << cell;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Solar, SolarReportRun, ::testing::Values("ita", "eng"));

// A solar case with the flue system's set: refused, naming the set and the flue texts it reads, an
// earlier report kept byte for byte, nothing left beside the project.
TEST_F(ReportRun, ASolarCaseRefusesTheFlueSet)
{
    const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "SolarPlantFull.tovra", projects() / "SolarPlantFull.tovra");
    fs::copy_file(built / "heliqor", program.path() / "heliqor");
    ASSERT_EQ(run("/c Projects/SolarPlantFull.tovra"), 0) << stderrText;
    const std::string earlier = "{\\rtf1 earlier report}";
    std::ofstream(projects() / "SolarPlantFull_1_Fumi.rtf", std::ios::binary) << earlier;
    EXPECT_EQ(run("/r Projects/SolarPlantFull_1.tovra /path Fumi"), 1);
    EXPECT_NE(stderrText.find("the template set \"Fumi\" is a set of another module (it reports flue systems): it "
                              "reads "),
              std::string::npos)
        << stderrText;
    EXPECT_NE(stderrText.find("FLUE_"), std::string::npos) << stderrText;
    EXPECT_EQ(TempAppFolder::read(projects() / "SolarPlantFull_1_Fumi.rtf"), earlier);
    EXPECT_TRUE(traces().empty());
    // Its own set writes its report.
    EXPECT_EQ(run("/r Projects/SolarPlantFull_1.tovra /path Solare"), 0) << stderrText;
}

// The messages of a calculation report: the lines under its headings of errors and of warnings, up
// to the end (the verdict section ends every report; "No entries"/"Nessuna voce" is an empty list).
struct ReportMessages {
    std::vector<std::string> errors, warnings;
};

ReportMessages reportMessages(const fs::path& file, const std::string& errorsHeading,
                              const std::string& warningsHeading)
{
    ReportMessages out;
    const rtftest::RtfDocument doc = rtftest::ParseRtf(TempAppFolder::read(file));
    EXPECT_TRUE(doc.ok) << doc.error;
    std::istringstream in(WideToUtf8(doc.unicodeText));
    std::vector<std::string>* list = nullptr;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\t' || line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        if (line == errorsHeading)
            list = &out.errors;
        else if (line == warningsHeading)
            list = &out.warnings;
        else if (list && !line.empty() && line != "Nessuna voce" && line != "No entries")
            list->push_back(line);
    }
    return out;
}

// The house aiming at 90 % of its hot water, calculated in Italian and reported in English: every
// error and warning is in English, the two the run kept among its results (the solver's f-chart
// warning, and why the target is missed) among them: four collectors, the most with which the
// 300 l store keeps 37.5 l per m2 of 1.85 m2 collectors (300 / (4 x 1.85) = 40.5, 300 / (5 x 1.85)
// = 32.4). The Italian report of the same case lists as many messages, in Italian.
TEST_F(ReportRun, ACaseCalculatedInItalianIsReportedInEnglish)
{
    const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
    std::string text = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "SolarPlantFull.tovra");
    const std::string from = "<frazioneF>60</frazioneF>";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "<frazioneF>90</frazioneF>");
    program.write("Projects/Ninety.tovra", text);
    fs::copy_file(built / "heliqor", program.path() / "heliqor");
    ASSERT_EQ(run("/c Projects/Ninety.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/r Projects/Ninety_1.tovra /path Solare"), 0) << stderrText;
    const ReportMessages italian = reportMessages(projects() / "Ninety_1_Solare.rtf", "Errori", "Avvisi");
    program.write("Data/Custom/config.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><language>eng</language></config>");
    ASSERT_EQ(run("/r Projects/Ninety_1.tovra /path Solare"), 0) << stderrText;
    const ReportMessages english = reportMessages(projects() / "Ninety_1_Solare.rtf", "Errors", "Warnings");

    EXPECT_EQ(english.errors, std::vector<std::string>{"Renewable share of the hot water: 84.29 %, below the target (90 %)"});
    const std::string store = "Coverage target not met (84.3 %): 4 collectors, the most with which the store of 300 L "
                              "stays within the f-chart method's range (at least 37.5 L per m\u00B2 of collector); a "
                              "higher target needs a larger store";
    EXPECT_NE(std::find(english.warnings.begin(), english.warnings.end(), store), english.warnings.end());
    EXPECT_TRUE(std::any_of(english.warnings.begin(), english.warnings.end(), [](const std::string& w) {
        return w.rfind("f-chart method outside its range: the hot-water load's Y is beyond 3 in ", 0) == 0;
    }));
    EXPECT_NE(std::find(english.warnings.begin(), english.warnings.end(), "Hot-water target above 80%"),
              english.warnings.end());
    // Not a word of the Italian texts.
    for (const std::vector<std::string>* list : {&english.errors, &english.warnings})
        for (const std::string& message : *list)
            for (const char* italian : {"Obiettivo", "Metodo", "accumulo", "acqua", "collettori", "Volume di"})
                EXPECT_EQ(message.find(italian), std::string::npos) << message;
    EXPECT_EQ(english.warnings.size(), italian.warnings.size());
    EXPECT_EQ(english.errors.size(), italian.errors.size());
    ASSERT_EQ(italian.warnings.size(), 4u);
}

// A cascade's case document is a calculated case of the boiler cascade selection, which writes no
// calculation report: "/r" says so, naming where its choice is, and does not ask for a calculation
// that was made. No report is written.
TEST_F(ReportRun, ACascadesCaseDocumentHasNoCalculationReport)
{
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "BoilerCascade.tovra", projects() / "BoilerCascade.tovra");
    ASSERT_EQ(run("/cg Projects/BoilerCascade.tovra"), 0) << stderrText;
    ASSERT_TRUE(fs::exists(projects() / "BoilerCascade_2.tovra"));
    for (const char* set : {"Fumi", "Solare"}) {
        SCOPED_TRACE(set);
        EXPECT_EQ(run(std::string("/r Projects/BoilerCascade_2.tovra /path ") + set), 1);
        EXPECT_NE(stderrText.find("case 1 is a boiler cascade, for which no calculation report is written: the boiler "
                                  "cascade selection (/cg) gives its choice in the table solutionList_tarq"),
                  std::string::npos)
            << stderrText;
        EXPECT_EQ(stderrText.find("calculate the project first"), std::string::npos) << stderrText;
        EXPECT_FALSE(fs::exists(projects() / (std::string("BoilerCascade_2_") + set + ".rtf")));
    }
}

class EquationReportRun : public ReportRun, public ::testing::WithParamInterface<const char*>
{
  protected:
    bool english() const { return std::string(GetParam()) == "eng"; }
    std::string t(const std::string& ita, const std::string& eng) const { return english() ? eng : ita; }
};

// The equation plant sample calculated by "/ce" and its report written with the set "Simulazione":
// the yearly balance and the monthly table are the case's energies in kWh (the results hold Wh),
// the months add up to the year, the total demand is heating, cooling and hot water together, the
// renewable share is a percentage, the monthly chart is drawn with the months' names in the
// report's language, the persons are filled and an English report has no Italian heading.
TEST_P(EquationReportRun, TheYearAndTheMonthsAreTheCalculatedEnergies)
{
    if (english())
        program.write("Data/Custom/config.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><language>eng</language></config>");
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "EquationPlant.tovra", projects() / "EquationPlant.tovra");
    const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
    for (const char* file : {"TovraEq", "Input_RISC.xml", "Input_RAFF.xml"})
        fs::copy_file(built / file, program.path() / file);
    ASSERT_EQ(run("/ce Projects/EquationPlant.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/r Projects/EquationPlant_1.tovra /path Simulazione"), 0) << stderrText;
    const ReadReport report = readReport(projects() / "EquationPlant_1_Simulazione.rtf");
    ASSERT_TRUE(report.doc.ok) << report.doc.error;
    VarMap results = readCaseDocument(projects() / "EquationPlant_1.tovra").project;
    ASSERT_FALSE(results["EnRichTotAA"].empty());
    auto kWh = [](const std::string& wh) { return fixed(number(wh) / 1000.0, 0); };

    for (const auto& row : report.doc.tableRows)
        for (const std::string& cell : row)
            EXPECT_NE(cell.find_first_not_of(" \n"), std::string::npos) << "empty cell in " << row.at(0);
    EXPECT_EQ(report.doc.text.find("%$"), std::string::npos);
    EXPECT_EQ(report.value(t("Progettista", "Designer")), "Studio Tecnico Esempio");
    EXPECT_EQ(report.value(t("Installatore", "Installer")), "Termoimpianti Lombardi s.r.l.");
    EXPECT_EQ(report.value(t("Edificio", "Building")), "Casa Bianchi, Via Bergamo 8 Milano");

    // The year.
    const std::string heating = t("Fabbisogno per riscaldamento [kWh]", "Space heating demand [kWh]");
    const std::string cooling = t("Fabbisogno per raffrescamento [kWh]", "Cooling demand [kWh]");
    const std::string hotWater = t("Fabbisogno per acqua calda sanitaria [kWh]", "Hot-water demand [kWh]");
    const std::string total = t("Fabbisogno totale [kWh]", "Total demand [kWh]");
    EXPECT_EQ(report.value(heating), kWh(results["EnRichRiscAA"]));
    EXPECT_EQ(report.value(hotWater), kWh(results["EnRichAcsAA"]));
    EXPECT_EQ(report.value(total), kWh(results["EnRichTotAA"]));
    EXPECT_NEAR(number(report.value(total)),
                number(report.value(heating)) + number(report.value(cooling)) + number(report.value(hotWater)), 1.0);
    EXPECT_EQ(report.value(t("Energia fornita dal solare [kWh]", "Energy from the solar plant [kWh]")),
              kWh(results["EnSolarTotAA"]));
    EXPECT_EQ(report.value(t("Energia fornita dalla pompa di calore [kWh]", "Energy from the heat pump [kWh]")),
              kWh(results["EnHPotAA"]));
    EXPECT_EQ(report.value(t("Energia fornita dalla caldaia [kWh]", "Energy from the boiler [kWh]")),
              kWh(results["EnCaldTotAA"]));
    EXPECT_EQ(report.value(t("Energia da fonti rinnovabili [kWh]", "Energy from renewable sources [kWh]")),
              kWh(results["EnRinnTotAA"]));
    // The share with one decimal: the stored share (a "%g" float, 0.7555 for the sample) read as
    // the program reads it, in single precision, so that a half (75.55) rounds as the report's.
    EXPECT_EQ(report.value(t("Quota da fonti rinnovabili [%]", "Renewable share [%]")),
              fixed(static_cast<float>(number(results["PercRinnTotAA"])) * 100.0f, 1));
    EXPECT_EQ(report.value(t("COP medio della pompa di calore [-]", "Mean COP of the heat pump [-]")),
              fixed(number(results["copHPRiscAA"]), 2));

    // The months: twelve rows and the year's, each figure under its heading.
    const ReadReport::Table months = report.table(t("Mese", "Month"));
    ASSERT_EQ(months.rows.size(), 13u);
    const char* names[] = {"Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott", "Nov", "Dic"};
    const char* englishNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    double sum = 0;
    for (size_t m = 0; m < 12; ++m) {
        const std::string k = std::to_string(m);
        EXPECT_EQ(months.cell(m, t("Mese", "Month")), english() ? englishNames[m] : names[m]);
        EXPECT_EQ(months.cell(m, t("Totale", "Total")), kWh(results["EnRichTotMM_" + k])) << m;
        EXPECT_EQ(months.cell(m, t("Riscald.", "Heating")), kWh(results["EnRichRiscMM_" + k])) << m;
        EXPECT_EQ(months.cell(m, t("Solare", "Solar")), kWh(results["EnSolarTotMM_" + k])) << m;
        EXPECT_EQ(months.cell(m, t("Quota rinn. [%]", "Renewable [%]")),
                  fixed(number(results["PercRinnTot_" + k]) * 100, 1))
            << m;
        sum += number(results["EnRichTotMM_" + k]);
    }
    EXPECT_EQ(months.cell(12, t("Mese", "Month")), t("Anno", "Year"));
    EXPECT_EQ(months.cell(12, t("Totale", "Total")), kWh(results["EnRichTotAA"]));
    EXPECT_NEAR(sum / 1000.0, number(report.value(total)), 1.0);

    // The parts the offer of "/pe" on this case document bills, each code with its quantity (the
    // window's quote of the calculated plant, PlantOffers.TheEquationPlantIsBilledWithEveryPart): the
    // heat pump, the back-up boiler, the field of 2 collectors, the tank and the pump group; nothing
    // the design does not hold.
    const ReadReport::Table parts = report.table(t("Codice", "Code"));
    const std::map<std::string, std::string> billed = {
        {"FN-AEROS6", "1"}, {"FN-INTEGRA24", "1"}, {"FN-SOLISF25", "2"}, {"FN-A300S1", "1"}, {"FN-GS212", "1"}};
    ASSERT_EQ(parts.rows.size(), billed.size()) << "the parts billed";
    for (size_t r = 0; r < parts.rows.size(); ++r) {
        const std::string code = parts.cell(r, t("Codice", "Code"));
        ASSERT_EQ(billed.count(code), 1u) << code << " is listed but not billed";
        const std::string quantity = parts.cell(r, t("Quantit\xC3\xA0", "Quantity"));
        EXPECT_EQ(quantity.substr(0, quantity.find(' ')), billed.at(code)) << code;
    }

    // The solar loop's fluid beside the design temperature of the building's town, and the verdict:
    // 30 % of propylene glycol freezes at 260.15 K (-13.0 C), below Milano's -5.0 C: nothing to say.
    EXPECT_EQ(report.value(t("Fluido", "Fluid")), t("Glicole propilenico al 30 %", "Propylene glycol mixed at 30 %"));
    EXPECT_EQ(report.value(t("Quota di glicole [%]", "Glycol share [%]")), "30");
    const std::string degrees = " [\xC2\xB0" "C]";
    EXPECT_EQ(report.value(t("Temperatura di congelamento", "Freezing temperature") + degrees), "-13.0");
    EXPECT_EQ(report.value(t("Temperatura esterna di progetto", "Design outside temperature") + degrees), "-5.0");
    EXPECT_EQ(report.value(t("Esito", "Verdict")), t("Verificato", "Verified"));

    // The monthly chart, a metafile with the months' names and the sources in the report's language.
    ASSERT_EQ(report.doc.pictures.size(), 1u);
    EXPECT_EQ(report.doc.pictures[0].blip, "emfblip");
    const std::vector<std::string> texts =
        emfTexts(std::string(report.doc.pictures[0].bytes.begin(), report.doc.pictures[0].bytes.end()));
    for (const std::string& text : {t("Gen", "Jan"), t("Dic", "Dec"), t("Pompa di calore", "Heat pump")})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;

    const fs::path italian = program.path() / "Data/Relaz_Calc/Simulazione";
    const std::set<std::string> ita = templateHeadings(italian), eng = templateHeadings(italian / "eng");
    for (const std::string& line : report.lines)
        for (const std::string& cell : ReadReport::cells(line))
            if (english()) {
                EXPECT_TRUE(!ita.count(cell) || eng.count(cell)) << "Italian heading in the English report: " << cell;
            }
}

INSTANTIATE_TEST_SUITE_P(Equation, EquationReportRun, ::testing::Values("ita", "eng"));

// The rows of the part named part of the table named table under a project's first sub-project,
// by their first cell (the row's caption): the other cells in order.
std::map<std::string, std::vector<std::string>> solutionRows(const fs::path& file, const std::string& table,
                                                             const std::string& part)
{
    std::map<std::string, std::vector<std::string>> out;
    xmlDoc* doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr) << file;
    if (!doc)
        return out;
    xmlNode* list = child(child(child(child(xmlDocGetRootElement(doc), "projects"), "project"), table), part);
    for (xmlNode* row = child(list, "result") ? child(list, "result")->children : nullptr; row; row = row->next) {
        if (row->type != XML_ELEMENT_NODE)
            continue;
        std::vector<std::string> cells;
        for (xmlNode* c = row->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && name(c) == "col")
                cells.push_back(textOf(c));
        if (!cells.empty())
            out[cells[0]] = std::vector<std::string>(cells.begin() + 1, cells.end());
    }
    xmlFreeDoc(doc);
    return out;
}

// Whether a figure printed with decimals is the value worked out by hand (bivalent::PrintedAsByHand).
::testing::AssertionResult printedAsByHand(const std::string& printed, double hand, int decimals)
{
    if (!printed.empty() && bivalent::PrintedAsByHand(number(printed), hand, decimals))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "printed \"" << printed << "\", by hand " << fixed(hand, decimals + 2);
}

// The bivalent plant of tests/fixtures/calc, whose boiler heats the rooms beside its small heat
// pump (every figure worked out by hand in tests/BivalentPlantByHand.h), calculated by "/ce": the
// monthly table it writes into the project and the report "Simulazione" of its case document show
// the boiler's heat for the rooms, for the hot water and the two together, the heat pump's heat
// and electricity, and the renewable heat (the heat pump's less its electricity) and share, as
// worked out by hand.
TEST_F(ReportRun, TheBivalentPlantsBoilerReadsAsByHandInTheTableAndTheReport)
{
    const std::string stem = "HeatPumpBelowTheHeatingPeak";
    fs::copy_file(fs::path(TOVRA_FIXTURES_DIR) / "calc" / (stem + ".tovra"), projects() / (stem + ".tovra"));
    const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
    for (const char* file : {"TovraEq", "Input_RISC.xml", "Input_RAFF.xml"})
        fs::copy_file(built / file, program.path() / file);
    ASSERT_EQ(run("/ce Projects/" + stem + ".tovra"), 0) << stderrText;
    const bivalent::Month january = bivalent::January(), february = bivalent::February(), year = bivalent::Year();
    const double marchHotWater = bivalent::HotWaterMonth(31);

    // The table: the year, then January to December.
    const auto table = solutionRows(projects() / (stem + ".tovra"), "solutionList_hybrid", "dataResult1");
    const struct {
        const char* caption;
        double year, january, february, march;
        int decimals;
    } rows[] = {
        {"En. For. Caldaia RISC [kWh]", year.boilerRooms, january.boilerRooms, february.boilerRooms, 0, 0},
        {"En. For. Caldaia ACS [kWh]", year.hotWater, january.hotWater, february.hotWater, marchHotWater, 0},
        {"En. For. Caldaia TOT [kWh]", year.boiler, january.boiler, february.boiler, marchHotWater, 0},
        {"En. For. HP RISC [kWh]", year.heatPump, january.heatPump, february.heatPump, 0, 0},
        {"En. Richiesta RISC [kWh]", year.rooms, january.rooms, february.rooms, 0, 0},
        {"En. Fonti Rinn. TOT [kWh]", year.renewable, january.renewable, february.renewable, 0, 0},
        {"% Fonti Rinn. TOT [%]", bivalent::RenewableShare(year), bivalent::RenewableShare(january),
         bivalent::RenewableShare(february), 0, 1},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(table.count(row.caption), 1u) << "no row " << row.caption;
        const std::vector<std::string>& cells = table.at(row.caption);
        ASSERT_EQ(cells.size(), 13u) << row.caption;
        EXPECT_TRUE(printedAsByHand(cells[0], row.year, row.decimals)) << row.caption << ": the year";
        EXPECT_TRUE(printedAsByHand(cells[1], row.january, row.decimals)) << row.caption << ": January";
        EXPECT_TRUE(printedAsByHand(cells[2], row.february, row.decimals)) << row.caption << ": February";
        EXPECT_TRUE(printedAsByHand(cells[3], row.march, row.decimals)) << row.caption << ": March";
    }

    // The report.
    ASSERT_EQ(run("/r Projects/" + stem + "_1.tovra /path Simulazione"), 0) << stderrText;
    const ReadReport report = readReport(projects() / (stem + "_1_Simulazione.rtf"));
    ASSERT_TRUE(report.doc.ok) << report.doc.error;
    const struct {
        const char* label;
        double hand;
        int decimals;
    } yearly[] = {
        {"Fabbisogno per riscaldamento [kWh]", year.rooms, 0},
        {"Fabbisogno per acqua calda sanitaria [kWh]", year.hotWater, 0},
        {"Fabbisogno totale [kWh]", year.demand, 0},
        {"Energia fornita dal solare [kWh]", 0, 0},
        {"Energia fornita dalla pompa di calore [kWh]", year.heatPump, 0},
        {"Energia fornita dalla caldaia [kWh]", year.boiler, 0},
        {"Energia elettrica della pompa di calore [kWh]", year.electricity, 0},
        {"Energia da fonti rinnovabili [kWh]", year.renewable, 0},
        {"Quota da fonti rinnovabili [%]", bivalent::RenewableShare(year), 1},
        {"COP medio della pompa di calore [-]", bivalent::MeanCop(year), 2},
    };
    for (const auto& line : yearly)
        EXPECT_TRUE(printedAsByHand(report.value(line.label), line.hand, line.decimals)) << line.label;
    const ReadReport::Table months = report.table("Mese");
    ASSERT_EQ(months.rows.size(), 13u);
    EXPECT_TRUE(printedAsByHand(months.cell(0, "Caldaia"), january.boiler, 0)) << "January";
    EXPECT_TRUE(printedAsByHand(months.cell(1, "Caldaia"), february.boiler, 0)) << "February";
    EXPECT_TRUE(printedAsByHand(months.cell(2, "Caldaia"), marchHotWater, 0)) << "March";
    EXPECT_TRUE(printedAsByHand(months.cell(12, "Caldaia"), year.boiler, 0)) << "the year";
    EXPECT_TRUE(printedAsByHand(months.cell(0, "Rinnovabile"), january.renewable, 0)) << "January";
    EXPECT_TRUE(printedAsByHand(months.cell(0, "Pompa di calore"), january.heatPump, 0)) << "January";
    EXPECT_TRUE(printedAsByHand(months.cell(0, "Quota rinn. [%]"), bivalent::RenewableShare(january), 1)) << "January";
}

// A quantity as the report prints it, with its unit ("1,5 m", "12 pz"), as a number.
double printedQuantity(const std::string& cell)
{
    std::string number = cell.substr(0, cell.find(' '));
    for (char& c : number)
        if (c == ',')
            c = '.';
    return std::stod(number);
}

// The report names the products an authority finds installed: every row the offer of the same
// case bills ("/pc", -OFFER.json), with the quantity billed, and nothing else: the elements in place
// of the base, chimney module and terminal the calculation describes, and the project's own items
// the offer bills beside them, the appliance and its connecting pipe by the metre (the list left
// both out). The sentence under the list names the calculation's modules by their codes.
TEST_F(ReportRun, TheFlueReportNamesTheElementsTheOfferBills)
{
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/pc Projects/FlueSystemFull_1.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/r Projects/FlueSystemFull_1.tovra /path Fumi"), 0) << stderrText;
    const auto offer = nlohmann::json::parse(TempAppFolder::read(projects() / "FlueSystemFull_1-OFFER.json"));
    std::map<std::string, double> billed;
    for (const auto& row : offer["rows"])
        billed[row["code"].get<std::string>()] += row["quantity"].get<double>();
    for (const char* ownItem : {"FN-AUREA24B", "FN-CSW-080"})
        ASSERT_EQ(billed.count(ownItem), 1u) << ownItem << " is not billed";
    ASSERT_GT(billed.size(), 2u);

    const ReadReport report = readReport(projects() / "FlueSystemFull_1_Fumi.rtf");
    const ReadReport::Table elements = report.table("Codice");
    ASSERT_FALSE(elements.rows.empty()) << report.doc.text.substr(0, 3000);
    EXPECT_EQ(elements.headings, (std::vector<std::string>{"Codice", "Descrizione", "Quantità"}));
    std::map<std::string, double> listed;
    for (const auto& row : elements.rows)
        listed[row.at(0)] += printedQuantity(row.at(2));
    EXPECT_EQ(listed, billed);
    // The modules of the calculation: the sample's base, chimney module and terminal.
    bool named = false;
    for (const std::string& line : report.lines)
        named = named ||
                (line.find("FN-BSW-080") != std::string::npos && line.find("FN-TSW-080-080") != std::string::npos &&
                 line.find("FN-ESW-080-AP") != std::string::npos);
    EXPECT_TRUE(named) << "the calculation's modules are not named beside the elements";
}

// A design whose quote was edited (a quantity typed into the quote window, saved with the project)
// is reported as its quote bills it: the element the quote bills one more of is listed with that
// quantity, each other row (the appliance and its connecting pipe among them) with the quantity
// billed.
TEST_F(ReportRun, TheFlueReportListsTheQuantitiesOfTheQuoteAsEdited)
{
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    ASSERT_EQ(run("/pc Projects/FlueSystemFull_1.tovra"), 0) << stderrText;
    const auto offer = nlohmann::json::parse(TempAppFolder::read(projects() / "FlueSystemFull_1-OFFER.json"));
    // The quote as the quote window keeps it in the project, the element billed most raised by one.
    std::map<std::string, double> billed;
    for (const auto& row : offer["rows"])
        billed[row["code"].get<std::string>()] += row["quantity"].get<double>();
    ASSERT_FALSE(billed.empty());
    const auto most = std::max_element(billed.begin(), billed.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_GT(most->second, 1.0);
    const std::string raised = most->first;
    billed[raised] += 1;
    std::string entries;
    for (const auto& [code, quantity] : billed) {
        char qty[32];
        std::snprintf(qty, sizeof qty, "%g", quantity);
        entries += "<entry><CODE>" + code + "</CODE><QTY>" + qty + "</QTY><ORIGIN_PREV>AUTO_CONFDRAW</ORIGIN_PREV></entry>";
    }
    const fs::path caseFile = projects() / "FlueSystemFull_1.tovra";
    std::string text = TempAppFolder::read(caseFile);
    const size_t end = text.find("</project>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "<projectOffer>" + entries + "</projectOffer>");
    program.write("Projects/FlueSystemFull_1.tovra", text);

    ASSERT_EQ(run("/r Projects/FlueSystemFull_1.tovra /path Fumi"), 0) << stderrText;
    const ReadReport report = readReport(projects() / "FlueSystemFull_1_Fumi.rtf");
    const ReadReport::Table elements = report.table("Codice");
    ASSERT_FALSE(elements.rows.empty()) << report.doc.text.substr(0, 3000);
    std::map<std::string, double> listed;
    for (const auto& row : elements.rows)
        listed[row.at(0)] += printedQuantity(row.at(2));
    EXPECT_EQ(listed, billed) << raised << " was raised to " << billed[raised];
}

// The document of a case whose calculation failed (the library refused the case: its results
// hold the driver's reason and no floor) has nothing to report: the run fails naming the set and
// the reason, an earlier report stays byte for byte, and nothing is left beside the project.
TEST_F(ReportRun, ACaseWhoseCalculationFailedGetsNoReport)
{
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    std::string text = TempAppFolder::read(projects() / "FlueSystemFull_1.tovra");
    const size_t vars = text.find("<vars>");
    ASSERT_NE(vars, std::string::npos);
    text.insert(vars + 6, "<CALC_DRIVER_ERROR>AllocSolver failed</CALC_DRIVER_ERROR>");
    const size_t floors = text.find("<NUM_PIANI>1</NUM_PIANI>");
    ASSERT_NE(floors, std::string::npos);
    text.replace(floors, 24, "<NUM_PIANI>0</NUM_PIANI>");
    std::ofstream(projects() / "FlueSystemFull_1.tovra", std::ios::binary) << text;
    const std::string earlier = "{\\rtf1 earlier report}";
    std::ofstream(projects() / "FlueSystemFull_1_Fumi.rtf", std::ios::binary) << earlier;

    EXPECT_EQ(run("/r Projects/FlueSystemFull_1.tovra /path Fumi"), 1);
    EXPECT_NE(stderrText.find("the template set \"Fumi\" has nothing to report for case 1: its calculation failed "
                              "(AllocSolver failed)"),
              std::string::npos)
        << stderrText;
    EXPECT_EQ(TempAppFolder::read(projects() / "FlueSystemFull_1_Fumi.rtf"), earlier);
    EXPECT_TRUE(traces().empty());
}

// The client's name prints as it was typed in the project, whatever it holds: one beginning
// "{\*\" (which a reader would skip as a group of its own, then take "\cf6\fs72" for large red
// text), one holding "\tab " and "\b ", and names of other scripts, letter for letter.
TEST_F(ReportRun, ClientNamesPrintAsTypedInTheReport)
{
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    const std::string document = TempAppFolder::read(projects() / "FlueSystemFull_1.tovra");
    const std::string client = "ragioneSociale=\"Condominio Le Betulle\"";
    ASSERT_NE(document.find(client), std::string::npos);
    for (const std::wstring& name : {std::wstring(L"{\\*\\x}\\cf6\\fs72 Rossi"), std::wstring(L"Rossi\\tab \\b Impianti"),
                                     std::wstring(L"\u0141ukasz Nowak"),
                                     std::wstring(L"\u0391\u03bb\u03ad\u03be\u03b7\u03c2 \u0416\u0430\u043d\u043d\u0430")}) {
        SCOPED_TRACE(WideToUtf8(name));
        std::string text = document;
        text.replace(text.find(client), client.size(), "ragioneSociale=\"" + WideToUtf8(name) + "\"");
        std::ofstream(projects() / "FlueSystemFull_1.tovra", std::ios::binary | std::ios::trunc) << text;
        ASSERT_EQ(run("/r Projects/FlueSystemFull_1.tovra /path Fumi"), 0) << stderrText;
        const rtftest::RtfDocument report = rtftest::ParseRtf(TempAppFolder::read(projects() / "FlueSystemFull_1_Fumi.rtf"));
        ASSERT_TRUE(report.ok) << report.error;
        EXPECT_NE(report.unicodeText.find(L"\t" + name + L", Via dei Pini 4"), std::wstring::npos);
        EXPECT_EQ(report.pictures.size(), 1u); // the drawing alone: the name made no picture
    }
}

// A project that was never calculated has nothing to report: the run fails saying so and writes
// no report.
TEST_F(ReportRun, AReportOfAnUncalculatedProjectFails)
{
    EXPECT_EQ(run("/r Projects/FlueSystemFull.tovra /path Fumi"), 1);
    EXPECT_NE(stderrText.find("holds no calculated results"), std::string::npos) << stderrText;
    EXPECT_FALSE(fs::exists(projects() / "FlueSystemFull_Fumi.rtf"));
}

// The quote table that "/p" writes: one row per quote row, code, description, unit, quantity,
// price and amount.
std::vector<std::vector<std::string>> quoteTable(const fs::path& project)
{
    std::vector<std::vector<std::string>> out;
    xmlDoc* doc = xmlReadFile(project.c_str(), nullptr, XML_PARSE_NONET);
    if (!doc)
        return out;
    xmlNode* element = child(child(xmlDocGetRootElement(doc), "projects"), "project");
    for (xmlNode* r = child(child(child(element, "offerList"), "result"), "row"); r; r = r->next) {
        if (r->type != XML_ELEMENT_NODE || textOf(child(r, "idrow")) == "0")
            continue;
        std::vector<std::string> cols;
        for (xmlNode* c = r->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && name(c) == "col")
                cols.push_back(textOf(c));
        out.push_back(cols);
    }
    xmlFreeDoc(doc);
    return out;
}

// The short and the extended catalogue text of the price-list item with this code.
std::pair<std::string, std::string> catalogTexts(const fs::path& catalogue, const std::string& code)
{
    std::pair<std::string, std::string> texts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return texts;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT varname,varvalue FROM catalog WHERE varname IN ('DESC','DESC_ADV') AND objid IN "
                       "(SELECT objid FROM catalog WHERE varname='CODE' AND varvalue=?)",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const char* value = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        (name == "DESC" ? texts.first : texts.second) = value ? value : "";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return texts;
}

// The offer of an offer document that lists the items of the sample's quote: the rows, the block
// total and the grand total with 22 % VAT equal what the quote priced.
TEST_F(ReportRun, OfferOfAnOfferDocumentListingTheQuotedItemsMatchesTheQuote)
{
    ASSERT_EQ(run("/p Projects/FlueSystemFull.tovra"), 0) << stderrText;
    const auto quote = quoteTable(projects() / "FlueSystemFull.tovra");
    ASSERT_GE(quote.size(), 5u);
    std::string items;
    double total = 0;
    for (const auto& row : quote) {
        ASSERT_EQ(row.size(), 7u);
        items += "<item><code>" + row[0] + "</code><qty>" + row[3] + "</qty></item>";
        total += number(row[5]);
    }
    const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><document version=\"1.10\">"
                            "<info code=\"OF-7\" description=\"Offerta canna fumaria\"/><projects>"
                            "<project id=\"1\" type=\"solar\"><vars><WEB_IVA>22</WEB_IVA><WEB_TRASPO>0</WEB_TRASPO>"
                            "</vars><solarOffer><list>" +
                            items + "</list></solarOffer></project></projects></document>";
    std::FILE* f = std::fopen((projects() / "Offer.tovra").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(doc.c_str(), f);
    std::fclose(f);

    ASSERT_EQ(run("/f Projects/Offer.tovra /path Offerta"), 0) << stderrText;
    const std::string text = rtfText(TempAppFolder::read(projects() / "Offer_Offerta.rtf"));
    for (const auto& row : quote) {
        // code, description (the short catalogue text, then the extended one, each once: the quote
        // table puts the extended one first), unit, quantity, price, amount
        const auto [shortText, extended] = catalogTexts(program.path() / "Data" / "CommonDb.db", row[0]);
        ASSERT_FALSE(shortText.empty()) << row[0];
        ASSERT_EQ(row[1], extended.empty() ? shortText : extended + ", " + shortText) << row[0];
        const std::string description = extended.empty() ? shortText : shortText + ", " + extended;
        const std::string line = row[0] + "\t" + description + "\t" + row[2] + "\t" + row[3] + "\t" +
                                 italianAmount(number(row[4])) + "\t" + italianAmount(number(row[5]));
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    EXPECT_NE(text.find("Totale impianto solare: " + italianAmount(total) + " \xE2\x82\xAC"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Totale di listino: " + italianAmount(total)), std::string::npos) << text;
    EXPECT_NE(text.find("IVA: 22,0 % (" + italianAmount(total * 0.22) + " \xE2\x82\xAC)"), std::string::npos) << text;
    EXPECT_NE(text.find("Totale offerta: " + italianAmount(total * 1.22)), std::string::npos) << text;
    EXPECT_EQ(text.find("%$"), std::string::npos);

    // The same document through the offer layout named with its folder: its total (without VAT)
    // filled.
    ASSERT_EQ(run("/f Projects/Offer.tovra /path Relaz_Offer/Offer"), 0) << stderrText;
    const std::string layout = rtfText(TempAppFolder::read(projects() / "Offer_Offer.rtf"));
    EXPECT_NE(layout.find(quote[0][0]), std::string::npos);
    EXPECT_NE(layout.find("Totale offerta (IVA esclusa) [\xE2\x82\xAC]: " + italianAmount(total)), std::string::npos)
        << layout;
}

// The shipped offer document sample: the solar items by code, the generator by its catalogue name
// printed with its code, the note, and the totals by the price list: solar 2 x 690 + 1190 + 10 x 12
// = 2690.00, generator 1850.00, together 4540.00; 2 % transport 90.80, taxable 4630.80, 10 % VAT
// 463.08, 4540 x 1.02 x 1.10 = 5093.88; amounts as an Italian document writes them, the offer
// number the project's code.
TEST_F(ReportRun, TheOfferDocumentSampleGivesTheOfferPricedByTheList)
{
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "SolarOffer.tovra", projects() / "SolarOffer.tovra");
    ASSERT_EQ(run("/f Projects/SolarOffer.tovra /path Offerta"), 0) << stderrText;
    const std::string text = rtfText(TempAppFolder::read(projects() / "SolarOffer_Offerta.rtf"));
    for (const char* line :
         {"FN-SOLISF20\tCollettore solare piano, area assorbitore 1.85 m2, Rendimento ottico 79 %, coefficienti di "
          "dispersione a1 3.9 W/(m\xC2\xB2K) e a2 0.014 W/(m\xC2\xB2K\xC2\xB2); area lorda 2.02 m\xC2\xB2, dimensioni "
          "2010 x 1005 mm, peso 38 kg; fino a 5 collettori in serie\tpz\t2\t690,00\t1.380,00",
          "FN-A300S1\t", "FN-TS-020\t", "\tm\t10\t12,00\t120,00", "FN-AUREA24B\t", "\tpz\t1\t1.850,00\t1.850,00",
          "Totale impianto solare: 2.690,00", "Totale generatori: 1.850,00", "Totale di listino: 4.540,00",
          "Trasporto: 2,0 % (90,80 \xE2\x82\xAC)", "Imponibile: 4.630,80", "IVA: 10,0 % (463,08 \xE2\x82\xAC)",
          "Totale offerta: 5.093,88", "Note: Consegna e posa in opera da concordare.", "Offerta n. FN-2026-003",
          "Data del progetto: 12/12/2026"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The offer carries the day it was issued beside the project's date.
    const std::time_t now = std::time(nullptr);
    char issued[16];
    std::strftime(issued, sizeof issued, "%d/%m/%Y", std::localtime(&now));
    EXPECT_NE(text.find(std::string("Data di emissione: ") + issued), std::string::npos) << text;
}

// The offer document sample in English: both offer sets write their English templates, amounts
// as an English document writes them (4,540.00; 2 % transport 90.80; taxable 4,630.80; 10 % VAT
// 463.08; 5,093.88), the persons filled and no Italian heading left. The rows carry the price
// list's English texts (its DESC.ENG; the Italian extended text is left out, so a description is
// in one language), its English units ("pcs"; "m" is the same in both) and the quantities as written
// (2 pieces, 10 m).
TEST_F(ReportRun, TheOfferDocumentSampleInEnglish)
{
    program.write("Data/Custom/config.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><language>eng</language></config>");
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "SolarOffer.tovra", projects() / "SolarOffer.tovra");
    ASSERT_EQ(run("/f Projects/SolarOffer.tovra /path Offerta"), 0) << stderrText;
    const std::string offer = rtfText(TempAppFolder::read(projects() / "SolarOffer_Offerta.rtf"));
    for (const char* line : {"Offer no. FN-2026-003", "Project date: 12/12/2026", "Date of issue: ",
                             "FN-SOLISF20\tFlat plate solar collector, absorber area 1.85 m2\tpcs\t2\t690.00\t1,380.00\t\n",
                             "FN-AUREA24B\tCondensing natural gas-fired boiler 24 kW\tpcs\t1\t1,850.00\t1,850.00\t\n",
                             "\tm\t10\t12.00\t120.00",
                             "Total solar plant: 2,690.00", "Total heat generators: 1,850.00", "List total: 4,540.00",
                             "Transport: 2.0 % (90.80 \xE2\x82\xAC)", "Taxable amount: 4,630.80",
                             "VAT: 10.0 % (463.08 \xE2\x82\xAC)", "Offer total: 5,093.88",
                             "Notes: Consegna e posa in opera da concordare."})
        EXPECT_NE(offer.find(line), std::string::npos) << line << "\n" << offer;
    ASSERT_EQ(run("/f Projects/SolarOffer.tovra /path Relaz_Offer/Offer"), 0) << stderrText;
    const std::string layout = rtfText(TempAppFolder::read(projects() / "SolarOffer_Offer.rtf"));
    for (const char* line : {"Offer FN-2026-003", "Designer: Studio Tecnico Esempio",
                             "FN-SOLISF20\tFlat plate solar collector, absorber area 1.85 m2\t2 pcs\t690.00\t\t1,380.00",
                             "\t10 m\t12.00\t\t120.00",
                             "Installer: Solare Valdostano s.r.l.", "Offer total (VAT excluded) [\xE2\x82\xAC]: 4,540.00",
                             "Notes: Consegna e posa in opera da concordare."})
        EXPECT_NE(layout.find(line), std::string::npos) << line << "\n" << layout;
    for (const std::string& text : {offer, layout})
        for (const char* italian : {"Offerta", "Totale", "Codice", "Descrizione", "Prezzo", "IVA", "Trasporto",
                                    "Cliente", "Progettista", "Installatore", "Spett.le", "Condizioni", "Note:",
                                    "Collettore", "Generatore", "Rendimento"})
            EXPECT_EQ(text.find(italian), std::string::npos) << italian << "\n" << text;
}

struct SetCase {
    const char* name;
    const char* mode;  // "/r" or "/f"
    const char* args;  // after the project path
    const char* report; // the report a known set writes, empty when the run must fail
    const char* error;  // what standard error says when it fails
    const char* kept;   // the earlier report that a failed run leaves as it was
};

class TemplateSetRun : public ReportRun, public ::testing::WithParamInterface<SetCase>
{
};

// Template sets are names: with or without their folder they are found; an unknown one or one
// that would leave the template folders fails, says why and keeps the earlier report.
TEST_P(TemplateSetRun, FindsTheSetOrFailsKeepingTheEarlierReport)
{
    const SetCase& p = GetParam();
    ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    const std::string earlier = "{\\rtf1 earlier report}";
    const fs::path kept = projects() / p.kept;
    std::FILE* f = std::fopen(kept.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(earlier.c_str(), f);
    std::fclose(f);
    const int status = run(std::string(p.mode) + " Projects/FlueSystemFull_1.tovra " + p.args);
    if (*p.report) {
        EXPECT_EQ(status, 0) << stderrText;
        EXPECT_GT(fs::file_size(projects() / p.report), 1000u);
    } else {
        EXPECT_EQ(status, 1);
        EXPECT_NE(stderrText.find(p.error), std::string::npos) << stderrText;
        EXPECT_EQ(TempAppFolder::read(kept), earlier);
    }
    // A report run changes no project: refused or not, it leaves no dump and no copy.
    EXPECT_TRUE(traces().empty()) << traces().front();
}

INSTANTIATE_TEST_SUITE_P(
    Sets, TemplateSetRun,
    ::testing::Values(
        SetCase{"CalcPlain", "/r", "/path Fumi", "FlueSystemFull_1_Fumi.rtf", "", "FlueSystemFull_1_Nope.rtf"},
        SetCase{"CalcWithFolder", "/r", "/path Relaz_Calc/Fumi", "FlueSystemFull_1_Fumi.rtf", "",
                "FlueSystemFull_1_Nope.rtf"},
        SetCase{"CalcUnknown", "/r", "/path Nope", "", "the template set \"Nope\" is unknown: sets are looked for in",
                "FlueSystemFull_1_Nope.rtf"},
        SetCase{"CalcOutsideItsFolder", "/r", "/path Relaz_Offer/Offer", "", "is unknown", "FlueSystemFull_1_Offer.rtf"},
        SetCase{"CalcClimbingOut", "/r", "/path ../Relaz_Calc/Fumi", "", "is unknown", "FlueSystemFull_1_Fumi.rtf"},
        // Sets of other modules: the solar plant's, the air duct's, the simulation's.
        SetCase{"CalcSolarSetOnAFlueSystem", "/r", "/path Solare", "",
                "the template set \"Solare\" is a set of another module (it reports solar plants): it reads SOLAR_",
                "FlueSystemFull_1_Solare.rtf"},
        SetCase{"CalcAirDuctSetOnAFlueSystem", "/r", "/path Veltar", "",
                "the template set \"Veltar\" is a set of another module (it reports air ducts): it reads VELTAR_",
                "FlueSystemFull_1_Veltar.rtf"},
        SetCase{"CalcSimulationSetOnAFlueSystem", "/r", "/path Simulazione", "",
                "the template set \"Simulazione\" is a set of another module (it reports simulations",
                "FlueSystemFull_1_Simulazione.rtf"},
        SetCase{"OfferUnknown", "/f", "/path Nope", "", "the template set \"Nope\" is unknown",
                "FlueSystemFull_1_Nope.rtf"},
        SetCase{"OfferFolderWithoutTemplates", "/f", "/path Manufacturers", "", "the template set \"Manufacturers\" is unknown",
                "FlueSystemFull_1_Manufacturers.rtf"},
        SetCase{"OfferWithoutOfferDocument", "/f", "/path Offerta", "", "holds no offer document",
                "FlueSystemFull_1_Offerta.rtf"}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

} // namespace
