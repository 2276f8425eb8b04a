// Painters call each other for nested content (inline shapes, shape children and text bodies,
// text boxes, table cells). Besides the input's own nesting bound, the painters share a hard
// ceiling of nested calls on this thread: content past it draws nothing, and frames stay few.
#pragma once

#include <cstddef>

namespace qmd::display_builder {

inline constexpr size_t kMaxPainterDepth = 128;

class PainterDepth {
 public:
  PainterDepth() noexcept : allowed_(depth_ < kMaxPainterDepth) { ++depth_; }
  ~PainterDepth() { --depth_; }
  PainterDepth(const PainterDepth&) = delete;
  PainterDepth& operator=(const PainterDepth&) = delete;

  // False when this call is past the ceiling: the painter returns without drawing.
  bool allowed() const noexcept { return allowed_; }

 private:
  static inline thread_local size_t depth_ = 0;
  bool allowed_;
};

}  // namespace qmd::display_builder
