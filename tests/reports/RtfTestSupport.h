#pragma once
// Test helpers for RTF output: a complete RTF reader (groups, control words, hexadecimal
// characters, destinations, embedded pictures) that turns a report into its visible text and its
// pictures, and small picture files made in memory.

#include "core/Strings.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rtftest
{

struct Picture {
    std::string blip; // "jpegblip", "emfblip", ...
    int scaleX = 0;
    int scaleY = 0;
    int goalWidth = 0; // \picwgoal, \pichgoal (twips): without them a word processor shows nothing
    int goalHeight = 0;
    std::vector<uint8_t> bytes;
};

struct RtfDocument {
    bool ok = false; // starts "{\rtf1", every group closed, nothing after the last "}"
    std::string error;
    std::string text; // visible text; "\par" gives '\n', "\tab" '\t', "\'hh" the byte hh
    // The same text as a reader of Unicode RTF sees it: bytes read as Windows-1252, "\uN" the
    // character N (its stand-in character after it skipped), surrogate pairs joined.
    std::wstring unicodeText;
    std::vector<Picture> pictures;
    // Table rows ("\trowd" ... "\row"), each the visible text of its cells ("\cell" ends one).
    std::vector<std::vector<std::string>> tableRows;
    int maxDepth = 0;
};

inline bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads a whole RTF document. Destinations that hold no visible text (font, colour and style
// tables, the info group, "\*" groups other than pictures, picture data) are skipped. Picture data
// is read as a word processor reads it: the hexadecimal directly inside the "\pict" group; a group
// inside the picture is a destination of its own and is not picture data.
inline RtfDocument ParseRtf(const std::string& rtf)
{
    RtfDocument doc;
    struct State {
        bool skip = false;
        bool pict = false;
        Picture picture;
        std::string hex;
    };
    std::vector<State> stack;
    if (rtf.compare(0, 6, "{\\rtf1") != 0) {
        doc.error = "no {\\rtf1 header";
        return doc;
    }
    size_t i = 0;
    bool closedRoot = false;
    std::vector<std::string> row;
    std::string cellText;
    bool starPending = false;
    bool skipStandIn = false; // the character standing in for a "\uN" just read
    auto wide = [&](char byte) {
        if (skipStandIn) {
            skipStandIn = false;
            return;
        }
        doc.unicodeText += AnsiToWide(std::string(1, byte));
    };
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (closedRoot) {
            if (c != '\r' && c != '\n' && c != 0) {
                doc.error = "bytes after the document group at " + std::to_string(i);
                return doc;
            }
            ++i;
            continue;
        }
        if (c == '{') {
            State s = stack.empty() ? State() : stack.back();
            s.hex.clear();
            s.picture = Picture();
            if (s.pict) {
                s.pict = false;
                s.skip = true;
            }
            stack.push_back(s);
            doc.maxDepth = std::max<int>(doc.maxDepth, static_cast<int>(stack.size()));
            starPending = false;
            ++i;
        } else if (c == '}') {
            if (stack.empty()) {
                doc.error = "unbalanced '}' at " + std::to_string(i);
                return doc;
            }
            State s = stack.back();
            stack.pop_back();
            if (s.pict) {
                Picture p = s.picture;
                for (size_t k = 0; k + 1 < s.hex.size(); k += 2)
                    p.bytes.push_back(static_cast<uint8_t>(std::stoi(s.hex.substr(k, 2), nullptr, 16)));
                doc.pictures.push_back(p);
            }
            if (stack.empty())
                closedRoot = true;
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= rtf.size()) {
                doc.error = "lone backslash at the end";
                return doc;
            }
            const char n = rtf[i + 1];
            if (n == '\\' || n == '{' || n == '}') {
                if (!stack.back().skip && !stack.back().pict) {
                    doc.text += n;
                    cellText += n;
                    wide(n);
                }
                i += 2;
            } else if (n == '\'') {
                if (i + 3 >= rtf.size() || !isxdigit(static_cast<unsigned char>(rtf[i + 2])) ||
                    !isxdigit(static_cast<unsigned char>(rtf[i + 3]))) {
                    doc.error = "bad \\' escape at " + std::to_string(i);
                    return doc;
                }
                if (!stack.back().skip && !stack.back().pict) {
                    doc.text += static_cast<char>(std::stoi(rtf.substr(i + 2, 2), nullptr, 16));
                    cellText += static_cast<char>(std::stoi(rtf.substr(i + 2, 2), nullptr, 16));
                    wide(static_cast<char>(std::stoi(rtf.substr(i + 2, 2), nullptr, 16)));
                }
                i += 4;
            } else if (n == '*') {
                starPending = true;
                i += 2;
            } else if (isAlpha(n)) {
                size_t j = i + 1;
                while (j < rtf.size() && isAlpha(rtf[j]))
                    ++j;
                const std::string word = rtf.substr(i + 1, j - i - 1);
                size_t k = j;
                if (k < rtf.size() && rtf[k] == '-')
                    ++k;
                while (k < rtf.size() && isdigit(static_cast<unsigned char>(rtf[k])))
                    ++k;
                const std::string param = rtf.substr(j, k - j);
                if (k < rtf.size() && rtf[k] == ' ')
                    ++k;
                i = k;
                State& s = stack.back();
                if (word == "shppict" || word == "pict") {
                    s.pict = word == "pict";
                    s.skip = false;
                    starPending = false;
                    continue;
                }
                if (s.pict) {
                    if (word.find("blip") != std::string::npos)
                        s.picture.blip = word;
                    else if (word == "picscalex")
                        s.picture.scaleX = std::stoi(param);
                    else if (word == "picscaley")
                        s.picture.scaleY = std::stoi(param);
                    else if (word == "picwgoal")
                        s.picture.goalWidth = std::stoi(param);
                    else if (word == "pichgoal")
                        s.picture.goalHeight = std::stoi(param);
                    continue;
                }
                if (starPending || word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info")
                    s.skip = true;
                starPending = false;
                if (s.skip)
                    continue;
                if (word == "par" || word == "line") {
                    doc.text += '\n';
                    cellText += '\n';
                    doc.unicodeText += L'\n';
                } else if (word == "tab") {
                    doc.text += '\t';
                    cellText += '\t';
                    doc.unicodeText += L'\t';
                } else if (word == "cell") {
                    doc.text += '\t';
                    doc.unicodeText += L'\t';
                    row.push_back(cellText);
                    cellText.clear();
                } else if (word == "row") {
                    doc.text += '\n';
                    doc.unicodeText += L'\n';
                    doc.tableRows.push_back(row);
                    row.clear();
                    cellText.clear();
                } else if (word == "intbl") {
                    cellText.clear();
                } else if (word == "rquote") {
                    doc.text += '\'';
                    cellText += '\'';
                    doc.unicodeText += L'\'';
                } else if (word == "u" && !param.empty()) {
                    long unit = std::stol(param);
                    if (unit < 0)
                        unit += 65536;
                    if (unit >= 0xDC00 && unit <= 0xDFFF && !doc.unicodeText.empty() &&
                        doc.unicodeText.back() >= 0xD800 && doc.unicodeText.back() <= 0xDBFF)
                        doc.unicodeText.back() =
                            static_cast<wchar_t>(0x10000 + ((doc.unicodeText.back() - 0xD800) << 10) + (unit - 0xDC00));
                    else
                        doc.unicodeText += static_cast<wchar_t>(unit);
                    skipStandIn = true;
                }
            } else {
                i += 2; // control symbols such as "\~" or "\-"
            }
        } else {
            if (stack.empty()) {
                doc.error = "text outside the document group";
                return doc;
            }
            State& s = stack.back();
            if (s.pict) {
                if (isxdigit(static_cast<unsigned char>(c)))
                    s.hex += c;
                else if (c != ' ' && c != '\r' && c != '\n') {
                    doc.error = "non-hex byte in picture data at " + std::to_string(i);
                    return doc;
                }
            } else if (!s.skip && c != '\r' && c != '\n') {
                doc.text += c;
                cellText += c;
                wide(c);
            }
            ++i;
        }
    }
    if (!closedRoot) {
        doc.error = std::to_string(stack.size()) + " group(s) left open";
        return doc;
    }
    doc.ok = true;
    return doc;
}

inline void put16(std::string& s, uint16_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
inline void put32(std::string& s, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        s += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// A 24-bit bottom-up BMP of the given size, filled with one colour.
inline std::string MakeBmp(int width, int height, uint8_t r = 200, uint8_t g = 40, uint8_t b = 40)
{
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::string s = "BM";
    put32(s, 54 + stride * height);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(width));
    put32(s, static_cast<uint32_t>(height));
    put16(s, 1);
    put16(s, 24);
    put32(s, 0);
    put32(s, stride * height);
    put32(s, 3780);
    put32(s, 3780);
    put32(s, 0);
    put32(s, 0);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += static_cast<char>(b);
            row += static_cast<char>(g);
            row += static_cast<char>(r);
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

// The smallest enhanced metafile: its header (bounds left..right pixels across) and EMR_EOF.
inline std::string MakeEmf(int left, int right)
{
    std::string s;
    put32(s, 1);  // EMR_HEADER
    put32(s, 88); // record size
    put32(s, static_cast<uint32_t>(left));
    put32(s, 0);
    put32(s, static_cast<uint32_t>(right));
    put32(s, 100);
    for (int k = 0; k < 4; ++k)
        put32(s, 0);       // frame
    put32(s, 0x464D4520u); // " EMF"
    put32(s, 0x00010000u); // version
    put32(s, 88 + 20);     // bytes in the metafile
    put32(s, 2);           // records
    put16(s, 0);           // handles
    put16(s, 0);
    put32(s, 0);    // description length
    put32(s, 0);    // description offset
    put32(s, 0);    // palette entries
    put32(s, 1024); // device size in pixels
    put32(s, 768);
    put32(s, 320); // device size in mm
    put32(s, 240);
    put32(s, 14); // EMR_EOF
    put32(s, 20);
    put32(s, 0);
    put32(s, 0);
    put32(s, 20);
    return s;
}

} // namespace rtftest
