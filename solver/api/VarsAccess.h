#pragma once
// The library's own operations on the system's variable set. They follow the matching rules of
// Vars (Set by exact name, Get without regard to case, first match wins, an empty name is never
// stored) and, unlike the program's operations, report in vars.found whether the name was there
// (1) or not (0).

#include "core/Vars.h"

#include <cstddef>
#include <string>
#include <vector>

class XmlNode;

namespace dravix::vars
{

// Replaces the value of the exact name, else appends (name, value). found: 1 when it existed.
void Set(Vars& vars, const std::wstring& name, const std::wstring& value);
// The same, taking the value over.
void Set(Vars& vars, const std::wstring& name, std::wstring&& value);
// The value of the first name equal without regard to case; when missing, (name, defaultValue)
// is appended and defaultValue answered. found: 1 when it existed.
std::wstring Get(Vars& vars, const std::wstring& name, const std::wstring& defaultValue);
// Get; when the name was missing, logText is logged literally.
std::wstring GetLogged(Vars& vars, const std::wstring& name, const std::wstring& defaultValue,
                       const std::wstring& logText);
// The default written "%f" (293.15 is stored as "293.149994"), Get, then the leading number.
float GetFloat(Vars& vars, const std::wstring& name, float defaultValue);
float GetFloatLogged(Vars& vars, const std::wstring& name, float defaultValue, const std::wstring& logText);
// The default written "%i", Get, then the leading integer.
int GetInt(Vars& vars, const std::wstring& name, int defaultValue);
// Get(name, "") read as an integer; true when not 0.
bool GetBool(Vars& vars, const std::wstring& name);
void SetFloat(Vars& vars, const std::wstring& name, float value); // "%g"
void SetInt(Vars& vars, const std::wstring& name, int value);     // "%i"
// Position of the exact name, -1 when missing. found as Set.
int IndexOf(Vars& vars, const std::wstring& name);
// Set of every variable of other, in its order; found as the last Set.
void Merge(Vars& vars, const Vars& other);
// Set(prefix + child name, child text) for every child element of node, in document order;
// false when node is null.
bool ReadXml(Vars& vars, const XmlNode* node, const std::wstring& prefix);
// Logs the header, then "    name : value" per variable, literally.
void LogAll(const Vars& vars, const std::wstring& header);
// The value of the first name equal without regard to case, or the empty text; the set is not
// changed.
std::wstring Peek(const Vars& vars, const std::wstring& name);

// The first entry of each name of a set, found through the names' hashes: Find answers what a
// scan for the exact name answers. The set may change only by entries appended at its end, each
// announced with Added(), while the table is in use.
class NameTable
{
  public:
    explicit NameTable(const Vars& vars);
    // Position of the first entry of exactly this name, -1 when none; hash receives the name's hash
    // for Added.
    int Find(const std::wstring& name, size_t& hash) const;
    // The set's last entry was just appended; hash is what Find gave for its name.
    void Added(size_t hash);

  private:
    struct Slot {
        size_t hash = 0;
        int entry = -1;
    };
    static size_t hashOf(const std::wstring& name);
    // Indexes the first count entries, a later entry of a name already indexed left out.
    void rebuild(size_t count);
    void insert(size_t i, size_t hash);

    const Vars& m_vars;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
};

// Set and SetFloat of many names into one set, each name found through a NameTable of the set
// (made once) instead of a scan of it: the same entries, values and found. The set must not be
// changed otherwise while the setter is in use.
class Setter
{
  public:
    explicit Setter(Vars& vars) : m_vars(vars), m_table(vars) {}
    void Set(const std::wstring& name, std::wstring&& value);
    // The same, a new entry taking name over instead of a copy of it.
    void Set(std::wstring&& name, std::wstring&& value);
    void SetFloat(const std::wstring& name, float value); // "%g"

  private:
    template <typename Name> void set(Name&& name, std::wstring&& value);

    Vars& m_vars;
    NameTable m_table;
};

} // namespace dravix::vars
