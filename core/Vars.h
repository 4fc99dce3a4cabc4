#pragma once
// Vars: the named-value set of the whole system (catalogue items, settings, project and object
// variables, calculation inputs and results, quote rows, grid bindings).
//
// Every value is text; numbers are stored with '.' as the decimal point. The set crosses into the
// calculation library by pointer, so its layout (names, values, found) is part of that boundary:
// never add, remove or reorder fields, and never add a virtual function.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class XmlNode;

class Vars
{
  public:
    // Variable names in insertion order; names keep their case and may repeat.
    std::vector<std::wstring> names;
    // values[i] belongs to names[i]; both arrays always have the same length.
    std::vector<std::wstring> values;
    // Written only by the calculation library's own look-ups (1 found, 0 not found).
    int32_t found = 0;

    Vars() = default;
    // An exact copy, entries with empty names included.
    Vars(const Vars& source);
    // Takes over source's entries exactly (source is left empty).
    Vars(Vars&& source) noexcept;
    // Assignment is CopyNonEmptyNames: entries whose name is empty are dropped.
    Vars& operator=(const Vars& source);
    // The same rule when assigning from a temporary.
    Vars& operator=(Vars&& source) noexcept;
    ~Vars() = default;

    // Exact copy of source (entries with empty names included). Always true.
    bool Assign(const Vars& source);
    // Takes over source's entries exactly (entries with empty names included); source is left
    // empty. Always true.
    bool Assign(Vars&& source);
    // target emptied, then every entry of source whose name is not empty appended in order,
    // without any search (duplicates kept). source and target may be the same set.
    static void CopyNonEmptyNames(const Vars& source, Vars& target);
    // This set becomes a copy of source with every name prefixed. Always true.
    bool AssignWithPrefix(const std::wstring& prefix, const Vars& source);

    // The first entry whose name equals name exactly gets value; when there is none, (name, value)
    // is appended unless name is empty.
    void Set(const std::wstring& name, const std::wstring& value);
    // The same, taking the texts over.
    void Set(std::wstring&& name, std::wstring&& value);
    // The value of the first entry whose name equals name ignoring case. When there is none,
    // (name, defaultValue) is appended (unless name is empty) and defaultValue returned.
    std::wstring Get(const std::wstring& name, const std::wstring& defaultValue);
    // Typed access. GetFloat: Get with the default written "%f", read as a number (C conventions).
    float GetFloat(const std::wstring& name, float defaultValue);
    // GetBool: Get with defaultValue, read as an integer; true when it is not 0.
    bool GetBool(const std::wstring& name, const std::wstring& defaultValue);
    // Set with the value written "%g" (SetFloat), "%i" (SetInt), "1" or "0" (SetBool).
    void SetFloat(const std::wstring& name, float value);
    void SetInt(const std::wstring& name, int value);
    void SetBool(const std::wstring& name, bool value);
    // Set with the value written "%.*f" with that many decimals ('.' as decimal point).
    void SetFloatDec(const std::wstring& name, float value, int decimals);
    // Get with an empty default (so a missing name is appended with an empty value).
    std::wstring GetText(const std::wstring& name);
    // The value of name + "." + LanguageCode() when that entry exists (exact name), else of name;
    // read through Get, so a missing name is appended with an empty value.
    std::wstring GetLocalized(const std::wstring& name);
    // Removes the first entry whose name equals name exactly; nothing when absent.
    void Remove(const std::wstring& name);
    void RemoveAll();
    // True when an entry with exactly this name exists.
    bool Contains(const std::wstring& name) const;
    // Index of the first entry with exactly this name, -1 when none.
    int IndexOf(const std::wstring& name) const;
    // Index of the first entry whose name equals name ignoring case (the entry Get reads), -1 when
    // none.
    int IndexOfNoCase(const std::wstring& name) const;
    // The value Get reads for name, without adding the name when it is missing (null then).
    const std::wstring* FindNoCase(const std::wstring& name) const;
    // Set(name, value) for every entry of source, in order.
    void Merge(const Vars& source);
    // As Merge, skipping entries of source whose value is empty.
    void MergeNonEmpty(const Vars& source);
    // "name value\n" for every entry in order; "" for an empty set.
    std::wstring ToText() const;
    // Appends text to the value of name (read with GetText, stored with Set). Returns 1.
    int AppendToValue(const std::wstring& name, const std::wstring& text);
    int Count() const { return static_cast<int>(names.size()); }
    bool IsEmpty() const { return names.empty(); }

    // Choice lists: the entry "ID" holds the identifiers and the entry named by a language code
    // ("ITA") the labels, both as "\r\n"-separated lists that correspond by position.
    // The label list of the current language (Get of LanguageCode()); the "ID" list when empty.
    std::wstring GetLabel();
    // The label of identifier id; id itself when the set is empty, the lists do not match in
    // length or id is not among the identifiers.
    std::wstring GetLabelById(const std::wstring& id);
    // The identifier of label for a cell of type "combobox" or "comboboxfit" (GridCell::Type;
    // label itself when the set is empty, the lists do not match or label is unknown); for any
    // other cell type the whole "ID" text.
    std::wstring GetComboId(const std::wstring& cellType, const std::wstring& label);

    // One child element per entry under element (name = variable name, text = value). An entry
    // whose element cannot be created is reported (error 857) and skipped. False only for a null
    // element.
    bool WriteXml(XmlNode* element) const;
    // Set(child name, child text) for every child node of element in document order. False for a
    // null element.
    bool ReadXml(XmlNode* element);

    // Loads the XML file at path and sets the children of its root into vars (any root name).
    // False when the file does not exist or cannot be loaded.
    static bool ReadFile(const std::wstring& path, Vars& vars);

    // Reads the solar solver's result table ("<base>.out": one row per line, fields separated by
    // runs of blanks, field 0 the row name, up to 22 values) into this set, which is emptied
    // first. Every value is stored under row name + column: "Y" for field 1 when yearly, else the
    // letter with code k + 63 (yearly) or k + 64 (not yearly) for field k, so the months are 'A'
    // to 'L'. Derived values: rows "Ib-..." only give "IbMax" (their largest value); rows
    // beginning "QS"/"Qs" also give row + "R" + column = value / scale when scale > 0; row "Qs"
    // gives the fuel figures "Metano", "Gasolio", "GPL", "Elettr" + column; rows beginning
    // "QS"/"Qs" and holding "Mx"/"Max" give the non-negative differences "Qe..." to an earlier
    // row; finally "QeY", "QeacsY", "QerisY", "QepscY" (sums of the twelve months) and "IbMax".
    // False, with the set unchanged, when the file cannot be read.
    bool LoadResultTable(const std::wstring& path, float scale, bool yearly);
};

// A name index over one set, for work that reads and writes a large set many times (the twelve
// months of an engine's results, their balances): Get, Set and IndexOf give exactly what the set's
// own functions give (first entry of a name, exact or ignoring case; new entries appended) at the
// cost of one hash look-up instead of a scan of every name.
// The index follows what is done through it. When the set's entry count changed otherwise (an
// entry appended or removed directly or through the set), it is rebuilt before the next look-up;
// an entry renamed in place is not noticed: call Reindex() after renaming.
class VarsIndex
{
  public:
    explicit VarsIndex(Vars& vars);
    VarsIndex(const VarsIndex&) = delete;
    VarsIndex& operator=(const VarsIndex&) = delete;

    // Builds the index again from the set's names.
    void Reindex();
    // Vars::IndexOf: the first entry with exactly this name, -1 when none.
    int IndexOf(const std::wstring& name);
    // Vars::Get: the value of the first entry whose name equals name ignoring case; when there is
    // none, (name, defaultValue) is appended (unless name is empty) and defaultValue returned.
    std::wstring Get(const std::wstring& name, const std::wstring& defaultValue);
    // Vars::Set: the first entry with exactly this name gets value, else (name, value) is appended
    // unless name is empty.
    void Set(const std::wstring& name, std::wstring value);

  private:
    void follow();
    void indexEntry(size_t i);

    Vars& m_vars;
    size_t m_count = 0;                                // entries indexed
    std::unordered_map<std::wstring, size_t> m_exact;  // name -> first entry
    std::unordered_map<std::wstring, size_t> m_folded; // name, each character towlower'ed -> first entry
    bool m_foldedBuilt = false;                        // m_folded is made at the first Get
};

// An array of sets. Add is the array's append: it stores a copy without the entries whose name is
// empty (the set's assignment), as every array of sets in the program does.
class VarsArray : public std::vector<Vars>
{
  public:
    using std::vector<Vars>::vector;
    // Appends a copy of vars with entries of empty name dropped; returns its index.
    int Add(const Vars& vars);
};

// Adds under parent one element named group, holding one element named item per set of array,
// each filled by Vars::WriteXml. False when group or item is empty, array or parent is null, or an
// element cannot be created (error 857 reported).
bool WriteVarsArrayXml(const std::wstring& group, const std::wstring& item, const VarsArray* array, XmlNode* parent);
// Appends to array (not emptied first) one set per direct child of element named item (exact),
// read by Vars::ReadXml. False when item is empty, array or element is null, or a child fails to
// read (the sets appended so far stay).
bool ReadVarsArrayXml(const std::wstring& item, VarsArray* array, XmlNode* element);

// Texts filled from a set.
// Every value of vars replaced by CleanListText of itself. Returns 1.
int CleanListArray(Vars& vars);
// Every "@name@" of a variable of vars replaced by its value, variable by variable in order (a
// value holding the placeholder of a later variable is replaced again). Unchanged when text holds
// no '@' or vars is null. Values that name each other could double the text with every variable:
// a replacement that would make the text longer than kMaxReplacedText characters is not made (the
// text keeps that placeholder and any later ones) and a WARNING line is logged.
constexpr size_t kMaxReplacedText = 1u << 20;
std::wstring ReplaceVarsInText(const std::wstring& text, const Vars* vars);

// 1 when text, without its '.', '-', '+', 'e' and 'E', is all digits and it holds at most one '.',
// at most one 'e'/'E' together, at most one '+' and at most two '-'; otherwise 0. Positions are not
// checked: "1e-5", "-2.5", "1-2" and "" pass; "1.2.3" and " 1" fail.
int IsNumber(const std::wstring& text);
// 1 when every character is '0'..'9' (also for the empty text), else 0.
int IsDigits(const std::wstring& text);
// The value formatted with "%g" (C conventions: '.' as decimal point).
std::wstring FormatFloatShort(float value);
