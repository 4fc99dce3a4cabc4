#pragma once
// The channel between a user's window program and a second start of it: the documents the second
// start was given (the desktop's "open with" on a project while the program runs) are handed to the
// running program, which opens them, instead of the second start being refused.
//
// The channel is a Unix socket beside the instance lock, in the user's runtime folder (which only
// the user may enter, platform/Locks.h). The running program takes only what a process of the same
// user sends (the peer's credentials are asked of the system), at most kInstanceMessageBytes, each
// document an absolute path; anything else is closed unanswered.

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The most one message may hold: some hundreds of paths.
constexpr size_t kInstanceMessageBytes = 64 * 1024;

// What the running program does with the documents handed to it (called on the listening thread;
// it must hand them to its own thread and return at once). True: taken.
using InstanceFilesHandler = std::function<bool(const std::vector<std::string>& files)>;

// Listens at socketPath (a stale socket left there by an ended program is replaced) on a thread of
// its own until StopInstanceListener or the end of the process. False when it cannot listen
// (the reason in why); the program then runs as before, and a second start is refused.
bool StartInstanceListener(const std::string& socketPath, InstanceFilesHandler handler, std::string* why = nullptr);
// Stops listening and removes the socket (nothing when none listens).
void StopInstanceListener();

// Hands files (absolute paths) to the program listening at socketPath; true when it answered that
// it took them, within timeoutMs. False when nobody listens there, the listener is another user's
// or does not answer (why says which).
bool SendFilesToInstance(const std::string& socketPath, const std::vector<std::string>& files, int timeoutMs,
                         std::string* why = nullptr);

}  // namespace platform
