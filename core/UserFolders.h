#pragma once
// The folders of the user who runs the program, by the XDG base directory rules: each user's
// settings, window layout and persons register live in the user's configuration folder, logs and
// run folders that cannot go beside the program in the user's state folder, and files the program
// can make again in the user's cache folder. Nothing the program writes for a user goes into the
// installed program folder. The folders are full paths ending with '/', and "" when the user has
// no home folder to put them in.

#include <string>

// $HOME when it is an absolute path, else the home folder of the user's password entry; "" when
// neither gives one. Without a trailing '/'.
std::string UserHomeFolder();

// $XDG_CONFIG_HOME/tovra/ (an absolute $XDG_CONFIG_HOME only, as the rules say), else
// <home>/.config/tovra/.
std::wstring UserConfigFolder();
// $XDG_STATE_HOME/tovra/, else <home>/.local/state/tovra/.
std::wstring UserStateFolder();
// $XDG_CACHE_HOME/tovra/, else <home>/.cache/tovra/.
std::wstring UserCacheFolder();

// The user's documents folder: XDG_DOCUMENTS_DIR of the user's user-dirs.dirs
// ($XDG_CONFIG_HOME/user-dirs.dirs, else <home>/.config/user-dirs.dirs) when it names a folder that
// exists and is not the home folder itself, else the home folder; "" without a home. Ends with '/'.
std::wstring UserDocumentsFolder();

// The value of XDG_DOCUMENTS_DIR in the text of a user-dirs.dirs file, with "$HOME" at its start
// replaced by home; "" when the text does not set it or sets it to neither an absolute path nor a
// path under "$HOME".
std::string DocumentsDirFromUserDirs(const std::string& text, const std::string& home);

// Makes folder and every missing folder on its way, as the rules ask, readable by the user alone
// (0700); true when folder is a folder that the user can write at the end. why receives the
// system's reason otherwise.
bool MakeUserFolder(const std::wstring& folder, std::wstring* why = nullptr);
