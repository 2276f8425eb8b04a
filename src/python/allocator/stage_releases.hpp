// Whether the engine's releases between the stages of a call hand pages back on this thread.
#pragma once

namespace qmd::python {

// While one stands on a thread, the engine's releases there (release_freed_memory and the bursts
// of FreesHandedBack) hand nothing back: for a call whose peak comes after the engine's work, when
// its result's objects are built, pages handed back between its stages only come back as fresh
// ones, faulted in again by the stage after. The call hands back what its engine left once that
// work is done.
class StageReleasesHeld {
 public:
  StageReleasesHeld() noexcept { ++depth(); }
  ~StageReleasesHeld() { --depth(); }
  StageReleasesHeld(const StageReleasesHeld&) = delete;
  StageReleasesHeld& operator=(const StageReleasesHeld&) = delete;

  static bool held() noexcept { return depth() != 0; }

 private:
  static int& depth() noexcept {
    static thread_local int held = 0;
    return held;
  }
};

}  // namespace qmd::python
