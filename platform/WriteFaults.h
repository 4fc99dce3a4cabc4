#pragma once
// Write faults injected by tests: the hook that chooses which step on which file fails (reached
// through platform/Files.h) and, for the platform folder's file writers only, the check they make
// before each step and the loop that writes a buffer whole.

#include <cstddef>
#include <string>

namespace platform {

// What a write-fault hook is asked about: creating a file for writing, writing bytes to it, or
// syncing a finished file to the disk before it replaces another (ReplacingFile::Commit of a
// durable file, DurableRename).
enum class WriteStep { Create, Write, Sync };
// Test hook: asked before every creation and write of a file (ReplacingFile, File opened for
// writing) with the file's final path; returning true makes that step fail as a full disk does
// (a write stores part of its bytes, then fails with ENOSPC). Null (the default) fails nothing.
using WriteFaultHook = bool (*)(const std::string& path, WriteStep step);
void SetWriteFaultHook(WriteFaultHook hook);
// The hook that fails every step on a file whose name ends with suffix (empty: no fault), for
// runs of the program as a process (set from the environment at start).
void FailWritesOfFilesEndingWith(const std::string& suffix);

// The rest is for the file writers of the platform folder only.

// True when the test hook makes this step on the file at path fail.
bool injectedFault(const std::string& path, WriteStep step);
// write() of all bytes; an injected fault stores half of them and fails with ENOSPC.
bool writeAll(int fd, const std::string& path, const void* buf, size_t count);

}  // namespace platform
