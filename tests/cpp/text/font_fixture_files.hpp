// The faces tests/python/font_fixtures.py writes into the build tree (the ctest fixture
// "font_fixtures" runs it first), and the outlines fontTools draws for two of them.
#pragma once

#include <optional>
#include <string>

namespace qmd::test {

// The bytes of a fixture file, or absent when the generator has not run.
std::optional<std::string> font_fixture(const std::string& name);

// The bytes of DejaVu Sans (Debian's fonts-dejavu-core), or absent when it is not installed.
std::optional<std::string> dejavu_sans();

}  // namespace qmd::test

// Skips the test, saying why, when a fixture is missing.
#define QMD_FONT_FIXTURE(var, name)                                                     \
  const auto var##_found = ::qmd::test::font_fixture(name);                             \
  if (!var##_found) GTEST_SKIP() << "font fixture " << (name) << " not generated (run ctest)"; \
  const std::string& var = *var##_found
