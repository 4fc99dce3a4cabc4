#include "ui/workbook/model/CatalogueWorkbook.h"

#include "catalogue/Items.h"
#include "catalogue/SpreadsheetReader.h"
#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "core/texts/SheetRowColumn.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// ---------------------------------------------------------------------------------------------
// Where the elements of the file lie, byte by byte. libxml2 has already found the file well
// formed when this runs; the scan only needs to find the same elements in the same order.

struct ScanAttr {
    std::string local;
    size_t valueBegin = 0;
    size_t valueEnd = 0;
};

struct ScanNode {
    std::string qname;
    std::string local;
    size_t begin = 0;      // '<' of the start tag
    size_t tagEnd = 0;     // one past the '>' of the start tag
    size_t closeBegin = 0; // '<' of the end tag (tagEnd for an empty element)
    size_t end = 0;        // one past the end tag
    bool empty = false;
    std::vector<ScanAttr> attrs;
    std::vector<int> children; // element children, in order
};

std::string localOf(const std::string& qname)
{
    const size_t colon = qname.find(':');
    return colon == std::string::npos ? qname : qname.substr(colon + 1);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isBlank(const std::string& bytes, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i)
        if (!isSpace(bytes[i]))
            return false;
    return true;
}

// Scans bytes into nodes (node 0 is a virtual document node whose children are the top elements).
// False for what the scan does not take (a document type declaration, a tag left open).
bool scanElements(const std::string& b, std::vector<ScanNode>& nodes)
{
    nodes.assign(1, ScanNode());
    std::vector<int> stack{0};
    size_t pos = 0;
    const size_t n = b.size();
    auto skipTo = [&](const char* what, size_t from) -> size_t {
        const size_t at = b.find(what, from);
        return at == std::string::npos ? std::string::npos : at + std::strlen(what);
    };
    while (true) {
        pos = b.find('<', pos);
        if (pos == std::string::npos)
            break;
        if (b.compare(pos, 4, "<!--") == 0) {
            pos = skipTo("-->", pos + 4);
        } else if (b.compare(pos, 9, "<![CDATA[") == 0) {
            pos = skipTo("]]>", pos + 9);
        } else if (b.compare(pos, 2, "<?") == 0) {
            pos = skipTo("?>", pos + 2);
        } else if (b.compare(pos, 2, "<!") == 0) {
            return false; // a document type declaration
        } else if (b.compare(pos, 2, "</") == 0) {
            const size_t close = b.find('>', pos);
            if (close == std::string::npos || stack.size() < 2)
                return false;
            ScanNode& node = nodes[stack.back()];
            node.closeBegin = pos;
            node.end = close + 1;
            stack.pop_back();
            pos = close + 1;
        } else {
            ScanNode node;
            node.begin = pos;
            size_t i = pos + 1;
            while (i < n && !isSpace(b[i]) && b[i] != '>' && b[i] != '/')
                ++i;
            node.qname = b.substr(pos + 1, i - pos - 1);
            node.local = localOf(node.qname);
            while (true) {
                while (i < n && isSpace(b[i]))
                    ++i;
                if (i >= n)
                    return false;
                if (b[i] == '>') {
                    ++i;
                    break;
                }
                if (b[i] == '/') {
                    node.empty = true;
                    i = b.find('>', i);
                    if (i == std::string::npos)
                        return false;
                    ++i;
                    break;
                }
                const size_t nameBegin = i;
                while (i < n && !isSpace(b[i]) && b[i] != '=')
                    ++i;
                ScanAttr attr;
                attr.local = localOf(b.substr(nameBegin, i - nameBegin));
                while (i < n && (isSpace(b[i]) || b[i] == '='))
                    ++i;
                if (i >= n || (b[i] != '"' && b[i] != '\''))
                    return false;
                const char quote = b[i];
                attr.valueBegin = i + 1;
                i = b.find(quote, i + 1);
                if (i == std::string::npos)
                    return false;
                attr.valueEnd = i;
                ++i;
                node.attrs.push_back(attr);
            }
            node.tagEnd = i;
            const int index = static_cast<int>(nodes.size());
            nodes[stack.back()].children.push_back(index);
            if (node.empty) {
                node.closeBegin = node.tagEnd;
                node.end = node.tagEnd;
                nodes.push_back(std::move(node));
            } else {
                nodes.push_back(std::move(node));
                stack.push_back(index);
            }
            pos = i;
        }
        if (pos == std::string::npos)
            return false;
    }
    return stack.size() == 1;
}

// ---------------------------------------------------------------------------------------------
// The parsed tree, for the texts.

struct DocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool isNamed(const xmlNode* node, const char* local)
{
    return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), local) == 0;
}

std::vector<xmlNode*> elementChildren(xmlNode* parent, const char* local)
{
    std::vector<xmlNode*> out;
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
        if (isNamed(child, local))
            out.push_back(child);
    return out;
}

std::vector<int> scanChildren(const std::vector<ScanNode>& nodes, int parent, const char* local)
{
    std::vector<int> out;
    for (int child : nodes[parent].children)
        if (nodes[child].local == local)
            out.push_back(child);
    return out;
}

xmlNode* dataOf(xmlNode* cell)
{
    for (xmlNode* child = cell->children; child; child = child->next)
        if (isNamed(child, "Data"))
            return child;
    return nullptr;
}

int dataIndexOf(const std::vector<ScanNode>& nodes, int cell)
{
    for (int child : nodes[cell].children)
        if (nodes[child].local == "Data")
            return child;
    return -1;
}

// The whole text of a Data element: its text, or the texts of its formatted runs joined.
std::wstring dataText(xmlNode* data)
{
    if (!data)
        return std::wstring();
    xmlChar* content = xmlNodeGetContent(data);
    std::wstring text = content ? Utf8ToString(content) : std::wstring();
    xmlFree(content);
    return text;
}

// The cell's ss:Index (matched by its local name), or 0.
long cellIndex(const xmlNode* cell)
{
    for (const xmlAttr* attr = cell->properties; attr; attr = attr->next) {
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), "Index") != 0)
            continue;
        xmlChar* value = xmlNodeListGetString(cell->doc, attr->children, 1);
        const long index = value ? std::strtol(reinterpret_cast<const char*>(value), nullptr, 10) : 0;
        xmlFree(value);
        return index;
    }
    return 0;
}

// Reads a Row's Cells into texts (columns columns); sources (may be null) receives, per column,
// the position among the Row's Cells of the Cell read there.
void readRow(xmlNode* row, std::vector<std::wstring>& texts, std::vector<int>* sources)
{
    const long columns = static_cast<long>(texts.size());
    long column = 0;
    int position = 0;
    for (xmlNode* cell : elementChildren(row, "Cell")) {
        const long index = cellIndex(cell);
        if (index - 1 > column)
            column = index - 1;
        if (column >= columns)
            break;
        texts[column] = dataText(dataOf(cell));
        if (sources)
            (*sources)[column] = position;
        ++position;
        if (++column >= columns)
            break;
    }
}

std::string escapeText(const std::wstring& text)
{
    std::string out;
    for (char c : WideToUtf8(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\n':
            out += "&#10;";
            break;
        default:
            // Other control characters cannot stand in an XML 1.0 file, not even as references.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
        }
    }
    return out;
}

bool isUtf8Name(const xmlChar* encoding)
{
    if (!encoding)
        return true;
    std::string name(reinterpret_cast<const char*>(encoding));
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "UTF-8" || name == "UTF8";
}

} // namespace

bool CatalogueWorkbook::Load(const std::wstring& path, const std::wstring& sheetName, std::wstring* error)
{
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(bytes, path)) {
        if (error)
            *error = L"Impossibile leggere il file '" + path + L"'.";
        return false;
    }
    return LoadBytes(std::string(bytes.begin(), bytes.end()), path, sheetName, error);
}

bool CatalogueWorkbook::LoadBytes(const std::string& bytes, const std::wstring& path, const std::wstring& sheetName,
                                  std::wstring* error)
{
    auto refuse = [&](const std::wstring& why) {
        if (error)
            *error = L"Il file '" + path + L"' non è una cartella di lavoro leggibile: " + why;
        return false;
    };
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX))
        return refuse(L"file vuoto o troppo grande.");
    // The bounds first, from the bytes alone: a workbook of millions of cells is refused as its
    // cells pass the bound, before a tree of it takes gigabytes.
    WorkbookBoundFault fault;
    if (!CheckWorkbookBounds(bytes, fault))
        return refuse(FormatLanguageString(txt::SheetRowColumn,
                                           {fault.sheet, std::to_wstring(fault.row), std::to_wstring(fault.column),
                                            DescribeWorkbookBoundFault(fault, true)}));
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(), &xmlFreeParserCtxt);
    if (!parser)
        return refuse(L"il testo XML non è valido.");
    KeepParseQuiet(parser.get());
    std::unique_ptr<xmlDoc, DocDeleter> doc(xmlCtxtReadMemory(parser.get(), bytes.data(),
                                                              static_cast<int>(bytes.size()), nullptr, nullptr,
                                                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        return refuse(L"il testo XML non è valido.");
    if (!isUtf8Name(doc->encoding))
        return refuse(L"la codifica non è UTF-8.");
    std::vector<ScanNode> nodes;
    if (!scanElements(bytes, nodes) || nodes[0].children.size() != 1)
        return refuse(L"struttura XML non ammessa.");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    const int scanRoot = nodes[0].children[0];

    // The worksheet: the first of that name, else the first.
    std::vector<xmlNode*> sheets = elementChildren(root, "Worksheet");
    std::vector<int> scanSheets = scanChildren(nodes, scanRoot, "Worksheet");
    if (sheets.empty() || sheets.size() != scanSheets.size())
        return refuse(L"nessun foglio di lavoro.");
    auto nameOf = [](const xmlNode* sheet) {
        for (const xmlAttr* attr = sheet->properties; attr; attr = attr->next) {
            if (std::strcmp(reinterpret_cast<const char*>(attr->name), "Name") != 0)
                continue;
            xmlChar* value = xmlNodeListGetString(sheet->doc, attr->children, 1);
            std::wstring name = value ? Utf8ToString(value) : std::wstring();
            xmlFree(value);
            return name;
        }
        return std::wstring();
    };
    size_t chosen = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (nameOf(sheets[i]) == sheetName) {
            chosen = i;
            break;
        }
    }
    std::vector<xmlNode*> tables = elementChildren(sheets[chosen], "Table");
    std::vector<int> scanTables = scanChildren(nodes, scanSheets[chosen], "Table");
    if (tables.empty() || tables.size() != scanTables.size())
        return refuse(L"il foglio non ha una tabella.");
    std::vector<xmlNode*> rowNodes = elementChildren(tables[0], "Row");
    std::vector<int> scanRows = scanChildren(nodes, scanTables[0], "Row");
    if (rowNodes.empty() || rowNodes.size() != scanRows.size())
        return refuse(L"la tabella non ha una riga di intestazione.");
    std::vector<xmlNode*> headerCells = elementChildren(rowNodes[0], "Cell");
    std::vector<int> scanHeaderCells = scanChildren(nodes, scanRows[0], "Cell");
    if (headerCells.empty() || headerCells.size() != scanHeaderCells.size())
        return refuse(L"la riga di intestazione non ha celle.");
    if (headerCells.size() > static_cast<size_t>(kMaxWorkbookColumns))
        return refuse(L"troppe colonne.");
    if (static_cast<long long>(headerCells.size()) * static_cast<long long>(rowNodes.size()) > kMaxWorkbookCells)
        return refuse(L"troppe celle.");
    for (int cell : scanHeaderCells)
        if (dataIndexOf(nodes, cell) < 0)
            return refuse(L"una cella dell'intestazione non ha dati.");

    // Everything checked: take the file.
    const ScanNode& table = nodes[scanTables[0]];
    m_bytes = bytes;
    m_path = path;
    m_sheetName = nameOf(sheets[chosen]);
    m_columnCount = static_cast<int>(headerCells.size());
    m_tableBegin = table.begin;
    m_tableTagEnd = table.tagEnd;
    m_rowCountValueBegin = m_rowCountValueEnd = 0;
    for (const ScanAttr& attr : table.attrs) {
        if (attr.local == "ExpandedRowCount") {
            m_rowCountValueBegin = attr.valueBegin;
            m_rowCountValueEnd = attr.valueEnd;
        }
    }
    const ScanNode& header = nodes[scanRows[0]];
    m_header = {header.begin, header.end};
    m_rowName = header.qname;
    // The white space before the header row separates the rows written anew.
    size_t before = table.tagEnd;
    for (int child : table.children) {
        if (child == scanRows[0])
            break;
        before = nodes[child].end;
    }
    m_rowLead = isBlank(bytes, before, header.begin) ? bytes.substr(before, header.begin - before) : std::string();

    // The data rows: each Row element after the header with the white space before it.
    m_dataRows.clear();
    m_dataLeads.clear();
    size_t previousEnd = header.end;
    bool afterHeader = false;
    for (int child : table.children) {
        if (child == scanRows[0]) {
            afterHeader = true;
            continue;
        }
        if (!afterHeader)
            continue;
        const ScanNode& node = nodes[child];
        if (node.local == "Row") {
            m_dataRows.push_back({node.begin, node.end});
            m_dataLeads.push_back(isBlank(bytes, previousEnd, node.begin)
                                      ? bytes.substr(previousEnd, node.begin - previousEnd)
                                      : m_rowLead);
        }
        previousEnd = node.end;
    }
    m_tableEndTag = table.closeBegin;
    m_tailBegin = isBlank(bytes, previousEnd, table.closeBegin) ? previousEnd : table.closeBegin;

    // The template of a written row, from the header row.
    m_template.clear();
    size_t cellPrevious = header.tagEnd;
    for (int cellIndexInScan : scanHeaderCells) {
        const ScanNode& cell = nodes[cellIndexInScan];
        const ScanNode& data = nodes[dataIndexOf(nodes, cellIndexInScan)];
        CellTemplate t;
        t.lead = isBlank(bytes, cellPrevious, cell.begin) ? bytes.substr(cellPrevious, cell.begin - cellPrevious)
                                                          : std::string();
        t.cellName = cell.qname;
        t.dataName = data.qname;
        t.dataOpen = bytes.substr(data.begin, data.tagEnd - data.begin);
        if (data.empty) {
            // "<Data .../>" opens as "<Data ...>".
            size_t slash = t.dataOpen.rfind('/');
            t.dataOpen = t.dataOpen.substr(0, slash) + ">";
        }
        t.data = {data.begin, data.end};
        t.dataContentBegin = data.tagEnd;
        t.dataContentEnd = data.closeBegin;
        m_template.push_back(t);
        cellPrevious = cell.end;
    }
    m_templateTail = isBlank(bytes, cellPrevious, header.closeBegin)
                         ? bytes.substr(cellPrevious, header.closeBegin - cellPrevious)
                         : std::string();

    // The texts.
    rows.clear();
    m_original.clear();
    for (size_t r = 0; r < rowNodes.size(); ++r) {
        WorkbookRow row;
        row.cells.assign(m_columnCount, std::wstring());
        row.origin = static_cast<int>(r);
        readRow(rowNodes[r], row.cells, nullptr);
        m_original.push_back(row.cells);
        rows.push_back(std::move(row));
    }
    return true;
}

std::string CatalogueWorkbook::rowBytes(const WorkbookRow& row) const
{
    std::string out = "<" + m_rowName + ">";
    for (size_t k = 0; k < m_template.size(); ++k) {
        const CellTemplate& t = m_template[k];
        const std::wstring text = k < row.cells.size() ? row.cells[k] : std::wstring();
        out += t.lead;
        out += "<" + t.cellName + ">" + dataOpenFor(k, text) + escapeText(text) + "</" + t.dataName + "></" +
               t.cellName + ">";
    }
    out += m_templateTail + "</" + m_rowName + ">";
    return out;
}

std::string CatalogueWorkbook::dataOpenFor(size_t column, const std::wstring& text) const
{
    // A price or pack size is imported only from a cell the workbook holds as a number: one written
    // here as a number is typed so, as a spreadsheet types what it reads as a number.
    std::string open = m_template[column].dataOpen;
    double value = 0;
    if (!rows.empty() && column < rows[0].cells.size() && IsNumberCellColumn(rows[0].cells[column]) &&
        ReadWorkbookNumber(text, value)) {
        const size_t at = open.find("\"String\"");
        if (at != std::string::npos)
            open.replace(at, 8, "\"Number\"");
    }
    return open;
}

std::string CatalogueWorkbook::headerBytes(const WorkbookRow& header) const
{
    // The header row as read, with the Data content of every changed cell replaced.
    std::string out;
    size_t at = m_header.begin;
    const std::vector<std::wstring>& original = m_original[0];
    for (size_t k = 0; k < m_template.size(); ++k) {
        const CellTemplate& t = m_template[k];
        const std::wstring text = k < header.cells.size() ? header.cells[k] : std::wstring();
        if (k < original.size() && text == original[k])
            continue;
        out += m_bytes.substr(at, t.data.begin - at);
        out += t.dataOpen + escapeText(text) + "</" + t.dataName + ">";
        at = t.data.end;
    }
    out += m_bytes.substr(at, m_header.end - at);
    return out;
}

std::string CatalogueWorkbook::Compose() const
{
    if (m_bytes.empty() || rows.empty())
        return m_bytes;
    std::string out = m_bytes.substr(0, m_tableBegin);
    if (m_rowCountValueEnd > m_rowCountValueBegin) {
        out += m_bytes.substr(m_tableBegin, m_rowCountValueBegin - m_tableBegin);
        out += std::to_string(rows.size());
        out += m_bytes.substr(m_rowCountValueEnd, m_tableTagEnd - m_rowCountValueEnd);
    } else {
        out += m_bytes.substr(m_tableBegin, m_tableTagEnd - m_tableBegin);
    }
    out += m_bytes.substr(m_tableTagEnd, m_header.begin - m_tableTagEnd);
    const WorkbookRow& header = rows[0];
    if (header.cells == m_original[0])
        out += m_bytes.substr(m_header.begin, m_header.end - m_header.begin);
    else
        out += headerBytes(header);
    for (size_t r = 1; r < rows.size(); ++r) {
        const WorkbookRow& row = rows[r];
        const int origin = row.origin;
        if (origin >= 1 && origin < static_cast<int>(m_original.size()) && row.cells == m_original[origin]) {
            const Span& span = m_dataRows[origin - 1];
            out += m_dataLeads[origin - 1];
            out += m_bytes.substr(span.begin, span.end - span.begin);
        } else {
            out += m_rowLead + rowBytes(row);
        }
    }
    out += m_bytes.substr(m_tailBegin);
    return out;
}

bool CatalogueWorkbook::Save(std::wstring* error)
{
    if (m_bytes.empty()) {
        if (error)
            *error = L"Nessuna cartella di lavoro aperta.";
        return false;
    }
    const std::string bytes = Compose();
    std::wstring writeError;
    if (!WriteFileBytes(m_path, bytes.data(), bytes.size(), &writeError)) {
        if (error)
            *error = L"Impossibile scrivere il file '" + m_path + L"'. " + writeError;
        return false;
    }
    // What was written is what later writes start from.
    std::wstring reloadError;
    if (!LoadBytes(bytes, m_path, m_sheetName, &reloadError)) {
        if (error)
            *error = reloadError;
        return false;
    }
    return true;
}

std::vector<std::wstring> WorkbookBackupNames(const std::wstring& path)
{
    std::wstring base = path;
    const size_t slash = base.find_last_of(L"/\\");
    const size_t dot = base.rfind(L'.');
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        base = base.substr(0, dot);
    std::vector<std::wstring> names;
    for (int n = 0; n < 10; ++n)
        names.push_back(base + L"_Modif" + std::to_wstring(n) + L".xml");
    return names;
}

bool MakeWorkbookBackup(const std::wstring& path, std::wstring* backupPath, std::wstring* error)
{
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(bytes, path)) {
        if (error)
            *error = L"Impossibile leggere il file '" + path + L"' per la copia di sicurezza.";
        return false;
    }
    const std::vector<std::wstring> names = WorkbookBackupNames(path);
    std::wstring target;
    uint64_t oldest = 0;
    for (const std::wstring& name : names) {
        uint64_t written = 0;
        if (!FileExists(name, &written)) {
            target = name;
            break;
        }
        if (target.empty() || written < oldest) {
            target = name;
            oldest = written;
        }
    }
    std::wstring writeError;
    if (!WriteFileBytes(target, bytes.data(), bytes.size(), &writeError)) {
        if (error)
            *error = L"Impossibile scrivere la copia di sicurezza '" + target + L"'. " + writeError;
        return false;
    }
    if (backupPath)
        *backupPath = target;
    return true;
}
