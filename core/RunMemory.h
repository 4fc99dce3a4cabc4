#pragma once
// The working memory of an unattended run, taken in one step.

#include <cstddef>
#include <cstdint>

// An unattended run builds some megabytes of small objects (the project, its catalogue sets, the
// case maps, the language texts, the calculation library's state) and writes each page of them
// once. Each first write of a page is a trap into the system, slow on virtual machines; here the
// heap grows at once and the system maps its pages in one call, before the run needs them (with
// the free room of the heap grown before), in pages of 2 MB where the system offers them
// (transparent huge pages). The heap starts at a place chosen at random; it is grown to reach
// past the first boundary of 2 MB after its start by `bytes` rounded up to whole pages of 2 MB,
// so that the run's blocks lie in large pages wherever it starts. The heap up to the last whole
// page of 2 MB within `bytes` is mapped at once; a last page that `bytes` only reaches into is
// mapped when first written (one large page), not zeroed ahead for a run that may never write it.
// Blocks up to 1 MB come from that heap, those of the run's other threads too; the heap is not
// given back while the process lives (a run is short). Where the system cannot map pages ahead (Linux before 5.14), the pages are
// mapped as they are first written, as without it. Call once, before the run allocates.
// Behind: the pages are mapped by a thread of their own while the caller goes on (the window
// program, whose toolkit starts meanwhile and writes few of them); the heap serves its blocks at
// once all the same, and a page written before that thread reaches it is mapped at that write.
// Mapping writes nothing: what is written meanwhile stays as written.
enum class ReserveMapping { Now, Behind };
void ReserveRunMemory(size_t bytes, ReserveMapping mapping = ReserveMapping::Now);

// Makes the heap's free room at its top at least `bytes` at once (a heap that has it already is
// left as it is; one that lacks it grows by `bytes`), without writing it: its pages are
// mapped as the run first writes them, in pages of 2 MB where the system offers them, so that a run
// that builds hundreds of megabytes takes a trap into the system per 2 MB instead of per 4 KB. What
// the run never writes takes no memory. A run sizes it by what it is about to read. Only after
// ReserveRunMemory (whose settings keep the room in the heap); where the heap cannot grow (a limit
// on the process's data), nothing changes.
void GrowRunHeap(size_t bytes);
// GrowRunHeap for reading documents of fileBytes in all: a run holds some eight times its project
// files' size at its height (the items, their variables and the parts of the files read ahead).
void GrowRunHeapForFiles(uintmax_t fileBytes);
