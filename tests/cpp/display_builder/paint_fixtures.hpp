// Inputs of the painters read from small JSON texts as the builder's encoder hands them over, and
// the primitives they append written back as display-list JSON.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "build_input/page_records_json.hpp"
#include "build_input/paragraph_block_json.hpp"
#include "build_input/run_records_json.hpp"
#include "build_input/typeset_lines_json.hpp"
#include "display_list/primitive_json.hpp"
#include "json/number_normalization.hpp"
#include "json/record.hpp"
#include "json/value_writer.hpp"

namespace qmd::display_builder::testing {

template <class T>
T read_input(std::string_view text) {
  auto parsed = json::parse_value(text);
  EXPECT_TRUE(parsed.ok()) << text;
  json::Value v = parsed.ok() ? std::move(*parsed) : json::Value();
  json::normalize_integral_numbers(v);
  auto read = json::read_json_value<T>(std::move(v));
  EXPECT_TRUE(read.ok()) << text << ": " << (read.ok() ? "" : read.error().to_string());
  return read.ok() ? std::move(*read) : T{};
}

inline std::vector<std::string> written(const std::vector<display::Primitive>& primitives, size_t from = 0) {
  std::vector<std::string> out;
  for (size_t i = from; i < primitives.size(); ++i) out.push_back(json::to_json_text(primitives[i]));
  return out;
}

inline std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\n";
  return out;
}

// Chosen keys of a primitive as "key=value" (a missing key as "key=-"), in the order asked; the
// objects inside show their keys sorted.
inline std::string pick(const display::Primitive& p, std::initializer_list<std::string_view> keys) {
  const json::Value v = json::to_json_value(p);
  std::string out;
  for (std::string_view key : keys) {
    const json::Value* found = v.is_object() ? v.as_object().find(key) : nullptr;
    if (!out.empty()) out += ' ';
    out += std::string(key) + "=" + (found ? json::value_to_text(*found) : "-");
  }
  return out;
}

inline std::vector<std::string> pick_all(const std::vector<display::Primitive>& primitives,
                                         std::initializer_list<std::string_view> keys) {
  std::vector<std::string> out;
  for (const display::Primitive& p : primitives) out.push_back(pick(p, keys));
  return out;
}

// AddressSanitizer reserves terabytes of shadow memory: under it the child runs unlimited.
#if defined(__SANITIZE_ADDRESS__)
#define QMD_ADDRESS_SPACE_UNLIMITED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QMD_ADDRESS_SPACE_UNLIMITED
#endif
#endif

// Runs `body` in a child limited to 1 GiB of address space; gives its exit code.
template <class Body>
int in_limited_child(Body&& body) {
  const pid_t child = fork();
  if (child == -1) return -1;
  if (child == 0) {
#ifndef QMD_ADDRESS_SPACE_UNLIMITED
    const rlimit limit{1ull << 30, 1ull << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status);
}

}  // namespace qmd::display_builder::testing
