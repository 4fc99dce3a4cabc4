// What a person types into a form's cells, in the program's language (Italian here: "12,5" with a
// decimal comma, "1.850,50" with a thousands point): one cell of every kind a form has, each typed
// key by key as the window hands the keys on, then the edit ended. A cell that holds a number reads
// the text whole or refuses it with one sentence naming its row and quoting the text, keeping the
// value it had; a text cell keeps what was typed. Expected values: the typed numbers read by hand.
//
// The form (test units, FormTestSupport.h: length in m, cm, mm): "Altezza" a length in m with two
// decimals (3 m before each case), "Coefficiente" a cell with limits 0 .. 2000 (3), "Persone" a
// plain cell marked as a number (4), "Resistenza" the chimney's RT, which the calculations read as
// a number (0.5), "Nome" a text (Caldaia), "Combustibile" a list with typing, "Note" a memo.

#include "FormTestSupport.h"
#include "ItalianTyping.h"

namespace typed_cells_test
{

using namespace formtest;

const char* const kForm = "<rows/><columns/><cells>"
                          "<cell row=\"1\" col=\"1\" type=\"static\" text=\"Altezza\"/>"
                          "<cell id=\"Q\" row=\"1\" col=\"2\"/>"
                          "<cell row=\"2\" col=\"1\" type=\"static\" text=\"Coefficiente\"/>"
                          "<cell id=\"L\" row=\"2\" col=\"2\" min=\"0\" max=\"2000\"/>"
                          "<cell row=\"3\" col=\"1\" type=\"static\" text=\"Persone\"/>"
                          "<cell id=\"F\" row=\"3\" col=\"2\" format=\"number\"/>"
                          "<cell row=\"4\" col=\"1\" type=\"static\" text=\"Resistenza\"/>"
                          "<cell id=\"RT\" row=\"4\" col=\"2\"/>"
                          "<cell row=\"5\" col=\"1\" type=\"static\" text=\"Nome\"/>"
                          "<cell id=\"NAME\" row=\"5\" col=\"2\"/>"
                          "<cell row=\"6\" col=\"1\" type=\"static\" text=\"Combustibile\"/>"
                          "<cell id=\"FUEL\" row=\"6\" col=\"2\" type=\"comboboxfit\" choices=\"Gas\\nGasolio\"/>"
                          "<cell row=\"7\" col=\"1\" type=\"static\" text=\"Note\"/>"
                          "<cell id=\"NOTE\" row=\"7\" col=\"2\" type=\"memo\"/>"
                          "</cells><definitions>"
                          "<id name=\"Q\" grandezza=\"length\" um=\"m\" ndecimali=\"2\"/>"
                          "</definitions>";

struct Typed {
    const char* name;
    const wchar_t* id;
    const wchar_t* text;
    const wchar_t* shown;   // what the cell shows afterwards
    const wchar_t* written; // what the form writes into the item (internal units for Altezza)
    const wchar_t* refusal; // the sentence said ("" when read)
};

const Typed kTyped[] = {
    // A length in metres: 12.5 m, 1850.5 m; the cell shows its value with two decimals.
    {"LengthDecimalComma", L"Q", L"12,5", L"12.50 m", L"12.5", L""},
    {"LengthThousandsPoint", L"Q", L"1.850,50", L"1850.50 m", L"1850.5", L""},
    {"LengthHexadecimal", L"Q", L"0x3", L"3.00 m", L"3", L"Altezza: «0x3» non è un numero, che si scrive come 12,5"},
    {"LengthEmpty", L"Q", L"", L"3.00 m", L"3", L"Altezza: una cella vuota non è un numero; il valore resta 3.00 m"},
    {"LengthBlank", L"Q", L" ", L"3.00 m", L"3", L"Altezza: una cella vuota non è un numero; il valore resta 3.00 m"},
    {"LengthExponent", L"Q", L"1e308", L"3.00 m", L"3", L"Altezza: «1e308» non è un numero, che si scrive come 12,5"},
    // With its unit: 13.5 cm is 0.135 m; the typed unit stays shown.
    {"LengthInCentimetres", L"Q", L"13,5 cm", L"13.5 cm", L"0.135", L""},
    {"LengthWindowsOwnPoint", L"Q", L"12.5", L"12.50 m", L"12.5", L""},
    {"LengthTwoCommas", L"Q", L"13,5,1", L"3.00 m", L"3", L"Altezza: «13,5,1» non è un numero, che si scrive come 12,5"},
    {"LengthAmbiguousPoint", L"Q", L"1.850", L"3.00 m", L"3",
     L"Altezza: «1.850» può voler dire migliaia o decimali: scrivere 1850 per le migliaia, 1,850 per i decimali"},
    {"LengthInAPowerUnit", L"Q", L"2 kW", L"3.00 m", L"3",
     L"Altezza: «kW» non è un'unità di questa cella, che si scrive in m, cm, mm"},
    {"LengthInNoUnit", L"Q", L"2 furlong", L"3.00 m", L"3",
     L"Altezza: «furlong» non è un'unità di questa cella, che si scrive in m, cm, mm"},

    // A cell with limits.
    {"LimitedDecimalComma", L"L", L"12,5", L"12.5", L"12.5", L""},
    {"LimitedThousandsPoint", L"L", L"1.850,50", L"1850.5", L"1850.5", L""},
    {"LimitedHexadecimal", L"L", L"0x3", L"3", L"3", L"Coefficiente: «0x3» non è un numero, che si scrive come 12,5"},
    {"LimitedEmptied", L"L", L"", L"", L"", L""},
    {"LimitedBlankIsEmptied", L"L", L" ", L"", L"", L""},
    {"LimitedExponent", L"L", L"1e308", L"3", L"3", L"Coefficiente: «1e308» non è un numero, che si scrive come 12,5"},

    // A plain cell marked as a number.
    {"MarkedDecimalComma", L"F", L"12,5", L"12.5", L"12.5", L""},
    {"MarkedThousandsPoint", L"F", L"1.850,50", L"1850.5", L"1850.5", L""},
    {"MarkedHexadecimal", L"F", L"0x3", L"4", L"4", L"Persone: «0x3» non è un numero, che si scrive come 12,5"},
    {"MarkedEmptied", L"F", L"", L"", L"", L""},
    {"MarkedBlankIsEmptied", L"F", L" ", L"", L"", L""},
    {"MarkedExponent", L"F", L"1e308", L"4", L"4", L"Persone: «1e308» non è un numero, che si scrive come 12,5"},
    {"MarkedTooLarge", L"F", L"1.000.000.000.000.000.000.000.000.000.000.000.000.000", L"4", L"4",
     L"Persone: «1.000.000.000.000.000.000.000.000.000.000.000.000.000» è un numero troppo grande"},

    // A value the calculations read as a number for the chimney shown.
    {"ReadAsNumberDecimalComma", L"RT", L"0,25", L"0.25", L"0.25", L""},
    {"ReadAsNumberThousandsPoint", L"RT", L"1.850,50", L"1850.5", L"1850.5", L""},
    {"ReadAsNumberHexadecimal", L"RT", L"0x3", L"0.5", L"0.5",
     L"Resistenza: «0x3» non è un numero, che si scrive come 12,5"},
    {"ReadAsNumberEmptied", L"RT", L"", L"", L"", L""},
    {"ReadAsNumberBlankIsEmptied", L"RT", L" ", L"", L"", L""},
    {"ReadAsNumberExponent", L"RT", L"1e308", L"0.5", L"0.5",
     L"Resistenza: «1e308» non è un numero, che si scrive come 12,5"},

    // Texts: kept as typed.
    {"TextDecimalComma", L"NAME", L"12,5", L"12,5", L"12,5", L""},
    {"TextThousandsPoint", L"NAME", L"1.850,50", L"1.850,50", L"1.850,50", L""},
    {"TextHexadecimal", L"NAME", L"0x3", L"0x3", L"0x3", L""},
    {"TextEmptied", L"NAME", L"", L"", L"", L""},
    {"TextBlank", L"NAME", L" ", L" ", L" ", L""},
    {"TextExponent", L"NAME", L"1e308", L"1e308", L"1e308", L""},
    {"ListDecimalComma", L"FUEL", L"12,5", L"12,5", L"12,5", L""},
    {"ListHexadecimal", L"FUEL", L"0x3", L"0x3", L"0x3", L""},
    {"ListEmptied", L"FUEL", L"", L"", L"", L""},
    {"ListExponent", L"FUEL", L"1e308", L"1e308", L"1e308", L""},
    {"MemoThousandsPoint", L"NOTE", L"1.850,50", L"1.850,50", L"1.850,50", L""},
    {"MemoBlank", L"NOTE", L" ", L" ", L" ", L""},
};

class TypedCell : public FormTest, public ::testing::WithParamInterface<Typed>
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(load(Definition(7, 2, kForm)));
        Vars chimney;
        chimney.Set(L"GROUP", L"PYRX_CHIMNEY");
        chimney.Set(L"Q", L"3");
        chimney.Set(L"L", L"3");
        chimney.Set(L"F", L"4");
        chimney.Set(L"RT", L"0.5");
        chimney.Set(L"NAME", L"Caldaia");
        chimney.Set(L"NOTE", L"-");
        grid.ReadVars(&chimney, L"");
        grid.owner = &owner;
        DefaultHeadlessUi().messages.clear();
    }
    // The text typed into the cell as the window hands it on: the edit starts, each key gives the
    // text so far (the last key of an emptied cell gives ""), then the edit ends with the text.
    void type(GridCell& cell, const std::wstring& text)
    {
        grid.OnGridEditStarted(cell.top, cell.left);
        if (text.empty())
            grid.OnGridTextModified(cell.top, cell.left, L"");
        for (size_t n = 1; n <= text.size(); ++n)
            grid.OnGridTextModified(cell.top, cell.left, text.substr(0, n));
        grid.OnGridEditEnded(cell.top, cell.left, text);
    }

    typingtest::ItalianTyping italian;
};

TEST_P(TypedCell, IsReadAsWrittenOrRefusedKeepingItsValue)
{
    const Typed& c = GetParam();
    GridCell* cell = grid.FindCell(c.id);
    ASSERT_NE(cell, nullptr);
    type(*cell, c.text);
    EXPECT_EQ(grid.Table().Text(cell->top, cell->left), c.shown);
    const std::vector<std::wstring> said = FormFolder::messages();
    if (*c.refusal) {
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], c.refusal);
    } else {
        EXPECT_TRUE(said.empty()) << WideToUtf8(said.front());
    }
    Vars written;
    written.Set(L"GROUP", L"PYRX_CHIMNEY");
    grid.SetVars(&written);
    EXPECT_EQ(written.GetText(c.id), c.written);
    // The last word the item's owner heard of the cell is what the cell holds.
    const auto heard = std::find_if(owner.events.rbegin(), owner.events.rend(),
                                    [&](const RecordingOwner::Event& e) { return e.id == c.id; });
    ASSERT_NE(heard, owner.events.rend());
    EXPECT_EQ(heard->value, cell->value);
}

INSTANTIATE_TEST_SUITE_P(Cells, TypedCell, ::testing::ValuesIn(kTyped),
                         [](const auto& info) { return std::string(info.param.name); });

class TypedCellForm : public TypedCell
{
};

// A refusal the window says once the edit is over: the form hands it over instead of saying it, and
// keeps it for a page left before it was said; an edit read afterwards forgets it.
TEST_F(TypedCellForm, TheWindowSaysTheRefusalAndAPageLeftMeanwhileHearsIt)
{
    std::vector<std::wstring> handed;
    grid.onTypingRefused = [&](const std::wstring& sentence) { handed.push_back(sentence); };
    GridCell& height = *grid.FindCell(L"Q");
    type(height, L"13,5,1");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], L"Altezza: «13,5,1» non è un numero, che si scrive come 12,5");
    EXPECT_TRUE(FormFolder::messages().empty());
    EXPECT_EQ(grid.TakeTypingRefusal(), handed[0]);
    EXPECT_EQ(grid.TakeTypingRefusal(), L""); // handed out once
    type(height, L"0x3");
    type(height, L"13,5");
    EXPECT_EQ(grid.TakeTypingRefusal(), L"");
    EXPECT_FLOAT_EQ(height.definition->value, 13.5f);
}

// A line picked from a length cell's list is the program's own text of the value: "1.850 m" with
// three decimals is 1.85 m, not a point Italian would leave in doubt.
TEST_F(TypedCellForm, ALinePickedFromTheListIsTheValueItShows)
{
    ASSERT_TRUE(load(Definition(1, 2,
                                "<rows/><columns/><cells>"
                                "<cell row=\"1\" col=\"1\" type=\"static\" text=\"Sviluppo\"/>"
                                "<cell id=\"S\" row=\"1\" col=\"2\"/></cells><definitions>"
                                "<id name=\"S\" grandezza=\"length\" um=\"m\" ndecimali=\"3\"/></definitions>")));
    grid.SetFloat(L"S", 2.0f);
    GridCell& developed = *grid.FindCell(L"S");
    grid.OnGridEditStarted(1, 2);
    grid.OnGridEditEnded(1, 2, L"1850 mm"); // typed: 1.85 m, shown in millimetres
    ASSERT_FLOAT_EQ(developed.definition->value, 1.85f);
    grid.OnGridEditStarted(1, 2);
    grid.OnGridEditEnded(1, 2, L"1.850 m"); // the list's first line
    EXPECT_TRUE(FormFolder::messages().empty()) << WideToUtf8(FormFolder::messages().front());
    EXPECT_FLOAT_EQ(developed.definition->value, 1.85f);
    EXPECT_EQ(grid.Table().Text(1, 2), L"1.850 m");
}

// A room's parameter of a simulation is a number or a formula the engine evaluates: a formula typed
// stays as typed; a chimney's height beside it in a plain cell is a number and refuses one.
TEST_F(TypedCellForm, AValueThatMayBeAFormulaKeepsItsFormula)
{
    ASSERT_TRUE(load(Definition(2, 2,
                                "<rows/><columns/><cells>"
                                "<cell id=\"TOVRA_MODEL\" row=\"1\" col=\"1\"/>"
                                "<cell id=\"PARAMETER_UA\" row=\"1\" col=\"2\"/>"
                                "<cell row=\"2\" col=\"1\" type=\"static\" text=\"Ventilazione\"/>"
                                "<cell id=\"VENTILATION_AREA\" row=\"2\" col=\"2\"/></cells>")));
    Vars room;
    room.Set(L"GROUP", L"SIM_COMPONENT");
    room.Set(L"TOVRA_MODEL", L"Room");
    room.Set(L"PARAMETER_UA", L"120");
    grid.ReadVars(&room, L"");
    grid.OnGridEditStarted(1, 2);
    grid.OnGridEditEnded(1, 2, L"UA_BASE*2");
    EXPECT_EQ(grid.GetValue(L"PARAMETER_UA"), L"UA_BASE*2");
    EXPECT_TRUE(FormFolder::messages().empty());
    Vars building;
    building.Set(L"GROUP", L"PYRX_BUILDING");
    grid.ReadVars(&building, L"");
    grid.OnGridEditStarted(2, 2);
    grid.OnGridEditEnded(2, 2, L"UA_BASE*2");
    EXPECT_EQ(FormFolder::messages(),
              std::vector<std::wstring>{L"Ventilazione: «UA_BASE*2» non è un numero, che si scrive come 12,5"});
}

// The owner hears each key of a plain number cell; when the whole text is refused it hears the cell
// back at the value it had, and when it is read, the number as the cell stores it.
TEST_F(TypedCellForm, TheOwnerHearsTheValueTheCellKeeps)
{
    GridCell& limited = *grid.FindCell(L"L");
    type(limited, L"12,5,");
    ASSERT_GE(owner.events.size(), 2u);
    EXPECT_EQ(owner.events[owner.events.size() - 2].value, L"12,5,"); // the last key
    EXPECT_EQ(owner.events.back().code, 1);
    EXPECT_EQ(owner.events.back().value, L"3");
    owner.events.clear();
    type(limited, L"12,5");
    EXPECT_EQ(owner.events.back().code, 1);
    EXPECT_EQ(owner.events.back().value, L"12.5");
    EXPECT_EQ(grid.GetValue(L"L"), L"12.5");
}

// A number from a file is read as files write numbers: a limited cell holding "3,5" or nothing is
// not read as 3 or 0. Empty passes where no value is required; "3,5" is no number.
TEST_F(TypedCellForm, AStoredLimitedValueIsReadWholeAndEmptyIsNoZero)
{
    ASSERT_TRUE(load(Definition(2, 2,
                                "<rows/><columns/><cells>"
                                "<cell row=\"1\" col=\"1\" type=\"static\" text=\"Giri\"/>"
                                "<cell id=\"N\" row=\"1\" col=\"2\" min=\"1\" max=\"5\"/>"
                                "<cell row=\"2\" col=\"1\" type=\"static\" text=\"Passi\"/>"
                                "<cell id=\"P\" row=\"2\" col=\"2\" min=\"1\" max=\"5\" needed=\"true\"/>"
                                "</cells>")));
    struct Stored {
        const wchar_t *n, *p;
        int result;
        const wchar_t* reason;
    } cases[] = {
        {L"", L"2", 1, L""},
        {L"3.5", L"2", 1, L""},
        {L"3,5", L"2", -1, L"il valore 3,5 non è un numero: un numero si scrive con il punto per i decimali e "
                           L"nient'altro dopo"},
        {L"3", L"", -1, L"a value is needed"},
    };
    LanguageStrings()[31905] =
        L"il valore %s non è un numero: un numero si scrive con il punto per i decimali e nient'altro dopo";
    for (const Stored& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::wstring(c.n) + L" / " + c.p));
        grid.FindCell(L"N")->value = c.n;
        grid.Table().SetText(1, 2, c.n);
        grid.FindCell(L"P")->value = c.p;
        grid.Table().SetText(2, 2, c.p);
        Vars written;
        EXPECT_EQ(grid.SetVars(&written), c.result);
        EXPECT_EQ(grid.FirstRefusal().reason, c.reason);
    }
}

// A value an item holds in its file, shown in each kind of cell: a cell that holds a number takes
// it only when it is one number written as files write numbers ('.' before the decimals) and
// finite within 3.4e38. Any other text is not turned into a number (a height "3,5" was shown as
// 3.00 m and stored so when the page was left): the cell shows it as it stands, light red, with a
// tip that quotes it, the form writes it back as it stands and refuses the page, naming the row;
// the person types the number, which is read as typed. A text cell shows any text. (Every other
// cell holds what the chimney of TypedCell holds.)
struct Stored {
    const char* name;
    const wchar_t* id;
    const wchar_t* held;    // the item's value as its file holds it
    const wchar_t* shown;   // what the cell shows
    const wchar_t* written; // what the form writes back
    const wchar_t* refusal; // the clause of the cell's tip and of the page's refusal ("" when read)
};

// The workbook's clauses for a stored value no number (32531) and one no calculation holds (32532).
const std::wstring kNoNumber =
    L"il valore salvato «%» non è un numero (i numeri si salvano con il punto per i decimali): scrivete il valore";
const std::wstring kNotHeld =
    L"il valore salvato «%» non si può calcolare (non è un numero finito entro 3.4e38): scrivete il valore";

std::wstring clause(const std::wstring& form, const std::wstring& held)
{
    std::wstring out = form;
    out.replace(out.find(L'%'), 1, held);
    return out;
}

const Stored kStored[] = {
    // A length in metres (internal m), two decimals.
    {"LengthWithAPoint", L"Q", L"3.5", L"3.50 m", L"3.5", L""},
    {"LengthWithBlanksAround", L"Q", L" 3.5 ", L"3.50 m", L"3.5", L""},
    {"LengthWithAnExponent", L"Q", L"1.25e1", L"12.50 m", L"12.5", L""},
    {"LengthWithADecimalComma", L"Q", L"3,5", L"3,5", L"3,5", L"3,5"},
    {"LengthWithItsUnit", L"Q", L"3 m", L"3 m", L"3 m", L"3 m"},
    {"LengthHexadecimal", L"Q", L"0x3", L"0x3", L"0x3", L"0x3"},
    {"LengthWithLettersAfterIt", L"Q", L"3abc", L"3abc", L"3abc", L"3abc"},
    {"LengthBlank", L"Q", L" ", L" ", L" ", L" "},
    {"LengthBeyondSinglePrecision", L"Q", L"1e39", L"1e39", L"1e39", L"!1e39"},
    {"LengthNotANumber", L"Q", L"nan", L"nan", L"nan", L"!nan"},
    // A plain cell with limits, one marked as a number, one the calculations read as a number.
    {"LimitedWithAPoint", L"L", L"12.5", L"12.5", L"12.5", L""},
    {"LimitedWithADecimalComma", L"L", L"3,5", L"3,5", L"3,5", L"3,5"},
    {"LimitedBlankMayStayEmpty", L"L", L" ", L" ", L" ", L""},
    {"MarkedHexadecimal", L"F", L"0x3", L"0x3", L"0x3", L"0x3"},
    {"MarkedBeyondSinglePrecision", L"F", L"-1e39", L"-1e39", L"-1e39", L"!-1e39"},
    {"ReadAsNumberWithADecimalComma", L"RT", L"0,25", L"0,25", L"0,25", L"0,25"},
    // A text.
    {"TextWithADecimalComma", L"NAME", L"3,5", L"3,5", L"3,5", L""},
};

class StoredCell : public FormTest, public ::testing::WithParamInterface<Stored>
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(load(Definition(7, 2, kForm)));
        LanguageStrings()[32531] = clause(kNoNumber, L"%s");
        LanguageStrings()[32532] = clause(kNotHeld, L"%s");
        chimney.Set(L"GROUP", L"PYRX_CHIMNEY");
        chimney.Set(L"Q", L"3");
        chimney.Set(L"L", L"3");
        chimney.Set(L"F", L"4");
        chimney.Set(L"RT", L"0.5");
        chimney.Set(L"NAME", L"Caldaia");
        chimney.Set(L"NOTE", L"-");
        grid.owner = &owner;
    }
    typingtest::ItalianTyping italian;
    Vars chimney;
};

TEST_P(StoredCell, IsShownAsItStandsAndRefusedUntilANumberIsTyped)
{
    const Stored& c = GetParam();
    const std::wstring held = c.held;
    chimney.Set(c.id, held);
    grid.ReadVars(&chimney, L"");
    GridCell* cell = grid.FindCell(c.id);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(grid.Table().Text(cell->top, cell->left), c.shown);
    const std::wstring refusal = !*c.refusal          ? std::wstring()
                                 : c.refusal[0] == L'!' ? clause(kNotHeld, c.refusal + 1)
                                                        : clause(kNoNumber, c.refusal);
    // Marked as the form is shown, before any check: light red, the clause as its tip.
    const std::optional<GridColour> shownBackground = grid.Table().Style(cell->top, cell->left).background;
    const std::optional<std::wstring> shownTip = grid.Table().Style(cell->top, cell->left).tip;
    Vars written(chimney);
    const int result = grid.SetVars(&written);
    EXPECT_EQ(written.GetText(c.id), c.written);
    if (refusal.empty()) {
        EXPECT_EQ(result, 1) << WideToUtf8(grid.FirstRefusal().reason);
        EXPECT_FALSE(shownBackground.has_value());
        return;
    }
    std::wstring tip = refusal;
    tip[0] = L'I';
    EXPECT_EQ(shownBackground, (GridColour{255, 127, 127}));
    EXPECT_EQ(shownTip, tip);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(grid.FirstRefusal().reason, refusal);
    EXPECT_EQ(grid.FirstRefusal().rowLabel, grid.Table().Text(cell->top, 1));

    // The number typed as Italian writes it is read as typed; the cell is as any other again.
    grid.OnGridEditStarted(cell->top, cell->left);
    grid.OnGridEditEnded(cell->top, cell->left, L"3,5");
    EXPECT_TRUE(FormFolder::messages().empty()) << WideToUtf8(FormFolder::messages().front());
    Vars typed(chimney);
    EXPECT_EQ(grid.SetVars(&typed), 1) << WideToUtf8(grid.FirstRefusal().reason);
    EXPECT_EQ(typed.GetText(c.id), L"3.5");
    EXPECT_NE(grid.Table().Style(cell->top, cell->left).background, (GridColour{255, 127, 127}));
}

INSTANTIATE_TEST_SUITE_P(Values, StoredCell, ::testing::ValuesIn(kStored),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace typed_cells_test
