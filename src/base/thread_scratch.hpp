// Scratch room that a thread keeps from one call to the next, freed when the thread ends.
//
// A thread_local with a destructor registers that destructor with the C library on its first
// use on each thread, and the C library ends the process when it cannot allocate the record of
// it. The scratch here is found through a thread-local pointer instead, made on first use and
// freed through a thread-specific key: taking it where memory has run out throws std::bad_alloc.
#pragma once

#include <pthread.h>

#include <memory>
#include <new>

namespace qmd {

// The calling thread's T, value-initialised on its first use there.
template <class T>
T& thread_scratch() {
  // Initial-exec, as the thread-local of worker_threads.cpp, so that no lookup allocates.
  [[gnu::tls_model("initial-exec")]] static thread_local T* mine = nullptr;
  if (mine) return *mine;
  struct Key {
    pthread_key_t key{};
    bool made = pthread_key_create(&key, [](void* scratch) { delete static_cast<T*>(scratch); }) == 0;
  };
  static const Key key;
  if (!key.made) throw std::bad_alloc();
  auto fresh = std::make_unique<T>();
  if (pthread_setspecific(key.key, fresh.get()) != 0) throw std::bad_alloc();
  mine = fresh.release();
  return *mine;
}

}  // namespace qmd
