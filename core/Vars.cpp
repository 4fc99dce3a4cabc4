/*
 * Keeps a set of named texts as two parallel vectors, where one index in names and values is one
 * entry, so a change to one vector must be matched in the other. Searches run from the front and
 * the first of equal names wins; Set and Merge compare names exactly, while Get ignores case and
 * adds a name it does not find. VarsIndex answers the same questions through hash tables over a
 * set it only refers to. The XML functions lay read entries over a set or write them out, and
 * ReplaceVarsInText puts the values into a text.
 */
#include "core/Vars.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "core/XmlParts.h"
#include "core/texts/XMLLibraryErrorIn.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <fmt/xchar.h>
#include <unordered_map>
#include <utility>

// Copies through Assign, so entries with an empty name are kept here, unlike in the assignment
// operator.
Vars::Vars(const Vars& source)
{
    Assign(source);
}

Vars::Vars(Vars&& source) noexcept : names(std::move(source.names)), values(std::move(source.values))
{
    // Clearing both vectors leaves the source an empty set whose names and values still match.
    source.names.clear();
    source.values.clear();
}

Vars& Vars::operator=(const Vars& source)
{
    CopyNonEmptyNames(source, *this);
    return *this;
}

Vars& Vars::operator=(Vars&& source) noexcept
{
    // Moving a vector onto itself could lose its contents, so self-assignment takes the copying
    // way, which still drops the empty names.
    if (this == &source) {
        CopyNonEmptyNames(source, *this);
        return *this;
    }
    names = std::move(source.names);
    values = std::move(source.values);
    source.names.clear();
    source.values.clear();
    // Keep the assignment rule: entries whose name is empty are dropped.
    size_t kept = 0;
    // Closes the gaps in place and keeps the order: with names a, "", b, the entry b moves from 2
    // to 1 and kept ends at 2.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            continue;
        // Without this test an entry already in its place would be moved onto itself.
        if (kept != i) {
            names[kept] = std::move(names[i]);
            values[kept] = std::move(values[i]);
        }
        ++kept;
    }
    names.resize(kept);
    values.resize(kept);
    return *this;
}

// Takes the entries as they are, including those with an empty name; assigning a set to itself
// changes nothing.
bool Vars::Assign(const Vars& source)
{
    if (this != &source) {
        names = source.names;
        values = source.values;
    }
    return true;
}

bool Vars::Assign(Vars&& source)
{
    if (this != &source) {
        names = std::move(source.names);
        values = std::move(source.values);
        source.names.clear();
        source.values.clear();
    }
    return true;
}

void Vars::CopyNonEmptyNames(const Vars& source, Vars& target)
{
    // Built aside first so that a set assigned to itself keeps its entries.
    std::vector<std::wstring> names;
    std::vector<std::wstring> values;
    names.reserve(source.names.size());
    values.reserve(source.values.size());
    for (size_t i = 0; i < source.names.size(); ++i) {
        if (source.names[i].empty())
            continue;
        names.push_back(source.names[i]);
        values.push_back(source.values[i]);
    }
    target.names = std::move(names);
    target.values = std::move(values);
}

bool Vars::AssignWithPrefix(const std::wstring& prefix, const Vars& source)
{
    // Working on a copy lets source be this same set. An entry with an empty name ends up named by
    // the prefix alone.
    Vars copy(source);
    for (std::wstring& name : copy.names)
        name = prefix + name;
    names = std::move(copy.names);
    values = std::move(copy.values);
    return true;
}

namespace
{

// Makes room for one more entry. A set is mostly copied whole (exactly as large as its entries)
// and then gets a few entries of its own appended: it grows by an eighth, not to twice its size,
// so that thousands of items' sets do not each carry as much room as they hold.
void roomForOne(Vars& vars)
{
    const size_t size = vars.names.size();
    if (size < vars.names.capacity() && size < vars.values.capacity())
        return;
    // A full set of 80 entries gets room for 98, an empty one for 8; the fixed 8 keeps small sets
    // from growing at every entry.
    const size_t capacity = size + size / 8 + 8;
    vars.names.reserve(capacity);
    vars.values.reserve(capacity);
}

// Vars::Set for names and values copied or taken over.
template <typename Name, typename Value>
void setEntry(Vars& vars, Name&& name, Value&& value)
{
    // The match is exact, so "Size" and "size" can stand side by side, and a later Get then
    // returns the earlier of the two.
    const int index = vars.IndexOf(name);
    if (index >= 0) {
        vars.values[static_cast<size_t>(index)] = std::forward<Value>(value);
        return;
    }
    // Tested only after the search: an entry with an empty name that is already there can be
    // changed, but none is added.
    if (name.empty())
        return;
    roomForOne(vars);
    vars.names.push_back(std::forward<Name>(name));
    vars.values.push_back(std::forward<Value>(value));
}

} // namespace

void Vars::Set(const std::wstring& name, const std::wstring& value)
{
    setEntry(*this, name, value);
}

void Vars::Set(std::wstring&& name, std::wstring&& value)
{
    setEntry(*this, std::move(name), std::move(value));
}

namespace
{

// The first entry of names equal to name ignoring case, -1 when none. Names of another length are
// passed over without a call (most names of a large set differ in length or in their first or
// last character).
int firstNoCase(const std::vector<std::wstring>& names, const std::wstring& name)
{
    const size_t n = name.size();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].size() == n && EqualsNoCase(names[i], name))
            return static_cast<int>(i);
    return -1;
}

// The first entry of names equal to name, -1 when none: length and the last character first.
int firstExact(const std::vector<std::wstring>& names, const std::wstring& name)
{
    const size_t n = name.size();
    if (n == 0) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].empty())
                return static_cast<int>(i);
        return -1;
    }
    // Reading the last character is possible because the empty name was dealt with above. Names
    // that share a long beginning often differ there, which saves the full comparison.
    const wchar_t last = name[n - 1];
    const wchar_t* text = name.data();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::wstring& candidate = names[i];
        if (candidate.size() == n && candidate[n - 1] == last && std::wmemcmp(candidate.data(), text, n) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// The name with every character folded as EqualsNoCase folds it.
std::wstring folded(const std::wstring& name)
{
    std::wstring text(name);
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

} // namespace

// A search that can change the set: a missing name is added with the default, so a later call with
// another default still returns the first one, and the entry is written out with the rest. Use
// FindNoCase to look without adding. An empty name is looked up but not added.
std::wstring Vars::Get(const std::wstring& name, const std::wstring& defaultValue)
{
    const int found = firstNoCase(names, name);
    if (found >= 0)
        return values[static_cast<size_t>(found)];
    if (!name.empty()) {
        roomForOne(*this);
        names.push_back(name);
        values.push_back(defaultValue);
    }
    return defaultValue;
}

std::wstring Vars::GetText(const std::wstring& name)
{
    return Get(name, std::wstring());
}

std::wstring Vars::GetLocalized(const std::wstring& name)
{
    const std::wstring localized = name + L"." + LanguageCode();
    // Asking first keeps Get from adding an empty entry for a language that the set has no text
    // for.
    if (Contains(localized))
        return Get(localized, std::wstring());
    return Get(name, std::wstring());
}

// Removes only the first entry with exactly this name. Later entries move down by one, so
// positions taken before the call no longer fit.
void Vars::Remove(const std::wstring& name)
{
    const int index = IndexOf(name);
    if (index < 0)
        return;
    names.erase(names.begin() + index);
    values.erase(values.begin() + index);
}

void Vars::RemoveAll()
{
    names.clear();
    values.clear();
}

bool Vars::Contains(const std::wstring& name) const
{
    return IndexOf(name) >= 0;
}

int Vars::IndexOf(const std::wstring& name) const
{
    return firstExact(names, name);
}

int Vars::IndexOfNoCase(const std::wstring& name) const
{
    return firstNoCase(names, name);
}

// The pointer leads into values itself and holds only until entries are added or removed; nullptr
// means not found, which differs from an empty value.
const std::wstring* Vars::FindNoCase(const std::wstring& name) const
{
    const int found = firstNoCase(names, name);
    return found >= 0 ? &values[static_cast<size_t>(found)] : nullptr;
}

void Vars::Merge(const Vars& source)
{
    // Merging reads the source while it changes this set, so a set merged into itself is read from
    // a copy.
    if (&source == this) {
        const Vars copy(source);
        Merge(copy);
        return;
    }
    // Few entries: Set one by one. Many: the same through an index of the names (first entry of
    // each name), so that merging large sets costs their sizes rather than their product.
    if (source.names.size() * names.size() <= 256) {
        for (size_t i = 0; i < source.names.size(); ++i)
            Set(source.names[i], source.values[i]);
        return;
    }
    // Room for the case that every source name is new, so the appends below do not reallocate.
    names.reserve(names.size() + source.names.size());
    values.reserve(values.size() + source.names.size());
    // The index is one table of entry positions (position + 1; 0 is a free slot), at most half
    // full, probed slot after slot from the name's hash: made with one allocation, where a table
    // of nodes would allocate one per name.
    size_t slotCount = 16;
    // With 100 names here and 60 in the source, 320 slots are needed and the doubling stops at
    // 512. The power of two makes the mask work as a remainder, and the free half makes sure that
    // probing ends.
    while (slotCount < 2 * (names.size() + source.names.size()))
        slotCount *= 2;
    const size_t mask = slotCount - 1;
    std::vector<size_t> slots(slotCount, 0);
    // The slot that holds name, else the free slot where it goes.
    auto slotOf = [&](const std::wstring& name) {
        size_t hash = 1469598103934665603ull;
        for (const wchar_t c : name)
            hash = (hash ^ static_cast<uint32_t>(c)) * 1099511628211ull;
        // The mask keeps only low bits, so the upper half of the hash is mixed into them first.
        size_t slot = (hash ^ (hash >> 32)) & mask;
        while (slots[slot] != 0 && names[slots[slot] - 1] != name)
            slot = (slot + 1) & mask;
        return slot;
    };
    // Only a free slot is filled, so of several entries with the same name the first stays the one
    // to be updated.
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t slot = slotOf(names[i]);
        if (slots[slot] == 0)
            slots[slot] = i + 1;
    }
    for (size_t i = 0; i < source.names.size(); ++i) {
        const std::wstring& name = source.names[i];
        const size_t slot = slotOf(name);
        // An empty source name can overwrite an entry with an empty name but is not appended, just
        // as in Set.
        if (slots[slot] != 0) {
            values[slots[slot] - 1] = source.values[i];
        } else if (!name.empty()) {
            names.push_back(name);
            values.push_back(source.values[i]);
            // After the append the size is the new position + 1, as the table wants it. Entering
            // the name makes a repeat later in the source overwrite this entry instead of adding a
            // second.
            slots[slot] = names.size();
        }
    }
}

// An empty source value neither clears a value here nor adds its name.
void Vars::MergeNonEmpty(const Vars& source)
{
    if (&source == this) {
        const Vars copy(source);
        MergeNonEmpty(copy);
        return;
    }
    for (size_t i = 0; i < source.names.size(); ++i)
        if (!source.values[i].empty())
            Set(source.names[i], source.values[i]);
}

std::wstring Vars::ToText() const
{
    std::wstring text;
    for (size_t i = 0; i < names.size(); ++i) {
        text += names[i];
        text += L' ';
        text += values[i];
        text += L'\n';
    }
    return text;
}

// GetText adds a missing name with an empty value, which Set then fills with the text alone.
int Vars::AppendToValue(const std::wstring& name, const std::wstring& text)
{
    Set(name, GetText(name) + text);
    return 1;
}

// An empty text in the current language counts as missing and the id takes its place. Both
// look-ups go through Get, so they can add empty entries.
std::wstring Vars::GetLabel()
{
    std::wstring label = Get(LanguageCode(), std::wstring());
    if (label.empty())
        label = Get(keys::kId, std::wstring());
    return label;
}

// The ids and the labels are two lists in step: ids 1, 2 with labels Red, Blue turn id 2 into
// Blue. When a list cannot be split, the counts differ or the id is unknown, the id itself comes
// back, so the caller has something to show.
std::wstring Vars::GetLabelById(const std::wstring& id)
{
    if (IsEmpty())
        return id;
    const std::wstring idText = GetText(keys::kId);
    const std::wstring labelText = GetLabel();
    StringArray ids;
    StringArray labels;
    if (!SplitList(idText, L"\r\n", false, ids) || !SplitList(labelText, L"\r\n", false, labels) ||
        ids.size() != labels.size())
        return id;
    const int index = FindInArray(id, ids);
    return index < 0 ? id : labels[static_cast<size_t>(index)];
}

// The way back from GetLabelById: the label's position picks the id, and a label that cannot be
// matched is returned unchanged. For types other than the two combo boxes, label is not used and
// the whole id text is returned.
std::wstring Vars::GetComboId(const std::wstring& type, const std::wstring& label)
{
    if (IsEmpty())
        return label;
    const std::wstring idText = GetText(keys::kId);
    if (type != L"combobox" && type != L"comboboxfit")
        return idText;
    const std::wstring labelText = GetLabel();
    StringArray ids;
    StringArray labels;
    if (!SplitList(idText, L"\r\n", false, ids) || !SplitList(labelText, L"\r\n", false, labels) ||
        ids.size() != labels.size())
        return label;
    const int index = FindInArray(label, labels);
    return index < 0 ? label : ids[static_cast<size_t>(index)];
}

// True means that there was an element to write to, not that every entry got into it.
bool Vars::WriteXml(XmlNode* element) const
{
    if (!element)
        return false;
    // Into a file being written, the entries go as the text they are written as.
    if (XmlTreeWriter::AddTextChildren(element, names, values))
        return true;
    // A failed entry is reported by AddChild; the others are still written.
    for (size_t i = 0; i < names.size(); ++i)
        XmlNode::AddChild(element, names[i], values[i]);
    return true;
}

// Lays the children over what the set already holds: known names get new values, other entries
// stay, and of repeated children the last value wins. For a fresh read, empty the set first.
bool Vars::ReadXml(XmlNode* element)
{
    if (!element)
        return false;
    // Set for every child, with the first index of each exact name kept in a table, so reading a
    // large set costs one look-up per child instead of a scan of every name read so far.
    std::unordered_map<std::wstring, size_t> firstIndex;
    firstIndex.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        firstIndex.emplace(names[i], i);
    for (XmlNode* child = XmlNode::FirstChild(element); child; child = XmlNode::Next(child)) {
        std::wstring name = XmlNode::GetName(child);
        std::wstring value = XmlNode::GetText(child);
        const auto found = firstIndex.find(name);
        if (found != firstIndex.end()) {
            values[found->second] = std::move(value);
        } else if (!name.empty()) {
            // Must come before the push_back calls: the size is still the position that the entry
            // will take, and name has not yet been moved from.
            firstIndex.emplace(name, names.size());
            names.push_back(std::move(name));
            values.push_back(std::move(value));
        }
    }
    return true;
}

// A missing or unreadable file leaves vars as they were; a loaded one is laid over them, as
// ReadXml does not empty the set.
bool Vars::ReadFile(const std::wstring& path, Vars& vars)
{
    if (!FileExists(path))
        return false;
    XmlTree tree;
    if (!tree.Load(path))
        return false;
    vars.ReadXml(tree.root);
    tree.Free();
    return true;
}

// Keeps a reference, so the set must outlive the index.
VarsIndex::VarsIndex(Vars& vars) : m_vars(vars)
{
    Reindex();
}

void VarsIndex::Reindex()
{
    m_exact.clear();
    m_folded.clear();
    // The case-folded table is left unbuilt until Get needs it, so users of IndexOf and Set alone
    // do not pay for it.
    m_foldedBuilt = false;
    m_count = 0;
    m_exact.reserve(m_vars.names.size());
    while (m_count < m_vars.names.size())
        indexEntry(m_count++);
}

void VarsIndex::indexEntry(size_t i)
{
    // emplace keeps an earlier entry of the same name: the first one is found, as by a scan.
    const std::wstring& name = m_vars.names[i];
    m_exact.emplace(name, i);
    if (m_foldedBuilt)
        m_folded.emplace(folded(name), i);
}

// Notices entries added or removed elsewhere by their number alone. Changed values need nothing,
// since the tables hold positions, but after a rename, or a removal balanced by an addition,
// Reindex must be called.
void VarsIndex::follow()
{
    if (m_count != m_vars.names.size())
        Reindex();
}

int VarsIndex::IndexOf(const std::wstring& name)
{
    follow();
    const auto found = m_exact.find(name);
    return found == m_exact.end() ? -1 : static_cast<int>(found->second);
}

std::wstring VarsIndex::Get(const std::wstring& name, const std::wstring& defaultValue)
{
    follow();
    // Built once from the entries counted so far; from then on indexEntry keeps it up to date.
    if (!m_foldedBuilt) {
        m_folded.reserve(m_count);
        for (size_t i = 0; i < m_count; ++i)
            m_folded.emplace(folded(m_vars.names[i]), i);
        m_foldedBuilt = true;
    }
    const auto found = m_folded.find(folded(name));
    if (found != m_folded.end())
        return m_vars.values[found->second];
    if (!name.empty()) {
        roomForOne(m_vars);
        m_vars.names.push_back(name);
        m_vars.values.push_back(defaultValue);
        // Entering the new entry at once keeps m_count equal to the set's size, so the next follow
        // does not rebuild everything.
        indexEntry(m_count++);
    }
    return defaultValue;
}

void VarsIndex::Set(const std::wstring& name, std::wstring value)
{
    follow();
    // The same order of tests as in Vars::Set, so a set filled through the index comes out the
    // same.
    const auto found = m_exact.find(name);
    if (found != m_exact.end()) {
        m_vars.values[found->second] = std::move(value);
        return;
    }
    if (name.empty())
        return;
    roomForOne(m_vars);
    m_vars.names.push_back(name);
    m_vars.values.push_back(std::move(value));
    indexEntry(m_count++);
}

// Drops entries with an empty name and returns the position of the new set, 0 for the first.
int VarsArray::Add(const Vars& vars)
{
    emplace_back();
    Vars::CopyNonEmptyNames(vars, back());
    return static_cast<int>(size()) - 1;
}

// Makes one group node with an item node for each set; an empty array still leaves an empty group.
// A failure partway leaves the items already written in the tree.
bool WriteVarsArrayXml(const std::wstring& group, const std::wstring& item, const VarsArray* array, XmlNode* parent)
{
    if (group.empty() || item.empty() || !array || !parent)
        return false;
    XmlNode* groupNode = XmlNode::AddChildUtf8(parent, WideToUtf8(group).c_str(), nullptr);
    if (!groupNode)
        return false;
    const std::string itemName = WideToUtf8(item);
    for (const Vars& vars : *array) {
        XmlNode* itemNode = XmlNode::AddChildUtf8(groupNode, itemName.c_str(), nullptr);
        if (!itemNode) {
            ShowErrorById(txt::XMLLibraryErrorIn, L"xmlNewChild");
            return false;
        }
        vars.WriteXml(itemNode);
    }
    return true;
}

// Here element is the group node itself. Sets are appended to what the array already holds, and
// children with another name are passed over.
bool ReadVarsArrayXml(const std::wstring& item, VarsArray* array, XmlNode* element)
{
    if (item.empty() || !array || !element)
        return false;
    Vars vars;
    for (XmlNode* child = XmlNode::FirstChild(element); child; child = XmlNode::Next(child)) {
        if (XmlNode::GetName(child) != item)
            continue;
        // One set serves for all items, and ReadXml only adds and overwrites, so without this an
        // item would inherit entries from the one before.
        vars.RemoveAll();
        if (!vars.ReadXml(child))
            return false;
        array->Add(vars);
    }
    return true;
}

// Accepts only 0 to 9, so a sign fails, while an empty text passes.
int IsDigits(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c < L'0' || c > L'9')
            return 0;
    return 1;
}

int CleanListArray(Vars& vars)
{
    for (std::wstring& value : vars.values)
        value = CleanListText(value);
    return 1;
}

std::wstring ReplaceVarsInText(const std::wstring& text, const Vars* vars)
{
    if (!vars || text.find(L'@') == std::wstring::npos)
        return text;
    std::wstring result = text;
    // Entries are applied in order to the text so far, so a value may bring in placeholders for
    // later entries: with a = "@b@" followed by b = "x", "@a@" becomes "x". In the other order
    // "@b@" would remain.
    for (size_t i = 0; i < vars->names.size(); ++i) {
        const std::wstring placeholder = L"@" + vars->names[i] + L"@";
        const std::wstring& value = vars->values[i];
        size_t count = 0;
        for (size_t at = result.find(placeholder); at != std::wstring::npos;
             at = result.find(placeholder, at + placeholder.size()))
            ++count;
        if (count == 0)
            continue;
        // Dividing the room left avoids a product that could overflow: with room for 100
        // characters and 3 placeholders, each may grow by 33 but not by 34. The first test and
        // std::min keep the unsigned subtractions from going below zero.
        if (value.size() > placeholder.size() &&
            (value.size() - placeholder.size()) > (kMaxReplacedText - std::min(result.size(), kMaxReplacedText)) / count) {
            WriteLog(L"WARNING ReplaceVarsInText - the text would pass {} characters: @{}@ and the later placeholders "
                     L"are left in it",
                     static_cast<int>(kMaxReplacedText), vars->names[i]);
            break;
        }
        // Built anew rather than replaced in place, which would move the tail once per placeholder.
        std::wstring replaced;
        replaced.reserve(result.size() + count * value.size());
        size_t from = 0;
        for (size_t at = result.find(placeholder); at != std::wstring::npos;
             at = result.find(placeholder, from)) {
            replaced.append(result, from, at - from);
            replaced += value;
            from = at + placeholder.size();
        }
        replaced.append(result, from, std::wstring::npos);
        result = std::move(replaced);
    }
    return result;
}

// Checks which characters occur and how often, not their order. "-1.5e-3" passes with the digits
// 153, one dot, one exponent and two minuses, the second being the exponent's; an empty text
// passes too.
int IsNumber(const std::wstring& text)
{
    std::wstring digits;
    int dots = 0;
    int exponents = 0;
    int pluses = 0;
    int minuses = 0;
    for (wchar_t c : text) {
        switch (c) {
        case L'.':
            ++dots;
            break;
        case L'e':
        case L'E':
            ++exponents;
            break;
        case L'+':
            ++pluses;
            break;
        case L'-':
            ++minuses;
            break;
        default:
            digits += c;
        }
    }
    return IsDigits(digits) && dots <= 1 && exponents <= 1 && pluses <= 1 && minuses <= 2 ? 1 : 0;
}

// Six significant digits without trailing zeros: 0.5 gives "0.5" and 1000000 gives "1e+06".
std::wstring FormatFloatShort(float value)
{
    return fmt::format(L"{:g}", static_cast<double>(value));
}

// A missing name is stored with six decimals, 0.1 as "0.100000", and the result is read back from
// that text, so a default with finer decimals loses them.
float Vars::GetFloat(const std::wstring& name, float defaultValue)
{
    const std::wstring text = Get(name, fmt::format(L"{:f}", static_cast<double>(defaultValue)));
    return static_cast<float>(ReadLeadingDecimal(text));
}

bool Vars::GetBool(const std::wstring& name, const std::wstring& defaultValue)
{
    return ReadLeadingInt(Get(name, defaultValue)) != 0;
}

// Keeps six significant digits, so 1234567 is stored as "1.23457e+06"; use SetFloatDec where the
// number of decimals matters.
void Vars::SetFloat(const std::wstring& name, float value)
{
    Set(name, fmt::format(L"{:g}", static_cast<double>(value)));
}

void Vars::SetInt(const std::wstring& name, int value)
{
    Set(name, fmt::format(L"{}", value));
}

void Vars::SetFloatDec(const std::wstring& name, float value, int decimals)
{
    // The inner braces take the next argument after the value, so the precision must stay second.
    Set(name, fmt::format(L"{:.{}f}", static_cast<double>(value), PrintfPrecision(decimals)));
}

// Stores the digits that GetBool reads back as a number, where anything but 0 is true.
void Vars::SetBool(const std::wstring& name, bool value) { Set(name, value ? L"1" : L"0"); }
