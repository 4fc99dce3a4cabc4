#include "catalogue/SpreadsheetReader.h"

#include "catalogue/CommonDb.h"
#include "core/FileUtils.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "core/texts/CannotReadFile.h"
#include "core/texts/CellIndexIsNot.h"
#include "core/texts/CellSpansColumnsBeyond.h"
#include "core/texts/FileIsNotValid.h"
#include "core/texts/ManufacturersImportFailedPrevious.h"
#include "core/texts/RowHasMoreCells.h"
#include "core/texts/RowIndexIsNot.h"
#include "core/texts/SheetRowColumn.h"
#include "core/texts/WorkbookHoldsMoreThan.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <cwchar>
#include <fmt/xchar.h>
#include <iterator>
#include <memory>

namespace
{

// Whether node is an element of that name (ASCII), as XmlNode::GetName gives it: a name holds an
// escaped character only where it holds "_x", and any other is compared as it stands.
bool isElementNamed(const XmlNode* node, const char* name)
{
    if (!XmlNode::IsElement(node))
        return false;
    const char* raw = reinterpret_cast<const char*>(XmlNode::Raw(node)->name);
    if (!raw)
        return false;
    return std::strstr(raw, "_x") ? XmlNode::GetName(node) == Utf8ToWide(name) : std::strcmp(raw, name) == 0;
}

// Whether the element's attribute "Type" reads "Number", as XmlNode::ReadAttribute gives it. The
// value of nearly every one is one text, compared where it stands; any other is read whole.
bool typedNumber(const XmlNode* data)
{
    for (const xmlAttr* a = XmlNode::Raw(data)->properties; a; a = a->next) {
        if (!a->name || std::strcmp(reinterpret_cast<const char*>(a->name), "Type") != 0)
            continue;
        const xmlNode* value = a->children;
        if (value && !value->next && value->type == XML_TEXT_NODE && value->content)
            return std::strcmp(reinterpret_cast<const char*>(value->content), "Number") == 0;
        std::wstring type;
        return XmlNode::ReadAttribute(data, "Type", type) && type == L"Number";
    }
    return false;
}

// The text of a cell: the content of its first element (the Data element). A Data element with
// formatted rich text (several runs) gives the text of all its runs, so no value is lost. number is
// set when that element is typed as a number (ss:Type="Number").
std::wstring cellText(const XmlNode* cell, bool& number)
{
    number = false;
    const XmlNode* data = nullptr;
    for (const XmlNode* child = XmlNode::FirstChild(cell); child; child = XmlNode::Next(child)) {
        if (XmlNode::IsElement(child)) {
            data = child;
            break;
        }
    }
    if (!data)
        return std::wstring();
    number = typedNumber(data);
    std::wstring text;
    const xmlNode* raw = XmlNode::Raw(data);
    if (raw->children && raw->children->next) {
        xmlChar* content = xmlNodeGetContent(raw);
        text = Utf8ToString(content);
        xmlFree(content);
        ReplaceAll(text, L"\\n", L"\n");
    } else {
        text = XmlNode::GetText(data);
    }
    ReplaceAll(text, L"\n", L"\\n");
    ReplaceAll(text, L"\t", L"\\t");
    return text;
}

// Where the reader is, for the messages of a refused workbook.
struct ReadPlace {
    const std::wstring& path;
    const XmlWorksheet* sheet = nullptr;
    int rowNumber = 0; // 1-based spreadsheet row of the Row element being read
};

void refuse(const ReadPlace& place, long long column, const wchar_t* reason)
{
    ReportImportError(L"XmlWorksheet::ReadWorkbook - " + place.path + L", sheet '" +
                 (place.sheet ? place.sheet->name : std::wstring()) + L"', row " + std::to_wstring(place.rowNumber) +
                 L", column " + std::to_wstring(column) + L" : " + reason);
}

// Appends the cells found below node (Cell elements at any depth) to row, honouring ss:Index.
// False (after the ERROR line) when a cell lies beyond kMaxWorkbookColumns.
bool readCells(const XmlNode* node, std::vector<std::wstring>& row, std::vector<char>& numbers, int& cellElements,
               const ReadPlace& place)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        if (!isElementNamed(child, "Cell")) {
            if (!readCells(child, row, numbers, cellElements, place))
                return false;
            continue;
        }
        ++cellElements;
        int index = 0;
        if (XmlNode::ReadAttributeInt(child, "Index", index)) {
            // ss:Index is the 1-based column; it only ever skips columns forward.
            const long long position = static_cast<long long>(index) - 1;
            if (position >= kMaxWorkbookColumns) {
                refuse(place, position + 1, L"the cell index is beyond the last column a workbook may have (4096)");
                return false;
            }
            if (position > static_cast<long long>(row.size())) {
                row.resize(static_cast<size_t>(position));
                numbers.resize(static_cast<size_t>(position), 0);
            }
        }
        if (row.size() >= static_cast<size_t>(kMaxWorkbookColumns)) {
            refuse(place, static_cast<long long>(row.size()) + 1,
                   L"the row has more cells than a workbook may have columns (4096)");
            return false;
        }
        bool number = false;
        row.push_back(cellText(child, number));
        numbers.push_back(number ? 1 : 0);
    }
    return true;
}

// Reads the rows found below node into the sheet; false when a data row is longer than the title
// or the sheet goes beyond the reader's bounds.
bool readRows(const XmlNode* node, XmlWorksheet& sheet, ReadPlace& place)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        const bool isRow = isElementNamed(child, "Row");
        if (isRow) {
            // Rows are numbered as the spreadsheet shows them; ss:Index on a Row skips rows forward.
            int index = 0;
            if (XmlNode::ReadAttributeInt(child, "Index", index) && index > place.rowNumber + 1)
                place.rowNumber = index;
            else if (place.rowNumber < INT_MAX)
                ++place.rowNumber;
        }
        if (!XmlNode::FirstChild(child))
            continue;
        if (!isRow) {
            if (!readRows(child, sheet, place))
                return false;
            continue;
        }
        std::vector<std::wstring> row;
        std::vector<char> numbers;
        int cellElements = 0;
        if (!readCells(child, row, numbers, cellElements, place))
            return false;
        if (cellElements == 0)
            continue; // a row with nothing but white space or comments
        if (sheet.rowCount == -1) {
            sheet.columnCount = static_cast<int>(row.size());
            sheet.columnNames = std::move(row);
            sheet.rowCount = 0;
            sheet.titleRowNumber = place.rowNumber;
            continue;
        }
        if (static_cast<int>(row.size()) > sheet.columnCount) {
            WriteLogText(L"Il numero di colonne dell'intestazione \u00e8 diverso dal numero di colonne dei dati.\n");
            return false;
        }
        bool content = false;
        for (const std::wstring& text : row)
            content = content || !text.empty();
        if (!content)
            continue;
        if (static_cast<long long>(sheet.rowCount + 1) * sheet.columnCount > kMaxWorkbookCells) {
            refuse(place, sheet.columnCount, L"the sheet holds more cells than a workbook may have (4000000)");
            return false;
        }
        row.resize(static_cast<size_t>(sheet.columnCount));
        numbers.resize(static_cast<size_t>(sheet.columnCount), 0);
        sheet.cells.insert(sheet.cells.end(), std::make_move_iterator(row.begin()), std::make_move_iterator(row.end()));
        sheet.numberCells.insert(sheet.numberCells.end(), numbers.begin(), numbers.end());
        sheet.rowNumbers.push_back(place.rowNumber);
        ++sheet.rowCount;
    }
    return true;
}

// Finds the Worksheet elements below node at any depth and reads them.
bool readSheets(const XmlNode* node, Worksheets& sheets, int& found, const std::wstring& path)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        if (!isElementNamed(child, "Worksheet")) {
            if (!readSheets(child, sheets, found, path))
                return false;
            continue;
        }
        ++found;
        auto sheet = std::make_unique<XmlWorksheet>();
        XmlNode::ReadAttribute(child, "Name", sheet->name);
        ReadPlace place{path, sheet.get(), 0};
        const bool ok = readRows(child, *sheet, place);
        sheets.push_back(std::move(sheet));
        if (!ok)
            return false;
    }
    return true;
}

// The names of the Worksheet elements below node at any depth.
void findSheetNames(const XmlNode* node, std::vector<std::wstring>& names, int& found)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        if (!isElementNamed(child, "Worksheet")) {
            findSheetNames(child, names, found);
            continue;
        }
        ++found;
        std::wstring name;
        XmlNode::ReadAttribute(child, "Name", name);
        names.push_back(name);
    }
}

// The attribute of the reader's current element with this local name; false when it has none.
bool readerAttribute(xmlTextReaderPtr reader, const char* local, std::string& out)
{
    bool found = false;
    if (xmlTextReaderMoveToFirstAttribute(reader) == 1) {
        do {
            const xmlChar* name = xmlTextReaderConstLocalName(reader);
            if (name && std::strcmp(reinterpret_cast<const char*>(name), local) == 0) {
                const xmlChar* value = xmlTextReaderConstValue(reader);
                out = value ? reinterpret_cast<const char*>(value) : "";
                found = true;
                break;
            }
        } while (xmlTextReaderMoveToNextAttribute(reader) == 1);
        xmlTextReaderMoveToElement(reader);
    }
    return found;
}

// The text as a whole number (blanks around it allowed); false for anything else. Numbers beyond
// the range of a long long are held at its ends.
bool wholeNumberText(const std::string& text, long long& out)
{
    size_t at = 0, end = text.size();
    while (at < end && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    while (end > at && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    bool negative = false;
    if (at < end && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    if (at == end)
        return false;
    long long v = 0;
    for (; at < end; ++at) {
        if (!std::isdigit(static_cast<unsigned char>(text[at])))
            return false;
        v = v > (LLONG_MAX - 9) / 10 ? LLONG_MAX : v * 10 + (text[at] - '0');
    }
    out = negative ? -v : v;
    return true;
}

// The names of a workbook's sheets from the parser's events: every Worksheet element at any depth
// but inside another sheet, its attribute of local name "Name" as the tree would give it ("" when
// none). Run is false for a file that is not well-formed XML or has a document type.
struct SheetNamesPass {
    std::vector<std::wstring> names;
    int depth = 0;
    int sheetDepth = 0; // the open sheet's depth, 0 when none is open
    bool documentType = false;

    static bool isWorksheet(const xmlChar* localName)
    {
        const char* name = reinterpret_cast<const char*>(localName);
        if (!name)
            return false;
        // A name holds an escaped character only where it holds "_x".
        return std::strstr(name, "_x") ? DecodeXmlName(name) == L"Worksheet" : std::strcmp(name, "Worksheet") == 0;
    }

    static void start(void* user, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
                      int attributeCount, int, const xmlChar** attributes)
    {
        auto& pass = *static_cast<SheetNamesPass*>(user);
        ++pass.depth;
        if (pass.sheetDepth != 0 || !isWorksheet(localName))
            return;
        pass.sheetDepth = pass.depth;
        // Each attribute: local name, prefix, namespace, value and the value's end. An '&' of the
        // value stands as the reference "&#38;" (the tree turns it back into '&').
        std::wstring name;
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar* const* attribute = attributes + 5 * i;
            if (std::strcmp(reinterpret_cast<const char*>(attribute[0]), "Name") != 0)
                continue;
            std::string text(reinterpret_cast<const char*>(attribute[3]),
                             static_cast<size_t>(attribute[4] - attribute[3]));
            for (size_t at = 0; (at = text.find("&#38;", at)) != std::string::npos; ++at)
                text.replace(at, 5, "&");
            if (!text.empty()) {
                name = Utf8ToString(text.c_str());
                ReplaceAll(name, L"\\n", L"\n");
            }
            break;
        }
        pass.names.push_back(name);
    }

    static void end(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        auto& pass = *static_cast<SheetNamesPass*>(user);
        if (pass.depth == pass.sheetDepth)
            pass.sheetDepth = 0;
        --pass.depth;
    }

    static void documentTypeSeen(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        static_cast<SheetNamesPass*>(user)->documentType = true;
    }

    // The parser's messages are not the user's: a file the pass cannot read is read again as a tree.
    static void quiet(void*, xmlErrorPtr) {}

    bool Run(const std::string& bytes)
    {
        xmlSAXHandler events{};
        events.initialized = XML_SAX2_MAGIC;
        events.startElementNs = &start;
        events.endElementNs = &end;
        events.internalSubset = &documentTypeSeen;
        events.serror = &quiet;
        xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&events, this, nullptr, 0, nullptr);
        if (!context)
            return false;
        xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        const int status = xmlParseChunk(context, bytes.data(), static_cast<int>(bytes.size()), 1);
        const bool wellFormed = status == 0 && context->wellFormed != 0;
        xmlFreeParserCtxt(context);
        return wellFormed && !documentType;
    }
};

struct ReaderFree {
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};

// The bounds pass over the parser's events, which builds no node: it finds that a workbook passes
// no bound, the answer for every workbook that is read. It is as strict as the reader's pass below
// and answers only that: a workbook that passes a bound, is not well-formed, has a document type
// (whose entities and defaults an attribute may take) or an attribute the pass does not read as
// the reader does (a reference in its value, a namespace declared on a Row or Cell, which the
// reader lists among its attributes) is left to the reader's pass, which says what and where.
struct BoundsPass {
    long long cells = 0;
    long long next = 0; // the 0-based column the next cell takes
    bool undecided = false;
    xmlParserCtxtPtr context = nullptr;

    void leaveToReader()
    {
        undecided = true;
        xmlStopParser(context);
    }

    // The value of the attribute with this local name (the first, as the reader takes it); false
    // when there is none. Sets undecided for a value holding a reference.
    bool attribute(int count, const xmlChar** attributes, const char* local, std::string& out)
    {
        for (int i = 0; i < count; ++i) {
            const xmlChar* const* a = attributes + 5 * i;
            if (std::strcmp(reinterpret_cast<const char*>(a[0]), local) != 0)
                continue;
            out.assign(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
            if (out.find('&') != std::string::npos)
                leaveToReader();
            return true;
        }
        return false;
    }

    // One element's start: false (and undecided) when it passes a bound or is one to leave to
    // the reader's pass. A name whose prefix names no namespace is a name of its own to the reader
    // ("x:Cell" is no Cell): such an element or attribute is left to it.
    bool element(const char* name, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                 int attributeCount, int defaulted, const xmlChar** attributes)
    {
        if (undecided)
            return false;
        bool unbound = prefix && !uri;
        for (int i = 0; i < attributeCount && !unbound; ++i)
            unbound = attributes[5 * i + 1] && !attributes[5 * i + 2];
        if (unbound) {
            leaveToReader();
            return false;
        }
        const bool row = std::strcmp(name, "Row") == 0, cell = !row && std::strcmp(name, "Cell") == 0;
        if (!row && !cell)
            return true;
        if (namespaceCount > 0 || defaulted > 0) {
            leaveToReader();
            return false;
        }
        std::string text;
        long long value = 0;
        bool fits = true;
        if (row) {
            fits = !attribute(attributeCount, attributes, "Index", text) ||
                   (wholeNumberText(text, value) && value >= 1 && value <= kMaxWorkbookRows);
            next = 0;
        } else if (++cells > kMaxWorkbookCells) {
            fits = false;
        } else {
            if (attribute(attributeCount, attributes, "Index", text)) {
                fits = wholeNumberText(text, value) && value >= 1 && value <= kMaxWorkbookColumns;
                next = std::max(next, value - 1);
            }
            fits = fits && next < kMaxWorkbookColumns;
            if (fits && attribute(attributeCount, attributes, "MergeAcross", text))
                fits = wholeNumberText(text, value) && value >= 0 && value <= kMaxWorkbookColumns - 1 - next;
            ++next;
        }
        if (!fits)
            leaveToReader();
        return !undecided;
    }

    static void start(void* user, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                      int namespaceCount, const xmlChar**, int attributeCount, int defaulted,
                      const xmlChar** attributes)
    {
        static_cast<BoundsPass*>(user)->element(reinterpret_cast<const char*>(localName), prefix, uri,
                                                namespaceCount, attributeCount, defaulted, attributes);
    }

    static void documentTypeSeen(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        static_cast<BoundsPass*>(user)->leaveToReader();
    }

    static void quiet(void*, xmlErrorPtr) {}

    // True when the workbook passes no bound and is well-formed; false when the reader's pass
    // must look.
    bool Clean(const std::string& bytes)
    {
        xmlSAXHandler events{};
        events.initialized = XML_SAX2_MAGIC;
        events.startElementNs = &start;
        events.internalSubset = &documentTypeSeen;
        events.serror = &quiet;
        context = xmlCreatePushParserCtxt(&events, this, nullptr, 0, nullptr);
        if (!context)
            return false;
        xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
        const int status = xmlParseChunk(context, bytes.data(), static_cast<int>(bytes.size()), 1);
        const bool wellFormed = status == 0 && context->wellFormed != 0;
        xmlFreeParserCtxt(context);
        context = nullptr;
        return wellFormed && !undecided;
    }
};

// The sheets of a workbook read from the parser's events, in one pass that also checks the bounds
// (as BoundsPass) and builds no tree: what readSheets reads from the tree, for every workbook laid
// out as spreadsheets write them. The pass answers only where the tree's reading would answer the
// same; anything else is left to the bounds' and the tree's reading (Read false): a bound passed, a
// file that is not well-formed or has a document type, a text or value longer than a tree takes, a
// reference in a value the reading reads, a Worksheet or Row inside another, a cell whose first
// element holds more than one text (formatted runs, comments, elements), a sheet beyond its cells.
class SheetsPass
{
  public:
    explicit SheetsPass(const std::wstring& path) : m_path(path) {}

    // True when the pass answers: result is ReadWorkbook's, the sheets read are appended to sheets
    // and the log says what the tree's reading would say.
    bool Read(const std::string& bytes, Worksheets& sheets, bool& result)
    {
        xmlSAXHandler events{};
        events.initialized = XML_SAX2_MAGIC;
        events.startElementNs = &start;
        events.endElementNs = &end;
        events.characters = &characters;
        events.comment = &other;
        events.processingInstruction = &instruction;
        events.internalSubset = &documentType;
        events.serror = &BoundsPass::quiet;
        m_bounds.context = xmlCreatePushParserCtxt(&events, this, nullptr, 0, nullptr);
        if (!m_bounds.context)
            return false;
        // The options of the tree's parse (core/Xml.cpp), which decide what a text is.
        xmlCtxtUseOptions(m_bounds.context, XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NSCLEAN |
                                                XML_PARSE_NOCDATA | XML_PARSE_NOXINCNODE | XML_PARSE_COMPACT |
                                                XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        const int status = xmlParseChunk(m_bounds.context, bytes.data(), static_cast<int>(bytes.size()), 1);
        const bool wellFormed = status == 0 && m_bounds.context->wellFormed != 0;
        xmlFreeParserCtxt(m_bounds.context);
        m_bounds.context = nullptr;
        if (!wellFormed || m_bounds.undecided)
            return false;
        if (m_rowTooLong)
            WriteLogText(L"Il numero di colonne dell'intestazione \u00e8 diverso dal numero di colonne dei dati.\n");
        for (auto& sheet : m_sheets)
            sheets.push_back(std::move(sheet));
        result = !m_rowTooLong && m_found > 0;
        return true;
    }

  private:
    void leave() { m_bounds.leaveToReader(); }

    static void documentType(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        static_cast<SheetsPass*>(user)->leave();
    }

    // The value of the first attribute of this local name, as XmlNode::ReadAttribute reads it:
    // false when there is none or it is empty; left to the tree for a reference in it.
    bool attribute(int count, const xmlChar** attributes, const char* local, std::string& out)
    {
        if (!m_bounds.attribute(count, attributes, local, out) || m_bounds.undecided)
            return false;
        return !out.empty();
    }

    bool longerThanATree(size_t bytes)
    {
        if (bytes <= kXmlTextByteLimit)
            return false;
        leave();
        return true;
    }

    static void start(void* user, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                      int namespaceCount, const xmlChar**, int attributeCount, int defaulted,
                      const xmlChar** attributes)
    {
        auto& pass = *static_cast<SheetsPass*>(user);
        const char* name = reinterpret_cast<const char*>(localName);
        ++pass.m_depth;
        pass.m_run = 0;
        if (!pass.m_bounds.element(name, prefix, uri, namespaceCount, attributeCount, defaulted, attributes))
            return;
        for (int i = 0; i < attributeCount; ++i)
            if (pass.longerThanATree(static_cast<size_t>(attributes[5 * i + 4] - attributes[5 * i + 3])))
                return;
        // A name the program's writer escapes is read by the tree as the name it stands for.
        if (std::strstr(name, "_x"))
            return pass.leave();
        pass.element(name, attributeCount, attributes);
    }

    void element(const char* name, int attributeCount, const xmlChar** attributes)
    {
        const bool worksheet = std::strcmp(name, "Worksheet") == 0, row = std::strcmp(name, "Row") == 0;
        // The tree's reading starts below the root; the rows of a sheet that stopped are not read.
        if (m_depth == 1) {
            if (worksheet)
                leave();
            return;
        }
        if (m_rowTooLong)
            return;
        std::string text;
        if (m_sheetDepth == 0) {
            if (!worksheet)
                return;
            ++m_found;
            m_sheet = std::make_unique<XmlWorksheet>();
            if (attribute(attributeCount, attributes, "Name", text))
                m_sheet->name = expanded(text);
            m_sheetDepth = m_depth;
            m_rowNumber = 0;
            return;
        }
        if (m_rowDepth == 0) {
            if (worksheet)
                return leave();
            if (!row)
                return;
            // Rows are numbered as the spreadsheet shows them; ss:Index on a Row skips rows forward.
            if (attribute(attributeCount, attributes, "Index", text)) {
                const int index = ReadLeadingInt(expanded(text));
                if (index > m_rowNumber + 1)
                    m_rowNumber = index;
                else if (m_rowNumber < INT_MAX)
                    ++m_rowNumber;
            } else if (m_rowNumber < INT_MAX) {
                ++m_rowNumber;
            }
            m_rowDepth = m_depth;
            m_row.clear();
            m_numbers.clear();
            m_cellElements = 0;
            return;
        }
        if (m_cellDepth == 0) {
            if (worksheet || row)
                return leave();
            if (std::strcmp(name, "Cell") != 0)
                return;
            ++m_cellElements;
            if (attribute(attributeCount, attributes, "Index", text)) {
                // ss:Index is the 1-based column; it only ever skips columns forward.
                const long long position = static_cast<long long>(ReadLeadingInt(expanded(text))) - 1;
                if (position >= kMaxWorkbookColumns)
                    return leave();
                if (position > static_cast<long long>(m_row.size())) {
                    m_row.resize(static_cast<size_t>(position));
                    m_numbers.resize(static_cast<size_t>(position), 0);
                }
            }
            if (m_row.size() >= static_cast<size_t>(kMaxWorkbookColumns))
                return leave();
            m_cellDepth = m_depth;
            m_dataDepth = 0;
            m_dataSeen = false;
            m_number = false;
            m_text.clear();
            return;
        }
        // The cell's text is its first element's: its one text, and whether it is typed a number.
        if (!m_dataSeen && m_depth == m_cellDepth + 1) {
            m_dataSeen = true;
            m_dataDepth = m_depth;
            m_number = attribute(attributeCount, attributes, "Type", text) && expanded(text) == L"Number";
            return;
        }
        if (m_dataDepth != 0)
            leave(); // an element inside the cell's first element
    }

    static void end(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        auto& pass = *static_cast<SheetsPass*>(user);
        pass.m_run = 0;
        if (!pass.m_bounds.undecided)
            pass.closed();
        --pass.m_depth;
    }

    void closed()
    {
        if (m_depth == m_dataDepth) {
            m_dataDepth = 0;
            return;
        }
        if (m_depth == m_cellDepth) {
            std::wstring text = expanded(m_text);
            ReplaceAll(text, L"\n", L"\\n");
            ReplaceAll(text, L"\t", L"\\t");
            m_row.push_back(std::move(text));
            m_numbers.push_back(m_number ? 1 : 0);
            m_cellDepth = 0;
            return;
        }
        if (m_depth == m_rowDepth) {
            m_rowDepth = 0;
            rowRead();
            return;
        }
        if (m_depth == m_sheetDepth) {
            m_sheetDepth = 0;
            m_sheets.push_back(std::move(m_sheet));
        }
    }

    // What readRows does with a row read.
    void rowRead()
    {
        if (m_cellElements == 0)
            return; // a row with nothing but white space or comments
        XmlWorksheet& sheet = *m_sheet;
        if (sheet.rowCount == -1) {
            sheet.columnCount = static_cast<int>(m_row.size());
            sheet.columnNames = std::move(m_row);
            m_row.clear();
            sheet.rowCount = 0;
            sheet.titleRowNumber = m_rowNumber;
            return;
        }
        if (static_cast<int>(m_row.size()) > sheet.columnCount) {
            // The sheet stops the workbook here; the rest is only followed for its bounds.
            m_rowTooLong = true;
            m_sheets.push_back(std::move(m_sheet));
            m_sheetDepth = 0;
            return;
        }
        bool content = false;
        for (const std::wstring& text : m_row)
            content = content || !text.empty();
        if (!content)
            return;
        if (static_cast<long long>(sheet.rowCount + 1) * sheet.columnCount > kMaxWorkbookCells)
            return leave();
        m_row.resize(static_cast<size_t>(sheet.columnCount));
        m_numbers.resize(static_cast<size_t>(sheet.columnCount), 0);
        sheet.cells.insert(sheet.cells.end(), std::make_move_iterator(m_row.begin()),
                           std::make_move_iterator(m_row.end()));
        sheet.numberCells.insert(sheet.numberCells.end(), m_numbers.begin(), m_numbers.end());
        sheet.rowNumbers.push_back(m_rowNumber);
        ++sheet.rowCount;
    }

    static void characters(void* user, const xmlChar* text, int length)
    {
        auto& pass = *static_cast<SheetsPass*>(user);
        pass.m_run += static_cast<size_t>(length);
        if (pass.m_bounds.undecided || pass.longerThanATree(pass.m_run))
            return;
        if (pass.m_dataDepth != 0 && pass.m_depth == pass.m_dataDepth)
            pass.m_text.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    }

    // A comment or an instruction splits a text; inside a cell's first element it makes it more
    // than one text.
    static void other(void* user, const xmlChar*)
    {
        auto& pass = *static_cast<SheetsPass*>(user);
        pass.m_run = 0;
        if (pass.m_dataDepth != 0)
            pass.leave();
    }
    static void instruction(void* user, const xmlChar*, const xmlChar*) { other(user, nullptr); }

    // A text as XmlNode reads it: from UTF-8, its escaped line breaks made real.
    static std::wstring expanded(const std::string& utf8)
    {
        std::wstring text = Utf8ToString(utf8.c_str());
        ReplaceAll(text, L"\\n", L"\n");
        return text;
    }

    const std::wstring& m_path;
    BoundsPass m_bounds;
    Worksheets m_sheets;
    int m_found = 0;
    int m_depth = 0;
    size_t m_run = 0; // the bytes of the text being read, for the tree's bound on a text
    // The open sheet, row, cell and the cell's first element (their depths; 0 when none is open).
    std::unique_ptr<XmlWorksheet> m_sheet;
    int m_sheetDepth = 0, m_rowDepth = 0, m_cellDepth = 0, m_dataDepth = 0;
    int m_rowNumber = 0;
    std::vector<std::wstring> m_row;
    std::vector<char> m_numbers;
    int m_cellElements = 0;
    bool m_dataSeen = false, m_number = false;
    std::string m_text;
    bool m_rowTooLong = false;
};

std::vector<std::wstring>& importErrors()
{
    static std::vector<std::wstring> lines;
    return lines;
}

std::wstring& firstRefusalForUser()
{
    static std::wstring text;
    return text;
}

std::wstring& lastRefusalForUser()
{
    static std::wstring text;
    return text;
}

} // namespace

const std::vector<std::wstring>& ImportErrorLines()
{
    return importErrors();
}

void ClearImportErrorLines()
{
    importErrors().clear();
    firstRefusalForUser().clear();
    lastRefusalForUser().clear();
}

void ReportImportError(const std::wstring& text)
{
    WriteLogText(L"ERROR " + text);
    if (importErrors().size() < 200)
        importErrors().push_back(text);
}

void ReportImportError(const std::wstring& text, const std::wstring& userText)
{
    ReportImportError(text);
    if (firstRefusalForUser().empty())
        firstRefusalForUser() = userText;
    lastRefusalForUser() = userText;
}

const std::wstring& ImportRefusalForUser()
{
    return firstRefusalForUser();
}

std::wstring ManufacturersImportFailure()
{
    const std::wstring kept = GetLanguageString(txt::ManufacturersImportFailedPrevious);
    const std::wstring& cause = ImportRefusalForUser();
    return cause.empty() ? kept : cause + L"\n" + kept;
}

std::wstring WorkbookRefusalMessage(const std::wstring& path, bool withCause)
{
    const std::wstring cannot = FormatLanguageString(txt::CannotReadFile, {path});
    const std::wstring& cause = lastRefusalForUser();
    return withCause && !cause.empty() ? cause + L"\n" + cannot : cannot;
}

bool CheckWorkbookBounds(const std::string& bytes, WorkbookBoundFault& fault)
{
    fault = WorkbookBoundFault();
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX))
        return true;
    // Nearly every workbook passes no bound: said by the parser's events alone, in about half the
    // time of the reader's pass, which builds a node of every element.
    if (BoundsPass().Clean(bytes))
        return true;
    std::unique_ptr<xmlTextReader, ReaderFree> reader(
        xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE));
    if (!reader)
        return true;
    long long cells = 0, row = 0, next = 0; // next: the 0-based column the next cell takes
    std::wstring sheet;
    auto refuse = [&](WorkbookBoundFault::Kind kind, long long column, const std::string& value) {
        fault = {kind, sheet, row, column, Utf8ToWide(value)};
        return false;
    };
    std::string text;
    while (xmlTextReaderRead(reader.get()) == 1) {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        const xmlChar* localName = xmlTextReaderConstLocalName(reader.get());
        const char* name = localName ? reinterpret_cast<const char*>(localName) : "";
        if (std::strcmp(name, "Worksheet") == 0) {
            sheet = readerAttribute(reader.get(), "Name", text) ? Utf8ToWide(text) : std::wstring();
            row = 0;
        } else if (std::strcmp(name, "Row") == 0) {
            // Rows are numbered as the spreadsheet shows them; ss:Index skips rows forward.
            long long index = 0;
            if (readerAttribute(reader.get(), "Index", text)) {
                if (!wholeNumberText(text, index) || index < 1 || index > kMaxWorkbookRows) {
                    ++row;
                    return refuse(WorkbookBoundFault::RowIndexNotARow, 1, text);
                }
            }
            row = index > row + 1 ? index : row + 1;
            next = 0;
        } else if (std::strcmp(name, "Cell") == 0) {
            // As the bound is passed, not after the rest is read: a workbook of millions of cells
            // more is refused as soon as here.
            if (++cells > kMaxWorkbookCells)
                return refuse(WorkbookBoundFault::TooManyCells, next + 1, "");
            long long index = 0;
            if (readerAttribute(reader.get(), "Index", text)) {
                if (!wholeNumberText(text, index) || index < 1)
                    return refuse(WorkbookBoundFault::CellIndexNotAColumn, next + 1, text);
                if (index > kMaxWorkbookColumns)
                    return refuse(WorkbookBoundFault::CellIndexBeyond, std::min<long long>(index, INT_MAX), text);
                next = std::max(next, index - 1);
            }
            if (next >= kMaxWorkbookColumns)
                return refuse(WorkbookBoundFault::RowTooLong, next + 1, "");
            long long span = 0;
            if (readerAttribute(reader.get(), "MergeAcross", text)) {
                if (!wholeNumberText(text, span) || span < 0)
                    return refuse(WorkbookBoundFault::MergeNotColumns, next + 1, text);
                if (span > kMaxWorkbookColumns - 1 - next)
                    return refuse(WorkbookBoundFault::MergeBeyond, next + 1, text);
            }
            ++next;
        }
    }
    return true;
}

std::wstring DescribeWorkbookBoundFault(const WorkbookBoundFault& fault, bool programLanguage)
{
    const std::wstring columns = std::to_wstring(kMaxWorkbookColumns);
    switch (fault.kind) {
    case WorkbookBoundFault::TooManyCells:
        return programLanguage ? FormatLanguageString(txt::WorkbookHoldsMoreThan, {std::to_wstring(kMaxWorkbookCells)})
                               : fmt::format(L"the workbook holds more than {} cells, the most a workbook may have",
                                             kMaxWorkbookCells);
    case WorkbookBoundFault::CellIndexNotAColumn:
        return programLanguage ? FormatLanguageString(txt::CellIndexIsNot, {fault.value, columns})
                               : L"the cell index " + fault.value + L" is not a column: the columns are numbered 1 to " +
                                     columns;
    case WorkbookBoundFault::CellIndexBeyond:
        return programLanguage ? FormatLanguageString(txt::CellIndexIsNot, {fault.value, columns})
                               : L"the cell index is beyond the last column a workbook may have (" + columns + L")";
    case WorkbookBoundFault::RowTooLong:
        return programLanguage ? FormatLanguageString(txt::RowHasMoreCells, {columns})
                               : L"the row has more cells than a workbook may have columns (" + columns + L")";
    case WorkbookBoundFault::MergeNotColumns:
    case WorkbookBoundFault::MergeBeyond:
        return programLanguage ? FormatLanguageString(txt::CellSpansColumnsBeyond, {fault.value, columns})
                               : L"the cell spans " + fault.value +
                                     L" columns beyond its own: no number of columns up to the last a workbook may "
                                     L"have (" +
                                     columns + L")";
    case WorkbookBoundFault::RowIndexNotARow:
        return programLanguage
                   ? FormatLanguageString(txt::RowIndexIsNot, {fault.value, std::to_wstring(kMaxWorkbookRows)})
                   : L"the row index " + fault.value + L" is not a row: the rows are numbered 1 to " +
                         std::to_wstring(kMaxWorkbookRows);
    case WorkbookBoundFault::None:
        break;
    }
    return std::wstring();
}

std::wstring XmlWorksheet::Cell(int row, int column) const
{
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
        return std::wstring();
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columnCount) + static_cast<size_t>(column)];
}

bool XmlWorksheet::IsNumberCell(int row, int column) const
{
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
        return false;
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(columnCount) + static_cast<size_t>(column);
    return at < numberCells.size() && numberCells[at] != 0;
}

bool XmlWorksheet::ReadWorkbook(Worksheets& sheets, const std::wstring& path)
{
    std::string bytes;
    if (!ReadFileToStringA(bytes, path) || bytes.empty())
        return false;
    // Nearly every workbook is read in one pass of the parser's events, its bounds with it; any
    // other is read below as it always was.
    bool read = false;
    if (bytes.size() <= static_cast<size_t>(INT_MAX) && SheetsPass(path).Read(bytes, sheets, read))
        return read;
    // The bounds first, from the bytes alone: a workbook of six million cells was parsed whole
    // (seconds and gigabytes) before its cells were counted.
    WorkbookBoundFault fault;
    if (!CheckWorkbookBounds(bytes, fault)) {
        ReportImportError(L"XmlWorksheet::ReadWorkbook - " + path + L", sheet '" + fault.sheet + L"', row " +
                              std::to_wstring(fault.row) + L", column " + std::to_wstring(fault.column) + L" : " +
                              DescribeWorkbookBoundFault(fault),
                          path + L", " +
                              FormatLanguageString(txt::SheetRowColumn,
                                                   {fault.sheet, std::to_wstring(fault.row),
                                                    std::to_wstring(fault.column), DescribeWorkbookBoundFault(fault, true)}));
        return false;
    }
    XmlTree tree;
    if (bytes.size() > static_cast<size_t>(INT_MAX) || !tree.Parse(bytes.data(), static_cast<int>(bytes.size()))) {
        ShowErrorById(txt::FileIsNotValid, path.c_str());
        return false;
    }
    int found = 0;
    const bool ok = readSheets(tree.root, sheets, found, path);
    tree.Free();
    // An XML file without any Worksheet is not a workbook.
    return ok && found > 0;
}

bool XmlWorksheet::ReadSheetNames(std::vector<std::wstring>& names, const std::wstring& path)
{
    // The window program reads the names of every maker's workbook at its start: one pass of the
    // parser's events over the file, which builds no tree and hands over no text but the sheets'
    // names. A file that pass cannot read whole, or one with a document type (whose entities the
    // pass does not expand), is read as a tree, which says why it cannot or expands them.
    std::string bytes;
    if (ReadFileToStringA(bytes, path) && !bytes.empty() && bytes.size() <= static_cast<size_t>(INT_MAX)) {
        SheetNamesPass pass;
        if (pass.Run(bytes)) {
            names.insert(names.end(), pass.names.begin(), pass.names.end());
            return !pass.names.empty();
        }
    }
    XmlTree tree;
    if (!tree.Load(path))
        return false;
    int found = 0;
    findSheetNames(tree.root, names, found);
    tree.Free();
    return found > 0;
}

void FreeWorksheets(Worksheets& sheets)
{
    sheets.clear();
    sheets.shrink_to_fit();
}

bool ImportWorksheets(DbConnection& db, const Worksheets& sheets)
{
    // One savepoint around the whole copy: a failing statement leaves the database as it was
    // (it nests inside a caller's transaction).
    if (!db.ExecText(L"SAVEPOINT import_worksheets"))
        return false;
    bool ok = true;
    for (const auto& sheet : sheets) {
        // The copies live in the connection's own temporary schema (in memory), never in the
        // catalogue file: they are read by the step that made them and gone when it ends, so the
        // file is never left with their pages to compact. Unqualified names find them first.
        const std::wstring table = ToLower(L"temp_" + sheet->name);
        std::wstring create = L"DROP TABLE IF EXISTS temp." + QuoteIdentifier(table) + L";CREATE TEMP TABLE " +
                              QuoteIdentifier(table) + L" ( ";
        std::wstring columns;
        for (const std::wstring& title : sheet->columnNames)
            columns += (columns.empty() ? L"" : L",") + QuoteIdentifier(ToUpper(title)) + L" TEXT";
        // A sheet without titles gives a table without columns, which SQLite refuses.
        if (!db.ExecText(create + columns + L")")) {
            ok = false;
            break;
        }
        std::wstring insert = L"INSERT INTO " + QuoteIdentifier(table) + L" VALUES (";
        for (int c = 0; c < sheet->columnCount; ++c)
            insert += c ? L",?" : L"?";
        insert += L")";
        std::vector<DbValue> values(static_cast<size_t>(sheet->columnCount));
        for (int r = 0; r < sheet->rowCount && ok; ++r) {
            for (int c = 0; c < sheet->columnCount; ++c)
                values[static_cast<size_t>(c)] = DbValue(UnescapeLineBreaks(sheet->Cell(r, c)));
            ok = db.ExecBound(insert, values);
        }
        if (!ok)
            break;
    }
    if (!ok) {
        db.ExecText(L"ROLLBACK TO import_worksheets");
        db.ExecText(L"RELEASE import_worksheets");
        return false;
    }
    return db.ExecText(L"RELEASE import_worksheets");
}

bool ImportWorkbook(const std::wstring& path, DbConnection& db)
{
    Worksheets sheets;
    const size_t errorsBefore = ImportErrorLines().size();
    if (!XmlWorksheet::ReadWorkbook(sheets, path)) {
        ShowError(WorkbookRefusalMessage(path, ImportErrorLines().size() > errorsBefore));
        return false;
    }
    // A title used twice (titles are column names, compared without regard to case) cannot become a
    // table: said here with its place rather than as SQLite's refusal.
    for (const auto& sheet : sheets) {
        for (size_t c = 0; c < sheet->columnNames.size(); ++c) {
            for (size_t k = 0; k < c; ++k) {
                if (ToUpper(sheet->columnNames[k]) == ToUpper(sheet->columnNames[c])) {
                    ReportImportError(L"ImportWorkbook - " + path + L", sheet '" + sheet->name + L"', row " +
                                 std::to_wstring(sheet->titleRowNumber) + L", column " + std::to_wstring(c + 1) +
                                 L" '" + sheet->columnNames[c] + L"' : the title is already used by column " +
                                 std::to_wstring(k + 1));
                    return false;
                }
            }
        }
    }
    return ImportWorksheets(db, sheets);
}
