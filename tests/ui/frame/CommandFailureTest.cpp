// A window command that threw: one message in the program's language, naming what failed, and a
// line in the log.

#include "LanguageTexts.h"
#include "core/UiServices.h"
#include "ui/frame/model/CommandFailure.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace command_failure_test
{

struct FailureRow {
    const char* name;
    std::exception_ptr failure;
    const wchar_t* said; // the Italian message, written out from the text table's row
};

const std::wstring kAfter =
    L"\nIl programma e i documenti aperti restano com'erano a quel punto: salvare il lavoro.";

const FailureRow kRows[] = {
    {"StandardExceptionIsNamedByItsText", std::make_exception_ptr(std::out_of_range("row 7 of a table of 3")),
     L"Il comando si è fermato per un errore: row 7 of a table of 3"},
    {"ExceptionOfAnotherKindIsUnexpected", std::make_exception_ptr(42),
     L"Il comando si è fermato per un errore: errore imprevisto"},
    {"StandardExceptionWithoutTextIsUnexpected", std::make_exception_ptr(std::runtime_error("")),
     L"Il comando si è fermato per un errore: errore imprevisto"},
};

class CommandFailure : public testing::TestWithParam<FailureRow>
{
};

TEST_P(CommandFailure, IsSaidOnceAsAnErrorInTheProgramsLanguage)
{
    const testsupport::ShippedLanguageTexts texts;
    HeadlessUi ui;
    SetUi(&ui);
    ReportCommandFailure(32998, GetParam().failure);
    SetUi(nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, GetParam().said + kAfter);
    EXPECT_EQ(ui.messages[0].caption, L"Errore");
    EXPECT_EQ(ui.messages[0].flags, static_cast<unsigned>(MB_OK | MB_ICONERROR));
}

INSTANTIATE_TEST_SUITE_P(Exceptions, CommandFailure, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

} // namespace command_failure_test
