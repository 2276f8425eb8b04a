// Errors are values: every engine operation that can fail returns Result<T, E>.
// Only the Python module turns an error into an exception.
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace qmd {

// Wraps an error so that Result<T, E> can be built from it even when T and E
// are the same type (both std::string, say).
template <class E>
struct Err {
  E value;
};
template <class E>
Err(E) -> Err<E>;

template <class E>
Err<std::decay_t<E>> make_err(E&& e) {
  return Err<std::decay_t<E>>{std::forward<E>(e)};
}

struct Ok {};  // the value of a Result<void-like> success

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(const T& v) : v_(std::in_place_index<0>, v) {}
  Result(T&& v) : v_(std::in_place_index<0>, std::move(v)) {}
  template <class G, class = std::enable_if_t<std::is_constructible_v<E, G&&>>>
  Result(Err<G>&& e) : v_(std::in_place_index<1>, std::move(e.value)) {}
  template <class G, class = std::enable_if_t<std::is_constructible_v<E, const G&>>>
  Result(const Err<G>& e) : v_(std::in_place_index<1>, e.value) {}

  // A lower layer's failure carries over into an error type that can hold it.
  template <class G, class = std::enable_if_t<!std::is_same_v<G, E> && std::is_constructible_v<E, G&&>>>
  Result(Result<T, G>&& other)
      : v_(other.ok() ? std::variant<T, E>(std::in_place_index<0>, std::move(other).value())
                      : std::variant<T, E>(std::in_place_index<1>, std::move(other).error())) {}

  bool ok() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }

  E& error() & { assert(!ok()); return std::get<1>(v_); }
  const E& error() const& { assert(!ok()); return std::get<1>(v_); }
  E&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

  // Moves the error out as an Err, for propagating to a caller with another T.
  Err<E> take_error() { return Err<E>{std::move(error())}; }

 private:
  std::variant<T, E> v_;
};

template <class E>
using Status = Result<Ok, E>;

}  // namespace qmd

// QMD_TRY(expr): evaluates a Result; on error returns its error from the enclosing function.
#define QMD_TRY(expr)                                   \
  do {                                                  \
    auto&& qmd_try_r_ = (expr);                         \
    if (!qmd_try_r_.ok()) return qmd_try_r_.take_error(); \
  } while (0)

// QMD_TRY_ASSIGN(lhs, expr): like QMD_TRY, but moves the value into lhs on success.
#define QMD_CONCAT_INNER_(a, b) a##b
#define QMD_CONCAT_(a, b) QMD_CONCAT_INNER_(a, b)
#define QMD_TRY_ASSIGN(lhs, expr) QMD_TRY_ASSIGN_IMPL_(QMD_CONCAT_(qmd_try_v_, __LINE__), lhs, expr)
#define QMD_TRY_ASSIGN_IMPL_(tmp, lhs, expr) \
  auto tmp = (expr);                         \
  if (!tmp.ok()) return tmp.take_error();    \
  lhs = std::move(tmp).value()
