#pragma once
// Process-wide values shared by the whole program. Objects with constructors are function-local
// statics, built on first use, so no static object depends on another's construction order.

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// An unattended run: no message boxes, a read-only catalogue, a quiet XML parser.
extern bool BatchMode;
// While not 0, WriteLog writes nothing.
extern int LogMuted;
// Float value of OsVersion.
extern float OsVersionNumber;

// Program folder, ending with '/'. Set by InitAppFolder (from the running executable) or by tests.
std::wstring& AppFolder();
// Sets AppFolder to the folder of the running executable.
void InitAppFolder();
// Where the single-instance lock of a program folder lives: a file in the user's runtime folder
// (platform::UserRuntimeFolder) named after the program folder, so another user's instance never
// holds it. The instance removes it when it ends. "" when the user has no runtime folder (why then
// says why).
std::string InstanceLockPath(const std::wstring& appFolder, std::string* why = nullptr);
// The socket beside that lock through which a second start hands its documents to the window
// program holding the lock (platform/InstanceChannel.h): ".sock" in place of ".lock".
std::string InstanceChannelPath(const std::string& lockPath);
// Upper-cased language code (setting "language").
std::wstring& LanguageCode();
// Base name of the solar and engine exchange files.
std::wstring& SolarBaseName();
// Separators of the user's locale, read at start-up by InitLocaleSeparators.
std::wstring& DecimalSeparator();
std::wstring& ThousandSeparator();
void InitLocaleSeparators();
// The catalogue-filter operators.
std::vector<std::wstring>& FilterOperators();
// The language texts by id, read as a vector of texts: ids below size() without a text of their
// own read as the empty text. The ids run far beyond the count of texts (ids up to 30,000 for under
// a thousand texts), so only the ids that have a text take room.
class LanguageTable
{
  public:
    LanguageTable() = default;
    LanguageTable(std::initializer_list<std::wstring> texts) { *this = texts; }
    LanguageTable(const std::vector<std::wstring>& texts) { *this = texts; }
    LanguageTable& operator=(std::initializer_list<std::wstring> texts);
    LanguageTable& operator=(const std::vector<std::wstring>& texts);
    // Every id below size(), in order.
    operator std::vector<std::wstring>() const;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The text of id (empty when it has none).
    const std::wstring& operator[](size_t id) const;
    // The text of id to write; an id at or beyond size() grows the table to it.
    std::wstring& operator[](size_t id);
    // Ids from count on are dropped; new ids read empty.
    void resize(size_t count);
    // count ids, each with text.
    void assign(size_t count, const std::wstring& text);
    void clear();
    // The same texts by id.
    bool operator==(const std::vector<std::wstring>& texts) const;

    // Where the texts of ids below a count are read from when each is first asked for, instead of
    // all at once: an unattended run asks for a few dozen of a thousand texts. fetch(id, text) sets
    // the stored text of id and is true, false when id has none (the table keeps what it holds);
    // all(take) hands every stored text to take, id by id in the order they are stored, for when the
    // source is about to go. owner names the source for OwnsSource.
    struct Source {
        const void* owner = nullptr;
        std::function<bool(size_t id, std::wstring& text)> fetch;
        std::function<void(const std::function<void(size_t id, std::wstring&& text)>& take)> all;
    };
    // From now on the ids below count (size() grows to it) take their texts from source as they are
    // first read or written, each read as a whole reading would have stored it.
    void ReadOnDemand(size_t count, Source source);
    // The texts not yet read are read from the source at once, which is then dropped: the table
    // holds what reading it whole would have.
    void ReadAll() const;
    bool OwnsSource(const void* owner) const { return m_source.owner == owner && m_source.fetch; }

  private:
    // Reads id's text from the source if it is one of its ids not asked for yet.
    void readOnDemand(size_t id) const;

    size_t m_size = 0;
    mutable std::unordered_map<size_t, std::wstring> m_texts;
    // While a source is set: the ids below m_sourceCount already asked of it.
    mutable Source m_source;
    mutable size_t m_sourceCount = 0;
    mutable std::unordered_set<size_t> m_asked;
};
LanguageTable& LanguageStrings();
// "major.minor" of the operating system.
std::wstring& OsVersion();
// Message text of the document being read.
std::wstring& DocumentMessageText();

const std::array<std::wstring, 12>& MonthNames();       // "gennaio" ...
const std::array<std::wstring, 7>& WeekdayNames();      // "lunedi" ... (Monday first)
const std::array<std::wstring, 12>& ShortMonthNames();  // "Gen" ...

// Module bit of a sub-project type key (exact, case-sensitive); 0 for unknown keys.
int GetModuleBit(const std::wstring& key);

// Module bits.
enum ModuleBit : int {
    MODULE_SIM = 0x80,
    MODULE_VELTAR = 0x100,
    MODULE_SOLAR = 0x200,
    MODULE_SOLAR_V = 0x400,
    MODULE_PYRX = 0x800,
    MODULE_TARQ = 0x1000,
    MODULE_ZINDO = 0x2000,
};
