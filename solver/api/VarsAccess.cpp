/*
 * Reads and writes a variable set held as two parallel lists, where names[i] belongs to values[i].
 * Set looks a name up exactly and Get without regard to case; a Get that misses stores its
 * default, so reading can grow the set. Numbers pass through their text form in both directions.
 * ReadXml fills a set through a Setter, whose hash table replaces the scan and must be told of
 * each appended entry before the next lookup.
 */
#include "solver/api/VarsAccess.h"

#include "core/Strings.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/Utilities.h"
#include "solver/api/XmlRead.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace dravix::vars
{

namespace
{

int findNoCase(const Vars& vars, const std::wstring& name)
{
    // Names of another length are passed over without a call.
    const size_t n = name.size();
    for (size_t i = 0; i < vars.names.size(); ++i)
        if (vars.names[i].size() == n && EqualsNoCase(vars.names[i], name))
            return static_cast<int>(i);
    return -1;
}

int findExact(const Vars& vars, const std::wstring& name)
{
    // Length and last character first: the names of a result set differ mostly in their ends.
    const size_t n = name.size();
    const wchar_t last = n ? name[n - 1] : L'\0';
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const std::wstring& candidate = vars.names[i];
        if (candidate.size() == n && (n == 0 || candidate[n - 1] == last) && candidate == name)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

NameTable::NameTable(const Vars& vars) : m_vars(vars)
{
    rebuild(vars.names.size());
}

int NameTable::Find(const std::wstring& name, size_t& hash) const
{
    const size_t h = hashOf(name);
    hash = h;
    // Linear probing that wraps at the end through the mask. It ends because Added keeps at least
    // half of the slots empty, and an empty slot proves the name absent since single entries are
    // never removed from the table.
    for (size_t s = h & m_mask;; s = (s + 1) & m_mask) {
        const Slot& slot = m_slots[s];
        if (slot.entry < 0)
            return -1;
        if (slot.hash == h && m_vars.names[static_cast<size_t>(slot.entry)] == name)
            return slot.entry;
    }
}

void NameTable::Added(size_t hash)
{
    const size_t i = m_vars.names.size() - 1;
    // The table grows before it is more than half full: with 256 slots, 128 used and 129 entries,
    // 2 * 129 = 258 exceeds 256 and rebuild(129) picks 1024 slots. The rebuild indexes the new
    // entry too, so no insert follows it.
    if (2 * (m_used + 1) > m_slots.size())
        rebuild(i + 1);
    else
        insert(i, hash);
}

size_t NameTable::hashOf(const std::wstring& name)
{
    return std::hash<std::wstring_view>{}(name);
}

void NameTable::rebuild(size_t count)
{
    // The size stays a power of two so that the mask can stand for a modulo, and at least four
    // times count: 100 entries give 512 slots.
    size_t size = 256;
    while (size < 4 * count)
        size <<= 1;
    m_slots.assign(size, Slot());
    m_mask = size - 1;
    m_used = 0;
    for (size_t i = 0; i < count; ++i)
        insert(i, hashOf(m_vars.names[i]));
}

void NameTable::insert(size_t i, size_t hash)
{
    const std::wstring& name = m_vars.names[i];
    size_t s = hash & m_mask;
    // A name already in the table keeps its first entry and takes no new slot, so m_used counts
    // distinct names and Find answers like a scan from the front.
    for (; m_slots[s].entry >= 0; s = (s + 1) & m_mask)
        if (m_slots[s].hash == hash && m_vars.names[static_cast<size_t>(m_slots[s].entry)] == name)
            return;
    m_slots[s] = Slot{hash, static_cast<int>(i)};
    ++m_used;
}

template <typename Name> void Setter::set(Name&& name, std::wstring&& value)
{
    size_t hash = 0;
    const int i = m_table.Find(name, hash);
    if (i >= 0) {
        m_vars.values[i] = std::move(value);
        m_vars.found = 1;
        return;
    }
    m_vars.found = 0;
    if (name.empty())
        return;
    // The name may be moved from here on, but the hash from Find still serves Added. The push into
    // names must come before Added, which takes the last position in names as the new entry.
    m_vars.names.push_back(std::forward<Name>(name));
    m_vars.values.push_back(std::move(value));
    m_table.Added(hash);
}

void Setter::Set(const std::wstring& name, std::wstring&& value)
{
    set(name, std::move(value));
}

void Setter::Set(std::wstring&& name, std::wstring&& value)
{
    set(std::move(name), std::move(value));
}

void Setter::SetFloat(const std::wstring& name, float value)
{
    Set(name, FormatFloatG(value));
}

void Set(Vars& vars, const std::wstring& name, const std::wstring& value)
{
    Set(vars, name, std::wstring(value));
}

void Set(Vars& vars, const std::wstring& name, std::wstring&& value)
{
    const int i = findExact(vars, name);
    if (i >= 0) {
        vars.values[i] = std::move(value);
        vars.found = 1;
        return;
    }
    vars.found = 0;
    if (name.empty())
        return;
    vars.names.push_back(name);
    vars.values.push_back(std::move(value));
}

std::wstring Get(Vars& vars, const std::wstring& name, const std::wstring& defaultValue)
{
    const int i = findNoCase(vars, name);
    if (i >= 0) {
        vars.found = 1;
        return vars.values[i];
    }
    vars.found = 0;
    if (!name.empty()) {
        vars.names.push_back(name);
        vars.values.push_back(defaultValue);
    }
    return defaultValue;
}

std::wstring GetLogged(Vars& vars, const std::wstring& name, const std::wstring& defaultValue,
                       const std::wstring& logText)
{
    std::wstring value = Get(vars, name, defaultValue);
    // Get has already stored the default under a nonempty name, so a miss is logged once: the next
    // call on the same set finds the entry.
    if (!vars.found)
        LogText(logText);
    return value;
}

float GetFloat(Vars& vars, const std::wstring& name, float defaultValue)
{
    // The default goes through text even when it is the answer, so it keeps six decimals:
    // 0.0000004 is stored as "0.000000" and comes back as 0.
    return LeadingFloat(Get(vars, name, FormatFloat(defaultValue)));
}

float GetFloatLogged(Vars& vars, const std::wstring& name, float defaultValue, const std::wstring& logText)
{
    return LeadingFloat(GetLogged(vars, name, FormatFloat(defaultValue), logText));
}

int GetInt(Vars& vars, const std::wstring& name, int defaultValue)
{
    return LeadingInt(Get(vars, name, FormatInt(defaultValue)));
}

bool GetBool(Vars& vars, const std::wstring& name)
{
    return LeadingInt(Get(vars, name, L"")) != 0;
}

void SetFloat(Vars& vars, const std::wstring& name, float value)
{
    Set(vars, name, FormatFloatG(value));
}

void SetInt(Vars& vars, const std::wstring& name, int value)
{
    Set(vars, name, FormatInt(value));
}

int IndexOf(Vars& vars, const std::wstring& name)
{
    const int i = findExact(vars, name);
    vars.found = i >= 0 ? 1 : 0;
    return i;
}

void Merge(Vars& vars, const Vars& other)
{
    // other may be vars itself: iterate over a copy of its entries.
    const std::vector<std::wstring> names = other.names;
    const std::vector<std::wstring> values = other.values;
    for (size_t i = 0; i < names.size(); ++i)
        Set(vars, names[i], values[i]);
}

bool ReadXml(Vars& vars, const XmlNode* node, const std::wstring& prefix)
{
    if (!node)
        return false;
    // Set of every child, each name found through the table rather than a scan of the set: an
    // element of the export holds a hundred variables and more, read one after the other.
    Setter setter(vars);
    // Children of the same name share one entry, and the text of the last one stays. A child that
    // itself holds elements stores the empty text, since GetText answers only for a lone text
    // node.
    for (const XmlNode* child = xml::FirstChildElement(node); child; child = xml::NextElement(child)) {
        std::wstring name = prefix;
        xml::AppendName(name, child);
        setter.Set(std::move(name), xml::GetText(child));
    }
    return true;
}

void LogAll(const Vars& vars, const std::wstring& header)
{
    LogText(header);
    for (size_t i = 0; i < vars.names.size(); ++i)
        LogText(L"    " + vars.names[i] + L" : " + vars.values[i]);
}

std::wstring Peek(const Vars& vars, const std::wstring& name)
{
    // found is left alone too, so the caller cannot tell a missing name from one stored with an
    // empty value.
    const int i = findNoCase(vars, name);
    return i >= 0 ? vars.values[i] : std::wstring();
}

} // namespace dravix::vars
