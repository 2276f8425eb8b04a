// A record held out of line and owned alone: copies are deep, unlike json::Shared. Keeps the
// unions that hold large or recursive records (inline nodes) small.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "json/boxed.hpp"

namespace qmd::docx {

template <class T>
class Boxed {
 public:
  Boxed() { value_.emplace(); }
  explicit Boxed(T value) : value_(std::move(value)) {}

  // A moved-from box holds nothing; only assigning to it is allowed.
  T& get() { return *value_; }
  const T& get() const { return *value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.operator->(); }
  const T* operator->() const { return value_.operator->(); }

  friend bool operator==(const Boxed& a, const Boxed& b) { return a.value_ == b.value_; }

 private:
  // The JSON layer's box, always holding a value here: it owns its value by a plain pointer, which
  // the unions' many boxed records instantiate cheaply in every unit that sees them.
  json::Boxed<T> value_;
};

// An optional record held out of line: a std::optional in every use a reader or writer makes of
// it, but an absent one costs a pointer instead of the record's full size. Formatting records
// run to kilobytes and most of them are absent from most runs, paragraphs and cells, so holding
// them inline would multiply the model's memory many times over the document's size.
//
// Copies share the one record and count its holders; the first mutable access through a box
// whose record has other holders gives the box a copy of its own first, so a copy still behaves
// as a deep one and nothing another holder (a view, an earlier copy of the model) can reach is
// ever changed in place. Readers share identical formatting between runs and paragraphs this
// way. Two rules follow: reading through a box held mutable pays for that copy when the record
// is shared, so read through a const box; and a reference taken by mutable access is good only
// until the box is next copied.
template <class T>
class OptionalBox {
  struct Node {
    template <class... Args>
    explicit Node(Args&&... args) : value(std::forward<Args>(args)...) {}
    std::atomic<size_t> holders{1};
    T value;
  };

 public:
  using value_type = T;

 private:
  // What the converting constructors take: not a box, an optional or nothing (those have
  // constructors of their own), and only then something the record can be made of.
  template <class U>
  static constexpr bool made_from = [] {
    using V = std::remove_cvref_t<U>;
    if constexpr (std::is_base_of_v<OptionalBox, V> || std::is_same_v<V, T> ||
                  std::is_same_v<V, std::optional<T>> || std::is_same_v<V, std::nullopt_t>) {
      return false;
    } else {
      return std::is_constructible_v<T, U&&>;
    }
  }();

 public:

  OptionalBox() noexcept = default;
  OptionalBox(std::nullopt_t) noexcept {}  // NOLINT: converts as std::optional does
  OptionalBox(const T& value) : node_(copied(value)) {}  // NOLINT
  OptionalBox(T&& value) : node_(moved(std::move(value))) {}  // NOLINT
  OptionalBox(const std::optional<T>& value) {  // NOLINT
    if (value) node_ = copied(*value);
  }
  OptionalBox(std::optional<T>&& value) {  // NOLINT
    if (value) node_ = moved(std::move(*value));
  }
  // From anything the record can be made of, as std::optional converts ("text" to a string):
  // implicitly where U converts to the record, explicitly where it only constructs one. Two
  // constructors rather than one explicit(bool): the box's own kinds are ruled out before T is
  // asked about, since a box of a record still being declared (a picture held by run content)
  // is copied before the record is complete.
  template <class U>
    requires(made_from<U>) && std::is_convertible_v<U&&, T>
  OptionalBox(U&& value)  // NOLINT
      : node_(new Node(std::forward<U>(value))) {}
  template <class U>
    requires(made_from<U>) && (!std::is_convertible_v<U&&, T>)
  explicit OptionalBox(U&& value) : node_(new Node(std::forward<U>(value))) {}
  OptionalBox(const OptionalBox& other) noexcept : node_(other.node_) { hold(); }
  OptionalBox(OptionalBox&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  OptionalBox& operator=(const OptionalBox& other) noexcept {
    OptionalBox(other).swap(*this);
    return *this;
  }
  OptionalBox& operator=(OptionalBox&& other) noexcept {
    OptionalBox(std::move(other)).swap(*this);
    return *this;
  }
  OptionalBox& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  // The box's own kinds are ruled out first: a box of a record still being declared (a shape
  // held by a scene node inside a shape) is copied before T is complete enough to ask about.
  template <class U = T>
    requires(!std::is_base_of_v<OptionalBox, std::remove_cvref_t<U>>) &&
            (!std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>) && std::is_constructible_v<T, U&&>
  OptionalBox& operator=(U&& value) {
    if (node_ && sole_holder()) {
      node_->value = std::forward<U>(value);
    } else {
      OptionalBox(T(std::forward<U>(value))).swap(*this);
    }
    return *this;
  }
  ~OptionalBox() { release(); }

  bool has_value() const noexcept { return node_ != nullptr; }
  explicit operator bool() const noexcept { return node_ != nullptr; }
  // Like std::optional, reading an absent one is the caller's error; value() checks.
  T& operator*() { return own(); }
  const T& operator*() const { return node_->value; }
  T* operator->() { return &own(); }
  const T* operator->() const { return &node_->value; }
  T& value() {
    if (!node_) throw std::bad_optional_access();
    return own();
  }
  const T& value() const {
    if (!node_) throw std::bad_optional_access();
    return node_->value;
  }
  template <class U>
  T value_or(U&& fallback) const {
    return node_ ? node_->value : static_cast<T>(std::forward<U>(fallback));
  }
  template <class... Args>
  T& emplace(Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      Node* fresh = made();
      release();
      node_ = fresh;
    } else {
      OptionalBox(T(std::forward<Args>(args)...)).swap(*this);
    }
    return node_->value;
  }
  void reset() noexcept {
    release();
    node_ = nullptr;
  }
  void swap(OptionalBox& other) noexcept { std::swap(node_, other.node_); }

  // True when both hold the very same record, not merely an equal one.
  bool shares_with(const OptionalBox& other) const noexcept { return node_ && node_ == other.node_; }

  // A copy, for the records that keep the same formatting inline because they are few.
  operator std::optional<T>() const {  // NOLINT: converts as a copy would
    return node_ ? std::optional<T>(node_->value) : std::nullopt;
  }

  friend bool operator==(const OptionalBox& a, const OptionalBox& b) {
    if (!a.node_ || !b.node_) return !a.node_ && !b.node_;
    return a.node_ == b.node_ || a.node_->value == b.node_->value;
  }
  friend bool operator==(const OptionalBox& a, std::nullopt_t) noexcept { return !a.node_; }
  friend bool operator==(const OptionalBox& a, const T& b) { return a.node_ && a.node_->value == b; }
  // Exact, so that std::optional's own templates (which call an absent one unequal to nullopt)
  // are never chosen.
  friend bool operator==(const OptionalBox& a, const std::optional<T>& b) {
    return b ? a == *b : !a.node_;
  }

 private:
  // Out of line (below), so that a record family whose boxes are numerous compiles the record's
  // copy, move and destruction once (QMD_BOX_MEMBERS_DECLARED): inline, every unit that destroyed
  // or copied a paragraph or a run compiled the whole tree of its formatting records again.
  static Node* made();
  static Node* copied(const T& value);
  static Node* moved(T&& value);
  static void drop(Node* node) noexcept;

  void hold() noexcept {
    if (node_) node_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept {
    if (node_ && node_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) drop(node_);
  }
  // Only a box whose record has no other holder may change it: a holder count of one cannot
  // rise behind this box's back, since every other copy would have to be made from this one.
  bool sole_holder() const noexcept { return node_->holders.load(std::memory_order_acquire) == 1; }
  T& own() {
    if (!sole_holder()) {
      Node* fresh = copied(node_->value);
      release();
      node_ = fresh;
    }
    return node_->value;
  }

  Node* node_ = nullptr;
};

template <class T>
typename OptionalBox<T>::Node* OptionalBox<T>::made() {
  return new Node();
}

template <class T>
typename OptionalBox<T>::Node* OptionalBox<T>::copied(const T& value) {
  return new Node(value);
}

template <class T>
typename OptionalBox<T>::Node* OptionalBox<T>::moved(T&& value) {
  return new Node(std::move(value));
}

template <class T>
void OptionalBox<T>::drop(Node* node) noexcept {
  delete node;
}

// In a record's header, after the record and in its namespace: its boxes' copies, moves and
// destruction are compiled in the family's source alone (QMD_BOX_MEMBERS_DEFINED there).
#define QMD_BOX_MEMBERS_DECLARED(T)                                                    \
  extern template OptionalBox<T>::Node* OptionalBox<T>::made();                        \
  extern template OptionalBox<T>::Node* OptionalBox<T>::copied(const T&);              \
  extern template OptionalBox<T>::Node* OptionalBox<T>::moved(T&&);                    \
  extern template void OptionalBox<T>::drop(OptionalBox<T>::Node*) noexcept

#define QMD_BOX_MEMBERS_DEFINED(T)                                              \
  template OptionalBox<T>::Node* OptionalBox<T>::made();                        \
  template OptionalBox<T>::Node* OptionalBox<T>::copied(const T&);              \
  template OptionalBox<T>::Node* OptionalBox<T>::moved(T&&);                    \
  template void OptionalBox<T>::drop(OptionalBox<T>::Node*) noexcept;

// A record that its holder requires, held out of line as OptionalBox holds one: the rare large
// payloads of numerous unions (a run's pictures and shapes) then cost each item a pointer. Only
// a default-made box is empty; its JSON form is null, which no reader takes back.
template <class T>
class RequiredBox : public OptionalBox<T> {
 public:
  using OptionalBox<T>::OptionalBox;
  RequiredBox() noexcept = default;
};

// A text held out of line, for the text members of rare kinds in numerous unions (a symbol's
// font, a verbatim drawing, an equation): a pointer wide where a string is four, so those kinds
// no longer size every item of the union, and an empty one allocates nothing. It reads as a
// const std::string; copies are deep, and it never changes but by assignment.
class CompactString {
 public:
  CompactString() noexcept = default;
  CompactString(std::string value)  // NOLINT: converts as a string does
      : text_(value.empty() ? nullptr : std::make_unique<const std::string>(std::move(value))) {}
  CompactString(std::string_view value) : CompactString(std::string(value)) {}  // NOLINT
  CompactString(const char* value) : CompactString(std::string(value)) {}  // NOLINT
  CompactString(const CompactString& other)
      : text_(other.text_ ? std::make_unique<const std::string>(*other.text_) : nullptr) {}
  CompactString(CompactString&&) noexcept = default;
  CompactString& operator=(const CompactString& other) {
    if (this != &other) CompactString(other).swap(*this);
    return *this;
  }
  CompactString& operator=(CompactString&&) noexcept = default;
  ~CompactString() = default;

  const std::string& str() const noexcept { return text_ ? *text_ : empty_text(); }
  operator const std::string&() const noexcept { return str(); }  // NOLINT
  operator std::string_view() const noexcept { return str(); }  // NOLINT
  bool empty() const noexcept { return !text_; }
  size_t size() const noexcept { return str().size(); }
  const char* data() const noexcept { return str().data(); }
  const char* c_str() const noexcept { return str().c_str(); }
  void swap(CompactString& other) noexcept { text_.swap(other.text_); }

  friend bool operator==(const CompactString& a, const CompactString& b) { return a.str() == b.str(); }
  friend bool operator==(const CompactString& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const CompactString& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const CompactString& a, const char* b) { return a.str() == b; }

 private:
  static const std::string& empty_text() noexcept {
    static const std::string empty;
    return empty;
  }

  std::unique_ptr<const std::string> text_;
};

}  // namespace qmd::docx
