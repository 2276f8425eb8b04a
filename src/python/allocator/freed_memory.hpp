// Handing the engine's freed memory back to the system between two stages of one call.
#pragma once

namespace qmd::python {

// Under mimalloc (allocator/operator_new.cpp), the pages a thread freed are held for a while for
// its next burst of allocations. An export frees its editing document and session records just
// before the interpreter builds the result's objects, which come from another allocator and
// cannot reuse those pages: held, they stood under the objects and raised the call's peak. Only
// the calling thread's pages are handed back; the workers' stay theirs. Without mimalloc there
// is nothing to hand back.
#ifdef QMD_MIMALLOC_ALLOCATIONS
void release_freed_memory() noexcept;
#else
inline void release_freed_memory() noexcept {}
#endif

}  // namespace qmd::python
