#pragma once
// How the process's allocator keeps memory, set once at start-up, and giving freed memory back.

#include <cstddef>

namespace orvane {

// Set before any thread starts. Large blocks (a long list's row index, a batch of rows on its way to
// the screen) are taken from the system on their own and given back to it when freed; the C library
// would otherwise raise that size after the first such block is freed and keep the later ones. And
// all threads share one heap: a worker's heap of its own keeps what its loads freed for good, one per
// worker, on top of what the list holds. Without effect where the allocator does this anyway.
void keepMemoryReturnable();

// Gives the free memory at the end of the heap and its whole free pages back to the system; after a
// long list was emptied.
void giveFreeMemoryBack();

} // namespace orvane
