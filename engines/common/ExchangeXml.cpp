// The exchange files' XML: reader and writer (see ExchangeXml.h).

#include "ExchangeXml.h"

#include <algorithm>
#include <cstdint>

namespace engines
{

namespace
{

// The deepest nesting of elements read, as libxml2's reader allows by default.
constexpr int kMostDepth = 256;
// Indentation of a level of the formatted writing, and the deepest level indented further.
constexpr int kIndentWidth = 2;
constexpr int kMostIndentLevels = 60;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character that starts at text[at] (UTF-8) and its length in bytes; length 0 when the bytes
// there are not UTF-8 (a stray continuation byte, a sequence cut short or too long, a surrogate).
uint32_t utf8At(std::string_view text, size_t at, size_t& length)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    length = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    size_t n = 0;
    uint32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        n = 2, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, c = lead & 0x07;
    } else {
        return 0;
    }
    if (at + n > text.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(k) & 0x3F);
    }
    static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    length = n;
    return c;
}

bool isNameStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || u >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Reads one document from text whose line ends are already single '\n' and whose characters are
// already checked.
class Reader
{
  public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool Document(std::vector<std::unique_ptr<Node>>& nodes, Node*& root, std::string& version, int& standalone)
    {
        if (startsWith("<?xml") && m_at + 5 < m_text.size() && isSpace(m_text[m_at + 5]) && !declaration(version, standalone))
            return false;
        for (;;) {
            skipSpaces();
            if (m_at >= m_text.size())
                break;
            if (startsWith("<!--")) {
                auto node = std::make_unique<Node>();
                if (!comment(*node))
                    return false;
                nodes.push_back(std::move(node));
            } else if (startsWith("<?")) {
                auto node = std::make_unique<Node>();
                if (!instruction(*node))
                    return false;
                nodes.push_back(std::move(node));
            } else if (startsWith("<!DOCTYPE")) {
                return fail("a document type declaration is not read");
            } else if (startsWith("<")) {
                if (root)
                    return fail("a second root element");
                auto node = std::make_unique<Node>();
                if (!element(*node))
                    return false;
                root = node.get();
                nodes.push_back(std::move(node));
            } else {
                return fail(root ? "text after the root element" : "text before the root element");
            }
        }
        return root ? true : fail("no root element");
    }

    const std::string& Error() const { return m_error; }

  private:
    bool fail(const std::string& why)
    {
        if (m_error.empty()) {
            const size_t at = std::min(m_at, m_text.size());
            m_error = why + " at line " + std::to_string(1 + std::count(m_text.begin(), m_text.begin() + at, '\n'));
        }
        return false;
    }
    bool startsWith(std::string_view what) const { return m_text.substr(m_at).substr(0, what.size()) == what; }
    bool skipSpaces()
    {
        const size_t from = m_at;
        while (m_at < m_text.size() && isSpace(m_text[m_at]))
            ++m_at;
        return m_at > from;
    }
    bool name(std::string& out)
    {
        if (m_at >= m_text.size() || !isNameStart(m_text[m_at]))
            return fail("a name was expected");
        const size_t from = m_at;
        while (m_at < m_text.size() && isNameChar(m_text[m_at]))
            ++m_at;
        out.assign(m_text.substr(from, m_at - from));
        return true;
    }
    bool expect(std::string_view what)
    {
        if (!startsWith(what))
            return fail("\"" + std::string(what) + "\" was expected");
        m_at += what.size();
        return true;
    }

    // "&...;" at m_at, its character(s) appended to out.
    bool reference(std::string& out)
    {
        const size_t end = m_text.find(';', m_at);
        if (end == std::string_view::npos || end - m_at > 12)
            return fail("a reference without its ';'");
        const std::string_view ref = m_text.substr(m_at + 1, end - m_at - 1);
        if (!ref.empty() && ref[0] == '#') {
            const bool hex = ref.size() > 1 && ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            uint32_t c = 0;
            if (digits.empty())
                return fail("a character reference without digits");
            for (char d : digits) {
                int v = -1;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                if (v < 0)
                    return fail("a character reference with a digit it cannot hold");
                c = c * (hex ? 16 : 10) + static_cast<uint32_t>(v);
                if (c > 0x10FFFF)
                    return fail("a character reference beyond Unicode");
            }
            if (!isXmlChar(c))
                return fail("a character reference to a character XML does not allow");
            appendUtf8(out, c);
        } else if (ref == "lt") {
            out += '<';
        } else if (ref == "gt") {
            out += '>';
        } else if (ref == "amp") {
            out += '&';
        } else if (ref == "apos") {
            out += '\'';
        } else if (ref == "quot") {
            out += '"';
        } else {
            return fail("the entity \"" + std::string(ref) + "\" is not defined");
        }
        m_at = end + 1;
        return true;
    }

    bool quoted(std::string& out, bool attribute)
    {
        if (m_at >= m_text.size() || (m_text[m_at] != '"' && m_text[m_at] != '\''))
            return fail("a quoted value was expected");
        const char quote = m_text[m_at++];
        for (;;) {
            if (m_at >= m_text.size())
                return fail("a value without its closing quote");
            const char c = m_text[m_at];
            if (c == quote) {
                ++m_at;
                return true;
            }
            if (attribute && c == '<')
                return fail("a '<' in an attribute value");
            if (attribute && c == '&') {
                if (!reference(out))
                    return false;
                continue;
            }
            // An attribute's line ends and tabs are blanks (its references are not).
            out += attribute && (c == '\n' || c == '\t') ? ' ' : c;
            ++m_at;
        }
    }

    bool declaration(std::string& version, int& standalone)
    {
        m_at += 5;
        std::string key, value;
        bool first = true;
        for (;;) {
            const bool spaced = skipSpaces();
            if (startsWith("?>")) {
                m_at += 2;
                return first ? fail("an XML declaration without its version") : true;
            }
            if (!spaced)
                return fail("a blank was expected in the XML declaration");
            if (!name(key))
                return false;
            skipSpaces();
            if (!expect("="))
                return false;
            skipSpaces();
            value.clear();
            if (!quoted(value, false))
                return false;
            if (first && key != "version")
                return fail("an XML declaration that does not start with its version");
            if (key == "version") {
                if (!first || value.size() < 3 || value.compare(0, 2, "1.") != 0 ||
                    value.find_first_not_of("0123456789", 2) != std::string::npos)
                    return fail("the XML version \"" + value + "\" is not read");
                version = value;
            } else if (key == "encoding") {
                const std::string name = lower(value);
                if (name != "utf-8" && name != "utf8" && name != "us-ascii" && name != "ascii")
                    return fail("the encoding \"" + value + "\" is not read (UTF-8 is)");
            } else if (key == "standalone") {
                if (value != "yes" && value != "no")
                    return fail("standalone must be \"yes\" or \"no\"");
                standalone = value == "yes" ? 1 : 0;
            } else {
                return fail("\"" + key + "\" in the XML declaration");
            }
            first = false;
        }
    }

    bool comment(Node& node)
    {
        m_at += 4;
        const size_t end = m_text.find("--", m_at);
        if (end == std::string_view::npos)
            return fail("a comment without its end");
        if (end + 2 >= m_text.size() || m_text[end + 2] != '>')
            return fail("\"--\" within a comment");
        node.kind = Node::Comment;
        node.content.assign(m_text.substr(m_at, end - m_at));
        m_at = end + 3;
        return true;
    }

    bool instruction(Node& node)
    {
        m_at += 2;
        node.kind = Node::Instruction;
        if (!name(node.name))
            return false;
        if (lower(node.name) == "xml")
            return fail("an XML declaration that is not at the start");
        if (startsWith("?>")) {
            m_at += 2;
            return true;
        }
        if (!skipSpaces())
            return fail("a blank was expected after the instruction's target");
        const size_t end = m_text.find("?>", m_at);
        if (end == std::string_view::npos)
            return fail("a processing instruction without its end");
        node.content.assign(m_text.substr(m_at, end - m_at));
        m_at = end + 2;
        return true;
    }

    // A start tag at m_at into node; empty is set for "<name/>".
    bool startTag(Node& node, bool& empty)
    {
        ++m_at;
        node.kind = Node::Element;
        if (!name(node.name))
            return false;
        for (;;) {
            const bool spaced = skipSpaces();
            if (startsWith("/>")) {
                m_at += 2;
                empty = true;
                return true;
            }
            if (startsWith(">")) {
                ++m_at;
                empty = false;
                return true;
            }
            if (!spaced)
                return fail("a blank was expected between attributes");
            std::string key, value;
            if (!name(key))
                return false;
            skipSpaces();
            if (!expect("="))
                return false;
            skipSpaces();
            if (!quoted(value, true))
                return false;
            for (const auto& [had, unused] : node.attributes)
                if (had == key)
                    return fail("the attribute \"" + key + "\" twice");
            node.attributes.emplace_back(std::move(key), std::move(value));
        }
    }

    // The element at m_at and everything in it, without recursion.
    bool element(Node& top)
    {
        bool empty = false;
        if (!startTag(top, empty))
            return false;
        if (empty)
            return true;
        std::vector<Node*> open{&top};
        while (!open.empty()) {
            Node& current = *open.back();
            if (m_at >= m_text.size())
                return fail("the element \"" + current.name + "\" is not closed");
            if (m_text[m_at] != '<') {
                if (!text(current))
                    return false;
                continue;
            }
            if (startsWith("</")) {
                m_at += 2;
                std::string closing;
                if (!name(closing))
                    return false;
                if (closing != current.name)
                    return fail("the element \"" + current.name + "\" is closed as \"" + closing + "\"");
                skipSpaces();
                if (!expect(">"))
                    return false;
                open.pop_back();
                continue;
            }
            auto node = std::make_unique<Node>();
            if (startsWith("<!--")) {
                if (!comment(*node))
                    return false;
            } else if (startsWith("<![CDATA[")) {
                m_at += 9;
                const size_t end = m_text.find("]]>", m_at);
                if (end == std::string_view::npos)
                    return fail("a CDATA section without its end");
                node->kind = Node::CData;
                node->content.assign(m_text.substr(m_at, end - m_at));
                m_at = end + 3;
            } else if (startsWith("<?")) {
                if (!instruction(*node))
                    return false;
            } else if (startsWith("<!")) {
                return fail("a declaration within an element");
            } else {
                if (!startTag(*node, empty))
                    return false;
                if (!empty) {
                    if (static_cast<int>(open.size()) >= kMostDepth)
                        return fail("elements nested deeper than " + std::to_string(kMostDepth));
                    open.push_back(node.get());
                }
            }
            current.children.push_back(std::move(node));
        }
        return true;
    }

    // Character data up to the next '<', added to the element's last child when that is a text.
    bool text(Node& parent)
    {
        std::string data;
        while (m_at < m_text.size() && m_text[m_at] != '<') {
            const char c = m_text[m_at];
            if (c == '&') {
                if (!reference(data))
                    return false;
                continue;
            }
            if (c == '>' && m_at >= 2 && m_text[m_at - 1] == ']' && m_text[m_at - 2] == ']')
                return fail("\"]]>\" in character data");
            data += c;
            ++m_at;
        }
        if (!parent.children.empty() && parent.children.back()->kind == Node::Text)
            parent.children.back()->content += data;
        else
            parent.AddText(data);
        return true;
    }

    std::string_view m_text;
    size_t m_at = 0;
    std::string m_error;
};

void indent(std::string& out, int level)
{
    out.append(static_cast<size_t>(kIndentWidth * std::min(level, kMostIndentLevels)), ' ');
}

void writeText(std::string& out, const std::string& text)
{
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

void writeAttribute(std::string& out, const std::string& value)
{
    for (char c : value) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
}

// node at level; formatted: its parent writes its children each on a line of its own (the
// document's children are written so, without indentation: atTop).
void writeNode(std::string& out, const Node& node, int level, bool formatted, bool atTop)
{
    switch (node.kind) {
    case Node::Text:
        writeText(out, node.content);
        return;
    case Node::CData:
        out += "<![CDATA[" + node.content + "]]>";
        return;
    case Node::Comment:
        if (formatted && !atTop)
            indent(out, level);
        out += "<!--" + node.content + "-->";
        return;
    case Node::Instruction:
        if (formatted && !atTop)
            indent(out, level);
        out += "<?" + node.name + (node.content.empty() ? "" : " " + node.content) + "?>";
        return;
    case Node::Element:
        break;
    }
    if (formatted && !atTop)
        indent(out, level);
    out += "<" + node.name;
    for (const auto& [name, value] : node.attributes) {
        out += " " + name + "=\"";
        writeAttribute(out, value);
        out += "\"";
    }
    if (node.children.empty()) {
        out += "/>";
        return;
    }
    // An element with a text among its children is written as it stands.
    const bool childrenFormatted =
        formatted && std::none_of(node.children.begin(), node.children.end(), [](const std::unique_ptr<Node>& child) {
            return child->kind == Node::Text || child->kind == Node::CData;
        });
    out += ">";
    if (childrenFormatted)
        out += "\n";
    for (const std::unique_ptr<Node>& child : node.children) {
        writeNode(out, *child, level + 1, childrenFormatted, false);
        if (childrenFormatted)
            out += "\n";
    }
    if (childrenFormatted)
        indent(out, level);
    out += "</" + node.name + ">";
}

} // namespace

Node* Node::AddElement(const std::string& elementName)
{
    auto node = std::make_unique<Node>();
    node->kind = Element;
    node->name = elementName;
    children.push_back(std::move(node));
    return children.back().get();
}

Node* Node::AddText(const std::string& text)
{
    auto node = std::make_unique<Node>();
    node->kind = Text;
    node->content = text;
    children.push_back(std::move(node));
    return children.back().get();
}

std::string Node::TextContent() const
{
    if (kind == Text || kind == CData)
        return content;
    std::string out;
    for (const std::unique_ptr<Node>& child : children)
        if (child->kind == Text || child->kind == CData || child->kind == Element)
            out += child->TextContent();
    return out;
}

bool XmlDocument::Parse(std::string_view text, std::string& error)
{
    m_nodes.clear();
    m_root = nullptr;
    m_version = "1.0";
    m_standalone = -1;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Line ends are read as single line feeds ("\r\n" and a lone "\r" alike), and every character
    // must be UTF-8 that XML allows.
    std::string normal;
    normal.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t length = 0;
        const uint32_t c = utf8At(text, at, length);
        if (length == 0 || !isXmlChar(c)) {
            error = length == 0 ? "bytes that are not UTF-8" : "a character XML does not allow";
            error += " at line " + std::to_string(1 + std::count(normal.begin(), normal.end(), '\n'));
            return false;
        }
        if (c == '\r') {
            normal += '\n';
            at += at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
            continue;
        }
        normal.append(text.substr(at, length));
        at += length;
    }
    Reader reader(normal);
    if (!reader.Document(m_nodes, m_root, m_version, m_standalone)) {
        error = reader.Error();
        m_nodes.clear();
        m_root = nullptr;
        return false;
    }
    return true;
}

std::string XmlDocument::Write() const
{
    std::string out = "<?xml version=\"" + m_version + "\" encoding=\"UTF-8\"";
    if (m_standalone >= 0)
        out += m_standalone ? " standalone=\"yes\"" : " standalone=\"no\"";
    out += "?>\n";
    for (const std::unique_ptr<Node>& node : m_nodes) {
        writeNode(out, *node, 0, true, true);
        out += "\n";
    }
    return out;
}

} // namespace engines
