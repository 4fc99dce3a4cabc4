#pragma once
// SQLite's text functions whose one call can take seconds, as a query's deadline can stop them.
//
// SQLite looks at its interrupt flag between the steps of a statement, never inside a function,
// and one call of these costs the product of two lengths or a count its arguments give: LIKE and
// GLOB of a long text against a long pattern (a second for 16 KB against 8 KB), instr() and
// replace() of a long needle in a long text, trim() with a long set, printf() with a width or
// precision of millions (its loop runs on after the value has grown beyond SQLite's length limit).
// A query of hundreds of them in one row would run for minutes whatever its deadline.
//
// These give the same answers as SQLite's own: the same matching of '%', '_', '*', '?', sets and
// ESCAPE (ASCII letters without regard to case for LIKE), positions in characters for text and in
// bytes for blobs, the same trimming and replacing. The searches end with SQLITE_INTERRUPT as soon
// as StopBoundedFunctions() is set; printf() and format() refuse a width or precision beyond the
// connection's length limit (the text would be too long anyway) and leave the rest to SQLite's own.

#include <atomic>

struct sqlite3;

// Set by the watchdog of a query whose time ran out; cleared when the next query starts.
std::atomic<bool>& StopBoundedFunctions();

// Registers like() (2 and 3 arguments), glob(), instr(), replace(), trim(), ltrim(), rtrim() (1
// and 2 arguments), printf() and format() on the connection, in place of SQLite's own. False when
// SQLite refused one.
bool InstallBoundedFunctions(sqlite3* db);
