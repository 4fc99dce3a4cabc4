#pragma once
// The process's memory as the system maps it: the page size, where the heap lies, and advice on
// how a range of it is mapped.

#include <cstddef>
#include <cstdint>

namespace platform {

// Bytes of one page of memory.
size_t PageSize();
// Where the heap of the process begins (the system's start of the data segment's break); 0 when
// the system does not say.
uintptr_t HeapStart();
// The heap's present end (the break); uintptr_t(-1) when the system does not say.
uintptr_t HeapEnd();
// Asks for the range to be mapped in large pages (2 MB) where the system has them; a hint, which
// the system may ignore.
void AdviseLargePages(uintptr_t start, size_t bytes);
// Maps every page of the range now, writable, instead of at its first touch; the system may refuse
// (older kernels), which changes nothing but the time.
void MapNowForWriting(uintptr_t start, size_t bytes);

}  // namespace platform
