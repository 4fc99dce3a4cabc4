/*
 * Routes messages and status calls to the installed services, or to a recording sink when none is
 * installed.
 */
#include "core/UiServices.h"

#include "core/Strings.h"

#include <cstdio>

int HeadlessUi::MessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    messages.push_back({text, caption, flags});
    if (echoToStderr)
        std::fprintf(stderr, "%s\n", WideToUtf8(text).c_str());
    // The low four bits hold the button set: 0x23 (MB_YESNOCANCEL with MB_ICONQUESTION) gives 3,
    // so the icon does not affect the answer.
    const unsigned buttons = flags & 0xF;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
        return yesNoAnswer;
    return IDOK;
}

void HeadlessUi::StatusProgress(int mode, const std::wstring& text, int position)
{
    statuses.push_back({mode, text, position});
}

namespace {
UiServices* g_ui = nullptr;
}

HeadlessUi& DefaultHeadlessUi()
{
    static HeadlessUi ui;
    return ui;
}

// Looked up at each call, so a reference kept from before SetUi still points to the former
// services.
UiServices& Ui() { return g_ui ? *g_ui : DefaultHeadlessUi(); }

void SetUi(UiServices* ui) { g_ui = ui; }
