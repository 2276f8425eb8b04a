#pragma once
// The best of a few timed rounds: the least disturbed run is the one that says what the code costs.
#include <algorithm>
#include <chrono>

template <class Fn>
double best_seconds(int rounds, Fn&& fn) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// Seconds since `start`, for rounds that time several steps of one run apart.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
