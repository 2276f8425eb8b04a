#pragma once
// Every allocation of the program is counted, so that what a step holds or peaks at is its own
// bytes alone. Included by one source file of a benchmark, since it replaces the global
// allocation functions.
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {
size_t g_in_use = 0;
size_t g_peak = 0;

void* counted_alloc(size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  g_in_use += malloc_usable_size(p);
  g_peak = std::max(g_peak, g_in_use);
  return p;
}
void counted_free(void* p) noexcept {
  if (!p) return;
  g_in_use -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(size_t n) { return counted_alloc(n); }
void* operator new[](size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }
