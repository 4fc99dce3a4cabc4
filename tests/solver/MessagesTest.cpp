#include "solver/physics/Messages.h"

#include "solver/LogCapture.h"

#include <cstdio>
#include <set>

namespace
{

using namespace dravix;

class MessageTableTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_state = std::make_unique<CalcState>();
        BuildMessageTable(*m_state);
        BuildQuantityTables(*m_state);
    }
    std::unique_ptr<CalcState> m_state;
};

TEST_F(MessageTableTest, Has154RowsWithUniqueCodesAndFormatSafeTexts)
{
    std::set<std::wstring> codes;
    for (int i = 1; i <= 154; ++i) {
        const MessageRow& row = m_state->messageTable[i];
        EXPECT_EQ(row.number, i);
        EXPECT_EQ(row.code.size(), 5u) << i;
        EXPECT_FALSE(row.text.empty()) << i;
        // The texts are printf formats given 0, 1 or 2 numbers: they may hold no conversion.
        EXPECT_EQ(row.text.find(L'%'), std::wstring::npos) << i;
        codes.insert(row.code);
    }
    EXPECT_EQ(codes.size(), 154u);
    EXPECT_EQ(m_state->messageTable[0].code, L"");
    // The rows after the table say that a case did not settle and that an idle appliance has flue
    // gas pushed out of its diverter (a warning); nothing follows them.
    EXPECT_EQ(m_state->messageTable[155].code, L"CE111");
    EXPECT_EQ(m_state->messageTable[155].kind, kKindError);
    EXPECT_EQ(m_state->messageTable[156].code, L"CA037");
    EXPECT_EQ(m_state->messageTable[156].kind, kKindWarning);
    EXPECT_EQ(codes.count(L"CA037"), 0u);
    EXPECT_EQ(m_state->messageTable[157].code, L"");
    EXPECT_EQ(codes.count(L"CE003"), 0u);
    EXPECT_EQ(codes.count(L"IE007"), 0u);
}

struct RowCase {
    const char* name;
    int row;
    const wchar_t* code;
    int kind;
};

class MessageRows : public MessageTableTest, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(MessageRows, CarryTheirCodeAndKind)
{
    const MessageRow& row = m_state->messageTable[GetParam().row];
    EXPECT_EQ(row.code, GetParam().code);
    EXPECT_EQ(row.kind, GetParam().kind);
}

const RowCase kRows[] = {
    {"FirstRow", 1, L"CE001", kKindError},
    {"CodesSkipCE003", 4, L"CE004", kKindError},
    {"CE029IsAWarning", 33, L"CE029", kKindWarning},
    {"CE030IsAWarning", 34, L"CE030", kKindWarning},
    {"CA005IsAnError", 16, L"CA005", kKindError},
    {"InternalErrorsAreErrors", 45, L"IE008", kKindError},
    {"GasDensityGasConstant", 52, L"CE036", kKindError},
    {"GasDensityPressureRange", 54, L"CA008", kKindWarning},
    {"Row65TakesTheUnusedCA011", 65, L"CA011", kKindWarning},
    {"NegativeInnerArea", 87, L"CE062", kKindError},
    {"CA036IsAnError", 144, L"CA036", kKindError},
    {"LastRow", 154, L"CE110", kKindError},
};

INSTANTIATE_TEST_SUITE_P(Cases, MessageRows, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTableTest, RecordMessageLogsPrefixedCodeAndAnswersKind)
{
    solvertest::LogCapture log;
    EXPECT_EQ(RecordMessage(*m_state, 1, 0, 0), kKindError);
    EXPECT_EQ(RecordMessage(*m_state, 33, 2, 0), kKindWarning);
    EXPECT_EQ(RecordMessage(*m_state, 5000, 1, 1), kKindError);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "\tSolutore [Error : CE001] : Quota sul livello del mare negativa");
    EXPECT_EQ(lines[1], "\tSolutore [WARNING: CE029] : Condotto fumi secondario alto meno di 2 m");
    EXPECT_EQ(lines[2], "\tSolutore [Error : ] : ");
}

class ErrorReport : public MessageTableTest
{
  protected:
    std::string written()
    {
        std::fflush(m_file);
        return solvertest::ReadBytes(m_path);
    }
    void SetUp() override
    {
        MessageTableTest::SetUp();
        m_path = m_folder.path() / "T_errori.txt";
        m_file = std::fopen(m_path.c_str(), "w+b");
        ASSERT_NE(m_file, nullptr);
    }
    void TearDown() override { std::fclose(m_file); }
    solvertest::TempFolder m_folder;
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
};

TEST_F(ErrorReport, BlockCountsTotalsAndRunningNumbers)
{
    MessageList list;
    list.Append(52);
    list.Append(54);
    int errors = 0, warnings = 0;
    WriteMessageBlock(*m_state, m_file, errors, warnings, L"Canale da fumo", 2, 1, list);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(list.Count(), 0);
    const std::string expected = "     0001    Canale da fumo      2        1                errore       CE036\r\n"
                                 "     \"Massa volumica: costante del gas nulla\"\r\n\r\n"
                                 "     0002    Canale da fumo      2        1                warning      CA008\r\n"
                                 "     \"Massa volumica: pressione fuori dall'intervallo di validit\xE0\"\r\n\r\n";
    EXPECT_EQ(written(), expected);
}

TEST_F(ErrorReport, HeadersWaitForABlockWithMessages)
{
    m_state->report.caseHeaderPending = 1;
    m_state->report.caseNumber = 3;
    MessageList empty;
    int errors = 5, warnings = 0;
    WriteMessageBlock(*m_state, m_file, errors, warnings, L"Inizializzazione Comburente", 0, 0, empty);
    EXPECT_EQ(written(), "");
    EXPECT_EQ(m_state->report.caseHeaderPending, 1);

    MessageList list;
    list.Append(1);
    WriteMessageBlock(*m_state, m_file, errors, warnings, L"Inizializzazione Comburente", 0, 3, list);
    const std::string text = written();
    EXPECT_EQ(text.rfind("   CASO              : 3\r\n"
                         "     n\xB0mess  condotto            piano    generatore    tipo di mess.   codice\r\n"
                         "     0006    Inizializzazione Comburente          3                errore       CE001\r\n",
                         0),
              0u)
        << text;
    EXPECT_EQ(m_state->report.caseHeaderPending, 0);
}

TEST_F(ErrorReport, IterationHeaderAndFloorOnlyColumn)
{
    m_state->report.iterationHeaderPending = 1;
    m_state->report.iterationNumber = 2;
    MessageList list;
    list.Append(11);
    int errors = 0, warnings = 0;
    WriteMessageBlock(*m_state, m_file, errors, warnings, L"Camino", 4, 0, list);
    const std::string text = written();
    EXPECT_EQ(text.rfind("   N\xB0 ITERAZIONE     : 2\r\n     n\xB0mess", 0), 0u) << text;
    EXPECT_NE(text.find("     0001    Camino              4                         warning      CA002\r\n"),
              std::string::npos)
        << text;
}

TEST_F(ErrorReport, NoFileKeepsTheList)
{
    MessageList list;
    list.Append(1);
    int errors = 0, warnings = 0;
    WriteMessageBlock(*m_state, nullptr, errors, warnings, L"x", 0, 0, list);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(errors, 0);
}

struct VerdictCase {
    const char* name;
    int mode;
    float value, lower, upper;
    int before;
    int verdict;
};

class Verdicts : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(Verdicts, FollowTheMode)
{
    VerificationRecord r{GetParam().value, GetParam().lower, GetParam().upper, GetParam().mode, GetParam().before, {}};
    EvaluateVerification(r);
    EXPECT_EQ(r.verdict, GetParam().verdict);
}

const VerdictCase kVerdicts[] = {
    {"EqualToUpper", 0, 5, 0, 5, 9, 1},      {"NotEqualToUpper", 0, 4, 0, 5, 9, 0},
    {"AboveLowerStrict", 1, 5, 5, 0, 9, 0},  {"AboveLowerOrEqual", 2, 5, 5, 0, 9, 1},
    {"InsideStrict", 3, 5, 5, 6, 9, 0},      {"InsideOrEqual", 4, 5, 5, 5, 9, 1},
    {"BelowUpperStrict", -1, 5, 0, 5, 9, 0}, {"BelowUpperOrEqual", -2, 5, 0, 5, 9, 1},
    {"NotVerified", -100, 5, 0, 5, 9, -1},   {"UnknownModeKeepsVerdict", 7, 5, 0, 5, 9, 9},
};

INSTANTIATE_TEST_SUITE_P(Cases, Verdicts, ::testing::ValuesIn(kVerdicts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTableTest, FormatVerificationWritesDisplayUnits)
{
    VerificationRecord pressure{12.34567f, 0.0f, 15.0f, -1, 1, {}};
    std::wstring text;
    EXPECT_EQ(FormatVerification(m_state->units[kUnitPressure], 4, pressure, text), 1);
    EXPECT_EQ(text, L"12.3457<(15.0000)");

    VerificationRecord temperature{373.15f, 273.15f, 0.0f, 1, 1, {}};
    EXPECT_EQ(FormatVerification(m_state->units[kUnitTemperature], 1, temperature, text), 1);
    EXPECT_EQ(text, L"100.0>(0.0)");

    VerificationRecord range{2.0f, 1.0f, 3.0f, 4, 1, {}};
    FormatVerification(m_state->units[kUnitVelocity], 1, range, text);
    EXPECT_EQ(text, L"(1.0)<2.0<(3.0)");

    VerificationRecord notVerified{2.0f, 1.0f, 3.0f, -100, 1, {}};
    text = L"old";
    EXPECT_EQ(FormatVerification(m_state->units[kUnitVelocity], 1, notVerified, text), kNoVerdict);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(notVerified.verdict, -1);
}

TEST_F(MessageTableTest, VerificationTextsFollowMethodAndPressureMode)
{
    m_state->pressureMode = 0;
    SetVerificationTexts(*m_state);
    const auto& t = m_state->verificationTexts;
    EXPECT_EQ(t.description[VERPRESS][kMethodEN13384_1], L"#1375");
    EXPECT_EQ(t.title[VERPRESG][kMethodEN13384_1], L"#1280");
    EXPECT_EQ(t.title[VERPRCDF][kMethodEN13384_1], L"");
    EXPECT_EQ(t.decimals[VERPRESG][kMethodEN13384_2], 4);
    EXPECT_EQ(t.title[VERPRESG][kMethodUNI10640], L"");
    m_state->pressureMode = 1;
    SetVerificationTexts(*m_state);
    EXPECT_EQ(t.description[VERPRESS][kMethodEN13384_1], L"#1382");
    EXPECT_EQ(t.title[VERPRESG][kMethodEN13384_1], L"#1367");
    EXPECT_EQ(t.title[VERPRCDF][kMethodEN13384_1], L"#1368");
}

TEST_F(MessageTableTest, QuantityRangesAndUnits)
{
    EXPECT_EQ(m_state->quantities[0].name, L"pressione assoluta");
    EXPECT_NEAR(m_state->quantities[0].upper, 150000.0f, 1e-3);
    EXPECT_NEAR(m_state->quantities[1].lower, -1000.0f, 1e-3);
    EXPECT_NEAR(m_state->quantities[2].upper, 3000.0f, 1e-3);
    EXPECT_NEAR(m_state->units[kUnitTemperature].b, 273.15f, 1e-4);
}

} // namespace
