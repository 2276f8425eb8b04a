// A "type" key with a single allowed value, such as a run's "run". It stores nothing: the
// writers always put the name, and the reader refuses any other value, so an untagged union
// tells its members apart by it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace qmd::docx {

template <size_t N>
struct TagName {
  char chars[N]{};
  constexpr TagName(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <TagName Name>
struct FixedTag {
  static constexpr std::string_view name = Name.view();
  friend bool operator==(FixedTag, FixedTag) = default;
};

// A "type" key that takes any text but nearly always holds one word, such as a paragraph's
// "paragraph": the word costs a pointer, and any other text (the empty one too) is held out of
// line. It reads as a const std::string; copies are deep.
template <TagName Word>
class UsualTag {
 public:
  UsualTag() noexcept = default;
  UsualTag(std::string value)  // NOLINT: converts as a string does
      : other_(value == Word.view() ? nullptr : std::make_unique<const std::string>(std::move(value))) {}
  UsualTag(std::string_view value) : UsualTag(std::string(value)) {}  // NOLINT
  UsualTag(const char* value) : UsualTag(std::string(value)) {}  // NOLINT
  UsualTag(const UsualTag& other)
      : other_(other.other_ ? std::make_unique<const std::string>(*other.other_) : nullptr) {}
  UsualTag(UsualTag&&) noexcept = default;
  UsualTag& operator=(const UsualTag& other) {
    if (this != &other) other_ = UsualTag(other).release();
    return *this;
  }
  UsualTag& operator=(UsualTag&&) noexcept = default;
  ~UsualTag() = default;

  const std::string& str() const noexcept { return other_ ? *other_ : word(); }
  operator const std::string&() const noexcept { return str(); }  // NOLINT
  operator std::string_view() const noexcept { return str(); }  // NOLINT
  bool empty() const noexcept { return str().empty(); }
  size_t size() const noexcept { return str().size(); }
  const char* data() const noexcept { return str().data(); }
  const char* c_str() const noexcept { return str().c_str(); }

  friend bool operator==(const UsualTag& a, const UsualTag& b) { return a.str() == b.str(); }
  friend bool operator==(const UsualTag& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const UsualTag& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const UsualTag& a, const char* b) { return a.str() == b; }

 private:
  static const std::string& word() noexcept {
    static const std::string text(Word.view());
    return text;
  }
  std::unique_ptr<const std::string> release() noexcept { return std::move(other_); }

  std::unique_ptr<const std::string> other_;
};

}  // namespace qmd::docx
