#pragma once
// Opening a file with the program the desktop associates with it (a spreadsheet for ".xls", a word
// processor for ".rtf"). The window layer and the tests can install their own opener: tests record
// what would be opened and never start a program.

#include <functional>
#include <string>

namespace quoteui
{

// What is asked to be opened: the file, the working folder and whether the program's window is
// to be shown.
struct ShellOpenRequest {
    std::wstring path;
    std::wstring workFolder;
    bool shown = true;
};

using ShellOpenHook = std::function<bool(const ShellOpenRequest&)>;

// Installs hook (an empty hook restores the desktop opener).
void SetShellOpenHook(ShellOpenHook hook);
// Opens request.path (a file, or an address such as "https://..." or "mailto:...") with the
// installed hook, by default "xdg-open" started with an argument vector and not awaited. False when
// the file does not exist or nothing could be started. Every window of the program opens files and
// addresses through this one call.
bool ShellOpen(const ShellOpenRequest& request);

} // namespace quoteui
