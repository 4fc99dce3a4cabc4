#include "core/Log.h"
#include "core/SeException.h"
#include "core/Strings.h"
#include "TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

struct FaultTextCase {
    const char* name;
    uint32_t code;
    uintptr_t address;
    const wchar_t* text;
    // What GetErrorText returns. The text is filled either way: 0xE0000001 gives false and
    // "Unknown exception.".
    bool known;
};

class FaultText : public ::testing::TestWithParam<FaultTextCase> {};

TEST_P(FaultText, NamesCodeAndAddress)
{
    CSeException e(GetParam().code, GetParam().address);
    std::wstring text;
    EXPECT_EQ(e.GetErrorText(text), GetParam().known);
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FaultText,
    ::testing::Values(
        FaultTextCase{"AccessViolation", 0xC0000005u, 0x4012AB,
                      L"Exception ACCESS_VIOLATION (0xc0000005) at address 0x004012ab.", true},
        FaultTextCase{"IntDivide", 0xC0000094u, 0x10, L"Exception INT_DIVIDE_BY_ZERO (0xc0000094) at address 0x00000010.", true},
        FaultTextCase{"GuardPage", 0x80000001u, 0, L"Exception GUARD_PAGE (0x80000001) at address 0x00000000.", true},
        FaultTextCase{"StackOverflow", 0xC00000FDu, 0xFFFFFFFF,
                      L"Exception STACK_OVERFLOW (0xc00000fd) at address 0xffffffff.", true},
        FaultTextCase{"WideAddress", 0xC0000005u, static_cast<uintptr_t>(0x7f0012345678ULL),
                      L"Exception ACCESS_VIOLATION (0xc0000005) at address 0x7f0012345678.", true},
        FaultTextCase{"UserCode", 0xE0000001u, 0x1234, L"Unknown exception.", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultText, MessageBufferMustHoldTheTerminator)
{
    CSeException e(0xC0000005u, 0x4012AB);
    std::wstring text;
    e.GetErrorText(text);

    std::vector<wchar_t> exact(text.size(), L'x');  // no room for the terminator
    // Starts at a value other than 0, so that the 0 expected below proves the call wrote it even
    // though it failed.
    unsigned help = 99;
    EXPECT_FALSE(e.GetErrorMessage(exact.data(), static_cast<unsigned>(exact.size()), &help));
    EXPECT_EQ(exact[0], L'\0');
    EXPECT_EQ(help, 0u);

    std::vector<wchar_t> roomy(text.size() + 1, L'x');
    EXPECT_TRUE(e.GetErrorMessage(roomy.data(), static_cast<unsigned>(roomy.size())));
    EXPECT_EQ(std::wstring(roomy.data()), text);
}

TEST(FaultText, ReportErrorShowsTheText)
{
    HeadlessUi ui;
    SetUi(&ui);
    CSeException(0xC0000094u, 0).ReportError(MB_OK | MB_ICONERROR);
    // Cleared before the ASSERT, which may leave the test early while the pointer would still lead
    // to the local ui.
    SetUi(nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"Exception INT_DIVIDE_BY_ZERO (0xc0000094) at address 0x00000000.");
}

namespace {
// Volatile makes the program read these at run time; otherwise the compiler could work out the
// division or drop it, and no fault would come.
volatile int g_zero = 0;
volatile int g_seven = 7;
volatile int* volatile g_null = nullptr;

[[noreturn]] void divideByZeroWithLog(const std::string& folder)
{
    AppFolder() = Utf8ToWide(folder);
    OpenLogFileNamed(L"fault.log");
    InstallSeTranslator();
    volatile int x = g_seven / g_zero;
    (void)x;
    // Reached only if the fault did not end the process; status 0 then fails the check for 3.
    std::exit(0);
}

[[noreturn]] void nullWrite()
{
    InstallSeTranslator();
    *g_null = 1;
    std::exit(0);
}
}  // namespace

TEST(FaultHandlerDeathTest, IntegerDivisionEndsTheProcessWithTheTextInTheLog)
{
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this folder
    testsupport::TempAppFolder app;
    const std::string folder = app.path().string() + "/";
    EXPECT_EXIT(divideByZeroWithLog(folder), ::testing::ExitedWithCode(3),
                "ERROR - Exception INT_DIVIDE_BY_ZERO \\(0xc0000094\\) at address 0x");
    // The parent reads the log by its own path, which works because the forked child wrote into
    // the same temporary folder.
    const std::string log = testsupport::TempAppFolder::read(app.path() / "fault.log");
    EXPECT_NE(log.find("ERROR - Exception INT_DIVIDE_BY_ZERO (0xc0000094) at address 0x"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

TEST(FaultHandlerDeathTest, AccessViolationEndsTheProcessWithFailure)
{
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this folder
    // The address is the one written to, 0, so the whole text can be matched; the division's
    // address varies and is left open above.
    EXPECT_EXIT(nullWrite(), ::testing::ExitedWithCode(3), "Exception ACCESS_VIOLATION \\(0xc0000005\\) at address 0x00000000\\.");
}
