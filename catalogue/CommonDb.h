#pragma once
// The catalogue database: one SQLite connection (DbConnection), the process-wide catalogue object
// (CommonDb) and the result of one query held as a table of wide texts (DbResult).
//
// Every statement of the program passes through here. Wide text is converted to UTF-8 for SQLite
// and back. Failing statements are reported once, here, with language texts 838 (query), 841
// (execute) and 840 (open), each formatted with the statement and SQLite's error text (or the
// path), then the operation returns false (0 for the row statements).
//
// Values never change what a statement does: the statement builders of this layer bind their
// values as parameters, and in ExecFormat/QueryFormat a literal of the format that holds a
// conversion ('%s', '%%%s%%', '%i') is sent as one bound parameter with the formatted text.

#include <cstdarg>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A value to bind: text, or SQL NULL.
struct DbValue {
    DbValue() : isNull(true) {}
    DbValue(std::wstring value) : text(std::move(value)), isNull(false) {}
    DbValue(const wchar_t* value) : text(value ? value : L""), isNull(value == nullptr) {}
    static DbValue Null() { return DbValue(); }

    std::wstring text;
    bool isNull;
};

// How long a statement of a connection waits for the lock another process holds on the catalogue
// file (a re-import writing it while calculations read it, calculations reading it while a
// re-import would write it) before it fails with SQLite's "database is locked". The first wait of a
// connection is said in the log and on standard error; the time waited does not count against a
// query's time limit (kQueryTimeLimitMs).
constexpr int kCatalogueLockWaitMs = 120000;

class DbConnection
{
  public:
    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the database file (UTF-8 path). Interactive runs open read-write, creating a missing
    // file, and fall back to read-only (text 840 with the path when both fail); while BatchMode is
    // set only read-only is tried and a failure gives no message. An open connection is closed
    // first. Logs "Apertura database : completata." on success.
    bool Open(const char* pathUtf8);
    // Opens an existing database file read-write whatever BatchMode says, without a message when
    // it cannot be (the repair of a catalogue that an unattended run reads).
    bool OpenWritable(const char* pathUtf8);
    // Closes the handle (nothing when closed).
    void Close();
    bool IsOpen() const { return db != nullptr; }

    // Runs one or several statements separated by ';'. On failure text 841 with the statement and
    // SQLite's error; false.
    bool Exec(const char* statementUtf8);
    bool ExecText(const std::wstring& statement);
    // printf-style statement ("%s" takes const wchar_t*). A literal '...' of the format that holds
    // conversions becomes one bound parameter holding the formatted literal, so an argument with
    // quotes is stored as it is; conversions outside literals (table names, numbers) are formatted
    // into the text.
    bool ExecFormat(const wchar_t* format, ...);
    // One statement with '?' placeholders and their values, bound in order.
    bool ExecBound(const std::wstring& statement, const std::vector<DbValue>& values);

    // "REPLACE INTO <table> VALUES (...)" / "INSERT INTO <table> VALUES (...)", one value per
    // column in column order (at least one). An empty value or exactly "NULL" is stored as NULL;
    // InsertInto first turns the escapes backslash-n and backslash-t into a line break and a tab.
    // Returns the new row id (its low 32 bits), 0 on failure.
    int ReplaceInto(const std::wstring& table, const std::vector<std::wstring>& values);
    int InsertInto(const std::wstring& table, const std::vector<std::wstring>& values);

    // True when a table with the lower-cased name exists (exact spelling in sqlite_master).
    bool TableExists(const std::wstring& name);
    // Drops every table whose name starts with "temp_" (exactly; the workbook copies), in the
    // temporary schema and in the file, then VACUUM when the file has free pages. False when a
    // statement failed (a full disk fails the VACUUM).
    bool DropTempTables();

    // The connection's last inserted row id, low 32 bits.
    int LastInsertId() const;

    sqlite3* db = nullptr;
    std::string path;

  private:
    friend class DbResult;
    friend bool IsOneReadOnlyStatement(DbConnection& db, const std::wstring& text, std::wstring* why);
    // Prepared read-only statements kept for reuse, by their text (the same query runs once per
    // placed item while a project loads). Reset after each use; finalized when the connection
    // closes or changes handle. A statement taken for use leaves a null in its slot.
    sqlite3_stmt* takeCachedStatement(const std::string& text);
    void keepStatement(const std::string& text, sqlite3_stmt* statement);
    void clearStatementCache();
    // Close without reading the language texts still to be read from this connection.
    void close();
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    sqlite3* m_statementsOf = nullptr;
    // The texts bound to the statement ExecBound runs, kept from one call to the next.
    std::vector<std::string> m_boundTexts;

    int runRowStatement(const wchar_t* verb, const std::wstring& table, const std::vector<std::wstring>& values,
                        bool unescape);

    // SQLite's busy handler of the connection (kCatalogueLockWaitMs).
    static int waitForLock(void* connection, int attempts);
    long long m_lockWaitStartMs = 0; // when the wait for the lock at hand began
    bool m_lockWaitSaid = false;     // the connection said once that it waits
};

// The process-wide catalogue database.
class CommonDb : public DbConnection
{
  public:
    // Reads the texts of one language (column `code` of table `language`) into LanguageStrings.
    // The column must be one of the table's columns. Rows whose id is negative or not a number are
    // skipped with a log line. Existing entries are never cleared. False (and LanguageStrings
    // unchanged) when the column is unknown or the query fails. onDemand: where the table's key is
    // its id and every id a number of a text id (no row to skip), each text is read when it is
    // first asked for (LanguageTable::ReadOnDemand) and the rest when this connection closes; the
    // table then holds the same texts as when read whole. Otherwise the table is read whole. Only for
    // the process's connection (TheCommonDb): closed, it reads the rest first; at the process's end, not.
    bool LoadLanguage(const std::wstring& code, bool onDemand = false);

    // "objects", "elements" or "catalog": the table the catalogue queries read.
    std::wstring currentTable;

  private:
    // The texts of column `column` read on demand, when the table allows it (see LoadLanguage).
    // failure is the line logged (once) should a later reading of the table fail.
    bool loadLanguageOnDemand(const std::wstring& column, const std::wstring& failure);
};

// The one CommonDb of the process.
CommonDb& TheCommonDb();

// The bounds of one catalogue query (queries stored in project files come here too), while it is
// compiled as well as while it runs: its time, SQLite's heap beyond what was in use before it and
// the characters of its whole result. At the time limit a watchdog interrupts the query and SQLite
// gets no more memory, so a query stops near its deadline however long one of its steps takes.
constexpr int kQueryTimeLimitMs = 1000;
// Ends the thread of the queries' watchdog while no query runs (closing a connection does too); the
// next query starts it again. A process calls it before it ends.
void EndQueryWatchdog();
constexpr long long kQueryHeapByteLimit = 256ll << 20;
constexpr size_t kQueryResultCharLimit = 64u << 20;
// SQLite's limits on every connection this layer opens: the length of one value or row (no
// catalogue value comes near it: the longest is a language text of a few KB; a function making a
// longer one fails at once, and one step over a value costs microseconds), of one statement's
// text, the depth of an expression, the parts of a compound SELECT, the instructions of a compiled
// statement (the steps a row's expression may take one after the other) and the length of a LIKE
// or GLOB pattern.
constexpr int kQueryValueByteLimit = 64 << 10;
constexpr int kQuerySqlByteLimit = 1 << 20;
constexpr int kQueryExprDepthLimit = 200;
constexpr int kQueryCompoundSelectLimit = 100;
constexpr int kQueryProgramOpLimit = 50000;
constexpr int kQueryLikePatternByteLimit = 1000;
// The heap SQLite keeps for its caches before it gives memory back.
constexpr long long kSqliteSoftHeapByteLimit = 64ll << 20;

// The first characters of a statement as messages quote it: a statement of a project may be tens
// of kilobytes long. Longer ones end with "... (<n> characters)".
constexpr size_t kQuotedStatementChars = 200;
std::wstring QuotedStatement(const std::wstring& statement);

// The last query that a bound stopped, and how many were stopped since the start: a caller that saw
// its query fail tells a bound from a missing table by the count.
struct BoundedQueryStop {
    long long count = 0;
    std::wstring statement;
    std::wstring why;
};

class DbResult
{
  public:
    // A result on the given connection (the catalogue by default): no rows, current row -1.
    explicit DbResult(DbConnection* owner = &TheCommonDb()) : owner(owner) {}

    // Runs a SELECT (UTF-8); clears the previous result first. On failure text 838 with the
    // statement and SQLite's error, false, no rows. A query with no rows succeeds with rowCount 0.
    // Every query is bounded (queries stored in project files come here): one that takes more
    // than StepLimit() virtual-machine steps or TimeLimitMs(), needs more than HeapLimitBytes() of
    // SQLite's memory, makes a value longer than kQueryValueByteLimit or returns more than
    // CellLimit() values or ResultCharLimit() characters is stopped and fails with text 838 saying
    // so (and LastStop() records it).
    bool Query(const char* statementUtf8);
    bool QueryText(const std::wstring& statement);
    // As DbConnection::ExecFormat.
    bool QueryFormat(const wchar_t* format, ...);
    // One SELECT with '?' placeholders and their values, bound in order.
    bool QueryBound(const std::wstring& statement, const std::vector<DbValue>& values);

    // As QueryText, each row handed to onRow as it is read (the statement stands on that row)
    // instead of being kept in values: a caller that turns the texts into something of its own
    // converts each once. onRow returns the characters it took from the row, counted against
    // ResultCharLimit() as a kept row's are. values stays empty; columnNames and the counts are
    // set as by QueryText. The result is never kept for a CatalogueReadScope.
    bool QueryRows(const std::wstring& statement, const std::function<size_t(sqlite3_stmt*)>& onRow);

    // The text of column c in the current row; empty when there is no such row or column. Reading
    // while currentRow is -1 moves the result to row 0 (and it stays there).
    std::wstring GetValue(unsigned c);
    // The bounds of every query (tests lower them).
    static long long& StepLimit();
    static size_t& CellLimit();
    static int& TimeLimitMs();
    static long long& HeapLimitBytes();
    static size_t& ResultCharLimit();
    static BoundedQueryStop& LastStop();
    // Frees the rows: both counts 0, currentRow -1.
    void Clear();

    DbConnection* owner;
    // While a CatalogueReadScope lives, a result is kept from the second time its query is asked
    // (most queries of a project are asked once); true keeps it from the first time, for a query
    // that the later steps of a run are known to ask again.
    bool keepFirstAnswer = false;
    int currentRow = -1;
    int rowCount = 0;
    int columnCount = 0;
    std::vector<std::wstring> values;      // rowCount x columnCount, row after row
    std::vector<std::wstring> columnNames; // columnCount names; empty when there is no row

  private:
    bool run(const std::string& statement, const std::vector<DbValue>& values);
    // Set while QueryRows runs: where the rows go instead of values.
    const std::function<size_t(sqlite3_stmt*)>* m_onRow = nullptr;
};

// While a scope lives (a project being read), the results of read-only single statements run
// through DbResult are kept by their text and values, so the same query of many placed items reads
// the catalogue once. Any change made through the connection drops what was kept. The reads share
// one read transaction on the connection read last (its file is locked once, not per statement); a
// statement that writes ends it first, so writes are stored at once as outside a scope. Scopes
// nest; the outermost one ends the transaction and frees the results when it ends.
class CatalogueReadScope
{
  public:
    CatalogueReadScope();
    ~CatalogueReadScope();
    CatalogueReadScope(const CatalogueReadScope&) = delete;
    CatalogueReadScope& operator=(const CatalogueReadScope&) = delete;

    // For a process that ends soon after the scope (an unattended run of the program): when the
    // outermost scope ends, the answers kept are put aside whole for the process's end instead of
    // being freed one by one. The read transaction ends as always.
    void LeaveAnswersToProcessEnd() { m_leaveAnswers = true; }

    // A number naming the results kept for reads of db: the same while a scope lives and db
    // changes nothing, a new one (never given before) once they are dropped; 0 when no scope
    // lives or db is not open. What a reader makes of the catalogue's answers may be kept under
    // it as the answers themselves are.
    static long long KeptGeneration(const DbConnection& db);

  private:
    bool m_leaveAnswers = false;
};

// A workbook cell text prepared for a statement that encloses it in double quotes: every double
// quote doubled, then backslash-n and backslash-t turned into a line break and a tab.
std::wstring UnescapeCellText(const std::wstring& text);
// The escapes backslash-n and backslash-t turned into a line break and a tab (nothing else).
std::wstring UnescapeLineBreaks(const std::wstring& text);
// An SQL identifier in double quotes, inner double quotes doubled.
std::wstring QuoteIdentifier(const std::wstring& name);
// An SQL text literal in apostrophes, inner apostrophes doubled.
std::wstring QuoteLiteral(const std::wstring& value);

// Whether the text is exactly one SQL statement that cannot change the database (blanks, ';' and
// comments may follow it), compiled on the connection under the bounds of a query. False with
// why saying what the text is instead, or which bound stopped its compiling (then LastStop()
// records it, as for a run).
bool IsOneReadOnlyStatement(DbConnection& db, const std::wstring& text, std::wstring* why);

// Rolls back the transaction a failed statement left open on the connection. True when one was
// open (and has been rolled back).
bool RollBackOpenTransaction(DbConnection& db);
