// The offline checks' sweep over every single-precision bit pattern: slices handed out in turn
// to THREADS threads (the command's one argument, 4 if none), mismatches counted and the first
// few printed.
#pragma once

#include <atomic>
#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace terravex::bench {

// What a check tells the sweep of a mismatch: its count, and its line while few are printed.
class Mismatches {
 public:
  // Counts one; prints its line (printf's format and values) if it is among the first shown.
  __attribute__((format(printf, 2, 3))) void Add(const char* format, ...) {
    if (count_.fetch_add(1) >= kMostShown) return;
    std::lock_guard<std::mutex> lock(printing_);
    std::va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
  }
  std::uint64_t count() const { return count_.load(); }

 private:
  // More lines than a reader looks at tell nothing more than their count.
  static constexpr std::uint64_t kMostShown = 20;
  std::atomic<std::uint64_t> count_{0};
  std::mutex printing_;
};

// Calls check(f, mismatches) for every float f: it returns whether it took f, and adds what it
// found wrong. Prints "N of the 4294967296 floats `taken`: M mismatches"; returns main's status.
template <class Check>
int CheckEverySingle(int argc, char** argv, const char* taken, Check check) {
  constexpr std::uint64_t kValues = std::uint64_t{1} << 32;
  // Small enough to share out evenly, large enough that handing out costs nothing.
  constexpr std::uint64_t kSlice = std::uint64_t{1} << 24;
  unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 4;
  if (threads == 0) threads = 1;
  std::atomic<std::uint64_t> next_slice{0};
  std::atomic<std::uint64_t> values_checked{0};
  Mismatches mismatches;
  auto check_slices = [&] {
    for (;;) {
      std::uint64_t first = next_slice.fetch_add(kSlice);
      if (first >= kValues) return;
      std::uint64_t checked = 0;
      for (std::uint64_t bits = first; bits < first + kSlice; ++bits) {
        if (check(std::bit_cast<float>(static_cast<std::uint32_t>(bits)), mismatches)) ++checked;
      }
      values_checked += checked;
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(check_slices);
  for (std::thread& worker : workers) worker.join();
  std::printf("%llu of the %llu floats %s: %llu mismatches\n",
              static_cast<unsigned long long>(values_checked.load()),
              static_cast<unsigned long long>(kValues), taken,
              static_cast<unsigned long long>(mismatches.count()));
  return mismatches.count() == 0 ? 0 : 1;
}

}  // namespace terravex::bench
