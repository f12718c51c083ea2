// The offline check of the digit fields' fast path: for each finite float and each digit field
// shape of the listing's templates it must write what the general digit rules write. Minutes on
// several cores, so it runs by hand (bench/README.md); the suite checks a sample.
//
// usage: digit_field_check [THREADS]
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "text/number.h"
#include "text/number_text.h"
#include "text/print_template.h"

namespace {

using terravex::Number;

struct Shape {
  int positions;
  int decimals;  // -1: no point
};

// The digit fields the listing's templates fill with single-precision values.
constexpr Shape kShapes[] = {{5, 4}, {4, 4}, {5, 1}, {4, 1}, {3, 1}, {2, -1}, {5, -1}, {6, -1}};
constexpr std::uint64_t kValues = std::uint64_t{1} << 32;
constexpr std::uint64_t kSlice = std::uint64_t{1} << 24;
constexpr std::size_t kRoom = 24 + terravex::kDigitFieldSlack + 64;

std::atomic<std::uint64_t> next_slice{0};
std::atomic<std::uint64_t> mismatches{0};
std::atomic<std::uint64_t> values_checked{0};
std::mutex report;

void CheckSlices() {
  char fast[kRoom];
  char general[kRoom];
  for (;;) {
    std::uint64_t first = next_slice.fetch_add(kSlice);
    if (first >= kValues) return;
    std::uint64_t checked = 0;
    for (std::uint64_t bits = first; bits < first + kSlice; ++bits) {
      const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
      // The fast path takes only values whose exact decimal form fits in 64 bits; for every
      // other value it hands over to the general rules themselves.
      std::uint64_t scaled = 0;
      int fraction_digits = 0;
      if (!std::isfinite(f) ||
          !terravex::ExactDecimal(std::fabs(static_cast<double>(f)), scaled, fraction_digits)) {
        continue;
      }
      ++checked;
      const Number value = Number::single(f);
      for (const Shape& shape : kShapes) {
        const bool point = shape.decimals >= 0;
        const int decimals = point ? shape.decimals : 0;
        char* fast_end =
            terravex::FillDigitField(value, shape.positions, point, decimals, false, fast);
        char* general_end = terravex::FillDigitFieldGeneral(value, shape.positions, point, decimals,
                                                            false, general);
        if (fast_end - fast != general_end - general ||
            std::memcmp(fast, general, static_cast<std::size_t>(fast_end - fast)) != 0) {
          if (mismatches.fetch_add(1) < 20) {
            std::lock_guard<std::mutex> lock(report);
            std::printf("mismatch: %.9g (bits %08llx) in %d.%d: \"%.*s\" against \"%.*s\"\n",
                        static_cast<double>(f), static_cast<unsigned long long>(bits),
                        shape.positions, shape.decimals, static_cast<int>(fast_end - fast), fast,
                        static_cast<int>(general_end - general), general);
          }
        }
      }
    }
    values_checked += checked;
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 4;
  if (threads == 0) threads = 1;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(CheckSlices);
  for (std::thread& worker : workers) worker.join();
  std::printf("%llu of the %llu floats take the fast path; %zu shapes each: %llu mismatches\n",
              static_cast<unsigned long long>(values_checked.load()),
              static_cast<unsigned long long>(kValues), std::size(kShapes),
              static_cast<unsigned long long>(mismatches.load()));
  return mismatches.load() == 0 ? 0 : 1;
}
