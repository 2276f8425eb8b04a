// Seeded runs of the differential edit driver that the fuzz target runs on libFuzzer's bytes.
#include <gtest/gtest.h>

#include <random>

#include "crdt/text_differential.hpp"

namespace qmd::crdt::differential_test {
namespace {

TEST(TextDifferential, RandomEditsAgreeWithTheNaiveModel) {
  std::mt19937 rng(20240611);
  for (int run = 0; run < 1500; ++run) {
    std::vector<uint8_t> bytes(64 + rng() % 900);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    ASSERT_EQ(model::run_text_differential(bytes), "") << "run " << run;
    ASSERT_EQ(model::run_bulk_differential(bytes), "") << "run " << run;
  }
}

}  // namespace
}  // namespace qmd::crdt::differential_test
