#include "catalogue/CommonDb.h"

#include "catalogue/BoundedFunctions.h"
#include "catalogue/Language.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/CannotOpenDatabase.h"
#include "core/texts/DatabaseQueryFailedNStatement.h"
#include "core/texts/DatabaseStatementFailedNStatement.h"
#include "platform/Files.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fmt/printf.h>
#include <fmt/xchar.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace
{

// A statement text with the values of its '?' placeholders.
struct BoundStatement {
    std::wstring sql;
    std::vector<DbValue> params;
};

// Formats the one conversion that starts at format[i] ('%', not "%%") with the next argument(s)
// of ap and moves i past it. Each argument is read with the type its conversion names, so the
// arguments stay in step however the format is cut into pieces.
std::wstring formatConversion(const wchar_t* format, size_t& i, va_list* ap)
{
    std::wstring spec = L"%";
    ++i;
    while (format[i] && std::wcschr(L"-+ #0", format[i]))
        spec += format[i++];
    // A width or precision: digits, or '*' taking it from the next argument.
    const auto number = [&] {
        if (format[i] == L'*') {
            spec += std::to_wstring(va_arg(*ap, int));
            ++i;
        } else {
            while (format[i] >= L'0' && format[i] <= L'9')
                spec += format[i++];
        }
    };
    number();
    if (format[i] == L'.') {
        spec += format[i++];
        number();
        // printf takes a negative precision from '*' as none given
        if (const size_t dot = spec.rfind(L'.'); spec.compare(dot, 2, L".-") == 0)
            spec.erase(dot);
    }
    // The argument is read with its own type below, so fmt is given no length modifier.
    std::wstring head = spec;
    bool wide = false; // 64-bit integer argument
    bool longDouble = false;
    if (std::wcsncmp(format + i, L"I64", 3) == 0) {
        spec += L"I64";
        i += 3;
        wide = true;
    } else {
        while (format[i] && std::wcschr(L"hlLqjzt", format[i])) {
            if (format[i] == L'L')
                longDouble = true;
            else if (format[i] != L'h')
                wide = true;
            spec += format[i++];
        }
    }
    const wchar_t conversion = format[i];
    if (!conversion)
        return spec;
    spec += conversion;
    ++i;
    head += conversion == L'S' ? L's' : conversion == L'C' ? L'c' : conversion;
    // A conversion fmt's printf refuses is printed as it stands, as an unknown one is.
    const auto put = [&](const auto& value) -> std::wstring {
        try {
            return fmt::sprintf(head, value);
        } catch (const fmt::format_error&) {
            return spec;
        }
    };
    switch (conversion) {
    case L'd':
    case L'i':
    case L'o':
    case L'u':
    case L'x':
    case L'X':
        if (wide)
            return put(va_arg(*ap, long long));
        return put(va_arg(*ap, int));
    case L'c':
    case L'C':
        return put(va_arg(*ap, int));
    case L'e':
    case L'E':
    case L'f':
    case L'F':
    case L'g':
    case L'G':
    case L'a':
    case L'A':
        if (longDouble)
            return put(va_arg(*ap, long double));
        return put(va_arg(*ap, double));
    case L's': {
        const wchar_t* text = va_arg(*ap, const wchar_t*);
        return put(text ? text : L"(null)");
    }
    case L'S': {
        const char* text = va_arg(*ap, const char*);
        return put(Utf8ToWide(text ? text : "(null)"));
    }
    case L'p':
        return put(va_arg(*ap, void*));
    default:
        // "%n" and unknown conversions are never formatted.
        return spec;
    }
}

// Formats a piece of format text that holds no literal delimiters: "%%" gives '%'.
std::wstring expandPiece(const std::wstring& piece, va_list* ap)
{
    std::wstring out;
    const wchar_t* f = piece.c_str();
    size_t i = 0;
    while (f[i]) {
        if (f[i] == L'%') {
            if (f[i + 1] == L'%') {
                out += L'%';
                i += 2;
            } else {
                out += formatConversion(f, i, ap);
            }
        } else {
            out += f[i++];
        }
    }
    return out;
}

// Cuts the format into literals and the rest. A literal '...' that holds conversions becomes one
// '?' whose value is the formatted literal: the statement keeps its shape whatever the arguments
// hold. Literals without conversions stay literals (in apostrophes, so they are texts even where a
// column has the same name). Identifiers in double quotes and everything else are formatted in
// place.
BoundStatement formatBound(const wchar_t* format, va_list* ap)
{
    BoundStatement out;
    if (!format)
        return out;
    std::wstring plain;
    auto flushPlain = [&]() {
        out.sql += expandPiece(plain, ap);
        plain.clear();
    };
    size_t i = 0;
    while (format[i]) {
        const wchar_t c = format[i];
        if (c != L'\'' && c != L'"') {
            plain += c;
            ++i;
            continue;
        }
        // Find the closing delimiter; a doubled delimiter is part of the literal.
        size_t j = i + 1;
        std::wstring body;
        bool hasConversion = false;
        bool closed = false;
        while (format[j]) {
            if (format[j] == c) {
                if (format[j + 1] == c) {
                    body += c;
                    body += c;
                    j += 2;
                    continue;
                }
                closed = true;
                break;
            }
            if (format[j] == L'%' && format[j + 1] == L'%') {
                body += L"%%";
                j += 2;
                continue;
            }
            if (format[j] == L'%' && format[j + 1])
                hasConversion = true;
            body += format[j++];
        }
        if (!closed) {
            plain += c;
            ++i;
            continue;
        }
        if (c == L'\'' && hasConversion) {
            flushPlain();
            std::wstring unescaped = body;
            ReplaceAll(unescaped, L"''", L"'");
            out.sql += L"?";
            out.params.emplace_back(expandPiece(unescaped, ap));
        } else {
            plain += c;
            plain += body;
            plain += c;
        }
        i = j + 1;
    }
    flushPlain();
    return out;
}

// Binds the values to the statement's parameters in order; false when SQLite refuses one.
bool bindValues(sqlite3_stmt* statement, const std::vector<DbValue>& values)
{
    int index = 1;
    for (const DbValue& value : values) {
        int rc;
        if (value.isNull) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            std::string utf8 = WideToUtf8(value.text);
            rc = sqlite3_bind_text(statement, index, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            return false;
        ++index;
    }
    return true;
}

// As bindValues, the texts converted into storage and bound without a copy: storage must stay as
// it is until the statement is reset or finalized.
bool bindValuesKept(sqlite3_stmt* statement, const std::vector<DbValue>& values, std::vector<std::string>& storage)
{
    if (storage.size() < values.size())
        storage.resize(values.size());
    int index = 1;
    for (const DbValue& value : values) {
        int rc;
        if (value.isNull) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            std::string& utf8 = storage[static_cast<size_t>(index - 1)];
            utf8 = WideToUtf8(value.text);
            rc = sqlite3_bind_text(statement, index, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK)
            return false;
        ++index;
    }
    return true;
}

// The statement as a message shows it: its text (the start of a long one), then the bound values.
std::wstring describeStatement(const std::wstring& sql, const std::vector<DbValue>& values)
{
    if (values.empty())
        return QuotedStatement(sql);
    std::wstring text = QuotedStatement(sql) + L" [";
    for (size_t k = 0; k < values.size(); ++k) {
        if (k)
            text += L", ";
        text += values[k].isNull ? std::wstring(L"NULL") : QuoteLiteral(values[k].text);
    }
    return text + L"]";
}

// A cell's text as wide characters (catalogue texts are mostly ASCII: Utf8ToWide widens those as
// they stand).
std::wstring cellText(const unsigned char* text)
{
    return Utf8ToWide(reinterpret_cast<const char*>(text));
}

// A language text from the table, whose line breaks and tabs are stored as \n and \t (a text
// without a backslash is taken as it is).
std::wstring languageText(std::wstring stored)
{
    if (stored.find(L'\\') != std::wstring::npos)
        return UnescapeLineBreaks(stored);
    return stored;
}

// Ends the read transaction a CatalogueReadScope holds on the connection, if any (see below).
void endReadTransaction(sqlite3* db);

// A connection is used by the thread that opened it only (the queries' watchdog merely interrupts
// it, which SQLite allows from any thread): SQLite takes no lock of its own around each call on it.
constexpr int kConnectionFlags = SQLITE_OPEN_NOMUTEX;

// What one statement of the connection may be (CommonDb.h), and the search functions a query's
// deadline can stop.
void limitStatements(sqlite3* db)
{
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kQueryValueByteLimit);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, kQuerySqlByteLimit);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, kQueryExprDepthLimit);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, kQueryCompoundSelectLimit);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, kQueryProgramOpLimit);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kQueryLikePatternByteLimit);
    InstallBoundedFunctions(db);
}

} // namespace

std::wstring QuotedStatement(const std::wstring& statement)
{
    if (statement.size() <= kQuotedStatementChars)
        return statement;
    return statement.substr(0, kQuotedStatementChars) + fmt::format(L"... ({} characters)", statement.size());
}

std::wstring UnescapeLineBreaks(const std::wstring& text)
{
    if (text.find(L'\\') == std::wstring::npos)
        return text;
    std::wstring out = text;
    ReplaceAll(out, L"\\n", L"\n");
    ReplaceAll(out, L"\\t", L"\t");
    return out;
}

std::wstring UnescapeCellText(const std::wstring& text)
{
    std::wstring out = text;
    ReplaceAll(out, L"\"", L"\"\"");
    return UnescapeLineBreaks(out);
}

std::wstring QuoteIdentifier(const std::wstring& name)
{
    std::wstring out = name;
    ReplaceAll(out, L"\"", L"\"\"");
    return L"\"" + out + L"\"";
}

std::wstring QuoteLiteral(const std::wstring& value)
{
    std::wstring out = value;
    ReplaceAll(out, L"'", L"''");
    return L"'" + out + L"'";
}

// ---------------------------------------------------------------------------------------------
// DbConnection

DbConnection::~DbConnection()
{
    // The process's connection goes as the process ends, perhaps after the language table: no text
    // is read any more. (Texts are read on demand from that connection only.)
    close();
}

void DbConnection::Close()
{
    // Texts still to be read from this connection are read before it goes.
    if (LanguageStrings().OwnsSource(this))
        LanguageStrings().ReadAll();
    close();
}

void DbConnection::close()
{
    EndQueryWatchdog(); // no query of the connection is left to watch
    endReadTransaction(db);
    clearStatementCache();
    if (db) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

void DbConnection::clearStatementCache()
{
    for (auto& [text, statement] : m_statements)
        if (statement)
            sqlite3_finalize(statement);
    m_statements.clear();
    m_statementsOf = nullptr;
}

sqlite3_stmt* DbConnection::takeCachedStatement(const std::string& text)
{
    if (m_statementsOf != db) {
        clearStatementCache();
        return nullptr;
    }
    // A statement in use leaves its slot empty (null) until it is kept again.
    const auto found = m_statements.find(text);
    if (found == m_statements.end())
        return nullptr;
    sqlite3_stmt* statement = found->second;
    found->second = nullptr;
    return statement;
}

void DbConnection::keepStatement(const std::string& text, sqlite3_stmt* statement)
{
    constexpr size_t kMaxKept = 64;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (m_statementsOf != db)
        clearStatementCache();
    m_statementsOf = db;
    if (const auto found = m_statements.find(text); found != m_statements.end()) {
        if (found->second)
            sqlite3_finalize(statement); // a twin is kept already
        else
            found->second = statement;
        return;
    }
    if (m_statements.size() >= kMaxKept)
        clearStatementCache();
    m_statementsOf = db;
    m_statements.emplace(text, statement);
}

bool DbConnection::Open(const char* pathUtf8)
{
    Close();
    path = pathUtf8 ? pathUtf8 : "";
    auto tryOpen = [this](int flags) {
        sqlite3* handle = nullptr;
        if (sqlite3_open_v2(path.c_str(), &handle, flags | kConnectionFlags, nullptr) == SQLITE_OK) {
            db = handle;
            return true;
        }
        // SQLite allocates a handle even when the open fails.
        if (handle)
            sqlite3_close_v2(handle);
        return false;
    };
    if (!BatchMode) {
        if (!tryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && !tryOpen(SQLITE_OPEN_READONLY)) {
            ShowErrorById(txt::CannotOpenDatabase, Utf8ToWide(path).c_str());
            return false;
        }
    } else if (!tryOpen(SQLITE_OPEN_READONLY)) {
        return false;
    }
    // No value a statement makes may grow beyond what a catalogue holds (randomblob(1e9) in a
    // project's query would take a gigabyte at once), no statement be compiled beyond what a
    // catalogue query needs.
    limitStatements(db);
    sqlite3_busy_handler(db, &DbConnection::waitForLock, this);
    // SQLite gives back cache memory above this (the hard bound of a query is its HeapGuard).
    sqlite3_soft_heap_limit64(kSqliteSoftHeapByteLimit);
    ExecText(L"PRAGMA synchronous=OFF");
    ExecText(L"PRAGMA locking_mode=NORMAL");
    ExecText(L"PRAGMA temp_store = MEMORY");
    // An unattended run only reads the catalogue: SQLite reads its pages where the system maps the
    // file instead of copying each into memory of its own.
    if (BatchMode)
        ExecText(L"PRAGMA mmap_size = 268435456");
    WriteLog(L"Apertura database : completata.");
    return true;
}

bool DbConnection::OpenWritable(const char* pathUtf8)
{
    Close();
    path = pathUtf8 ? pathUtf8 : "";
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | kConnectionFlags, nullptr) != SQLITE_OK ||
        sqlite3_db_readonly(handle, "main") != 0) {
        if (handle)
            sqlite3_close_v2(handle);
        return false;
    }
    db = handle;
    limitStatements(db);
    sqlite3_busy_handler(db, &DbConnection::waitForLock, this);
    return true;
}

bool DbConnection::Exec(const char* statementUtf8)
{
    // Without an open connection SQLite gives no error text: false without a message.
    if (!statementUtf8 || !db)
        return false;
    endReadTransaction(db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statementUtf8, nullptr, nullptr, &error);
    if (rc == SQLITE_OK)
        return true;
    if (error) {
        ShowErrorById(txt::DatabaseStatementFailedNStatement, Utf8ToWide(statementUtf8).c_str(),
                      Utf8ToWide(error).c_str());
        sqlite3_free(error);
    }
    return false;
}

bool DbConnection::ExecText(const std::wstring& statement)
{
    return Exec(WideToUtf8(statement).c_str());
}

bool DbConnection::ExecFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    BoundStatement statement = formatBound(format, &args);
    va_end(args);
    if (statement.params.empty())
        return ExecText(statement.sql);
    return ExecBound(statement.sql, statement.params);
}

bool DbConnection::ExecBound(const std::wstring& statement, const std::vector<DbValue>& values)
{
    if (!db)
        return false;
    endReadTransaction(db);
    const std::string sql = WideToUtf8(statement);
    // The same statement runs once per row of an import: it is kept prepared when it is one whole
    // statement.
    sqlite3_stmt* prepared = takeCachedStatement(sql);
    bool reusable = prepared != nullptr;
    int rc = SQLITE_OK;
    if (!prepared) {
        const char* tail = nullptr;
        rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, &tail);
        while (tail && *tail && std::isspace(static_cast<unsigned char>(*tail)))
            ++tail;
        reusable = rc == SQLITE_OK && prepared && (!tail || !*tail);
    }
    if (rc == SQLITE_OK && prepared) {
        // The texts stay in m_boundTexts until the statement is reset (kept) or finalized below.
        if (!bindValuesKept(prepared, values, m_boundTexts)) {
            rc = SQLITE_RANGE;
        } else {
            do {
                rc = sqlite3_step(prepared);
            } while (rc == SQLITE_ROW);
        }
    }
    if (rc == SQLITE_OK || rc == SQLITE_DONE) {
        if (reusable)
            keepStatement(sql, prepared);
        else
            sqlite3_finalize(prepared);
        return true;
    }
    ShowErrorById(txt::DatabaseStatementFailedNStatement, describeStatement(statement, values).c_str(),
                  Utf8ToWide(sqlite3_errmsg(db)).c_str());
    sqlite3_finalize(prepared);
    return false;
}

int DbConnection::LastInsertId() const
{
    return db ? static_cast<int>(static_cast<uint32_t>(sqlite3_last_insert_rowid(db))) : 0;
}

int DbConnection::runRowStatement(const wchar_t* verb, const std::wstring& table,
                                  const std::vector<std::wstring>& values, bool unescape)
{
    if (values.empty())
        return 0;
    std::wstring sql = std::wstring(verb) + L" INTO " + QuoteIdentifier(table) + L" VALUES (";
    std::vector<DbValue> bound;
    bound.reserve(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        sql += k ? L",?" : L"?";
        const std::wstring& value = values[k];
        if (value.empty() || value == L"NULL")
            bound.push_back(DbValue::Null());
        else
            bound.emplace_back(unescape ? UnescapeLineBreaks(value) : value);
    }
    sql += L")";
    if (!ExecBound(sql, bound))
        return 0;
    return LastInsertId();
}

int DbConnection::ReplaceInto(const std::wstring& table, const std::vector<std::wstring>& values)
{
    return runRowStatement(L"REPLACE", table, values, false);
}

int DbConnection::InsertInto(const std::wstring& table, const std::vector<std::wstring>& values)
{
    return runRowStatement(L"INSERT", table, values, true);
}

bool DbConnection::TableExists(const std::wstring& name)
{
    DbResult result(this);
    return result.QueryBound(L"SELECT name FROM sqlite_master WHERE type='table' AND name=?", {ToLower(name)}) &&
           result.rowCount > 0;
}

bool DbConnection::DropTempTables()
{
    // Exactly the prefix "temp_" (LIKE would take '_' as a wildcard and ignore case, and drop
    // tables such as "template" or "Temp1").
    // The workbook copies are in the temporary schema; a catalogue built before they were kept
    // there may still hold some in the file.
    bool ok = true;
    for (const wchar_t* schema : {L"temp", L"main"}) {
        DbResult result(this);
        ok = ok && result.QueryText(std::wstring(L"SELECT name FROM ") + schema +
                                    L".sqlite_master WHERE type='table' AND substr(name,1,5)='temp_'");
        for (int row = 0; ok && row < result.rowCount; ++row)
            ok = ExecText(std::wstring(L"DROP TABLE IF EXISTS ") + schema + L"." +
                          QuoteIdentifier(result.values[static_cast<size_t>(row)]) + L";");
    }
    // Compacted only when pages were given up (tables dropped or replaced, rows deleted): a file
    // written from scratch has none, and rewriting it whole would cost as much as a tenth of its
    // build for the same rows.
    DbResult pages(this);
    if (!pages.QueryText(L"PRAGMA main.freelist_count"))
        return false;
    if (pages.GetValue(0) == L"0")
        return ok;
    return ExecText(L"VACUUM") && ok;
}

// ---------------------------------------------------------------------------------------------
// CommonDb

CommonDb& TheCommonDb()
{
    static CommonDb db;
    return db;
}

bool CommonDb::LoadLanguage(const std::wstring& code, bool onDemand)
{
    const std::wstring failure =
        fmt::format(L"ERROR CommonDb::LoadLanguage - Exec(SELECT id,{} FROM language) : ", code);
    // The column comes from the settings: it must name a column of the table (SQLite matches
    // column names without regard to case), and the statement names it quoted.
    DbResult columns(this);
    std::wstring column;
    // The table's key is "id" alone (no two rows share an id).
    int keyColumns = 0;
    bool keyIsId = false;
    if (columns.QueryText(L"PRAGMA table_info(language)")) {
        for (int row = 0; row < columns.rowCount; ++row) {
            const auto cell = [&](int c) -> const std::wstring& {
                return columns.values[static_cast<size_t>(row * columns.columnCount + c)];
            };
            const std::wstring& name = cell(1);
            if (columns.columnCount > 5 && cell(5) != L"0") {
                ++keyColumns;
                keyIsId = keyIsId || EqualsNoCase(name, L"id");
            }
            if (column.empty() && name != L"id" && EqualsNoCase(name, code))
                column = name;
        }
    }
    if (column.empty()) {
        WriteLogText(failure);
        return false;
    }
    if (onDemand && keyColumns == 1 && keyIsId && loadLanguageOnDemand(column, failure))
        return true;
    // Each row's text is converted once, straight from the statement; the table takes them only
    // when the whole query has succeeded.
    std::vector<std::pair<size_t, std::wstring>> texts;
    std::vector<std::wstring> skipped; // the ids of rows that are no text ids, in row order
    const std::function<size_t(sqlite3_stmt*)> onRow = [&](sqlite3_stmt* row) -> size_t {
        int id = 0;
        size_t chars = 0;
        // An id stored as a number in range is its own value; anything else is read as its text.
        const sqlite3_int64 number = sqlite3_column_type(row, 0) == SQLITE_INTEGER ? sqlite3_column_int64(row, 0) : -1;
        if (number >= 0 && number <= kMaxLanguageId) {
            id = static_cast<int>(number);
            chars += std::to_string(number).size();
        } else {
            std::wstring idText = cellText(sqlite3_column_text(row, 0));
            chars += idText.size();
            if (!ParseLanguageId(idText, id)) {
                skipped.push_back(std::move(idText));
                id = -1;
            }
        }
        std::wstring text = cellText(sqlite3_column_text(row, 1));
        chars += text.size();
        if (id >= 0)
            texts.emplace_back(static_cast<size_t>(id), languageText(std::move(text)));
        return chars;
    };
    DbResult result(this);
    if (!result.QueryRows(L"SELECT id," + QuoteIdentifier(column) + L" FROM language", onRow)) {
        WriteLogText(failure);
        return false;
    }
    for (const std::wstring& idText : skipped)
        WriteLog(L"WARNING - CommonDb::LoadLanguage - row with id '{}' skipped: not a text id.", idText);
    auto& strings = LanguageStrings();
    for (auto& [id, text] : texts)
        strings[id] = std::move(text);
    return true;
}

bool CommonDb::loadLanguageOnDemand(const std::wstring& column, const std::wstring& failure)
{
    // Read on demand only where reading the table whole would keep every row as the text of its
    // own id, within the bounds of one query: the ids are the table's row ids (whole numbers, no
    // two alike), all of them text ids (no row skipped), and the rows' values and characters (at
    // most the catalogue file's bytes and the digits of the ids) within the result's limits. All
    // of it is asked of the row ids' tree and the schema alone, in one statement: reading every row
    // would touch the whole table. The key is the row id where it has no index of its own (an index
    // SQLite makes, without a statement of its own: a key other than INTEGER, or one kept DESC) and
    // the table has row ids (the word "WITHOUT" in its statement, even in a name, reads it whole; so
    // does a temporary table of that name).
    DbResult shape(this);
    if (!shape.QueryText(fmt::format(L"SELECT (SELECT min(id) FROM language), (SELECT max(id) FROM language), "
                                     L"(SELECT count(*) FROM language WHERE id < 0) + (SELECT count(*) FROM language "
                                     L"WHERE id > {}), typeof((SELECT id FROM language LIMIT 1)), "
                                     L"(SELECT count(*) FROM sqlite_master WHERE tbl_name = 'language' COLLATE NOCASE "
                                     L"AND (type = 'index' AND sql IS NULL OR type = 'table' AND sql LIKE '%without%')) + "
                                     L"(SELECT count(*) FROM sqlite_temp_master WHERE tbl_name = 'language' COLLATE NOCASE)",
                                     kMaxLanguageId)) ||
        shape.rowCount != 1 || shape.columnCount != 5 || shape.values[4] != L"0")
        return false;
    // The catalogue's bytes: its file's and those of its write-ahead log, if it has one.
    const char* file = sqlite3_db_filename(db, "main");
    const platform::FileInfo catalogueFile = platform::Stat(file ? file : "");
    if (!file || !catalogueFile.exists || catalogueFile.isDirectory)
        return false;
    const double catalogueBytes =
        static_cast<double>(catalogueFile.size) + static_cast<double>(platform::Stat(std::string(file) + "-wal").size);
    const auto number = [](const std::wstring& text) { return std::wcstod(text.c_str(), nullptr); };
    const bool empty = shape.values[0].empty();
    if (!empty && (shape.values[3] != L"integer" || number(shape.values[2]) != 0))
        return false;
    const double rows = empty ? 0 : number(shape.values[1]) - number(shape.values[0]) + 1;
    const double idDigits = static_cast<double>(std::to_string(kMaxLanguageId).size());
    if (rows * 2 > static_cast<double>(DbResult::CellLimit()) ||
        catalogueBytes + rows * idDigits > static_cast<double>(DbResult::ResultCharLimit()))
        return false;
    const size_t count = empty ? 0 : static_cast<size_t>(number(shape.values[1])) + 1;
    const std::wstring quoted = QuoteIdentifier(column);

    LanguageTable::Source source;
    source.owner = this;
    // A reading that fails later (the table gone or changed meanwhile) leaves the texts it did not
    // read empty and is logged as a whole reading's failure is, once.
    const auto failed = std::make_shared<bool>(false);
    const auto logFailure = [failure, failed] {
        if (!*failed)
            WriteLogText(failure);
        *failed = true;
    };
    const std::wstring one = L"SELECT " + quoted + L" FROM language WHERE id = CAST(? AS INTEGER)";
    source.fetch = [this, one, logFailure](size_t id, std::wstring& text) {
        DbResult result(this);
        if (!result.QueryBound(one, {DbValue(std::to_wstring(id))})) {
            logFailure();
            return false;
        }
        if (result.rowCount < 1)
            return false;
        text = languageText(result.GetValue(0));
        return true;
    };
    const std::wstring every = L"SELECT id," + quoted + L" FROM language";
    source.all = [this, every, logFailure](const std::function<void(size_t, std::wstring&&)>& take) {
        const std::function<size_t(sqlite3_stmt*)> onRow = [&](sqlite3_stmt* row) -> size_t {
            const size_t id = static_cast<size_t>(sqlite3_column_int64(row, 0));
            std::wstring text = cellText(sqlite3_column_text(row, 1));
            const size_t chars = std::to_string(id).size() + text.size();
            take(id, languageText(std::move(text)));
            return chars;
        };
        DbResult result(this);
        if (!result.QueryRows(every, onRow))
            logFailure();
    };
    LanguageStrings().ReadOnDemand(count, std::move(source));
    return true;
}

// ---------------------------------------------------------------------------------------------
// DbResult

void DbResult::Clear()
{
    values.clear();
    columnNames.clear();
    rowCount = 0;
    columnCount = 0;
    currentRow = -1;
}

namespace
{

// The work counter of one query: SQLite calls it every kProgressPeriod virtual-machine steps; a
// non-zero answer interrupts the statement.
constexpr int kProgressPeriod = 1000;

struct QueryWork {
    long long periods = 0;
    long long limitPeriods = 0;
    std::chrono::steady_clock::time_point deadline;
    bool exceeded = false; // more steps than StepLimit()
    bool late = false;     // longer than TimeLimitMs()
};

int countWork(void* context)
{
    auto* work = static_cast<QueryWork*>(context);
    if (++work->periods > work->limitPeriods) {
        work->exceeded = true;
        return 1;
    }
    if (std::chrono::steady_clock::now() > work->deadline) {
        work->late = true;
        return 1;
    }
    return 0;
}

// SQLite's hard heap limit while a query runs: what SQLite held before it plus the query's memory
// budget. The limits before are put back whatever way the query ends: the hard one, then the soft
// one (setting a hard limit lowers a higher soft limit with it, and putting back "no hard limit"
// would leave no soft limit either).
struct HeapGuard {
    sqlite3_int64 previousHard;
    sqlite3_int64 previousSoft;
    explicit HeapGuard(sqlite3_int64 budget)
        : previousHard(sqlite3_hard_heap_limit64(-1)), previousSoft(sqlite3_soft_heap_limit64(-1))
    {
        sqlite3_hard_heap_limit64(sqlite3_memory_used() + budget);
    }
    ~HeapGuard()
    {
        sqlite3_hard_heap_limit64(previousHard);
        sqlite3_soft_heap_limit64(previousSoft);
    }
};

// The watchdog of the query being compiled or run. SQLite looks at its progress handler and its
// interrupt flag only between the steps of a statement, and not at all while it compiles one, so
// one step (a function making a long text) or one compiling (a WITH clause naming the one before
// twice, thirty times over, expands to a billion copies) would run past any deadline. At the
// deadline the watchdog interrupts the statement, stops the search functions inside their step
// and lowers SQLite's heap limit to what is in use: the step or the compiling fails at its next
// allocation. One query is watched at a time (the catalogue is read by one thread).
class QueryWatchdog
{
  public:
    static QueryWatchdog& instance()
    {
        static QueryWatchdog watchdog;
        return watchdog;
    }

    ~QueryWatchdog() { stop(); }

    // Ends the watchdog's thread when no query is watched (the next query starts it again): a
    // process that ends without running its destructors (an unattended run's quick exit) then
    // leaves no thread running, whose blocks a leak checker counts as possibly lost.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_armed || !m_thread.joinable())
                return;
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = false;
    }

    // Watches the query on db until the deadline. False when another query is watched already
    // (it keeps its watch).
    bool arm(sqlite3* db, std::chrono::steady_clock::time_point deadline)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_armed)
                return false;
            if (!m_thread.joinable())
                m_thread = std::thread([this] { watch(); });
            m_db = db;
            m_deadline = deadline;
            m_armed = true;
            m_fired = false;
            StopBoundedFunctions().store(false);
            // The thread wakes by itself at the deadline it waits for and then waits for the new
            // one: it is woken only when it waits for none or for a later one (a wake-up per
            // query would cost two switches of thread each time).
            if (m_waitingUntil <= deadline)
                return true;
        }
        m_wake.notify_all();
        return true;
    }

    // Moves the deadline of the query watched on db (a wait for another process's lock counts
    // for nothing); nothing once the deadline has come.
    void postpone(sqlite3* db, std::chrono::steady_clock::time_point deadline)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_armed && !m_fired && m_db == db)
            m_deadline = deadline; // the thread waking at the old deadline waits for this one
    }

    // Ends the watch and puts SQLite's heap limits back; true when the deadline came first.
    bool disarm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        StopBoundedFunctions().store(false);
        if (!m_fired)
            return false;
        sqlite3_hard_heap_limit64(m_hardBefore);
        sqlite3_soft_heap_limit64(m_softBefore);
        return true;
    }

  private:
    QueryWatchdog() = default;

    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            if (!m_armed || m_fired) {
                m_waitingUntil = std::chrono::steady_clock::time_point::max();
                m_wake.wait(lock);
                m_waitingUntil = std::chrono::steady_clock::time_point::min();
                continue;
            }
            const auto deadline = m_deadline;
            m_waitingUntil = deadline;
            const auto woken = m_wake.wait_until(lock, deadline);
            m_waitingUntil = std::chrono::steady_clock::time_point::min();
            if (woken == std::cv_status::no_timeout)
                continue; // disarmed or armed again: look again
            if (!m_armed || m_fired || m_deadline != deadline || std::chrono::steady_clock::now() < deadline)
                continue;
            // Under the lock: the query cannot end its watch (and put the limits back) meanwhile.
            m_fired = true;
            StopBoundedFunctions().store(true);
            sqlite3_interrupt(m_db);
            m_softBefore = sqlite3_soft_heap_limit64(-1);
            m_hardBefore = sqlite3_hard_heap_limit64(std::max<sqlite3_int64>(1, sqlite3_memory_used()));
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    sqlite3* m_db = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    // The deadline the thread waits for: max() while it waits for a query to watch, min() while
    // it does not wait (it looks at the watch before it waits again).
    std::chrono::steady_clock::time_point m_waitingUntil = std::chrono::steady_clock::time_point::min();
    bool m_armed = false;
    bool m_fired = false;
    bool m_quit = false;
    sqlite3_int64 m_softBefore = 0;
    sqlite3_int64 m_hardBefore = 0;
};

// The bounds of one query while it is compiled and run (DbResult's limits): the step counter and
// time of the progress handler, the heap limit and the watchdog. Everything is put back when it
// ends, whatever way the query ends.
class BoundedRun
{
  public:
    explicit BoundedRun(sqlite3* db)
        : m_db(db), m_start(std::chrono::steady_clock::now()), m_heap(DbResult::HeapLimitBytes()), m_outer(current())
    {
        current() = this;
        m_work.limitPeriods = DbResult::StepLimit() / kProgressPeriod;
        m_work.deadline = m_start + std::chrono::milliseconds(DbResult::TimeLimitMs());
        sqlite3_progress_handler(db, kProgressPeriod, &countWork, &m_work);
        // The most memory SQLite held from here on: a compiling that failed for memory below the
        // heap limit failed at the limit on its instructions.
        sqlite3_int64 current = 0, highest = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 1);
        m_heapAtStart = current;
        m_watched = QueryWatchdog::instance().arm(db, m_work.deadline);
    }
    ~BoundedRun()
    {
        end();
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        current() = m_outer;
    }

    // The query of this thread being bounded on db, if any, waited for another process's lock on
    // the catalogue for waited: its time limit is moved on by as much.
    static void LockWaited(sqlite3* db, std::chrono::steady_clock::duration waited)
    {
        BoundedRun* run = current();
        if (!run || run->m_db != db)
            return;
        run->m_work.deadline += waited;
        if (run->m_watched)
            QueryWatchdog::instance().postpone(db, run->m_work.deadline);
    }
    BoundedRun(const BoundedRun&) = delete;
    BoundedRun& operator=(const BoundedRun&) = delete;

    // Ends the watch (the heap limits are SQLite's own again).
    void end()
    {
        if (m_watched) {
            m_late = QueryWatchdog::instance().disarm() || m_late;
            m_watched = false;
        }
    }

    // Why the statement failed when a bound stopped it: "" when no bound did (a plain SQL error).
    // code: SQLite's error code; compiling: the failure came from compiling the statement.
    std::wstring stopReason(int code, bool compiling, bool tooManyCells)
    {
        end();
        const long long elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - m_start)
                                        .count();
        if (m_work.exceeded)
            return fmt::format(L"the query was stopped after {} steps: it does more work than a catalogue query may",
                               DbResult::StepLimit());
        if (m_late || m_work.late)
            return fmt::format(L"the query was stopped after {} ms: it takes longer than the {} ms a catalogue "
                               L"query may take",
                               elapsedMs, DbResult::TimeLimitMs());
        if (tooManyCells)
            return fmt::format(L"the query was stopped at {} values (or {} characters): its result is larger "
                               L"than a catalogue query may return",
                               static_cast<long long>(DbResult::CellLimit()),
                               static_cast<long long>(DbResult::ResultCharLimit()));
        if (code == SQLITE_TOOBIG && compiling)
            return fmt::format(L"the query is longer than the {} bytes a catalogue query may have", kQuerySqlByteLimit);
        if (code == SQLITE_TOOBIG)
            return fmt::format(L"the query was stopped: a value it makes is longer than the {} bytes a catalogue "
                               L"value may have",
                               kQueryValueByteLimit);
        if (code == SQLITE_NOMEM) {
            sqlite3_int64 current = 0, highest = 0;
            sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 0);
            if (compiling && highest - m_heapAtStart < DbResult::HeapLimitBytes() - (1 << 20))
                return fmt::format(L"the query was stopped: it compiles to more than the {} instructions a catalogue "
                                   L"query may have",
                                   kQueryProgramOpLimit);
            return fmt::format(L"the query was stopped: it needs more than the {} MB of memory a catalogue query may "
                               L"take",
                               DbResult::HeapLimitBytes() >> 20);
        }
        return std::wstring();
    }

  private:
    static BoundedRun*& current()
    {
        thread_local BoundedRun* run = nullptr;
        return run;
    }

    sqlite3* m_db;
    std::chrono::steady_clock::time_point m_start;
    HeapGuard m_heap; // put back after the watch has ended (members go after the destructor's body)
    BoundedRun* m_outer; // the bounded query this one runs inside (none: null)
    QueryWork m_work;
    sqlite3_int64 m_heapAtStart = 0;
    bool m_watched = false;
    bool m_late = false;
};

// Records a query that a bound stopped (DbResult::LastStop()).
void recordStop(const std::wstring& statement, const std::wstring& why)
{
    DbResult::LastStop().count++;
    DbResult::LastStop().statement = statement;
    DbResult::LastStop().why = why;
}

// SQLite's own texts for the limits it checks itself, with the limit named.
std::wstring withLimitNamed(const std::wstring& error)
{
    if (error.find(L"pattern too complex") != std::wstring::npos)
        return error + fmt::format(L" (a pattern may have {} bytes)", kQueryLikePatternByteLimit);
    return error;
}

} // namespace

int DbConnection::waitForLock(void* connection, int attempts)
{
    auto* self = static_cast<DbConnection*>(connection);
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    if (attempts == 0)
        self->m_lockWaitStartMs = now;
    const long long waited = now - self->m_lockWaitStartMs;
    if (waited >= kCatalogueLockWaitMs) {
        WriteLog(L"ERROR - the catalogue {} is still in use by another run of the program after {} s: waiting no "
                 L"longer",
                 Utf8ToWide(self->path), kCatalogueLockWaitMs / 1000);
        return 0;
    }
    if (!self->m_lockWaitSaid) {
        self->m_lockWaitSaid = true;
        const std::wstring text =
            fmt::format(L"the catalogue {} is in use by another run of the program (a re-import, or calculations "
                        L"that read it): this one waits for it, at most {} s",
                        Utf8ToWide(self->path), kCatalogueLockWaitMs / 1000);
        WriteLogText(L"NOTE - " + text);
        std::fprintf(stderr, "Tovra3D: note: %s\n", WideToUtf8(text).c_str());
    }
    // Short steps at first (a reader's transaction often ends within milliseconds), then longer.
    const auto step = std::chrono::milliseconds(attempts < 10 ? 5 : 50);
    std::this_thread::sleep_for(step);
    BoundedRun::LockWaited(self->db, step);
    return 1;
}

void EndQueryWatchdog()
{
    QueryWatchdog::instance().stop();
}

namespace
{

// The results kept while a CatalogueReadScope lives, valid for one connection while it changes
// nothing.
struct KeptResult {
    int rowCount = 0;
    int columnCount = 0;
    std::vector<std::wstring> values;
    std::vector<std::wstring> columnNames;
};
struct ReadCache {
    int depth = 0;
    const sqlite3* db = nullptr;
    long long changes = -1;
    std::unordered_map<std::string, KeptResult> results;
    // Statements asked once so far: a result is kept from its second asking on, so that the many
    // questions a project asks once each are not copied for nothing.
    std::unordered_set<std::string> askedOnce;
    // The connection on which the scope holds a read transaction: one lock of the file for all
    // the reads of a project instead of one per statement.
    sqlite3* readTxn = nullptr;
    // Names the kept results (CatalogueReadScope::KeptGeneration); renewed whenever they are dropped.
    long long generation = 0;
};

long long nextGeneration()
{
    static long long last = 0;
    return ++last;
}

ReadCache& readCache()
{
    static ReadCache cache;
    return cache;
}

// The statement and its values, each value marked null or text.
std::string cacheKey(const std::string& statement, const std::vector<DbValue>& params)
{
    std::string key = statement;
    for (const DbValue& p : params) {
        key += '\0';
        key += p.isNull ? 'N' : 'T';
        if (!p.isNull)
            key += WideToUtf8(p.text);
    }
    return key;
}

// The kept results, emptied when they belong to another connection or the connection changed rows
// since they were kept; null when no scope lives.
ReadCache* liveCache(sqlite3* db)
{
    ReadCache& cache = readCache();
    if (cache.depth == 0)
        return nullptr;
    const long long changes = sqlite3_total_changes64(db);
    if (cache.db != db || cache.changes != changes) {
        // Reads of another connection: the one read transaction moves to it.
        if (cache.db != db && cache.readTxn && cache.readTxn != db)
            endReadTransaction(cache.readTxn);
        cache.results.clear();
        cache.askedOnce.clear();
        cache.db = db;
        cache.changes = changes;
        cache.generation = nextGeneration();
    }
    return &cache;
}

// Opens the scope's read transaction on the connection when none is open: the reads that follow
// see one state of the catalogue and lock its file once.
void beginReadTransaction(ReadCache& cache, sqlite3* db)
{
    if (cache.readTxn || !sqlite3_get_autocommit(db))
        return;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        cache.readTxn = db;
}

void endReadTransaction(sqlite3* db)
{
    ReadCache& cache = readCache();
    if (!db || cache.readTxn != db)
        return;
    cache.readTxn = nullptr;
    // It read only: ending it changes nothing in the file.
    if (!sqlite3_get_autocommit(db) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace

CatalogueReadScope::CatalogueReadScope()
{
    ++readCache().depth;
}

CatalogueReadScope::~CatalogueReadScope()
{
    ReadCache& cache = readCache();
    if (--cache.depth == 0) {
        endReadTransaction(cache.readTxn);
        if (m_leaveAnswers) {
            // Freed by the process's end (a quick exit frees nothing one by one).
            static std::vector<std::unique_ptr<ReadCache>> putAside;
            auto aside = std::make_unique<ReadCache>();
            aside->results.swap(cache.results);
            aside->askedOnce.swap(cache.askedOnce);
            putAside.push_back(std::move(aside));
        }
        cache.results.clear();
        cache.askedOnce.clear();
        cache.db = nullptr;
        cache.changes = -1;
        cache.generation = 0;
    }
}

long long CatalogueReadScope::KeptGeneration(const DbConnection& db)
{
    if (!db.db)
        return 0;
    const ReadCache* cache = liveCache(db.db);
    return cache ? cache->generation : 0;
}

long long& DbResult::StepLimit()
{
    static long long limit = 200'000'000;
    return limit;
}

size_t& DbResult::CellLimit()
{
    static size_t limit = 2'000'000;
    return limit;
}

int& DbResult::TimeLimitMs()
{
    static int limit = kQueryTimeLimitMs;
    return limit;
}

long long& DbResult::HeapLimitBytes()
{
    static long long limit = kQueryHeapByteLimit;
    return limit;
}

size_t& DbResult::ResultCharLimit()
{
    static size_t limit = kQueryResultCharLimit;
    return limit;
}

BoundedQueryStop& DbResult::LastStop()
{
    static BoundedQueryStop stop;
    return stop;
}

bool DbResult::run(const std::string& statement, const std::vector<DbValue>& params)
{
    Clear();
    sqlite3* db = owner ? owner->db : nullptr;
    if (!db)
        return false;
    ReadCache* cache = liveCache(db);
    std::string key;
    if (cache && !m_onRow) {
        key = cacheKey(statement, params);
        const auto kept = cache->results.find(key);
        if (kept != cache->results.end()) {
            rowCount = kept->second.rowCount;
            columnCount = kept->second.columnCount;
            values = kept->second.values;
            columnNames = kept->second.columnNames;
            return true;
        }
    }
    if (cache)
        beginReadTransaction(*cache, db);
    bool keepResult = false;
    // A query may come from a project file: its work and its result are bounded, so a cross join,
    // a recursive query or a statement that takes long to compile cannot hang the program or fill
    // its memory.
    BoundedRun bounded(db);
    bool tooManyCells = false;
    bool compiling = false;
    size_t resultChars = 0;
    size_t cells = 0;
    auto fail = [&](sqlite3_stmt* prepared) {
        const int code = sqlite3_errcode(db);
        std::wstring why = withLimitNamed(Utf8ToWide(sqlite3_errmsg(db)));
        const std::wstring bound = bounded.stopReason(code, compiling, tooManyCells);
        if (!bound.empty()) {
            why = bound;
            recordStop(Utf8ToWide(statement), bound);
        }
        ShowErrorById(txt::DatabaseQueryFailedNStatement, describeStatement(Utf8ToWide(statement), params).c_str(),
                      why.c_str());
        sqlite3_finalize(prepared);
        Clear();
        return false;
    };
    const char* tail = statement.c_str();
    bool bound = false;
    while (tail && *tail) {
        sqlite3_stmt* prepared = nullptr;
        const char* next = nullptr;
        // A whole text that ran before as one read-only statement is taken prepared.
        bool reusable = false;
        if (tail == statement.c_str() && owner && (prepared = owner->takeCachedStatement(statement))) {
            next = tail + statement.size();
            reusable = true;
        } else if (sqlite3_prepare_v2(db, tail, -1, &prepared, &next) != SQLITE_OK) {
            compiling = true;
            return fail(prepared);
        } else if (prepared && tail == statement.c_str() && sqlite3_stmt_readonly(prepared)) {
            const char* rest = next;
            while (rest && *rest && std::isspace(static_cast<unsigned char>(*rest)))
                ++rest;
            reusable = !rest || !*rest;
        }
        tail = next;
        if (!prepared)
            continue; // white space or a comment
        // A statement that writes runs in its own transaction, as outside a scope.
        if (!sqlite3_stmt_readonly(prepared))
            endReadTransaction(db);
        if (!params.empty() && !bound) {
            if (!bindValues(prepared, params))
                return fail(prepared);
            bound = true;
        }
        int rc;
        while ((rc = sqlite3_step(prepared)) == SQLITE_ROW) {
            // Read after the step: a kept statement is prepared again by its first step when the
            // schema changed, and its columns with it.
            const int columns = sqlite3_column_count(prepared);
            if (columns == 0)
                continue;
            if (columnCount == 0) {
                columnCount = columns;
                for (int c = 0; c < columns; ++c) {
                    const char* name = sqlite3_column_name(prepared, c);
                    columnNames.push_back(name ? Utf8ToWide(name) : std::wstring());
                }
            } else if (columns != columnCount) {
                return fail(prepared);
            }
            if (cells + static_cast<size_t>(columns) > CellLimit()) {
                tooManyCells = true;
                return fail(prepared);
            }
            cells += static_cast<size_t>(columns);
            if (m_onRow) {
                resultChars += (*m_onRow)(prepared);
            } else {
                for (int c = 0; c < columns; ++c) {
                    values.push_back(cellText(sqlite3_column_text(prepared, c)));
                    resultChars += values.back().size();
                }
            }
            if (resultChars > ResultCharLimit()) {
                tooManyCells = true;
                return fail(prepared);
            }
            ++rowCount;
        }
        if (rc != SQLITE_DONE)
            return fail(prepared);
        // Only the statement that is the whole text and reads only is a result worth keeping.
        keepResult = reusable;
        if (reusable && owner)
            owner->keepStatement(statement, prepared);
        else
            sqlite3_finalize(prepared);
    }
    if (cache && keepResult && !m_onRow && sqlite3_total_changes64(db) == cache->changes &&
        (keepFirstAnswer || !cache->askedOnce.insert(key).second))
        cache->results[key] = KeptResult{rowCount, columnCount, values, columnNames};
    return true;
}

bool DbResult::Query(const char* statementUtf8)
{
    if (!statementUtf8) {
        Clear();
        return false;
    }
    return run(statementUtf8, {});
}

bool DbResult::QueryText(const std::wstring& statement)
{
    return run(WideToUtf8(statement), {});
}

bool DbResult::QueryRows(const std::wstring& statement, const std::function<size_t(sqlite3_stmt*)>& onRow)
{
    m_onRow = &onRow;
    const bool ok = run(WideToUtf8(statement), {});
    m_onRow = nullptr;
    return ok;
}

bool DbResult::QueryFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    BoundStatement statement = formatBound(format, &args);
    va_end(args);
    return run(WideToUtf8(statement.sql), statement.params);
}

bool DbResult::QueryBound(const std::wstring& statement, const std::vector<DbValue>& params)
{
    return run(WideToUtf8(statement), params);
}

std::wstring DbResult::GetValue(unsigned c)
{
    if (values.empty() || currentRow >= rowCount || c >= static_cast<unsigned>(columnCount))
        return std::wstring();
    if (currentRow == -1)
        currentRow = 0;
    return values[static_cast<size_t>(currentRow) * static_cast<size_t>(columnCount) + c];
}

bool RollBackOpenTransaction(DbConnection& db)
{
    endReadTransaction(db.db); // a scope's read transaction is no failed statement's
    if (!db.db || sqlite3_get_autocommit(db.db))
        return false;
    WriteLog(L"WARNING - CommonDb::Import - an open transaction left by a failed statement is rolled back.");
    sqlite3_exec(db.db, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
    return true;
}

bool IsOneReadOnlyStatement(DbConnection& connection, const std::wstring& text, std::wstring* why)
{
    auto fail = [why](const std::wstring& reason) {
        if (why)
            *why = reason;
        return false;
    };
    sqlite3* db = connection.db;
    if (!db)
        return fail(L"the catalogue is not open");
    // SQLite's own parser decides what the text holds: one statement, and one that cannot write.
    // Compiling is bounded as running is: a short text may take minutes and gigabytes to compile.
    const std::string utf8 = WideToUtf8(text);
    BoundedRun bounded(db);
    auto compileFailure = [&](const wchar_t* what) {
        const std::wstring bound = bounded.stopReason(sqlite3_errcode(db), true, false);
        if (!bound.empty()) {
            recordStop(text, bound);
            return fail(bound);
        }
        return fail(what + withLimitNamed(Utf8ToWide(sqlite3_errmsg(db))));
    };
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.c_str(), static_cast<int>(utf8.size()), &statement, &tail) != SQLITE_OK ||
        !statement) {
        if (statement)
            sqlite3_finalize(statement);
        return compileFailure(L"the catalogue query cannot be prepared: ");
    }
    const bool readOnly = sqlite3_stmt_readonly(statement) != 0;
    if (!readOnly) {
        sqlite3_finalize(statement);
        return fail(L"the catalogue query would change the catalogue");
    }
    // A query is looked at before it is run: the statement that is the whole text is kept
    // prepared for the run (DbResult takes it by its text), so the run does not compile it again.
    const char* rest = tail;
    while (rest && *rest && std::isspace(static_cast<unsigned char>(*rest)))
        ++rest;
    if (!rest || !*rest) {
        connection.keepStatement(utf8, statement);
        return true;
    }
    sqlite3_finalize(statement);
    // Whatever follows may only be blanks, semicolons and comments: any further statement is
    // refused unseen.
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* nextTail = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, -1, &next, &nextTail);
        if (next) {
            sqlite3_finalize(next);
            return fail(L"the catalogue query holds more than one statement");
        }
        if (rc != SQLITE_OK) {
            const std::wstring bound = bounded.stopReason(sqlite3_errcode(db), true, false);
            if (!bound.empty()) {
                recordStop(text, bound);
                return fail(bound);
            }
            return fail(L"the catalogue query holds more than one statement");
        }
        if (nextTail == tail)
            break;
        tail = nextTail;
    }
    return true;
}
