#pragma once
// SharedVars: a named-value set that several holders may share until one of them changes it (copy
// on write). The items placed from one catalogue entry hold its variables this way: a thousand
// modules of one chimney keep one copy of their entry's names and values, and an item that is given
// a value of its own gets a set of its own at that moment.
//
// It reads as a Vars (Read(), or a const Vars& wherever one is asked for) and offers the set's own
// functions with the same results. Every change goes through Edit(), which first gives the holder a
// set of its own when the set is shared; the functions that may add an entry (Get and the readings
// built on it add a missing name) do so only when they would add one. A reference obtained from
// Edit() stays the holder's own set until the holder shares another set or is assigned.

#include "core/Vars.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class XmlNode;

class SharedVars
{
  public:
    SharedVars();
    // A set of one's own, a copy of vars (entries with empty names included).
    explicit SharedVars(const Vars& vars);
    explicit SharedVars(Vars&& vars);
    // Holds the same set as source (shares it).
    SharedVars(const SharedVars& source) = default;
    SharedVars(SharedVars&& source) noexcept;
    // Not an assignment: one holder's variables given to another are either shared (Share) or
    // copied by the set's assignment (= source.Read()), which drops entries without a name.
    SharedVars& operator=(const SharedVars& source) = delete;
    SharedVars& operator=(SharedVars&& source) noexcept;
    // Holds the same set as source from now on.
    void Share(const SharedVars& source) { m_set = source.m_set; }
    // The set's assignment (entries whose name is empty are dropped), into a set of one's own.
    SharedVars& operator=(const Vars& source);
    SharedVars& operator=(Vars&& source);

    // The set as it reads.
    const Vars& Read() const { return m_set->vars; }
    operator const Vars&() const { return m_set->vars; }
    // The set to change: one's own (copied first when shared).
    Vars& Edit();
    // True when another holder holds the same set.
    bool IsShared() const { return m_set.use_count() > 1; }
    // True when both hold the same set (not merely equal ones).
    bool SharesWith(const SharedVars& other) const { return m_set == other.m_set; }

    // GetText of each name in order (a missing one is added with an empty value, the set growing by
    // just those). Holders of one set that read the same names this way hold one set with them
    // afterwards.
    void ReadAdding(const std::vector<std::wstring>& names);

    // The set's functions (see Vars), changing only through Edit().
    std::wstring Get(const std::wstring& name, const std::wstring& defaultValue);
    std::wstring GetText(const std::wstring& name) { return Get(name, std::wstring()); }
    float GetFloat(const std::wstring& name, float defaultValue);
    bool GetBool(const std::wstring& name, const std::wstring& defaultValue);
    std::wstring GetLocalized(const std::wstring& name);
    void Set(const std::wstring& name, const std::wstring& value) { Edit().Set(name, value); }
    void Set(std::wstring&& name, std::wstring&& value) { Edit().Set(std::move(name), std::move(value)); }
    void SetFloat(const std::wstring& name, float value) { Edit().SetFloat(name, value); }
    void SetInt(const std::wstring& name, int value) { Edit().SetInt(name, value); }
    void SetBool(const std::wstring& name, bool value) { Edit().SetBool(name, value); }
    void SetFloatDec(const std::wstring& name, float value, int decimals) { Edit().SetFloatDec(name, value, decimals); }
    void Remove(const std::wstring& name);
    void RemoveAll();
    void Merge(const Vars& source) { Edit().Merge(source); }
    void MergeNonEmpty(const Vars& source) { Edit().MergeNonEmpty(source); }
    bool Assign(const Vars& source);
    bool ReadXml(XmlNode* element) { return Edit().ReadXml(element); }
    bool WriteXml(XmlNode* element) const { return m_set->vars.WriteXml(element); }
    bool Contains(const std::wstring& name) const { return m_set->vars.Contains(name); }
    int IndexOf(const std::wstring& name) const { return m_set->vars.IndexOf(name); }
    std::wstring ToText() const { return m_set->vars.ToText(); }
    int Count() const { return m_set->vars.Count(); }
    bool IsEmpty() const { return m_set->vars.IsEmpty(); }

  private:
    struct Held {
        Held() = default;
        explicit Held(const Vars& v) : vars(v) {}
        explicit Held(Vars&& v) : vars(std::move(v)) {}
        Vars vars;
        // What ReadAdding made of this set: the names read (joined), the set with them.
        std::vector<std::pair<std::wstring, std::shared_ptr<Held>>> readAdding;
    };
    // True when Get(name, ...) would find name (or not add it: an empty name).
    bool readsWithoutAdding(const std::wstring& name) const;
    // The set in place when it is one's own, else a new one of one's own.
    Vars& replaceable();

    std::shared_ptr<Held> m_set;
};
