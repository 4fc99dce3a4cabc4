// Writing a form into a variable set with its checks: limits of variable definitions (numbers
// and formulas), limits of cells, required cells, colours, tips and the result.
//
// Expected tips: text 1241 is "Allowed from %s to %s" here; a definition's bound is the limit in
// its unit written with the report number format (2 decimals from 10 to 99, 1 from 100 to 999),
// one blank and the unit; a cell's bound is its attribute text and one blank; text 1243 "(none)"
// stands for a bound that is not set.

#include "FormTestSupport.h"
#include "LanguageTexts.h"

using namespace formtest;

namespace
{

const GridColour kLightRed{255, 127, 127};   // (1, 0.5, 0.5) x 255, truncated
const GridColour kLightYellow{255, 255, 63}; // (1, 1, 0.25) x 255, truncated

struct LimitCase {
    const char* name;
    const char* limits; // attributes of the definition (unit cm)
    const wchar_t* typed;
    int result;
    std::optional<GridColour> colour;
    const wchar_t* tip;
    const wchar_t* metres; // the value written into the set, internal units
};

class DefinitionLimits : public FormTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(DefinitionLimits, ColourTipAndResult)
{
    const LimitCase& c = GetParam();
    ASSERT_TRUE(load(Definition(2, 2,
                                std::string("<rows/><columns/><cells><cell id=\"L\" row=\"1\" col=\"1\"/></cells>"
                                            "<definitions><id name=\"L\" grandezza=\"length\" um=\"cm\" "
                                            "ndecimali=\"0\" ") +
                                    c.limits + "/></definitions>")));
    grid.OnGridEditStarted(1, 1);
    grid.OnGridEditEnded(1, 1, c.typed);
    Vars out;
    EXPECT_EQ(grid.SetVars(&out), c.result);
    EXPECT_EQ(style(1, 1).background, c.colour);
    EXPECT_EQ(style(1, 1).tip.value_or(L"<none>"), c.tip);
    EXPECT_EQ(out.GetText(L"L"), c.metres); // every named cell is written, whatever its checks give
}

const LimitCase kLimits[] = {
    {"InsideEverything", "min=\"10\" max=\"100\" minwarning=\"20\" maxwarning=\"80\"", L"50 cm", 1, std::nullopt, L"",
     L"0.5"},
    {"EqualToMaxPasses", "min=\"10\" max=\"100\"", L"100 cm", 1, std::nullopt, L"", L"1"},
    {"EqualToMinPasses", "min=\"10\" max=\"100\"", L"10 cm", 1, std::nullopt, L"", L"0.1"},
    {"JustBelowMinIsAnError", "min=\"10\" max=\"100\"", L"9 cm", -1, kLightRed, L"Allowed from 10.00 cm to 100.0 cm",
     L"0.09"},
    {"AboveAMinAloneIsAllowed", "min=\"10\"", L"5000 cm", 1, std::nullopt, L"", L"50"},
    {"EqualToMinWarningPasses", "min=\"10\" minwarning=\"20\"", L"20 cm", 1, std::nullopt, L"", L"0.2"},
    {"BelowMinIsAnError", "min=\"10\" max=\"100\"", L"5 cm", -1, kLightRed, L"Allowed from 10.00 cm to 100.0 cm",
     L"0.05"},
    {"AboveMaxWarningIsAWarning", "min=\"10\" max=\"100\" minwarning=\"20\" maxwarning=\"80\"", L"90 cm", 0,
     kLightYellow, L"Allowed from 20.00 cm to 80.00 cm", L"0.9"},
    {"MissingBoundIsNamed", "min=\"10\"", L"5 cm", -1, kLightRed, L"Allowed from 10.00 cm to (none)", L"0.05"},
    {"TypedInAnotherUnit", "max=\"100\"", L"2 m", -1, kLightRed, L"Allowed from (none) to 100.0 cm", L"2"},
};
INSTANTIATE_TEST_SUITE_P(Rows, DefinitionLimits, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

// The physical ranges of the calculations (core/PhysicalRanges.h) hold for a value typed into a
// cell as for a project run: a value the form's own limits let pass is still an error when no
// item of its kind can have it (the item's kind is its GROUP, a duct's section its SHAPE_INT). The
// cell's tip says why in the program's language (the shipped Italian texts), the cell being the
// row the designer reads.
struct PhysicalCase {
    const char* name;
    const wchar_t* group;
    const wchar_t* shape; // SHAPE_INT of the item
    int row;              // 1: ALTEZZA (a length in m, the form allows 0 to 50), 2: DIAM_INT, 3: PORT_FUMI_MIN
    const wchar_t* typed;
    int result;
    const wchar_t* tip;
    // The value comes with the item's variables (a project's file) rather than typed: what is no
    // number a person types is refused as it is typed (TypedCellsTest.cpp), what a file holds here,
    // where the cell shows it as it stands and its tip says it is a stored value to type again.
    bool fromFile = false;
};

class PhysicalRanges : public FormTest, public ::testing::WithParamInterface<PhysicalCase>
{
};

TEST_P(PhysicalRanges, CellOfAnImpossibleValueIsAnError)
{
    const PhysicalCase& c = GetParam();
    testsupport::ShippedLanguageTexts texts(testsupport::ShippedLanguageTexts::Italian);
    ASSERT_TRUE(load(Definition(3, 1,
                                "<rows/><columns/><cells><cell id=\"ALTEZZA\" row=\"1\" col=\"1\"/>"
                                "<cell id=\"DIAM_INT\" row=\"2\" col=\"1\"/><cell id=\"PORT_FUMI_MIN\" row=\"3\" "
                                "col=\"1\"/></cells><definitions><id name=\"ALTEZZA\" grandezza=\"length\" um=\"m\" "
                                "ndecimali=\"2\" min=\"0\" max=\"50\"/></definitions>")));
    Vars item;
    item.Set(L"GROUP", c.group);
    item.Set(L"SHAPE_INT", c.shape);
    item.Set(L"ALTEZZA", L"3");
    item.Set(L"DIAM_INT", L"0.08");
    item.Set(L"PORT_FUMI_MIN", L"0.00223");
    if (c.fromFile)
        item.Set(c.row == 3 ? L"PORT_FUMI_MIN" : L"DIAM_INT", c.typed);
    grid.ReadVars(&item, L"");
    if (!c.fromFile) {
        grid.OnGridEditStarted(c.row, 1);
        grid.OnGridEditEnded(c.row, 1, c.typed);
    }
    EXPECT_EQ(grid.SetVars(&item), c.result);
    EXPECT_EQ(style(c.row, 1).background, c.result == -1 ? std::optional<GridColour>(kLightRed) : std::nullopt);
    EXPECT_EQ(style(c.row, 1).tip.value_or(L""), c.tip);
}

const PhysicalCase kPhysical[] = {
    {"ChimneyOfNoHeight", L"PYRX_CHIMNEY", L"CIRC", 1, L"0 m", -1,
     L"Il valore 0 m è fuori dal suo intervallo: da 0.01 a 500 m"},
    {"LevelConnectingPipe", L"PYRX_CONN_PIPE", L"CIRC", 1, L"0 m", 1, L""},
    {"ChimneyOfThreeMetres", L"PYRX_CHIMNEY", L"CIRC", 1, L"3 m", 1, L""},
    {"RoundDuctWithoutDiameter", L"PYRX_CHIMNEY", L"CIRC", 2, L"0", -1,
     L"Il valore 0 m è fuori dal suo intervallo: oltre 0 m, fino a 10 m"},
    {"RectangularDuctHasNoDiameter", L"PYRX_CHIMNEY", L"RECT", 2, L"0", 1, L""},
    {"ApplianceWithoutFlueGas", L"PYRX_BOILER", L"", 3, L"0", -1,
     L"Il valore 0 kg/s è fuori dal suo intervallo: oltre 0 kg/s, fino a 1000 kg/s"},
    {"NoNumberAFloatCanHold", L"PYRX_BOILER", L"", 3, L"1e39", -1,
     L"Il valore salvato «1e39» non si può calcolare (non è un numero finito entro 3.4e38): scrivete il valore",
     true},
    {"HexadecimalFlow", L"PYRX_BOILER", L"", 3, L"0x3", -1,
     L"Il valore salvato «0x3» non è un numero (i numeri si salvano con il punto per i decimali): scrivete il "
     L"valore",
     true},
};
INSTANTIATE_TEST_SUITE_P(Rows, PhysicalRanges, ::testing::ValuesIn(kPhysical),
                         [](const auto& info) { return std::string(info.param.name); });

class Validation : public FormTest
{
};

// The first value a check refuses is named by its row as the form shows it: the text to the left
// of its cell (the nearest one when a row holds several), and why in the program's language; a
// later check that refuses nothing names nothing.
TEST_F(Validation, FirstRefusalNamesItsRowsLabel)
{
    testsupport::ShippedLanguageTexts texts(testsupport::ShippedLanguageTexts::Italian);
    ASSERT_TRUE(load(Definition(3, 3,
                                "<rows/><columns/><cells>"
                                "<cell row=\"1\" col=\"1\" type=\"static\" text=\"Camino\"/>"
                                "<cell row=\"1\" col=\"2\" type=\"static\" text=\"Altezza\"/>"
                                "<cell id=\"ALTEZZA\" row=\"1\" col=\"3\"/>"
                                "<cell row=\"2\" col=\"2\" type=\"static\" text=\"Giri\"/>"
                                "<cell id=\"N\" row=\"2\" col=\"3\" min=\"1\" max=\"5\"/>"
                                "<cell row=\"3\" col=\"2\" type=\"static\" text=\"Nome\"/>"
                                "<cell id=\"REQ\" row=\"3\" col=\"3\" needed=\"true\"/>"
                                "</cells>")));
    Vars item;
    item.Set(L"GROUP", L"PYRX_CHIMNEY");
    grid.SetValue(L"ALTEZZA", L"3");
    grid.SetValue(L"N", L"7");
    Vars out(item);
    EXPECT_EQ(grid.SetVars(&out), -1);
    // The row of 7 comes first; the empty name after it is refused too, but not named.
    EXPECT_EQ(grid.FirstRefusal().rowLabel, L"Giri");
    EXPECT_EQ(grid.FirstRefusal().reason, L"valore fuori dai limiti: da 1  a 5 ");
    grid.SetValue(L"ALTEZZA", L"-3");
    EXPECT_EQ(grid.SetVars(&out), -1);
    EXPECT_EQ(grid.FirstRefusal().rowLabel, L"Altezza");
    EXPECT_EQ(grid.FirstRefusal().reason, L"il valore -3 m è fuori dal suo intervallo: da 0.01 a 500 m");
    grid.SetValue(L"ALTEZZA", L"3");
    grid.SetValue(L"N", L"2");
    grid.SetValue(L"REQ", L"x");
    EXPECT_EQ(grid.SetVars(&out), 1);
    EXPECT_EQ(grid.FirstRefusal().rowLabel, L"");
    EXPECT_EQ(grid.FirstRefusal().reason, L"");
}

TEST_F(Validation, EmptyGridPassesAndWritesNothing)
{
    ASSERT_TRUE(load(Definition(1, 1, "<rows/><columns/><cells/>")));
    Vars out;
    EXPECT_EQ(grid.SetVars(&out), 1);
    EXPECT_EQ(out.Count(), 0);
}

TEST_F(Validation, ErrorsWinOverWarningsInEitherOrder)
{
    const char* cells =
        "<rows/><columns/><cells><cell id=\"A\" row=\"1\" col=\"1\"/><cell id=\"B\" row=\"2\" col=\"1\"/>"
        "</cells><definitions>"
        "<id name=\"A\" grandezza=\"length\" um=\"m\" min=\"0\" max=\"10\" maxwarning=\"5\"/>"
        "<id name=\"B\" grandezza=\"length\" um=\"m\" min=\"0\" max=\"10\" maxwarning=\"5\"/>"
        "</definitions>";
    ASSERT_TRUE(load(Definition(2, 1, cells)));
    auto run = [&](float a, float b) {
        grid.SetFloat(L"A", a);
        grid.SetFloat(L"B", b);
        Vars out;
        return grid.SetVars(&out);
    };
    EXPECT_EQ(run(20, 7), -1); // error then warning
    EXPECT_EQ(run(7, 20), -1); // warning then error
    EXPECT_EQ(run(7, 6), 0);   // only warnings
    EXPECT_EQ(style(1, 1).background, kLightYellow);
    EXPECT_EQ(run(1, 2), 1);
}

TEST_F(Validation, LimitFormulasUseTheOtherCellsAndFailuresGiveZero)
{
    ASSERT_TRUE(load(Definition(3, 1,
                                "<rows/><columns/><cells><cell id=\"P\" row=\"1\" col=\"1\" text=\"10\"/>"
                                "<cell id=\"Q\" row=\"2\" col=\"1\"/><cell id=\"R\" row=\"3\" col=\"1\"/></cells>"
                                "<definitions><id name=\"Q\" grandezza=\"length\" um=\"m\" max=\"2*P\"/>"
                                "<id name=\"R\" grandezza=\"length\" um=\"m\" max=\"2*\"/></definitions>")));
    grid.SetFloat(L"Q", 20.0f); // equal to 2*P: passes
    Vars out;
    EXPECT_EQ(grid.SetVars(&out), 1);
    EXPECT_FLOAT_EQ(grid.definitions[0]->maxInternal, 20.0f);
    EXPECT_FLOAT_EQ(grid.definitions[1]->maxInternal, 0.0f);
    EXPECT_NE(folder.log().find("ERROR - CGridWnd::SetVars(2*)"), std::string::npos);
    grid.SetFloat(L"Q", 20.5f);
    EXPECT_EQ(grid.SetVars(&out), -1);
}

TEST_F(Validation, CellLimitsAndRequiredCells)
{
    ASSERT_TRUE(load(Definition(4, 1,
                                "<rows/><columns/><cells>"
                                "<cell id=\"N\" row=\"1\" col=\"1\" min=\"1\" max=\"5\" cellcolor=\"0,0,255\"/>"
                                "<cell id=\"REQ\" row=\"2\" col=\"1\" needed=\"true\"/>"
                                "<cell id=\"OPT\" row=\"3\" col=\"1\" needed=\"True\"/>"
                                "<cell id=\"YES\" row=\"4\" col=\"1\" needed=\"yes\"/>"
                                "</cells>")));
    grid.SetValue(L"N", L"7");
    Vars out;
    EXPECT_EQ(grid.SetVars(&out), -1);
    EXPECT_EQ(style(1, 1).background, kLightRed);
    EXPECT_EQ(style(1, 1).tip, L"Allowed from 1  to 5 ");
    EXPECT_EQ(style(2, 1).background, kLightRed);
    EXPECT_EQ(style(2, 1).tip, L"A value is needed");
    EXPECT_FALSE(style(3, 1).background.has_value()); // True is not a true word
    EXPECT_FALSE(style(4, 1).background.has_value());
    grid.SetValue(L"N", L"5");
    grid.SetValue(L"REQ", L"x");
    EXPECT_EQ(grid.SetVars(&out), 1);
    EXPECT_EQ(style(1, 1).background, (GridColour{0, 0, 255})); // its own colour back
    EXPECT_EQ(style(2, 1).tip, L"");
    EXPECT_FALSE(style(2, 1).background.has_value()); // the error colour is gone
    EXPECT_EQ(out.GetText(L"REQ"), L"x");
}

// A cell's own limits hold at both ends: a value equal to a bound passes, one beyond it fails.
TEST_F(Validation, CellLimitsHoldAtTheirBounds)
{
    ASSERT_TRUE(load(Definition(1, 1,
                                "<rows/><columns/><cells><cell id=\"N\" row=\"1\" col=\"1\" min=\"1\" max=\"5\"/>"
                                "</cells>")));
    const struct {
        const wchar_t* value;
        int result;
    } cases[] = {{L"0", -1}, {L"0.5", -1}, {L"1", 1}, {L"3", 1}, {L"5", 1}, {L"5.5", -1}};
    for (const auto& c : cases) {
        grid.SetValue(L"N", c.value);
        Vars out;
        EXPECT_EQ(grid.SetVars(&out), c.result) << WideToUtf8(c.value);
        EXPECT_EQ(style(1, 1).background.has_value(), c.result < 0) << WideToUtf8(c.value);
    }
}

TEST_F(Validation, ColoursComeFromTheSettings)
{
    ConfigVars().Set(L"colorErrInput", L"0 0 1 1");
    ASSERT_TRUE(load(Definition(1, 1,
                                "<rows/><columns/><cells><cell id=\"REQ\" row=\"1\" col=\"1\" needed=\"1\"/>"
                                "</cells>")));
    Vars out;
    EXPECT_EQ(grid.SetVars(&out), -1);
    EXPECT_EQ(style(1, 1).background, (GridColour{0, 0, 255}));
}

TEST_F(Validation, HiddenCellsAreWrittenButNotChecked)
{
    ASSERT_TRUE(load(Definition(2, 1,
                                "<rows><row row=\"2\" visible=\"0\"/></rows><columns/><cells>"
                                "<cell id=\"H\" row=\"2\" col=\"1\" needed=\"1\" min=\"1\"/></cells>")));
    Vars out;
    EXPECT_EQ(grid.SetVars(&out), 1);
    EXPECT_TRUE(out.Contains(L"H"));
    EXPECT_FALSE(style(2, 1).background.has_value());
}

TEST_F(Validation, AReservedNameSkipsTheChecksOfLaterCells)
{
    ReservedNames()[L"AUTO"] = 1;
    ASSERT_TRUE(load(Definition(3, 1,
                                "<rows/><columns/><cells>"
                                "<cell id=\"BEFORE\" row=\"1\" col=\"1\" min=\"1\" max=\"2\" text=\"9\"/>"
                                "<cell id=\"NAME\" row=\"2\" col=\"1\" text=\"AUTO\"/>"
                                "<cell id=\"AFTER\" row=\"3\" col=\"1\" min=\"1\" max=\"2\" text=\"9\"/>"
                                "</cells>")));
    Vars out;
    EXPECT_EQ(grid.SetVars(&out), -1);
    EXPECT_EQ(style(1, 1).background, kLightRed);
    EXPECT_FALSE(style(3, 1).background.has_value());
    EXPECT_EQ(out.GetText(L"AFTER"), L"9");
    ReservedNames().erase(L"AUTO");
}

TEST_F(Validation, SetDoubleWritesTheFloatsShortText)
{
    ASSERT_TRUE(load(Definition(1, 1, "<rows/><columns/><cells><cell id=\"X\" row=\"1\" col=\"1\"/></cells>")));
    grid.SetDouble(L"X", 0.1);
    EXPECT_EQ(grid.GetValue(L"X"), L"0.1");
    grid.SetDouble(L"NOPE", 2.0); // no such cell: nothing
}

// --- filling a form ------------------------------------------------------------------------

class FillForm : public FormTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(load(Definition(5, 1,
                                    "<rows/><columns/><cells>"
                                    "<cell id=\"BOILER\" row=\"1\" col=\"1\"/>"
                                    "<cell id=\"FUEL\" row=\"2\" col=\"1\" type=\"combobox\" "
                                    "choices=\"Gas\\nOil\"/>"
                                    "<cell id=\"LEN\" row=\"3\" col=\"1\"/>"
                                    "<cell id=\"NOTE\" row=\"4\" col=\"1\" text=\"-\"/>"
                                    "<cell id=\"LIKE_\" row=\"5\" col=\"1\"/>"
                                    "</cells><definitions><id name=\"LEN\" grandezza=\"length\" um=\"m\" "
                                    "ndecimali=\"1\"/></definitions>")));
        grid.owner = &owner;
    }
};

TEST_F(FillForm, ShowsValuesLabelsAndUnits)
{
    Vars fuelChoices;
    fuelChoices.Set(L"ID", L"G\r\nO");
    fuelChoices.Set(L"ITA", L"Gas\r\nOil");
    grid.FindCell(L"FUEL")->choices.Assign(fuelChoices);
    Vars in;
    in.Set(L"FUEL", L"O");
    in.Set(L"LEN", L"2.5");
    in.Set(L"NOTE", L"hello");
    in.Set(L"LIKE_", L"plain");
    in.Set(L"LIKE_FUEL", L"(\"G\")");
    {
        QuietFill quiet(grid);
        grid.ReadVars(&in, L"");
    }
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(grid.FindCell(L"FUEL")->value, L"Oil");
    EXPECT_EQ(grid.FindCell(L"LEN")->value, L"2.5 m");
    EXPECT_EQ(grid.FindCell(L"NOTE")->value, L"hello");
    EXPECT_EQ(grid.FindCell(L"LIKE_")->value, L"plain"); // exactly "LIKE_" is an ordinary name
    Vars out;
    grid.SetVars(&out);
    EXPECT_EQ(out.GetText(L"FUEL"), L"O"); // label back to its id
    EXPECT_EQ(out.GetText(L"LEN"), L"2.5");
}

TEST_F(FillForm, AttributesAfterAPointFillTheChoiceTableOfPlainCells)
{
    Vars in;
    in.Set(L"BOILER", L"B-24");
    in.Set(L"BOILER.ita", L"Caldaia 24");
    in.Set(L"FUEL.ita", L"ignored");
    grid.ReadVars(&in, L"");
    EXPECT_EQ(grid.FindCell(L"BOILER")->choices.GetText(L"ita"), L"Caldaia 24");
    EXPECT_EQ(grid.FindCell(L"BOILER")->choices.GetText(L"ID"), L"B-24");
    EXPECT_TRUE(grid.FindCell(L"FUEL")->choices.IsEmpty());
}

TEST_F(FillForm, CellsTheSetDoesNotFillLoseTheValuesOfTheObjectBefore)
{
    Vars first;
    first.Set(L"BOILER", L"B-24");
    first.Set(L"LEN", L"4");
    first.Set(L"NOTE", L"first");
    first.Set(L"FUEL", L"Oil");
    grid.ReadVars(&first, L"");
    Vars second;
    second.Set(L"BOILER", L"B-30");
    second.Set(L"NOTE", L"");
    grid.ReadVars(&second, L"");
    EXPECT_EQ(grid.FindCell(L"BOILER")->value, L"B-30");
    EXPECT_EQ(grid.FindCell(L"NOTE")->value, L"-");   // the definition's text
    EXPECT_EQ(grid.FindCell(L"FUEL")->value, L"Gas"); // the first choice
    EXPECT_EQ(grid.GetValue(L"LEN"), L"0");
    EXPECT_EQ(grid.FindCell(L"LEN")->value, L"");
}

TEST_F(FillForm, PrefixNamesTheCells)
{
    Vars in;
    in.Set(L"ILER", L"x");
    grid.ReadVars(&in, L"BO");
    EXPECT_EQ(grid.FindCell(L"BOILER")->value, L"x");
}

} // namespace
