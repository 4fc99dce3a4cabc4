#pragma once
// Hardware faults (access violations, divisions by zero, floating-point traps) described with the
// system's exception codes and their one-line text.
//
// On this platform a fault cannot be turned into a C++ exception safely. The fault handler that
// InstallSeTranslator installs builds the same CSeException text, writes it to the log and to
// standard error, and ends the process with a failure status.

#include "core/UiServices.h"

#include <cstdint>
#include <string>

// Base of the program's exception objects: a text on request and a message box.
class CException {
public:
    virtual ~CException() = default;
    // Copies the text into buffer (capacity in characters, terminator included) when it fits;
    // otherwise leaves an empty text and returns false. helpContext, when given, is set to 0.
    virtual bool GetErrorMessage(wchar_t* buffer, unsigned capacity, unsigned* helpContext = nullptr) const;
    // Shows the text in a message box of the given type; returns the answer.
    virtual int ReportError(unsigned type = MB_OK, unsigned helpId = 0) const;
    // The description; false when the object has none of its own.
    virtual bool GetErrorText(std::wstring& text) const;
};

class CSeException : public CException {
public:
    CSeException(uint32_t code, uintptr_t faultAddress) : m_code(code), m_address(faultAddress) {}

    uint32_t GetSeCode() const { return m_code; }
    uintptr_t GetFaultAddress() const { return m_address; }

    // "Exception %s (0x%.8x) at address 0x%.8x." for the known codes (true); otherwise
    // "Unknown exception." (false).
    bool GetErrorText(std::wstring& text) const override;

    // Name of a known code ("ACCESS_VIOLATION"), nullptr for others.
    static const char* CodeName(uint32_t code);

private:
    uint32_t m_code;
    uintptr_t m_address;
};

// Installs the fault handlers for the main thread (see the file comment).
void InstallSeTranslator();
// Formats the fault text into buffer without allocating (safe inside a signal handler); returns the
// length written.
size_t FormatFaultText(uint32_t code, uintptr_t address, char* buffer, size_t capacity);
