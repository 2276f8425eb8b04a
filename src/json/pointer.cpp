#include "json/pointer.hpp"

#include <string>

namespace qmd::json {
namespace {

// Decodes "~0" and "~1"; false for a "~" followed by anything else.
bool unescape_token(std::string_view token, std::string& out) {
  out.clear();
  for (size_t i = 0; i < token.size(); ++i) {
    if (token[i] != '~') {
      out.push_back(token[i]);
      continue;
    }
    if (i + 1 >= token.size() || (token[i + 1] != '0' && token[i + 1] != '1')) return false;
    out.push_back(token[i + 1] == '0' ? '~' : '/');
    ++i;
  }
  return true;
}

// An array index: "0", or digits without a leading zero, below the array's size.
const Value* element_at(const Array& array, std::string_view token) {
  if (token.empty() || (token.size() > 1 && token[0] == '0')) return nullptr;
  size_t index = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return nullptr;
    if (index > array.size() / 10) return nullptr;  // past the size already; also keeps the sum small
    index = index * 10 + static_cast<size_t>(c - '0');
  }
  return index < array.size() ? &array[index] : nullptr;
}

}  // namespace

const Value* pointer_lookup(const Value& root, std::string_view pointer) {
  if (pointer.empty()) return &root;
  if (pointer.front() != '/') return nullptr;
  const Value* current = &root;
  std::string token;
  while (!pointer.empty()) {
    pointer.remove_prefix(1);
    const size_t end = pointer.find('/');
    const std::string_view raw = pointer.substr(0, end);
    pointer = end == std::string_view::npos ? std::string_view{} : pointer.substr(end);
    if (!unescape_token(raw, token)) return nullptr;
    if (current->is_object()) {
      current = current->as_object().find(token);
    } else if (current->is_array()) {
      current = element_at(current->as_array(), token);
    } else {
      return nullptr;
    }
    if (current == nullptr) return nullptr;
  }
  return current;
}

}  // namespace qmd::json
