// The process-wide values (see Globals.h), the language table's storage, and the names of months,
// weekdays and module bits.

#include "core/Globals.h"

#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "platform/Locks.h"
#include "platform/SystemInfo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>

bool BatchMode = false;
int LogMuted = 0;
float OsVersionNumber = 0.0f;

std::wstring& AppFolder()
{
    static std::wstring folder;
    return folder;
}

void InitAppFolder()
{
    std::wstring exe = Utf8ToWide(platform::ExecutablePath());
    size_t slash = exe.find_last_of(L'/');
    // The trailing slash is kept, so a file name can be appended directly: "/opt/app/tool" gives
    // "/opt/app/".
    AppFolder() = (slash == std::wstring::npos) ? std::wstring(L"./") : exe.substr(0, slash + 1);
}

std::string InstanceLockPath(const std::wstring& appFolder, std::string* why)
{
    const std::string folder = platform::UserRuntimeFolder(why);
    if (folder.empty())
        return std::string();
    // Named by a hash of the program folder (FNV-1a, 64 bits): any folder gives a name of the same
    // short length.
    uint64_t hash = 14695981039346656037ull;
    // Each byte goes in by XOR before the multiplication, which wraps modulo 2^64. Taking it as
    // unsigned char matters: a negative char would flip the upper bits as well. Programs meant to
    // share a lock must compute the same hash, so the folder text has to match byte for byte.
    for (const unsigned char c : WideToUtf8(appFolder)) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return folder + fmt::format("Tovra3D-{:016x}.lock", hash);
}

std::string InstanceChannelPath(const std::string& lockPath)
{
    const std::string suffix = ".lock";
    // "/run/x.lock" gives "/run/x.sock" and "/run/x" gives the same. An empty path stays empty, so
    // a failure of InstanceLockPath carries through.
    if (lockPath.size() > suffix.size() && lockPath.compare(lockPath.size() - suffix.size(), suffix.size(), suffix) == 0)
        return lockPath.substr(0, lockPath.size() - suffix.size()) + ".sock";
    return lockPath.empty() ? std::string() : lockPath + ".sock";
}

std::wstring& LanguageCode()
{
    static std::wstring value;
    return value;
}

std::wstring& SolarBaseName()
{
    static std::wstring value;
    return value;
}

std::wstring& DecimalSeparator()
{
    static std::wstring value = L".";
    return value;
}

std::wstring& ThousandSeparator()
{
    static std::wstring value;
    return value;
}

void InitLocaleSeparators()
{
    std::string dec, thou;
    platform::LocaleSeparators(dec, thou);
    DecimalSeparator() = Utf8ToWide(dec);
    ThousandSeparator() = Utf8ToWide(thou);
    std::string rel = platform::OsRelease();
    OsVersion() = Utf8ToWide(rel);
    // Only the number at the start of the release text counts; text that does not start with one
    // gives 0.
    OsVersionNumber = static_cast<float>(std::strtod(rel.c_str(), nullptr));
}

std::vector<std::wstring>& FilterOperators()
{
    static std::vector<std::wstring> value;
    return value;
}

LanguageTable& LanguageStrings()
{
    static LanguageTable value;
    return value;
}

LanguageTable& LanguageTable::operator=(std::initializer_list<std::wstring> texts)
{
    return *this = std::vector<std::wstring>(texts);
}

LanguageTable& LanguageTable::operator=(const std::vector<std::wstring>& texts)
{
    clear();
    m_size = texts.size();
    // Empty texts take no entry, but m_size still counts their ids: {"a", "", "c"} has size 3 and
    // two entries.
    for (size_t id = 0; id < texts.size(); ++id)
        if (!texts[id].empty())
            m_texts.emplace(id, texts[id]);
    return *this;
}

LanguageTable::operator std::vector<std::wstring>() const
{
    // Texts not fetched yet would be missing from the copy. Writing texts[id] relies on every
    // stored id being below m_size, which the other methods keep true.
    ReadAll();
    std::vector<std::wstring> texts(m_size);
    for (const auto& [id, text] : m_texts)
        texts[id] = text;
    return texts;
}

void LanguageTable::readOnDemand(size_t id) const
{
    // Inserting into m_asked marks the id before the fetch, so the source is asked at most once
    // per id, even when it has no text for it.
    if (!m_source.fetch || id >= m_sourceCount || !m_asked.insert(id).second)
        return;
    std::wstring text;
    if (m_source.fetch(id, text))
        m_texts[id] = std::move(text);
}

const std::wstring& LanguageTable::operator[](size_t id) const
{
    static const std::wstring none;
    readOnDemand(id);
    const auto found = m_texts.find(id);
    // A missing id gives the shared empty text and adds no entry, unlike the non-const operator
    // below.
    return found == m_texts.end() ? none : found->second;
}

std::wstring& LanguageTable::operator[](size_t id)
{
    // The source's text is fetched before the caller gets the reference. This also marks the id as
    // asked, so ReadAll will not overwrite what the caller writes. An id past the end enlarges the
    // table: id 500 makes the size at least 501.
    readOnDemand(id);
    if (id >= m_size)
        m_size = id + 1;
    return m_texts[id];
}

void LanguageTable::resize(size_t count)
{
    // Reading everything also detaches the source; otherwise a later read could bring back an id
    // dropped here.
    ReadAll();
    if (count < m_size)
        std::erase_if(m_texts, [count](const auto& entry) { return entry.first >= count; });
    m_size = count;
}

void LanguageTable::assign(size_t count, const std::wstring& text)
{
    clear();
    m_size = count;
    if (!text.empty())
        for (size_t id = 0; id < count; ++id)
            m_texts.emplace(id, text);
}

bool LanguageTable::operator==(const std::vector<std::wstring>& texts) const
{
    ReadAll();
    if (texts.size() != m_size)
        return false;
    // Reading through the const operator makes a missing entry equal to an empty text.
    for (size_t id = 0; id < texts.size(); ++id)
        if (texts[id] != (*this)[id])
            return false;
    return true;
}

void LanguageTable::clear()
{
    // Every text goes: none is read from the source any more.
    m_source = Source();
    m_sourceCount = 0;
    m_asked.clear();
    m_texts.clear();
    m_size = 0;
}

void LanguageTable::ReadOnDemand(size_t count, Source source)
{
    ReadAll(); // the texts of an earlier source stay as they were read
    m_source = std::move(source);
    m_sourceCount = count;
    // The table only grows here: a count of 50 on a table of 80 leaves 80, and only ids below 50
    // are asked of the new source.
    if (count > m_size)
        m_size = count;
}

void LanguageTable::ReadAll() const
{
    if (!m_source.fetch)
        return;
    // The source and its bookkeeping are moved out before the callback runs, so a read of the
    // table from inside it finds no source and does not start over.
    const Source source = std::move(m_source);
    m_source = Source();
    const std::unordered_set<size_t> asked = std::move(m_asked);
    m_asked.clear();
    const size_t count = m_sourceCount;
    m_sourceCount = 0;
    if (source.all)
        source.all([&](size_t id, std::wstring&& text) {
            // Ids already asked for are skipped, because their texts may have been changed since.
            // The bound keeps stored ids inside the table.
            if (id < count && !asked.count(id))
                m_texts[id] = std::move(text);
        });
}

std::wstring& OsVersion()
{
    static std::wstring value;
    return value;
}

std::wstring& DocumentMessageText()
{
    static std::wstring value;
    return value;
}

const std::array<std::wstring, 12>& MonthNames()
{
    // Index 0 is January, so month number m is found at m - 1.
    static const std::array<std::wstring, 12> names = {L"gennaio", L"febbraio", L"marzo",     L"aprile",
                                                       L"maggio",  L"giugno",   L"luglio",    L"agosto",
                                                       L"settembre", L"ottobre", L"novembre", L"dicembre"};
    return names;
}

const std::array<std::wstring, 7>& WeekdayNames()
{
    // The week starts with Monday at index 0, whereas tm_wday has Sunday as 0. (tm_wday + 6) % 7
    // converts: Sunday gives 6, "domenica".
    static const std::array<std::wstring, 7> names = {L"lunedi", L"martedi", L"mercoledi", L"giovedi",
                                                      L"venerdi", L"sabato", L"domenica"};
    return names;
}

const std::array<std::wstring, 12>& ShortMonthNames()
{
    static const std::array<std::wstring, 12> names = {L"Gen", L"Feb", L"Mar", L"Apr", L"Mag", L"Giu",
                                                       L"Lug", L"Ago", L"Set", L"Ott", L"Nov", L"Dic"};
    return names;
}

int GetModuleBit(const std::wstring& key)
{
    struct Entry {
        const wchar_t* key;
        int bit;
    };
    // Three keys share MODULE_SIM, so a bit does not lead back to a single key. Keys match
    // exactly, and an unknown one gives 0, which sets no bit in a mask.
    static const Entry table[] = {
        {subtype::kSolar, MODULE_SOLAR},   {subtype::kPyrx, MODULE_PYRX},    {subtype::kVeltar, MODULE_VELTAR},
        {subtype::kSolarV, MODULE_SOLAR_V}, {subtype::kTarq, MODULE_TARQ},    {subtype::kZindo, MODULE_ZINDO},
        {subtype::kSim, MODULE_SIM},       {subtype::kPlant, MODULE_SIM},    {subtype::kEquation, MODULE_SIM},
    };
    for (const auto& e : table)
        if (key == e.key)
            return e.bit;
    return 0;
}
