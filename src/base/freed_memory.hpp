// Handing the engine's freed memory back to the system between two stages of one call.
#pragma once

#include <cstddef>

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

// A burst of frees of memory that nothing later in the call reuses (an export's editing
// document once its walk is done, or the seeded records its write consumes), with the pages they
// empty handed back as they empty. Bursts of two threads take turns. Handing
// back afterwards is not the same: a page that freed memory shares with a block still alive
// (the result's, made during the walk) keeps it until the allocator looks at that page again,
// which a long-lived result's memory may not make it do for as long as the call runs, and the
// result's objects were then built over it. What to do is set once, with release_freed_memory's;
// until then this does nothing.
class FreesHandedBack {
 public:
  FreesHandedBack() noexcept;
  ~FreesHandedBack();
  FreesHandedBack(const FreesHandedBack&) = delete;
  FreesHandedBack& operator=(const FreesHandedBack&) = delete;

 private:
  MemoryRelease end_ = nullptr;  // the burst's end, when its beginning ran
};
// Both or neither: `begin` when a burst starts, `end` when it ends.
void set_frees_handed_back(MemoryRelease begin, MemoryRelease end) noexcept;

// Hands the whole pages inside [begin, begin + bytes) back to the system at once, the memory
// staying allocated: for the front of a long list whose objects have no destructor to run and
// that nothing reads again (behind a reader that never looks back), so that the list's room goes
// as it is read, without the copy a smaller list would cost. The range reads as zeros afterwards.
// Gives the end of the last page handed back, or `begin` rounded up to a page when none was.
std::byte* hand_back_pages(std::byte* begin, size_t bytes) noexcept;

}  // namespace qmd
