// The module's C++ allocations go to mimalloc instead of the C library's malloc.
//
// Reading, seeding and exporting a document make and free millions of small blocks; under the C
// library's allocator a third of an export's time went to its free-list bookkeeping (chunk
// unlinking and fastbin consolidation whenever a large block follows many small ones), and a
// document's teardown was dominated by free(). mimalloc's per-thread size-class pages make both
// cheap and return memory freed on another thread correctly, which the exports need: they run
// with the interpreter lock released, on any thread.
//
// These definitions replace every global operator new and delete, so they must be the only ones
// the module's code can reach: the module links libstdc++ statically and exports nothing but
// its init function (src/python/CMakeLists.txt), so the standard library's own out-of-line code
// allocates and frees here too, and nothing outside the module ever sees these symbols. Plain
// malloc and free, and every other library in the process, keep the C library's allocator.
#include <mimalloc.h>

#include "base/freed_memory.hpp"

#include <cstddef>
#include <mutex>
#include <new>

namespace {

// mimalloc's own throwing entry point aborts on exhaustion when no new-handler is installed; the
// module turns std::bad_alloc into MemoryError, so exhaustion must throw as the standard says.
void* allocate(std::size_t size) {
  for (;;) {
    if (void* block = mi_malloc(size)) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  for (;;) {
    if (void* block = mi_malloc_aligned(size, static_cast<std::size_t>(alignment))) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

// mimalloc hands pages freed for longer than a short delay back to the system. An export frees
// and rebuilds hundreds of megabytes within a second, so at the default 25 ms most of its pages
// were returned and faulted in again (four times the page faults, and their kernel time); a
// second keeps them for the next burst and still returns an idle process's memory. The setting
// is a default: MIMALLOC_DECOMMIT_DELAY in the environment still decides.
const bool kDecommitDelaySet = (mi_option_set_default(mi_option_decommit_delay, 1000), true);

template <typename Allocate, typename... Args>
void* allocate_or_null(Allocate allocate_block, Args... args) noexcept {
  try {
    return allocate_block(args...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(allocate, size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(allocate, size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_or_null(allocate_aligned, size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_or_null(allocate_aligned, size, alignment);
}

// mi_free finds a block's page from its address, so one call serves every form of delete.
void operator delete(void* block) noexcept { mi_free(block); }
void operator delete[](void* block) noexcept { mi_free(block); }
void operator delete(void* block, std::size_t) noexcept { mi_free(block); }
void operator delete[](void* block, std::size_t) noexcept { mi_free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { mi_free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { mi_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { mi_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { mi_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { mi_free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { mi_free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { mi_free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { mi_free(block); }

namespace {

// The delay is the process's, so two threads handing pages back at once take turns: neither
// restores the other's zero. The delay to restore is kept under the same lock.
std::mutex collecting;
long held_delay = 0;

void begin_handing_back() noexcept {
  collecting.lock();
  held_delay = mi_option_get(mi_option_decommit_delay);
  mi_option_set(mi_option_decommit_delay, 0);
}

void end_handing_back() noexcept {
  mi_collect(true);
  mi_option_set(mi_option_decommit_delay, held_delay);
  collecting.unlock();
}

// The pages this thread freed, and those that ended threads' heaps left (the seeding's workers'),
// go back at once. A forced collection alone hands back only what the delay has already let go
// (at 25,000 paragraphs it left the export's 100 MB of freed pages standing under the result's
// Python objects); with no delay for its length, it hands back the rest.
void collect_freed_pages() noexcept {
  begin_handing_back();
  end_handing_back();
}

const bool kMemoryReleaseSet = (qmd::set_memory_release(&collect_freed_pages),
                                 qmd::set_frees_handed_back(&begin_handing_back, &end_handing_back), true);

}  // namespace
