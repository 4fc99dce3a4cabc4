#pragma once
// The one path by which code below the window layer shows messages, status text and progress.
// The window layer installs its implementation; batch runs and tests use a sink that never blocks.

#include <string>
#include <vector>

// Message-box flags and answers, numbered as the program's callers use them.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class UiServices {
public:
    virtual ~UiServices() = default;
    // Shows a modal message; returns the answer (IDOK, IDYES, ...).
    virtual int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags) = 0;
    // Status-bar text and progress (modes as SetStatusProgress).
    virtual void StatusProgress(int mode, const std::wstring& text, int position) = 0;
    // True when a main window with a status bar exists.
    virtual bool HasMainFrame() const { return false; }
};

// A sink that never blocks: it records every message and status call and answers each question
// with a fixed default (IDOK for OK boxes, the configured answer for yes/no boxes). Batch runs and
// tests use it; it also echoes messages on standard error when asked to.
class HeadlessUi : public UiServices {
public:
    struct Message {
        std::wstring text;
        std::wstring caption;
        unsigned flags = 0;
    };
    struct Status {
        int mode = 0;
        std::wstring text;
        int position = 0;
    };

    int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags) override;
    void StatusProgress(int mode, const std::wstring& text, int position) override;

    std::vector<Message> messages;
    std::vector<Status> statuses;
    int yesNoAnswer = IDNO;
    bool echoToStderr = false;
};

// The installed services; a process-wide HeadlessUi until SetUi is called.
UiServices& Ui();
// Installs ui (not owned); nullptr restores the process-wide HeadlessUi.
void SetUi(UiServices* ui);
// The process-wide default sink (for tests that inspect what was shown).
HeadlessUi& DefaultHeadlessUi();
