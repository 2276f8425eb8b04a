// Handing the engine's freed memory back to the system between two stages of one call.
#pragma once

namespace qmd {

// The allocator the engine's memory comes from may hold the pages a stage freed for a while, for
// its next burst of allocations (the module's holds them for a second, and pages freed into a
// worker thread's heap after the worker ended wait there longer). A stage that frees far more
// than the next one reuses, or whose pages the next stage's other allocator cannot reuse, hands
// them back here, so that the call's peak is not the two stages' sum. What to do is set once, by
// the code that chooses the allocator; until then this does nothing.
using MemoryRelease = void (*)() noexcept;
void set_memory_release(MemoryRelease release) noexcept;
void release_freed_memory() noexcept;

}  // namespace qmd
