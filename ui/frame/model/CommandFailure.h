#pragma once
// A window command that throws: the failure is said once, in the program's language, and the
// program goes on with every document as the command left it (nothing is closed or discarded), so
// the user can save the work. The window layer calls this from its catch at the command dispatch
// and at the event loop's boundary; nothing below them catches a command's exception.

#include <exception>
#include <string>

// The message for a command that stopped on failure (what: the exception's own text, empty when it
// has none).
std::wstring CommandFailureText(const std::wstring& what);
// Writes the failure of the exception in flight (or of failure when given) to the log and shows
// CommandFailureText in one message box (Ui()). command names the command in the log (0: an event
// outside the frame's commands).
void ReportCommandFailure(int command, std::exception_ptr failure);
