// Mapping a fresh buffer's pages in one call before it is filled.
//
// A buffer of many megabytes that is about to be written from end to end takes one page fault
// per page when it is first touched, and on a machine that charges each page to a memory
// control group the faults cost more than the writing. Asking the kernel to map the whole range
// at once costs about half as much, and a range of many megabytes is mapped in pieces on up to
// four threads, joined before this returns. Only a hint: where the kernel does not know the
// request the pages are faulted in as before.
#pragma once

#include <cstddef>

namespace qmd {

// Maps the whole pages within [data, data + size) for writing; does nothing for a small range.
void prefault_for_writing(void* data, size_t size) noexcept;

}  // namespace qmd
