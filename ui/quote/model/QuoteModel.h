#pragma once
// QuoteModel: the GUI-free side of the quote dialog. It groups the sub-project's quote rows by
// their first level (LEVEL1), lays them out as grid rows (one group row in front of the first row
// of each group), computes every row's list and discounted amounts, takes the edits of the
// quantity, price, discount and text cells and of the group discounts, applies the three cascade
// discounts to the quote total and carries out the row commands (delete, replace, special piece,
// modification, note, insertion). The window only shows what the model lays out.
//
// Every change of a quote row or of a discount marks the owning document modified. Numbers typed
// by the user are read in the program's language (ReadTypedField) or refused whole with a sentence
// naming the field, and a refused text stores nothing; a discount lies within -100 % (a surcharge
// that doubles the price) and 100 %. Amounts are whole cents (core/Money.h), worked out by the
// rule every document of the quote shares (reports/quote/QuoteTotals.h). Rows are removed by
// identity (a mark written into the row itself), so insertions in between never shift a
// removal onto another row.

#include "core/Money.h"
#include "core/Vars.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SolarDoc;

namespace quote
{
struct CarriedEdits;
}

namespace quoteui
{

// Grid columns after the row-header column 0.
constexpr int kColumnCount = 11;
constexpr int kColCode = 1, kColManufacturer = 2, kColDesc = 3, kColEmpty = 4, kColPriceList = 5, kColUm = 6,
              kColQty = 7, kColPrice = 8, kColListAmount = 9, kColDiscount = 10, kColAmount = 11;
// Language text ids of the column headers, index = column (column 0 has none).
extern const std::array<int, kColumnCount + 1> kHeaderTextIds;

// Row-header colours (0xRRGGBB).
constexpr uint32_t kColourGroup = 0x0080E0;    // group rows and plain item rows
constexpr uint32_t kColourManual = 0xB900B9;   // ORIGIN_PREV MANUAL
constexpr uint32_t kColourModify = 0x004040;   // MODIFY_ROW MODIFY
constexpr uint32_t kColourSpecial = 0x008040;  // MODIFY_ROW SPECIAL
constexpr uint32_t kColourPlant = 0x00FFFF;    // ORIGIN_SUB_PREV PLANT
constexpr uint32_t kColourDiscount = 0xABEF00; // a discount that is not 0
constexpr uint32_t kColourLocked = 0xE0E0E0;   // locked cells of item rows

struct QuoteGroup {
    std::wstring name;  // the rows' LEVEL1, which groups them
    std::wstring shown; // the group's name in the program's language (LEVEL1.ENG in English)
    money::Cents listTotal = 0;
    money::Cents discountedTotal = 0;
    // The discount the group shows and prints, in percent (negative: a surcharge): the one each of
    // its rows is billed with when they all share it, else the share of the list total its rows'
    // discounts take off, to two decimals.
    double discount = 0;
    money::Decimal percent;
    // Whether every row of the group is billed with the same discount (sharedDiscount).
    bool shared = true;
    money::Decimal sharedDiscount;
    bool open = false;
    std::wstring notes;
    std::wstring origin;
};

// One grid row as the window shows it (grid row number = index in Rows() + 1; row 0 is the header).
struct QuoteGridRow {
    bool isGroup = false;
    int group = -1;      // group rows: the group index
    int quoteIndex = -1; // item rows: the index in the sub-project's quote rows at the last filling
    std::array<std::wstring, kColumnCount + 1> cells;
    uint32_t headerColour = kColourGroup;
    std::wstring tip;          // the note shown as the tip of column 0 ("!" in the cell)
    int qtyDecimals = 0;       // item rows
    bool unknownPrice = false; // item rows the price list gives no price for (priced 0)
    bool quantityFailed = false; // item rows whose quantity the quote could not compute (QTY_ERROR)
    // Item rows whose QTY or PRICE is not a number as the project file writes one ("2,5"): shown
    // as it stands and billed nothing (QuoteModel::StoredRefusal names it).
    bool quantityRefused = false;
    bool priceRefused = false;
};

// The results of a totals refresh.
struct QuoteTotals {
    money::Cents listTotal = 0; // S: the sum of the rows' discounted amounts
    money::Cents total = 0;     // after the three cascade discounts
    money::Cents dibaPrice = 0; // OFFERTOT_DIBA
    double diffPercent = 0;
    std::wstring text;             // the totals text
    std::array<bool, 3> refused{}; // a discount field whose text is refused
    std::wstring refusal;          // why, field by field (one line each), and the discount kept
    // False while a discount the quote holds lies outside -100 to 100 % (StoredRefusal): the total
    // is then no figure to show or bill.
    bool billable = true;
};

// What an edit did.
enum class EditResult { Ignored, Stored, Refused };

class QuoteModel
{
  public:
    // sub is borrowed; it must outlive the model.
    explicit QuoteModel(SolarDoc& sub);

    SolarDoc& Sub() { return m_sub; }

    // Recomputes the groups from the quote rows; keep = each group keeps its open flag by position.
    void BuildLevelGroups(bool keep);
    // Rebuilds the grid rows (and the groups) from the quote rows, writes QTY_NDEC, QTY, TPRICE,
    // TPRICE_VAR and PREV_INDEX_ROW into the rows, and clears the sub-project's quote-out-of-date
    // flag. keep as BuildLevelGroups. A row whose QTY or PRICE is not a number as the project file
    // writes one ("2,5") keeps its text, shown as it stands, and is billed nothing until it is
    // corrected: StoredRefusal names it.
    void Fill(bool keep);

    const std::vector<QuoteGroup>& Groups() const { return m_groups; }
    const std::vector<QuoteGridRow>& Rows() const { return m_rows; }
    int GridRowCount() const { return static_cast<int>(m_rows.size()); }
    // The quote row shown in grid row r (1-based), or null for a group row or a row beyond the grid.
    Vars* FindRowVars(int gridRow);
    // Whether grid row r is shown (item rows follow the nearest group row above them).
    bool IsRowShown(int gridRow) const;
    // The grid row of group g (1-based), 0 when none.
    int GroupGridRow(int group) const;
    // Rows of the quote without a usable price (listed priced 0).
    int UnknownPriceCount() const { return m_unknownPrices; }
    // What the user must know of the quote shown, in the program's language: the parts whose
    // quantity could not be computed (with why) and the parts without a price, each named; empty
    // when there are none. Made by Fill.
    std::wstring FindingsText() const;

    // Opens a closed group and closes an open one. False for an unknown group.
    bool ToggleGroup(int group);

    // An edit of the item cell of field (QTY, PRICE, DISCOUNT, CODE, MANUFACTURER, DESC) in grid
    // row r. Numbers are read by ReadTypedField (a DISCOUNT within -100 to 100 %); a refused one
    // leaves the row as it was and its sentence in Refusal(), and so does a quantity or price whose
    // amount would pass money::kMaxCents (refused as a number too large). A quantity is stored with
    // the decimals it was typed with, a price to the cent, a discount as typed. A stored number
    // recomputes TPRICE and TPRICE_VAR, the row's cells 9 and 11 and its group's totals.
    EditResult EditItemCell(int gridRow, const std::wstring& field, const std::wstring& value);
    // An edit of the discount cell of group g (within -100 to 100 %, else refused as an item cell's):
    // every row of the group gets the discount and its discounted amount, the group its totals.
    // Returns the grid rows whose discount cell changed through changedRows.
    EditResult EditGroupDiscount(int group, const std::wstring& value, std::vector<int>* changedRows = nullptr);

    // The totals from the rows' discounted amounts and the three discount texts (DISC1..3 in
    // percent, read by ReadTypedField; an empty text counts as 0). A refused text is marked in
    // refused and said in refusal; its discount goes back to what it was when the edit began, so
    // the quote is never billed with a part of a text on its way ("15" while "150" is typed). An
    // edit begins with BeginDiscountEdit and with every text that does not go on from the field's
    // last one (the field emptied or typed over, a key taken back). Writes TP_LIST,
    // TOTAL, DISC1..3 and, when the quote exceeds the bill of materials by more than 1,
    // OFFERDIFF_DIBA and OFFERDIFF_DIBA_PERC.
    QuoteTotals UpdateTotals(const std::array<std::wstring, 3>& discountTexts);
    // The three stored discounts as the fields show them at opening ("0.0" when missing); one stored
    // with more than two decimals (a file edited by hand) as it is billed, rounded to two.
    std::array<std::wstring, 3> StoredDiscounts();
    // The user starts editing cascade discount field (0..2): what it holds now is what a refused
    // text leaves the quote with.
    void BeginDiscountEdit(int field);
    // Why the last cell edit was refused, naming its field; empty after a stored edit or a filling.
    const std::wstring& Refusal() const { return m_refusal; }
    // The first figure the quote holds now that it cannot bill (a project file edited by hand): a
    // row's quantity or price not written as the project file writes numbers, or a discount outside
    // -100 to 100 %, as quote::StoredFigureRefusal names it; empty when there is none. No offer or
    // sheet is written while it is not empty.
    std::wstring StoredRefusal() const;
    // The red lines under the grid: totalsRefusal (UpdateTotals' refusal), the last cell edit's
    // refusal and StoredRefusal, each once; the stored one stays until its field is corrected.
    std::wstring ShownRefusal(const std::wstring& totalsRefusal) const;

    // --- row commands (the caller refills the grid afterwards) ---
    // Removes the quote rows shown in the given grid rows (group rows and rows beyond the grid are
    // skipped). Returns how many were removed.
    int DeleteRows(const std::vector<int>& gridRows);
    // Marks the quote rows shown in gridRows as the rows a catalogue replacement will take the
    // place of; returns copies of them in selection order.
    VarsArray BeginReplace(const std::vector<int>& gridRows);
    // Ends a replacement: with confirmed the marked rows are removed, else the marks are cleared.
    int EndReplace(bool confirmed);
    // Makes the row of grid row r a special piece (special) or opens it for modification. False
    // when r shows no quote row.
    bool SetSpecialPiece(int gridRow, bool special);
    // Stores the note of the row of grid row r. False when r shows no quote row.
    bool SetNote(int gridRow, const std::wstring& note);
    // Inserts a row at the end of its LEVEL1 group, or in front of the first group whose name
    // sorts after it, or at the end. Returns 1.
    int InsertOfferRow(const Vars& row);

    // The print rows of the offer: one per group, in group order (the sub-project's second array).
    void BuildPrintRows();

    // Marks the owning document modified (when the sub-project has one).
    void MarkModified();
    // The group rows' list and discounted totals (and so their discounts) from the amounts their
    // rows now hold; every stored cell edit calls it, so the groups never show stale sums.
    void RefreshGroupRows();

  private:
    SolarDoc& m_sub;
    std::vector<QuoteGroup> m_groups;
    std::vector<QuoteGridRow> m_rows;
    int m_unknownPrices = 0;
    std::vector<std::wstring> m_unpricedParts;
    std::vector<std::wstring> m_failedParts;
    std::wstring m_refusal;
    std::array<std::optional<std::wstring>, 3> m_discountBeforeEdit;
    std::array<std::optional<std::wstring>, 3> m_lastDiscountText;
};

// A price-list text of row in the program's language: its column "<name>.<language>" (UM.ENG,
// LEVEL1.ENG) where the row holds a non-empty one, else the column name itself (Italian, the
// catalogue's own language). Read without adding anything to the row.
std::wstring InProgramLanguage(const Vars& row, const std::wstring& name);

// A number typed into the window's field that label names as the user reads it ("Sconto 1 %", the
// discount of a row or a group), read whole in the program's language (core/TypedNumber.h); with
// discount, it must lie within -100 to 100 % (quote::kLeastDiscount .. kGreatestDiscount; below 0 a
// surcharge) and have at most two decimals (quote::kDiscountDecimals: "7,77" is billed as typed,
// "7,777" is refused rather than billed as a figure nobody typed). True with value; false with the sentence that refuses it in refusal, naming the field
// and the text.
bool ReadTypedField(const std::wstring& label, const std::wstring& text, bool discount, double& value,
                    std::wstring& refusal);
// Decimals of a quantity written in the C form: the digits after its last '.' (none without one).
int CountDecimals(const std::wstring& text);
// The identity of a generated quote row (level, name, code) used to carry the user's changes
// over a regeneration.
std::wstring QuoteRowKey(Vars& row);

// Regenerates the quote rows with generate (the quote generation of the design) and carries over
// what the user did to the generated rows (reports/quote/QuoteRegeneration.h): a special piece or a
// modified row, a note or a discount goes onto the row made again for the same item, with the
// design's quantity; one whose item the design no longer holds is not billed. Rows added by hand
// are kept by the generation itself. carried (may be null) receives what was kept and what went.
// Nothing is carried over when generate returns false with the rows unchanged (incomplete run).
bool RegenerateKeepingEdits(SolarDoc& sub, const std::function<bool(SolarDoc&, bool& completed)>& generate,
                            quote::CarriedEdits* carried = nullptr);

// Escapes '\', '{' and '}' for a text written inside an RTF group.
std::wstring RtfEscapeText(const std::wstring& text);

} // namespace quoteui
