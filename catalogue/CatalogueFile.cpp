#include "catalogue/CatalogueFile.h"

#include "catalogue/CommonDb.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/texts/CatalogueCannotBeUsed.h"
#include "core/texts/FileIsCutShort.h"
#include "core/texts/FileIsEmpty.h"
#include "core/texts/FileIsNotSQLite.h"
#include "core/texts/ItIsDatabaseBut.h"
#include "core/texts/ItsIntegrityCheckFinds.h"
#include "core/texts/OrPutBackIn.h"
#include "core/texts/TableThatProgramReads.h"
#include "core/texts/ToGetItBackDelete.h"
#include "core/texts/ToGetItBackInstall.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace
{

// The first 16 bytes of every SQLite database file.
constexpr char kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
constexpr size_t kSqliteHeaderBytes = 100;

unsigned long long headerNumber(const unsigned char* at, int bytes)
{
    unsigned long long value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | at[i];
    return value;
}

// The first bytes of the file at path, as many as it holds up to size; -1 when it cannot be read.
// Read straight from the file: a hundred bytes need no stream and its buffer.
long long readStart(const std::string& path, void* buffer, size_t size)
{
    platform::File file;
    return file.OpenRead(path) ? file.Read(buffer, size) : -1;
}

bool holdsBytes(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::file_size(path, ec) > 0 && !ec;
}

// A language text in the program's language, or its English words.
std::wstring catalogueWords(int id, const wchar_t* english, bool programLanguage)
{
    return programLanguage ? LanguageStringOr(id, english) : std::wstring(english);
}

// SQLite's finding on one line, without the name of the schema it checked ("*** in database main
// ***" and a line break before "Page 130: btreeInitPage() returns error code 11").
std::wstring oneLine(const std::string& finding)
{
    std::string text = finding;
    const std::string schema = "*** in database main ***";
    if (const size_t at = text.find(schema); at != std::string::npos)
        text.erase(at, schema.size());
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::wstring() : Utf8ToWide(text.substr(first, last - first + 1));
}

// The tables every run reads besides the language table, whatever its project: the units and
// their systems, the towns, the items. A full build always makes them; a catalogue without one of
// them would fail at its first query with a reason that blames the project.
constexpr const char* kTablesEveryRunReads[] = {"units", "unitsystems", "towns", "objects"};

// The language table every start reads (NotACatalogue without it), then the other tables every
// run reads (MissingTable, naming the first one missing). False when they cannot be asked.
bool checkTables(DbConnection& db, CatalogueFault& fault)
{
    sqlite3_stmt* statement = nullptr;
    std::vector<std::string> tables;
    int rc = sqlite3_prepare_v2(db.db, "SELECT lower(name) FROM sqlite_master WHERE type='table'", -1, &statement,
                                nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(statement, 0);
        tables.emplace_back(name ? reinterpret_cast<const char*>(name) : "");
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return false;
    const auto has = [&](const std::string& table) { return std::find(tables.begin(), tables.end(), table) != tables.end(); };
    if (!has("language")) {
        fault.kind = CatalogueFault::NotACatalogue;
        return true;
    }
    // A re-import killed before its end has its tables set aside under other names, for the start
    // to put back (MakeCatalogueWhole): they are not missing.
    if (has("reimport_ledger"))
        return true;
    for (const char* table : kTablesEveryRunReads)
        if (!has(table)) {
            fault.kind = CatalogueFault::MissingTable;
            fault.detail = Utf8ToWide(table);
            return true;
        }
    return true;
}

} // namespace

CatalogueFault CheckCatalogueHeader(const std::string& path)
{
    CatalogueFault fault;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return fault; // what cannot be read is the opening's to say
    fault.size = size;
    if (size == 0) {
        fault.kind = CatalogueFault::Empty;
        return fault;
    }
    std::array<unsigned char, kSqliteHeaderBytes> header{};
    const bool whole = readStart(path, header.data(), header.size()) == static_cast<long long>(header.size());
    if (!whole && size >= kSqliteHeaderBytes)
        return CatalogueFault(); // unreadable: the opening says so
    // The page size: a power of two from 512 to 32768, or 1 for 65536.
    const unsigned long long pageSize = headerNumber(header.data() + 16, 2);
    const bool pageSizeWritten =
        pageSize == 1 || (pageSize >= 512 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0);
    if (size < kSqliteHeaderBytes || std::memcmp(header.data(), kSqliteMagic, sizeof(kSqliteMagic)) != 0 ||
        !pageSizeWritten) {
        fault.kind = CatalogueFault::NotADatabase;
        return fault;
    }
    // The page count of the header holds while the change counter it was written with (offset
    // 92) is the file's (offset 24); a journal beside the file may still put the pages right.
    const unsigned long long pages = headerNumber(header.data() + 28, 4);
    const bool countHolds = pages > 0 && headerNumber(header.data() + 92, 4) == headerNumber(header.data() + 24, 4);
    if (!countHolds || holdsBytes(path + "-journal") || holdsBytes(path + "-wal"))
        return fault;
    const unsigned long long declared = pages * (pageSize == 1 ? 65536 : pageSize);
    if (size < declared) {
        fault.kind = CatalogueFault::CutShort;
        fault.declared = declared;
    }
    return fault;
}

bool CheckCatalogueIntegrity(DbConnection& db, CatalogueFault& fault, bool pagesKnownWhole)
{
    fault = CatalogueFault();
    if (!db.db)
        return false;
    if (pagesKnownWhole)
        return checkTables(db, fault);
    // The pages are read where the system maps the file, not copied one by one: the check reads
    // every page once (the connection's own setting is put back afterwards).
    long long mapped = 0;
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db.db, "PRAGMA mmap_size", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            mapped = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_exec(db.db, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
    auto damaged = [](int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; };
    bool decided = true;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db.db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        const std::string finding = text ? reinterpret_cast<const char*>(text) : "";
        if (finding != "ok") {
            fault.kind = CatalogueFault::Damaged;
            fault.detail = oneLine(finding);
        }
    } else if (damaged(rc)) {
        fault.kind = CatalogueFault::Damaged;
        fault.detail = oneLine(sqlite3_errmsg(db.db));
    } else {
        decided = false;
    }
    sqlite3_finalize(statement);
    if (decided && fault.kind == CatalogueFault::None)
        decided = checkTables(db, fault);
    const std::string restore = "PRAGMA mmap_size = " + std::to_string(mapped);
    sqlite3_exec(db.db, restore.c_str(), nullptr, nullptr, nullptr);
    return decided;
}

std::wstring DescribeCatalogueFault(const CatalogueFault& fault, bool programLanguage)
{
    switch (fault.kind) {
    case CatalogueFault::Empty:
        return catalogueWords(txt::FileIsEmpty, L"the file is empty", programLanguage);
    case CatalogueFault::NotADatabase:
        return catalogueWords(txt::FileIsNotSQLite, L"the file is not an SQLite database", programLanguage);
    case CatalogueFault::CutShort:
        return FormatLanguageText(
            catalogueWords(txt::FileIsCutShort, L"the file is cut short: it holds %s of the %s bytes it declares",
                  programLanguage),
            {std::to_wstring(fault.size), std::to_wstring(fault.declared)});
    case CatalogueFault::Damaged:
        // SQLite's finding, in its own words, for standard error and the log; the window says the
        // fault in the program's language alone.
        return catalogueWords(txt::ItsIntegrityCheckFinds, L"its integrity check finds damaged pages", programLanguage) +
               (programLanguage || fault.detail.empty() ? L"" : L" (" + fault.detail + L")");
    case CatalogueFault::MissingTable:
        return FormatLanguageText(catalogueWords(txt::TableThatProgramReads,
                                                 L"the table '%s' that the program reads is missing from it",
                                                 programLanguage),
                                  {fault.detail});
    case CatalogueFault::NotACatalogue:
        return catalogueWords(txt::ItIsDatabaseBut, L"it is a database, but no catalogue: it has no language table",
                     programLanguage);
    case CatalogueFault::None:
        break;
    }
    return {};
}

std::wstring DescribeCatalogueRefusal(const std::wstring& path, const CatalogueFault& fault,
                                      const std::wstring& dataFolder, const std::wstring& backupPath, bool installed,
                                      bool programLanguage)
{
    std::wstring text = FormatLanguageText(
        catalogueWords(txt::CatalogueCannotBeUsed, L"The catalogue %s cannot be used: %s.", programLanguage),
        {path, DescribeCatalogueFault(fault, programLanguage)});
    // One line on standard error; the window gives each part a paragraph of its own.
    const std::wstring gap = programLanguage ? L"\n\n" : L" ";
    text += gap;
    if (installed) {
        text += FormatLanguageText(catalogueWords(txt::ToGetItBackInstall,
                                         L"To get it back, install the program again, or build it again with "
                                         L"tovra-catalogue %s.",
                                         programLanguage),
                                   {dataFolder});
        return text;
    }
    text += FormatLanguageText(catalogueWords(txt::ToGetItBackDelete,
                                     L"To get it back, delete it: the next start of the window program builds it "
                                     L"again from the workbooks of %s (and tovra-catalogue %s builds it without a "
                                     L"window).",
                                     programLanguage),
                               {dataFolder, dataFolder});
    if (!backupPath.empty()) {
        text += gap;
        text += FormatLanguageText(catalogueWords(txt::OrPutBackIn,
                                         L"Or put back in its place the copy %s that the last re-import of the "
                                         L"manufacturers made.",
                                         programLanguage),
                                   {backupPath});
    }
    return text;
}

std::string CatalogueFileStamp(const std::string& path)
{
    const platform::FileInfo info = platform::Stat(path);
    if (!info.exists || info.isDirectory || holdsBytes(path + "-journal") || holdsBytes(path + "-wal"))
        return {};
    std::array<unsigned char, kSqliteHeaderBytes> header{};
    if (readStart(path, header.data(), header.size()) != static_cast<long long>(header.size()))
        return {};
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return (ec ? path : full.string()) + "\n" + std::to_string(info.device) + " " + std::to_string(info.node) + " " +
           std::to_string(info.size) + " " + std::to_string(info.lastWriteTime) + " " +
           std::to_string(info.statusChangeTime) + " " + std::to_string(headerNumber(header.data() + 24, 4)) + "\n";
}

bool CatalogueKnownWhole(const std::string& markPath, const std::string& stamp)
{
    if (stamp.empty())
        return false;
    std::string text(stamp.size() + 1, '\0');
    return readStart(markPath, text.data(), text.size()) == static_cast<long long>(stamp.size()) &&
           text.compare(0, stamp.size(), stamp) == 0;
}

void RememberCatalogueWhole(const std::string& markPath, const std::string& stamp)
{
    if (stamp.empty())
        return;
    const std::string partial = markPath + "." + std::to_string(platform::ProcessId()) + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << stamp;
        if (!out.flush()) {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, markPath, ec);
    if (ec)
        std::filesystem::remove(partial, ec);
}
