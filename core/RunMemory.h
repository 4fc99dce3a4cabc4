#pragma once
// The working memory of an unattended run, taken in one step.

#include <cstddef>

// An unattended run builds some megabytes of small objects (the project, its catalogue sets, the
// case maps, the language texts, the calculation library's state) and writes each page of them
// once. Each first write of a page is a trap into the system, slow on virtual machines; here the
// heap grows by bytes at once and the system maps those pages in one call, before the run needs
// them (with the free room of the heap grown before), in pages of 2 MB where the system offers
// them (transparent huge pages). Blocks up to 1 MB come from that heap, those of the run's other
// threads too; the heap is not given back
// while the process lives (a run is short). Where the system cannot map pages ahead (Linux before
// 5.14), the pages are mapped as they are first written, as without it. Call once, before the run
// allocates.
void ReserveRunMemory(size_t bytes);
