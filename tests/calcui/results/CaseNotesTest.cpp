// The Note tab and the status line of the results window: every failed check of the ticked case
// with its value and its limit, the driver's, solver's and engine's warnings, and a reason for a
// calculation that left nothing, in the program's language and without paths. Language texts are
// installed as "T<id>(arg|arg...)", so each expectation names the text and the figures it shows.

#include "ResultsTestSupport.h"

#include "calcui/results/model/CaseNotes.h"
#include "core/Log.h"
#include "core/texts/FluidWithoutGlycolRisk.h"
#include "core/texts/FrostRiskDesignTemperature.h"
#include "core/texts/GlycolShareAbove50.h"
#include "solar/SolarBatchChecks.h"

// The file's own names, apart from the other tests compiled with it in one unit.
namespace case_notes_test {

using namespace resultstest;
using results::CalcResultModel;
using results::CaseNote;

namespace
{

// "T<id>(%s|%s...)" with as many conversions as the text takes.
void InstallFormat(int id, int args)
{
    std::wstring text = T(id);
    if (args > 0) {
        text += L"(";
        for (int a = 0; a < args; ++a)
            text += a ? L"|%s" : L"%s";
        text += L")";
    }
    if (LanguageStrings().size() <= size_t(id))
        LanguageStrings().resize(size_t(id) + 1);
    LanguageStrings()[size_t(id)] = text;
}

std::vector<std::wstring> Texts(const std::vector<CaseNote>& notes, bool errors)
{
    std::vector<std::wstring> out;
    for (const CaseNote& n : notes)
        if (n.error == errors)
            out.push_back(n.text);
    return out;
}

class CaseNotes : public ResultsFixture
{
  protected:
    explicit CaseNotes(const wchar_t* type = L"veltar") : ResultsFixture(type)
    {
        const std::pair<int, int> formats[] = {
            {24600, 0}, {24601, 0}, {24602, 0}, {24603, 0}, {24604, 2}, {24606, 1}, {24610, 0}, {24611, 0}, {24612, 3},
            {24613, 3}, {24614, 3}, {24615, 3}, {24620, 2}, {24621, 2}, {24622, 2}, {24623, 2}, {24630, 5},
            {24631, 5}, {24632, 5}, {24633, 5}, {24634, 1}, {24635, 4}, {24640, 7}, {24641, 7}, {24642, 5},
            {24643, 2}, {24659, 0}};
        for (const auto& [id, args] : formats)
            InstallFormat(id, args);
    }
};

class DuctNotes : public CaseNotes
{
  protected:
    void SetUp() override
    {
        room = place({{L"GROUP", L"AMBIENTE"}});
        unit = place({{L"GROUP", L"UTA"}});
        duct = place({{L"GROUP", L"TUBAZIONE"}});
    }
    SolarObject* room = nullptr;
    SolarObject* unit = nullptr;
    SolarObject* duct = nullptr;
};

// The air-duct sample's two failed checks: 82.0 Pa of static pressure against an 80 Pa fan and a
// reference velocity of 0.35 m/s against 0.25 m/s of comfort, both in heating; the cooling side of
// a heating-only duct is not checked although its figures would fail.
TEST_F(DuctNotes, EachFailedCheckWithItsValueAndLimit)
{
    result(0, room->id, {{L"tipo_calcolo", L"10035"}, {L"VEL_COMFORT_RISC", L"0.25"}, {L"VEL_COMFORT_RAFF", L"0.1"}});
    result(0, unit->id, {{L"DP_RISC", L"80"}, {L"DP_RAFF", L"10"}});
    result(0, duct->id, {{L"vel_Max_canale", L"8"}, {L"vel_Min_canale", L"0"}});
    result(0, 0,
           {{L"RISC_PressPs", L"82.04"},
            {L"RISC_VelocIn", L"6.4"},
            {L"RISC_VelocMaxRef", L"0.348"},
            {L"RAFF_PressPs", L"50"},
            {L"RAFF_VelocMaxRef", L"0.3"}});
    const std::vector<CaseNote> notes = results::CaseNotes(sub, 256, 0);
    EXPECT_EQ(Texts(notes, true),
              (std::vector<std::wstring>{L"T24612(T24610|82.0|80)", L"T24615(T24610|0.35|0.25)"}));
    EXPECT_TRUE(Texts(notes, false).empty());

    // The summary's cross and the window's status line come from the same checks.
    CalcResultModel& m = model(256);
    m.FillSummary();
    EXPECT_EQ(summary.Table().Text(1, 2), results::kCrossPicture);
    m.FillResults();
    EXPECT_EQ(m.note, L"T24606(T24612(T24610|82.0|80))");
    EXPECT_EQ(m.notesText, L"T24600\n- T24612(T24610|82.0|80)\n- T24615(T24610|0.35|0.25)\n");
}

// The duct-end fan placed after an air-handling unit that gives no pressure: the fan's pressure
// is the limit.
TEST_F(DuctNotes, TheFanIsTheFirstUnitThatGivesAPressure)
{
    SolarObject* fan = place({{L"GROUP", L"UTA"}});
    result(0, room->id, {{L"tipo_calcolo", L"10036"}});
    result(0, unit->id, {{L"DP_RAFF", L""}});
    result(0, fan->id, {{L"DP_RAFF", L"80"}});
    result(0, 0, {{L"RAFF_PressPs", L"82.0"}});
    EXPECT_EQ(Texts(results::CaseNotes(sub, 256, 0), true), (std::vector<std::wstring>{L"T24612(T24611|82.0|80)"}));
}

// Each limit test on its own, with the one it leaves alone: a limit of 0 is no check.
TEST_F(DuctNotes, EveryLimitOnEitherSide)
{
    struct Row {
        const char* what;
        const wchar_t* type;
        Fields project, unitVars, ductVars, roomVars;
        std::vector<std::wstring> errors;
    };
    const Row rows[] = {
        {"cooling pressure above the fan's",
         L"10036",
         {{L"RAFF_PressPs", L"90"}},
         {{L"DP_RAFF", L"80"}},
         {},
         {},
         {L"T24612(T24611|90.0|80)"}},
        {"inlet above the duct's highest", L"10035", {{L"RISC_VelocIn", L"5.0"}}, {}, {{L"vel_Max_canale", L"4"}}, {},
         {L"T24613(T24610|5.0|4)"}},
        {"inlet below the duct's lowest, both sides",
         L"10034",
         {{L"RISC_VelocIn", L"1.0"}, {L"RAFF_VelocIn", L"1.5"}},
         {},
         {{L"vel_Min_canale", L"2"}},
         {},
         {L"T24614(T24610|1.0|2)", L"T24614(T24611|1.5|2)"}},
        {"limits of 0 check nothing",
         L"10034",
         {{L"RISC_PressPs", L"500"}, {L"RISC_VelocIn", L"50"}, {L"RISC_VelocMaxRef", L"5"}},
         {{L"DP_RISC", L"0"}},
         {{L"vel_Max_canale", L"0"}},
         {{L"VEL_COMFORT_RISC", L"0"}},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sub.resultMaps.clear();
        Fields roomVars = row.roomVars;
        roomVars.push_back({L"tipo_calcolo", row.type});
        result(0, room->id, roomVars);
        result(0, unit->id, row.unitVars);
        result(0, duct->id, row.ductVars);
        result(0, 0, row.project);
        EXPECT_EQ(Texts(results::CaseNotes(sub, 256, 0), true), row.errors);
    }
}

class SolarNotes : public CaseNotes
{
  protected:
    SolarNotes() : CaseNotes(L"solar") {}
};

// A 95 % target the case reaches with 71.66 %: the share is an error with both figures, and the
// solver's warnings follow as warnings. When the solver then refused the case, the driver's message
// for the designer stands in for its own technical reason, and the shares an earlier run of the
// case left are not this calculation's: no share is said below its target (a case the solver never
// ran would read "0.00 %").
TEST_F(SolarNotes, ShareBelowItsTargetTheDriversMessageAndTheSolversWarnings)
{
    SolarObject* load = place({{L"GROUP", L"LOAD_ACS"}});
    place({{L"GROUP", L"SOLARCOLL"}, {L"SOLAR_TYPE", L"SOLARCOLL"}});
    // The load's target as the case holds it (a calculation stores each item's values in its case).
    result(0, load->id, {{L"frazioneF", L"95"}});
    result(0, 0,
           {{L"FPrimRinnacsY", L"0.7166"}, {L"CALC_DRIVER_WARNINGS", L"the store is outside the range\nX beyond 18"}});
    std::vector<CaseNote> notes = results::CaseNotes(sub, 512, 0);
    EXPECT_EQ(Texts(notes, true), std::vector<std::wstring>{L"T24620(71.66|95)"});
    std::vector<std::wstring> warnings = Texts(notes, false);
    ASSERT_GE(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], L"the store is outside the range");
    EXPECT_EQ(warnings[1], L"X beyond 18");

    result(0, 0,
           {{L"FPrimRinnacsY", L"0.7166"},
            {L"CALC_DRIVER_ERROR", L"the solar solver /opt/x/heliqor failed with exit status 4 on /tmp/a.in"},
            {L"CALC_DRIVER_MESSAGE", L"Il programma di calcolo solare ha rifiutato i dati del caso (codice 4)."},
            {L"CALC_DRIVER_WARNINGS", L"the store is outside the range\nX beyond 18"}});
    notes = results::CaseNotes(sub, 512, 0);
    const std::vector<std::wstring> errors = Texts(notes, true);
    EXPECT_EQ(errors,
              std::vector<std::wstring>{L"Il programma di calcolo solare ha rifiutato i dati del caso (codice 4)."});
    for (const std::wstring& e : errors)
        EXPECT_EQ(e.find(L"/opt/x"), std::wstring::npos) << WideToUtf8(e);
    warnings = Texts(notes, false);
    ASSERT_GE(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], L"the store is outside the range");
    EXPECT_EQ(warnings[1], L"X beyond 18");
}

// A share at its target passes; a plant without the load has no target for it.
TEST_F(SolarNotes, ShareAtItsTargetPasses)
{
    SolarObject* load = place({{L"GROUP", L"LOAD_ACS"}});
    result(0, load->id, {{L"frazioneF", L"60"}});
    result(0, 0, {{L"FPrimRinnacsY", L"0.6"}, {L"FPrimRinnpscY", L"0"}});
    EXPECT_TRUE(SolarTargetChecks(sub, 0).empty());
    result(0, 0, {{L"FPrimRinnacsY", L"0.599"}});
    ASSERT_EQ(SolarTargetChecks(sub, 0).size(), 1u);
    EXPECT_EQ(SolarTargetChecks(sub, 0)[0].args, (std::vector<std::wstring>{L"59.90", L"60"}));
}

class EngineNotes : public CaseNotes
{
  protected:
    EngineNotes() : CaseNotes(L"sim") {}
};

// Room 2 ends at 5.2 °C under its error limit of 5.5 °C, room 1 at 6.5 °C under its warning limit
// of 16 °C: an error and a warning, each named after its row and its room with the room's number.
TEST_F(EngineNotes, AValueBeyondItsLimitsIsNamedWithItsFigures)
{
    place({{L"GROUP", L"SIM_COMPONENT"}}, {{L"NAME", L"Locale"}});
    place({{L"GROUP", L"SIM_COMPONENT"}}, {{L"NAME", L"Locale"}});
    result(0, 0,
           {{L"Status", L"1"},
            {L"T_1_text", L"Temperatura"},
            {L"T_1_um", L"\u00B0C"},
            {L"T_1_graph_lastVal_um", L"6.5"},
            {L"T_1_errMIN", L"5"},
            {L"T_1_warMIN", L"16"},
            {L"T_1_graph_lastVal_st", L"WAR"},
            {L"T_2_text", L"Temperatura"},
            {L"T_2_um", L"\u00B0C"},
            {L"T_2_graph_lastVal_um", L"5.2"},
            {L"T_2_errMIN", L"5.5"},
            {L"T_2_errMAX", L"35"},
            {L"T_2_graph_lastVal_st", L"ERR"},
            {L"LISTERRWAR_T_2_graph_lastVal_st", L"ERR"}});
    const std::vector<CaseNote> notes = results::CaseNotes(sub, 128, 0);
    EXPECT_EQ(Texts(notes, true),
              (std::vector<std::wstring>{L"T24630(Temperatura \u2013 Locale (2)|5.2|\u00B0C|5.5|\u00B0C)"}));
    EXPECT_EQ(Texts(notes, false),
              (std::vector<std::wstring>{L"T24632(Temperatura \u2013 Locale (1)|6.5|\u00B0C|16|\u00B0C)"}));

    // The summary does not pass a case one of whose values is in error.
    CalcResultModel& m = model(128);
    m.FillSummary();
    EXPECT_EQ(summary.Table().Text(1, 2), results::kCrossPicture);
}

// A limit given as a formula is said with the value the check gave it, which the driver's condition
// holds ("<value> < (<maximum>)": the relation the value should have met), never as the condition
// itself, which reads as a false statement. A condition without a number keeps the plain form.
// A room just placed from the catalogue tree carries its catalogue values on its design object
// (its chosen item's variables come with the first calculation's OK): its curve is named after it
// all the same, as its result tab is.
TEST_F(EngineNotes, ARoomJustPlacedIsNamedFromItsDesignObject)
{
    place({{L"GROUP", L"SIM_COMPONENT"}, {L"NAME", L"Locale nuovo"}});
    result(0, 0,
           {{L"Status", L"1"},
            {L"T_1_text", L"Temperatura"},
            {L"T_1_um", L"\u00B0C"},
            {L"T_1_graph_lastVal_um", L"6.5"},
            {L"T_1_warMIN", L"16"},
            {L"T_1_graph_lastVal_st", L"WAR"}});
    EXPECT_EQ(Texts(results::CaseNotes(sub, 128, 0), false),
              (std::vector<std::wstring>{L"T24632(Temperatura \u2013 Locale nuovo (1)|6.5|\u00B0C|16|\u00B0C)"}));
}

TEST_F(EngineNotes, AFailedRunAndALimitGivenAsAFormula)
{
    result(0, 0,
           {{L"Status", L"0"},
            {L"Tx_text", L"Tx"},
            {L"Tx_graph_lastVal_um", L"40"},
            {L"Tx_errMAX", L"Tlim*2"},
            {L"Tx_graph_lastVal_cond", L"40 < (30)"},
            {L"Tx_graph_lastVal_st", L"ERR"},
            {L"Ty_text", L"Ty"},
            {L"Ty_graph_lastVal_um", L"2"},
            {L"Ty_warMIN", L"Tlim/2"},
            {L"Ty_graph_lastVal_cond", L"2 > (2.5)"},
            {L"Ty_graph_lastVal_st", L"WAR"},
            {L"Tz_text", L"Tz"},
            {L"Tz_graph_lastVal_um", L"9"},
            {L"Tz_errMIN", L"Tlim"},
            {L"Tz_graph_lastVal_cond", L"9 > (Tlim)"},
            {L"Tz_graph_lastVal_st", L"ERR"}});
    EXPECT_EQ(Texts(results::CaseNotes(sub, 128, 0), true),
              (std::vector<std::wstring>{L"T24634(0)", L"T24631(Tx|40.0||30|)", L"T24635(Tz|9.0||9 > (Tlim))"}));
    EXPECT_EQ(Texts(results::CaseNotes(sub, 128, 0), false), (std::vector<std::wstring>{L"T24632(Ty|2.0||2.5|)"}));
}

class EquationNotes : public CaseNotes
{
  protected:
    EquationNotes() : CaseNotes(L"equation")
    {
        InstallFormat(txt::GlycolShareAbove50, 0);
        InstallFormat(txt::FluidWithoutGlycolRisk, 0);
        InstallFormat(txt::FrostRiskDesignTemperature, 3);
    }
};

// The equation plant is judged on the fluid its collector loop was calculated with, as the solar
// plant is: a glycol share above 50 % fails it, no glycol at all and a fluid that freezes above the
// design temperature of the building's town are warnings. Figures in degrees Celsius with one
// decimal: 268.15 K is -5.0 (Milano), 253.15 K is -20.0, 260.15 K is -13.0 (30 % propylene glycol),
// 222.15 K is -51.0 (60 %); a fluid without glycol and without a freezing point of its own freezes
// as water, at 0.0. The summary's picture is the judgement's.
TEST_F(EquationNotes, TheCollectorLoopsFluidInTheTownsClimate)
{
    struct Row {
        const char* name;
        Fields fluid;
        const wchar_t* designK;
        std::vector<std::wstring> errors, warnings;
        const wchar_t* picture;
    };
    const Fields glycol30 = {{L"LIQUID_MIX", L"Glicole propilenico"}, {L"PERC_GLICO", L"0.3"}, {L"T_FREEZ_CALC", L"260.15"}};
    const Row rows[] = {
        {"ThirtyPerCentInMilano", glycol30, L"268.15", {}, {}, results::kTickPicture},
        {"ThirtyPerCentWhereItIsColderThanItsFreezingPoint", glycol30, L"253.15", {},
         {L"T32640(Borgo|-20.0|-13.0)"}, results::kWarningPicture},
        {"WaterInMilano", {{L"PERC_GLICO", L"0"}}, L"268.15", {},
         {T(txt::FluidWithoutGlycolRisk), L"T32640(Borgo|-5.0|0.0)"}, results::kWarningPicture},
        {"SixtyPerCent",
         {{L"LIQUID_MIX", L"Glicole propilenico"}, {L"PERC_GLICO", L"0.6"}, {L"T_FREEZ_CALC", L"222.15"}},
         L"268.15", {T(txt::GlycolShareAbove50)}, {}, results::kCrossPicture},
        // 50 % is the most a loop may hold.
        {"FiftyPerCent",
         {{L"LIQUID_MIX", L"Glicole propilenico"}, {L"PERC_GLICO", L"0.5"}, {L"T_FREEZ_CALC", L"239.65"}},
         L"268.15", {}, {}, results::kTickPicture},
        // A fluid of its own gives its share in per cent (PERCGLICOLE).
        {"AFluidOfItsOwnAboveFifty", {{L"PERCGLICOLE", L"55"}, {L"T_FREEZ_CALC", L"230"}}, L"268.15",
         {T(txt::GlycolShareAbove50)}, {}, results::kCrossPicture},
        // Without the town's design temperature there is no frost to foresee.
        {"WaterWithoutADesignTemperature", {{L"PERC_GLICO", L"0"}}, L"", {}, {T(txt::FluidWithoutGlycolRisk)},
         results::kWarningPicture},
    };
    const SolarObject* building = place({{L"GROUP", L"BUILDING"}});
    const SolarObject* liquid = place({{L"GROUP", L"LIQUID"}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        result(0, 0, {{L"Status", L"1"}});
        result(0, building->id, {{L"GROUP", L"BUILDING"}, {L"town", L"Borgo"}, {L"proj_temp", row.designK}});
        Fields fluid = row.fluid;
        fluid.push_back({L"GROUP", L"LIQUID"});
        result(0, liquid->id, fluid);
        const std::vector<CaseNote> notes = results::CaseNotes(sub, 128, 0);
        EXPECT_EQ(Texts(notes, true), row.errors);
        EXPECT_EQ(Texts(notes, false), row.warnings);
        CalcResultModel& m = model(128);
        m.FillSummary();
        EXPECT_EQ(summary.Table().Text(1, 2), row.picture);
    }
}

class FlueNotes : public CaseNotes
{
  protected:
    FlueNotes() : CaseNotes(L"pyr-x") {}
};

// The pressure check of the first appliance fails in the second condition: 5.2 Pa above a limit of
// 3 Pa, named with the check's title, the appliance and its load; a passed check says nothing.
TEST_F(FlueNotes, AFailedCheckWithItsConditionApplianceLoadValueAndLimit)
{
    place({{L"GROUP", L"PYRX_BOILER"}});
    result(0, 0,
           {{L"STATIC_TXT_VERPRESS", L"Verifica della pressione"},
            {L"ACTIVE_VERPRESS_C1", L"1"},
            {L"VERPRESS_C1_V1", L"1.0<(3.0)"},
            {L"VERPRESS_C1_V1_VALID", L"1"},
            {L"ACTIVE_VERPRESS_C2", L"1"},
            {L"VERPRESS_C2_V1", L"5.2<(3.0)"},
            {L"VERPRESS_C2_V1_VALID", L"0"},
            {L"STATOGEN_C2_V1", L"ON 100%"}});
    EXPECT_EQ(Texts(results::CaseNotes(sub, 2048, 0), true),
              (std::vector<std::wstring>{
                  L"T24643(2|T24640(Verifica della pressione|1|ON 100%|5.2|Pa|3|Pa))"}));
}

TEST_F(CaseNotes, TheStatusLineAndTheTabText)
{
    EXPECT_EQ(results::CaseNotesStatus({}), L"");
    EXPECT_EQ(results::CaseNotesText({}), T(24602));
    const std::vector<CaseNote> one = {{false, L"w"}};
    EXPECT_EQ(results::CaseNotesStatus(one), L"w");
    EXPECT_EQ(results::CaseNotesText(one), L"T24601\n- w\n");
    // One more message is said in the singular ("e un altro messaggio"), more with their count.
    const std::vector<CaseNote> two = {{false, L"w"}, {true, L"e1"}};
    EXPECT_EQ(results::CaseNotesStatus(two), L"T24606(e1)");
    const std::vector<CaseNote> three = {{false, L"w"}, {true, L"e1"}, {true, L"e2"}};
    EXPECT_EQ(results::CaseNotesStatus(three), L"T24604(e1|2)");
    EXPECT_EQ(results::CaseNotesText(three), L"T24600\n- e1\n- e2\n\nT24601\n- w\n");
}

// The message of a calculation that left nothing: the case's message for the designer, the
// driver's refusal, the log's line without its marks, else the text that the log has the reason.
TEST_F(CaseNotes, TheReasonOfACalculationThatLeftNothing)
{
    EXPECT_EQ(results::FailureReason(sub, L"ERROR - Solar : Manca l'edificio.", L""), L"Manca l'edificio.");
    EXPECT_EQ(results::FailureReason(sub, L"Pyrx : Errore nel pre-caricamento", L""), L"Errore nel pre-caricamento");
    EXPECT_EQ(results::FailureReason(sub, L"ERROR - Solar : case 1: /tmp/x", L"Al progetto manca l'edificio."),
              L"Al progetto manca l'edificio.");
    result(0, 0, {{L"CALC_DRIVER_ERROR", L"the solver /opt/heliqor failed"}});
    EXPECT_EQ(results::FailureReason(sub, L"ERROR - Solar : case 1: the solver /opt/heliqor failed", L""), T(24659));
    result(0, 0, {{L"CALC_DRIVER_ERROR", L"the solver /opt/heliqor failed"}, {L"CALC_DRIVER_MESSAGE", L"Rifiutato."}});
    EXPECT_EQ(results::FailureReason(sub, L"ERROR - Solar : case 1: the solver /opt/heliqor failed", L""),
              L"Rifiutato.");
}

} // namespace

}  // namespace case_notes_test
