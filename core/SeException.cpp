/*
 * Turns a hardware fault's code and address into one line of text, both for a handler that runs
 * when the fault strikes and for exception objects. InstallSeTranslator registers onFault, which
 * has FormatFaultText fill a stack buffer, then writes the line to the log, when that has a
 * descriptor, and to standard error. CSeException::GetErrorText formats through the same function,
 * so both routes use the same words. GetErrorMessage and ReportError take their text from the
 * virtual GetErrorText, so overriding that one method changes both.
 */
#include "core/SeException.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

struct CodeEntry {
    uint32_t code;
    const char* name;
};

const CodeEntry kCodes[] = {
    {0x80000001u, "GUARD_PAGE"},
    {0x80000002u, "DATATYPE_MISALIGNMENT"},
    {0x80000003u, "BREAKPOINT"},
    {0x80000004u, "SINGLE_STEP"},
    {0xC0000005u, "ACCESS_VIOLATION"},
    {0xC0000006u, "IN_PAGE_ERROR"},
    {0xC0000008u, "INVALID_HANDLE"},
    {0xC000001Du, "ILLEGAL_INSTRUCTION"},
    {0xC0000025u, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026u, "INVALID_DISPOSITION"},
    {0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008Du, "FLT_DENORMAL_OPERAND"},
    {0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008Fu, "FLT_INEXACT_RESULT"},
    {0xC0000090u, "FLT_INVALID_OPERATION"},
    {0xC0000091u, "FLT_OVERFLOW"},
    {0xC0000092u, "FLT_STACK_CHECK"},
    {0xC0000093u, "FLT_UNDERFLOW"},
    {0xC0000094u, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "INT_OVERFLOW"},
    {0xC0000096u, "PRIV_INSTRUCTION"},
    {0xC00000FDu, "STACK_OVERFLOW"},
};

const char kUnknown[] = "Unknown exception.";

// Appends text to buffer, keeping room for the terminator.
void append(char* buffer, size_t capacity, size_t& len, const char* text)
{
    // The test on len + 1 holds back one place for the terminator, and text that does not fit is
    // cut without notice. len must be below capacity on entry.
    while (*text && len + 1 < capacity)
        buffer[len++] = *text++;
    buffer[len] = '\0';
}

// Lower-case hexadecimal with at least eight digits, like "%.8x".
void appendHex(char* buffer, size_t capacity, size_t& len, uint64_t value)
{
    char digits[17];
    int n = 0;
    // Digits come out lowest first and are reversed below: 0xC0000005 is gathered as 5000000c and
    // appended as c0000005. Zero still gets one digit here, which the padding widens to 00000000.
    do {
        digits[n++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n < 8)
        digits[n++] = '0';
    char out[17];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    out[n] = '\0';
    append(buffer, capacity, len, out);
}

void onFault(uint32_t code, uintptr_t address)
{
    char text[160];
    size_t len = 0;
    append(text, sizeof(text), len, "ERROR - ");
    FormatFaultText(code, address, text + len, sizeof(text) - len);
    len = std::strlen(text);
    const int fd = LogFileDescriptor();
    if (fd >= 0) {
        // Raw writes only: the handler runs on a faulting thread.
        platform::WriteRaw(fd, text, len);
        platform::WriteRaw(fd, "\r\n", 2);
    }
    platform::WriteRaw(2, text, len);
    platform::WriteRaw(2, "\n", 1);
}

}  // namespace

bool CException::GetErrorMessage(wchar_t* buffer, unsigned capacity, unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    std::wstring text;
    GetErrorText(text);
    if (!buffer || capacity == 0)
        return false;
    // The terminator counts: the 18 characters of the unknown text need a capacity of 19, and at
    // 18 the caller gets an empty text, not a cut one.
    if (text.size() < capacity) {
        std::wmemcpy(buffer, text.c_str(), text.size() + 1);
        return true;
    }
    buffer[0] = L'\0';
    return false;
}

int CException::ReportError(unsigned type, unsigned) const
{
    std::wstring text;
    GetErrorText(text);
    return Ui().MessageBox(text, L"", type);
}

bool CException::GetErrorText(std::wstring& text) const
{
    text = Utf8ToWide(kUnknown);
    return false;
}

const char* CSeException::CodeName(uint32_t code)
{
    for (const auto& e : kCodes)
        if (e.code == code)
            return e.name;
    return nullptr;
}

size_t FormatFaultText(uint32_t code, uintptr_t address, char* buffer, size_t capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    size_t len = 0;
    buffer[0] = '\0';
    const char* name = CSeException::CodeName(code);
    // An unlisted code yields the fixed sentence alone, so neither the code nor the address shows
    // in it.
    if (!name) {
        append(buffer, capacity, len, kUnknown);
        return len;
    }
    append(buffer, capacity, len, "Exception ");
    append(buffer, capacity, len, name);
    append(buffer, capacity, len, " (0x");
    appendHex(buffer, capacity, len, code);
    append(buffer, capacity, len, ") at address 0x");
    appendHex(buffer, capacity, len, address);
    append(buffer, capacity, len, ".");
    return len;
}

bool CSeException::GetErrorText(std::wstring& text) const
{
    char buffer[160];
    FormatFaultText(m_code, m_address, buffer, sizeof(buffer));
    text = Utf8ToWide(buffer);
    // The text is set either way; false only tells that the code is not in the table.
    return CodeName(m_code) != nullptr;
}

void InstallSeTranslator() { platform::InstallFaultHandlers(onFault); }
