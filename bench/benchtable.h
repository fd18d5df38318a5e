// Helpers shared by the benchmark programs: timing by median of interleaved repetitions, and result rows.
//
// Every program prints its results as lines "ROW|benchmark|sonvale|reference|figure|target|ok" that
// bench/run-all.sh gathers into one table. Figures compare runs made side by side in the same process, so
// they stay meaningful on a shared, noisy machine; absolute times are shown only for orientation.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace sonvale::bench {

inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Runs a and b alternately `reps` times each and returns their median times in seconds.
inline std::pair<double, double> SideBySide(int reps, const std::function<void()>& a,
                                            const std::function<void()>& b) {
  std::vector<double> ta;
  std::vector<double> tb;
  for (int i = 0; i < reps; ++i) {
    ta.push_back(Seconds(a));
    tb.push_back(Seconds(b));
  }
  return {Median(ta), Median(tb)};
}

inline void Row(const std::string& name, const std::string& ours, const std::string& reference,
                const std::string& figure, const std::string& target, bool ok) {
  std::printf("ROW|%s|%s|%s|%s|%s|%s\n", name.c_str(), ours.c_str(), reference.c_str(), figure.c_str(),
              target.c_str(), ok ? "yes" : "NO");
  std::fflush(stdout);
}

// A row for a figure that could not be measured here, with the reason in place of the figure.
inline void Skipped(const std::string& name, const std::string& reason, const std::string& target) {
  std::printf("ROW|%s|-|-|skipped: %s|%s|-\n", name.c_str(), reason.c_str(), target.c_str());
  std::fflush(stdout);
}

inline std::string Format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

}  // namespace sonvale::bench
