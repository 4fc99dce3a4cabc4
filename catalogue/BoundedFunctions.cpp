#include "catalogue/BoundedFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

// What a pattern means: LIKE's '%' and '_' without regard to ASCII case, or GLOB's '*', '?' and
// "[...]" sets with regard to case.
struct PatternKind {
    uint32_t matchAll; // 0: none (it is the escape character)
    uint32_t matchOne; // 0: none (it is the escape character)
    uint32_t matchSet; // '[' for GLOB, 0 for LIKE
    bool noCase;
};

constexpr PatternKind kLike{'%', '_', 0, true};
constexpr PatternKind kGlob{'*', '?', '[', false};

enum Match { kMatch = 0, kNoMatch = 1, kNoWildcardMatch = 2, kStopped = 3 };

// How often the matching looks at the stop flag: a relaxed load every so many characters costs
// nothing beside the matching itself.
constexpr unsigned kStopCheckPeriod = 4096;

struct Matcher {
    const PatternKind* kind;
    uint32_t matchOther; // the escape character (LIKE) or '[' (GLOB); 0: none
    unsigned work = 0;

    bool stopped()
    {
        if (++work % kStopCheckPeriod != 0)
            return false;
        return StopBoundedFunctions().load(std::memory_order_relaxed);
    }
};

// One character of UTF-8 as SQLite reads it: a malformed sequence is taken leniently (a stray
// continuation byte is a character of its own, an overlong or surrogate form is U+FFFD).
uint32_t readUtf8(const unsigned char*& z)
{
    uint32_t c = *z++;
    if (c < 0xc0)
        return c;
    static const unsigned char kLead[] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
    };
    c = kLead[c - 0xc0];
    while ((*z & 0xc0) == 0x80)
        c = (c << 6) + (0x3f & *z++);
    if (c < 0x80 || (c & 0xFFFFF800u) == 0xD800 || (c & 0xFFFFFFFEu) == 0xFFFE)
        c = 0xFFFD;
    return c;
}

uint32_t read(const unsigned char*& z)
{
    return *z < 0x80 ? *z++ : readUtf8(z);
}

uint32_t asciiLower(uint32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

void skipUtf8(const unsigned char*& z)
{
    if (*z++ >= 0xc0)
        while ((*z & 0xc0) == 0x80)
            ++z;
}

// Whether the whole text matches the pattern. kNoWildcardMatch tells the caller that no later
// start in the text can match either (so a pattern of many wildcards costs the length of the text
// times that of the pattern, not more).
Match compare(const unsigned char* pattern, const unsigned char* text, Matcher& m)
{
    const PatternKind& kind = *m.kind;
    const unsigned char* escaped = nullptr;
    uint32_t c;
    while ((c = read(pattern)) != 0) {
        if (m.stopped())
            return kStopped;
        if (c == kind.matchAll) {
            // Runs of wildcards: each "one character" wildcard takes one character of the text.
            while ((c = read(pattern)) == kind.matchAll || (c == kind.matchOne && kind.matchOne != 0)) {
                if (c == kind.matchOne && readUtf8(text) == 0)
                    return kNoWildcardMatch;
            }
            if (c == 0)
                return kMatch;
            if (c == m.matchOther) {
                if (kind.matchSet == 0) {
                    c = readUtf8(pattern);
                    if (c == 0)
                        return kNoWildcardMatch;
                } else {
                    // A set right after the wildcard: tried at every start.
                    while (*text) {
                        const Match r = compare(pattern - 1, text, m);
                        if (r != kNoMatch)
                            return r;
                        skipUtf8(text);
                        if (m.stopped())
                            return kStopped;
                    }
                    return kNoWildcardMatch;
                }
            }
            // c is the first character after the wildcard: the rest is tried wherever the text
            // holds it.
            while (*text) {
                const uint32_t t = read(text);
                const bool same = t == c || (kind.noCase && c < 0x80 && t < 0x80 && asciiLower(t) == asciiLower(c));
                if (m.stopped())
                    return kStopped;
                if (!same)
                    continue;
                const Match r = compare(pattern, text, m);
                if (r != kNoMatch)
                    return r;
            }
            return kNoWildcardMatch;
        }
        if (c == m.matchOther) {
            if (kind.matchSet == 0) {
                c = readUtf8(pattern);
                if (c == 0)
                    return kNoMatch;
                escaped = pattern;
            } else {
                uint32_t prior = 0;
                bool seen = false;
                bool invert = false;
                c = readUtf8(text);
                if (c == 0)
                    return kNoMatch;
                uint32_t c2 = readUtf8(pattern);
                if (c2 == '^') {
                    invert = true;
                    c2 = readUtf8(pattern);
                }
                if (c2 == ']') {
                    if (c == ']')
                        seen = true;
                    c2 = readUtf8(pattern);
                }
                while (c2 && c2 != ']') {
                    if (c2 == '-' && pattern[0] != ']' && pattern[0] != 0 && prior > 0) {
                        c2 = readUtf8(pattern);
                        if (c >= prior && c <= c2)
                            seen = true;
                        prior = 0;
                    } else {
                        if (c == c2)
                            seen = true;
                        prior = c2;
                    }
                    c2 = readUtf8(pattern);
                }
                if (c2 == 0 || seen == invert)
                    return kNoMatch;
                continue;
            }
        }
        const uint32_t t = read(text);
        if (c == t)
            continue;
        if (kind.noCase && c < 0x80 && t < 0x80 && asciiLower(c) == asciiLower(t))
            continue;
        if (c == kind.matchOne && pattern != escaped && t != 0)
            continue;
        return kNoMatch;
    }
    return *text == 0 ? kMatch : kNoMatch;
}

void likeOrGlob(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const auto* kind = static_cast<const PatternKind*>(sqlite3_user_data(context));
    const unsigned char* pattern = sqlite3_value_text(argv[0]);
    const unsigned char* text = sqlite3_value_text(argv[1]);
    // Patterns beyond the connection's limit are refused as SQLite refuses them.
    sqlite3* db = sqlite3_context_db_handle(context);
    if (sqlite3_value_bytes(argv[0]) > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    PatternKind own = *kind;
    uint32_t escape = kind->matchSet;
    if (argc == 3) {
        const unsigned char* e = sqlite3_value_text(argv[2]);
        if (!e)
            return;
        const unsigned char* probe = e;
        const bool one = *probe != 0 && (skipUtf8(probe), *probe == 0);
        if (!one) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = readUtf8(e);
        if (escape == own.matchAll)
            own.matchAll = 0;
        if (escape == own.matchOne)
            own.matchOne = 0;
    }
    if (!pattern || !text)
        return;
    Matcher m{&own, escape};
    const Match r = compare(pattern, text, m);
    if (r == kStopped) {
        sqlite3_result_error_code(context, SQLITE_INTERRUPT);
        return;
    }
    sqlite3_result_int(context, r == kMatch ? 1 : 0);
}

void instr(sqlite3_context* context, int, sqlite3_value** argv)
{
    const int typeText = sqlite3_value_type(argv[0]);
    const int typeNeedle = sqlite3_value_type(argv[1]);
    if (typeText == SQLITE_NULL || typeNeedle == SQLITE_NULL)
        return;
    // Two blobs are searched byte by byte; otherwise both are texts, counted in characters.
    const bool blobs = typeText == SQLITE_BLOB && typeNeedle == SQLITE_BLOB;
    sqlite3_value* textCopy = nullptr;
    sqlite3_value* needleCopy = nullptr;
    sqlite3_value* a = argv[0];
    sqlite3_value* b = argv[1];
    if (!blobs && (typeText == SQLITE_BLOB || typeNeedle == SQLITE_BLOB)) {
        // A blob against a text: both read as texts (copies, so the arguments keep their type).
        textCopy = sqlite3_value_dup(a);
        needleCopy = sqlite3_value_dup(b);
        if (!textCopy || !needleCopy) {
            sqlite3_value_free(textCopy);
            sqlite3_value_free(needleCopy);
            sqlite3_result_error_nomem(context);
            return;
        }
        a = textCopy;
        b = needleCopy;
    }
    const unsigned char* hay =
        blobs ? static_cast<const unsigned char*>(sqlite3_value_blob(a)) : sqlite3_value_text(a);
    int hayBytes = sqlite3_value_bytes(a);
    const unsigned char* needle =
        blobs ? static_cast<const unsigned char*>(sqlite3_value_blob(b)) : sqlite3_value_text(b);
    const int needleBytes = sqlite3_value_bytes(b);
    int position = 1;
    bool stopped = false;
    bool noMemory = false;
    if (needleBytes > 0) {
        if (!needle || (hayBytes && !hay)) {
            noMemory = true;
        } else {
            unsigned work = 0;
            while (needleBytes <= hayBytes && (hay[0] != needle[0] || std::memcmp(hay, needle, needleBytes) != 0)) {
                if ((++work % 256) == 0 && StopBoundedFunctions().load(std::memory_order_relaxed)) {
                    stopped = true;
                    break;
                }
                ++position;
                do {
                    --hayBytes;
                    ++hay;
                } while (!blobs && (hay[0] & 0xc0) == 0x80);
            }
            if (needleBytes > hayBytes)
                position = 0;
        }
    }
    if (stopped)
        sqlite3_result_error_code(context, SQLITE_INTERRUPT);
    else if (noMemory)
        sqlite3_result_error_nomem(context);
    else
        sqlite3_result_int(context, position);
    sqlite3_value_free(textCopy);
    sqlite3_value_free(needleCopy);
}

bool stopRequested(unsigned& work)
{
    return (++work % kStopCheckPeriod) == 0 && StopBoundedFunctions().load(std::memory_order_relaxed);
}

// replace(X, Y, Z): every Y in X replaced by Z, the text scanned from its start.
void replace(sqlite3_context* context, int, sqlite3_value** argv)
{
    const unsigned char* text = sqlite3_value_text(argv[0]);
    if (!text)
        return;
    const int textBytes = sqlite3_value_bytes(argv[0]);
    const unsigned char* pattern = sqlite3_value_text(argv[1]);
    if (!pattern)
        return;
    if (pattern[0] == 0) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const int patternBytes = sqlite3_value_bytes(argv[1]);
    const unsigned char* with = sqlite3_value_text(argv[2]);
    if (!with)
        return;
    const int withBytes = sqlite3_value_bytes(argv[2]);
    const long long limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    std::string out;
    out.reserve(static_cast<size_t>(textBytes));
    unsigned work = 0;
    int i = 0;
    for (; i <= textBytes - patternBytes; ++i) {
        if (stopRequested(work)) {
            sqlite3_result_error_code(context, SQLITE_INTERRUPT);
            return;
        }
        if (text[i] != pattern[0] || std::memcmp(text + i, pattern, static_cast<size_t>(patternBytes)) != 0) {
            out += static_cast<char>(text[i]);
            continue;
        }
        if (static_cast<long long>(out.size()) + withBytes + (textBytes - i - patternBytes) > limit) {
            sqlite3_result_error_toobig(context);
            return;
        }
        out.append(reinterpret_cast<const char*>(with), static_cast<size_t>(withBytes));
        i += patternBytes - 1;
    }
    out.append(reinterpret_cast<const char*>(text + i), static_cast<size_t>(textBytes - i));
    sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// trim(X[, Y]), ltrim, rtrim: the characters of Y (a blank without Y) taken from the ends of X.
// The user data says which ends: 1 the start, 2 the end, 3 both.
void trim(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const unsigned char* in = sqlite3_value_text(argv[0]);
    if (!in)
        return;
    unsigned inBytes = static_cast<unsigned>(sqlite3_value_bytes(argv[0]));
    std::vector<const unsigned char*> chars;
    std::vector<unsigned> lengths;
    static const unsigned char blank[] = " ";
    if (argc == 1) {
        chars.push_back(blank);
        lengths.push_back(1);
    } else {
        const unsigned char* set = sqlite3_value_text(argv[1]);
        if (!set)
            return;
        for (const unsigned char* z = set; *z;) {
            const unsigned char* start = z;
            skipUtf8(z);
            chars.push_back(start);
            lengths.push_back(static_cast<unsigned>(z - start));
        }
    }
    const int ends = static_cast<int>(reinterpret_cast<intptr_t>(sqlite3_user_data(context)));
    unsigned work = 0;
    // The first character of the set found at that place; its length, 0 when none.
    auto found = [&](const unsigned char* at, bool before) -> int {
        for (size_t k = 0; k < chars.size(); ++k) {
            if (stopRequested(work))
                return -1;
            const unsigned len = lengths[k];
            if (len <= inBytes && std::memcmp(before ? at - len : at, chars[k], len) == 0)
                return static_cast<int>(len);
        }
        return 0;
    };
    if (!chars.empty()) {
        if (ends & 1) {
            while (inBytes > 0) {
                const int len = found(in, false);
                if (len < 0) {
                    sqlite3_result_error_code(context, SQLITE_INTERRUPT);
                    return;
                }
                if (len == 0)
                    break;
                in += len;
                inBytes -= static_cast<unsigned>(len);
            }
        }
        if (ends & 2) {
            while (inBytes > 0) {
                const int len = found(in + inBytes, true);
                if (len < 0) {
                    sqlite3_result_error_code(context, SQLITE_INTERRUPT);
                    return;
                }
                if (len == 0)
                    break;
                inBytes -= static_cast<unsigned>(len);
            }
        }
    }
    sqlite3_result_text(context, reinterpret_cast<const char*>(in), static_cast<int>(inBytes), SQLITE_TRANSIENT);
}

// A number written in a printf() format, or taken from the argument a '*' stands for; its size
// (a negative width counts as its length).
long long formatNumber(const unsigned char*& f, sqlite3_value** argv, int argc, int& next)
{
    if (*f == '*') {
        ++f;
        if (next >= argc)
            return 0;
        return std::llabs(sqlite3_value_int64(argv[next++]));
    }
    long long n = 0;
    while (*f >= '0' && *f <= '9') {
        if (n < (1ll << 40))
            n = n * 10 + (*f - '0');
        ++f;
    }
    return n;
}

// The largest width or precision the format asks for, its arguments read as SQLite's printf()
// reads them.
long long largestFormatSize(const unsigned char* f, sqlite3_value** argv, int argc)
{
    long long largest = 0;
    int next = 1; // argv[0] is the format
    while (*f) {
        if (*f++ != '%')
            continue;
        if (*f == '%') {
            ++f;
            continue;
        }
        while (*f && std::strchr("-+ #!0,", *f))
            ++f;
        largest = std::max(largest, formatNumber(f, argv, argc, next));
        if (*f == '.') {
            ++f;
            largest = std::max(largest, formatNumber(f, argv, argc, next));
        }
        while (*f == 'l')
            ++f;
        const unsigned char type = *f ? *f++ : 0;
        if (type == 'n')
            continue; // takes no argument
        if (!type || !std::strchr("dsgzqQwcouxXfeEGipr", type))
            break; // SQLite's printf() ends at a conversion it does not know
        ++next;
    }
    return largest;
}

// printf() and format() through SQLite's own on a connection of their own, once the format's
// widths and precisions are known to fit the length limit. The connection is opened at the first
// printf() or format() a query runs (most connections never run one).
struct PrintfForwarder {
    sqlite3* helper = nullptr;
    bool opened = false; // the opening was tried
    std::vector<sqlite3_stmt*> byArgumentCount;

    ~PrintfForwarder()
    {
        for (sqlite3_stmt* s : byArgumentCount)
            sqlite3_finalize(s);
        if (helper)
            sqlite3_close_v2(helper);
    }
    // The in-memory connection, opened on first use; null when it cannot be opened.
    sqlite3* connection()
    {
        if (!opened) {
            opened = true;
            if (sqlite3_open_v2(":memory:", &helper, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
                sqlite3_close_v2(helper); // SQLite makes a handle even when the opening fails
                helper = nullptr;
            }
        }
        return helper;
    }
    sqlite3_stmt* statement(int argc)
    {
        if (!connection())
            return nullptr;
        if (byArgumentCount.size() <= static_cast<size_t>(argc))
            byArgumentCount.resize(static_cast<size_t>(argc) + 1, nullptr);
        sqlite3_stmt*& s = byArgumentCount[static_cast<size_t>(argc)];
        if (!s) {
            std::string sql = "SELECT printf(";
            for (int i = 1; i <= argc; ++i)
                sql += (i > 1 ? ",?" : "?") + std::to_string(i);
            sql += ")";
            sqlite3_prepare_v2(helper, sql.c_str(), -1, &s, nullptr);
        }
        return s;
    }
};

void printfForwarded(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* forwarder = static_cast<PrintfForwarder*>(sqlite3_user_data(context));
    // SQLite's own goes on through a count after its value failed (the memory of a query whose
    // time ran out): once the time is out, no printf() runs.
    if (StopBoundedFunctions().load(std::memory_order_relaxed)) {
        sqlite3_result_error_code(context, SQLITE_INTERRUPT);
        return;
    }
    if (argc < 1)
        return;
    const unsigned char* format = sqlite3_value_text(argv[0]);
    if (!format)
        return;
    const long long limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    if (largestFormatSize(format, argv, argc) > limit) {
        sqlite3_result_error_toobig(context);
        return;
    }
    sqlite3_stmt* s = forwarder ? forwarder->statement(argc) : nullptr;
    if (!s) {
        sqlite3_result_error(context, "printf() is not available", -1);
        return;
    }
    sqlite3_limit(forwarder->helper, SQLITE_LIMIT_LENGTH, static_cast<int>(limit));
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(s, i + 1, argv[i]);
    if (sqlite3_step(s) == SQLITE_ROW)
        sqlite3_result_value(context, sqlite3_column_value(s, 0));
    else
        sqlite3_result_error(context, sqlite3_errmsg(forwarder->helper), -1);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

void deleteForwarder(void* forwarder)
{
    delete static_cast<PrintfForwarder*>(forwarder);
}

} // namespace

std::atomic<bool>& StopBoundedFunctions()
{
    static std::atomic<bool> stop{false};
    return stop;
}

bool InstallBoundedFunctions(sqlite3* db)
{
    if (!db)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    void* like = const_cast<PatternKind*>(&kLike);
    void* glob = const_cast<PatternKind*>(&kGlob);
    auto define = [db, flags](const char* name, int args, void* data, void (*fn)(sqlite3_context*, int, sqlite3_value**)) {
        return sqlite3_create_function_v2(db, name, args, flags, data, fn, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    bool ok = define("like", 2, like, likeOrGlob) && define("like", 3, like, likeOrGlob) &&
              define("glob", 2, glob, likeOrGlob) && define("instr", 2, nullptr, instr) &&
              define("replace", 3, nullptr, replace);
    for (const auto& [name, ends] : {std::pair{"ltrim", 1}, std::pair{"rtrim", 2}, std::pair{"trim", 3}})
        for (int args : {1, 2})
            ok = ok && define(name, args, reinterpret_cast<void*>(static_cast<intptr_t>(ends)), trim);
    // printf() and format() forward to SQLite's own on an in-memory connection of their own.
    auto* forwarder = new PrintfForwarder;
    // The printf() functions share the forwarder: the first registration frees it when the
    // connection closes, the second never (the connection drops both together).
    ok = ok &&
         sqlite3_create_function_v2(db, "printf", -1, flags, forwarder, printfForwarded, nullptr, nullptr,
                                    deleteForwarder) == SQLITE_OK &&
         sqlite3_create_function_v2(db, "format", -1, flags, forwarder, printfForwarded, nullptr, nullptr, nullptr) ==
             SQLITE_OK;
    return ok;
}
