// Freeing a stretch of the engine's records so that their pages go back to the system as they
// empty, for a stage whose next allocations come from another allocator (the interpreter's).
#pragma once

#include "base/freed_memory.hpp"

namespace qmd::python {

#ifdef QMD_MIMALLOC_ALLOCATIONS
// While one lives, a page that a free empties is handed back at once: mimalloc otherwise marks
// it to be handed back a second later, and a collection before then leaves it standing. Its end
// hands back what stood empty already. One lives at a time in the process; others wait.
class FreedPagesHandedBack {
 public:
  FreedPagesHandedBack() noexcept;
  ~FreedPagesHandedBack();
  FreedPagesHandedBack(const FreedPagesHandedBack&) = delete;
  FreedPagesHandedBack& operator=(const FreedPagesHandedBack&) = delete;

 private:
  long delay_;
};
#else
// The C library's allocator (the sanitizer builds') hands back what it will by itself.
class FreedPagesHandedBack {
 public:
  FreedPagesHandedBack() noexcept = default;
  ~FreedPagesHandedBack() { release_freed_memory(); }
  FreedPagesHandedBack(const FreedPagesHandedBack&) = delete;
  FreedPagesHandedBack& operator=(const FreedPagesHandedBack&) = delete;
};
#endif

}  // namespace qmd::python
