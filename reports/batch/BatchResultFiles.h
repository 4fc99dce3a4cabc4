#pragma once
// Result shapes of an unattended run for the web consumer: result tables inside the project XML
// ("result" / "row" / "idrow" + "col"), the offer table, the slot-keyed JSON text of a solution
// table's rows, chart addresses and the value formatting they share. The result files "-CALC.json"
// and "-OFFER.json" are typed JSON of their own (FlueResultFile.h, OfferResultFile.h).
//
// The slot-keyed JSON text is valid JSON: keys and values are double-quoted strings with every
// character that JSON requires escaped, in the fixed key order " { id, text, ... } ". Values are the
// texts the tables show (never re-parsed), so a quote or a backslash in a catalogue text cannot
// break the file.

#include <string>
#include <utility>
#include <vector>

class SolarDoc;
class Vars;
class VarsIndex;
class XmlNode;

namespace batch
{

// "%.*f" of the single-precision value with decimals (0..6); '.' as the decimal point.
std::wstring FormatFixed(float value, int decimals);
// "%i".
std::wstring FormatInt(int value);
// Every pair of double quotes replaced by one ("a""b" -> a"b; four quotes -> two).
std::wstring CollapseDoubledQuotes(const std::wstring& text);
// Two catalogue texts of one item joined with ", " (first, then second), each once: a text that the
// other already holds (the extended description repeating the short one) is left out, and an
// empty one adds nothing.
std::wstring JoinCatalogTexts(const std::wstring& first, const std::wstring& second);
// True when every character is 0-9 (also for the empty text).
bool IsDigitsOnly(const std::wstring& text);
// An integer variable: the leading integer of Get(name, "0") (0 when none).
int GetVarInt(Vars& vars, const std::wstring& name);

// Writer of one result table (an element "result"). Any element that cannot be created marks the
// writer failed (the XML layer has reported error 857); later calls then do nothing. ok() says
// whether every element so far was created.
class ResultTable
{
  public:
    // Creates parent/"result"; fails for a null parent.
    explicit ResultTable(XmlNode* parent);
    // Starts a row: "row" with its "idrow" text "%i".
    void BeginRow(int idrow);
    // One "col" in the current row (wide text stored as UTF-8).
    void Col(const std::wstring& text);
    bool ok() const { return m_ok; }
    XmlNode* element() const { return m_result; }

  private:
    XmlNode* m_result = nullptr;
    XmlNode* m_row = nullptr;
    bool m_ok = true;
};

// The JSON text "{ "data": [ ... ] }" of one result file: objects in the order added, each with its
// keys in the order given, separated by " , ".
class JsonResultText
{
  public:
    void AddObject(const std::vector<std::pair<const char*, std::wstring>>& fields);
    // The whole text, UTF-8.
    std::string Text() const;
    int Count() const { return m_count; }

  private:
    std::string m_objects;
    int m_count = 0;
};

// A wide text as a JSON string literal (with its double quotes), UTF-8.
std::string JsonString(const std::wstring& text);

// The offer table "offerList" + suffix under projectElement: an existing one is emptied, else
// created; then "result" with the header row (texts 149, 152, 362, 1439, 375, 67 and "pdf") and one
// row per quote row of sub: its code, description, unit, quantity (as the quote holds it, in full:
// "1234567", "1234.56"), unit price and amount (to the cent) and data sheet. A quote row with an
// empty PRICE gets "0.00" (kept in sub). False when
// an element could not be created. (The quote's JSON file: reports/batch/OfferResultFile.h.)
bool WriteOfferTable(XmlNode* projectElement, SolarDoc& sub, const std::wstring& suffix);

// The month value list of a chart address: "Gen:v;Feb:v;..." with each value fixed 0.
std::wstring ChartValueList(const float values[12]);
// Bar address of a monthly fraction (values already x 100): use is 0 ACS, 1 RIS, 2 PSC.
std::wstring BarAddress(int use, const float months[12], float yearly);
// Area address of one use (energies in kWh): 0 ACS, 1 RIS, 2 PSC.
std::wstring AreaAddress(int use, const float demand[12], const float solar[12]);
// Total area address (energies in kWh).
std::wstring TotalAreaAddress(const float available[12], const float demand[12], const float solar[12]);

// One monthly row of a data table from vars (read as Vars::GetFloat reads, through an index of the
// set): label, yearly value and the twelve monthly values base + "_" + m, each times factor and
// fixed decimals. barAddress (may be null) receives the bar address (kind bACS) on success. False
// when the row could not be completed.
bool AddMonthlyRow(VarsIndex& vars, ResultTable& table, int idrow, const std::wstring& label,
                   const std::wstring& yearlyName, const std::wstring& monthlyBase, float factor, int decimals,
                   std::wstring* barAddress);

} // namespace batch
