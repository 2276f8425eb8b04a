#pragma once
// Every allocation of the program that includes this is counted, so that a read's peak is its own
// bytes alone. Include it in one file of a benchmark only: it defines the global operators.
#include <algorithm>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace counted {
inline size_t g_in_use = 0;
inline size_t g_peak = 0;

inline void* alloc(size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  g_in_use += malloc_usable_size(p);
  g_peak = std::max(g_peak, g_in_use);
  return p;
}
inline void release(void* p) noexcept {
  if (!p) return;
  g_in_use -= malloc_usable_size(p);
  std::free(p);
}

struct ReadMemory {
  size_t held = 0;  // by the records once read
  size_t peak = 0;  // above what was in use before the read, records included
};

// The bytes a read holds once done and at its peak; `read` returns a result that must be ok.
template <class Read>
ReadMemory read_memory(Read&& read) {
  const size_t before = g_in_use;
  g_peak = before;
  auto result = read();
  if (!result.ok()) std::abort();
  return {g_in_use - before, g_peak - before};
}
}  // namespace counted

void* operator new(size_t n) { return counted::alloc(n); }
void* operator new[](size_t n) { return counted::alloc(n); }
void operator delete(void* p) noexcept { counted::release(p); }
void operator delete[](void* p) noexcept { counted::release(p); }
void operator delete(void* p, size_t) noexcept { counted::release(p); }
void operator delete[](void* p, size_t) noexcept { counted::release(p); }
