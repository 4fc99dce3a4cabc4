#pragma once
// The once-a-day check for a newer version of the program (interactive runs only).
//
// Switched on by the internet shortcut "vadeduvod.url" in the program folder and the setting
// "checkUpdate" (the address of the update page). The page last downloaded is kept in
// "exportUpdate.dat" beside the program (in the user's state folder when the program folder is an
// installation, core/RunFolder.h); when a new download differs from it, the user is asked whether
// to open the shortcut.

#include <cstdint>
#include <ctime>
#include <string>
#include <thread>

// What the check needs from the main thread, taken before the worker starts so that the worker
// never touches the settings or the language table while the main thread may change them.
struct UpdateCheckInputs {
    std::wstring url;           // setting "checkUpdate"
    std::wstring checkingText;  // language text 1686
    std::wstring askText;       // language text 1687
    std::wstring caption;       // language text 9
};

// Reads the inputs from the settings and the language table (main thread).
UpdateCheckInputs GetUpdateCheckInputs();

// Downloads url into path (created anew, program folder first). For http and https only a 2xx
// answer counts: an error page is not stored and the call fails, leaving the old file in place.
// Failures write "GetSourceHtml::OpenURL : ERROR code : %d" (the transfer's error code, or the
// HTTP status) to the log.
bool OpenURL(const std::wstring& url, const std::wstring& path);

// True when the file does not exist or its last write is 24 whole hours or more before now;
// a last-write time in the future is never due.
bool IsUpdateDownloadDue(const std::wstring& datPath, std::time_t now);

// The target of an internet shortcut file ("URL=" line of its [InternetShortcut] section); empty
// when the file has none.
std::wstring ReadShortcutUrl(const std::wstring& shortcutPath);

// The check itself (runs on the worker thread). Returns what it did, for tests:
// 0 nothing due or switched off, 1 downloaded without asking, 2 asked, 3 asked and opened,
// -1 download failed.
int CheckUpdateThread(const UpdateCheckInputs& inputs);

// Starts the check on its own thread (never joined: the caller detaches it).
std::thread StartUpdateCheck();
