// The offline check of the digit fields' fast path: for each finite float and each digit field
// shape of the listing's templates it must write what the general digit rules write. Minutes on
// several cores, so it runs by hand (bench/README.md); the suite checks a sample.
//
// usage: digit_field_check [THREADS]
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "every_single.h"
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
constexpr std::size_t kRoom = 24 + terravex::kDigitFieldSlack + 64;

bool CheckValue(float f, terravex::bench::Mismatches& mismatches) {
  char fast[kRoom];
  char general[kRoom];
  // The fast path takes only values whose exact decimal form fits in 64 bits; for every other
  // value it hands over to the general rules themselves.
  std::uint64_t scaled = 0;
  int fraction_digits = 0;
  if (!std::isfinite(f) ||
      !terravex::ExactDecimal(std::fabs(static_cast<double>(f)), scaled, fraction_digits)) {
    return false;
  }
  const Number value = Number::single(f);
  for (const Shape& shape : kShapes) {
    const bool point = shape.decimals >= 0;
    const int decimals = point ? shape.decimals : 0;
    char* fast_end = terravex::FillDigitField(value, shape.positions, point, decimals, false, fast);
    char* general_end =
        terravex::FillDigitFieldGeneral(value, shape.positions, point, decimals, false, general);
    if (fast_end - fast != general_end - general ||
        std::memcmp(fast, general, static_cast<std::size_t>(fast_end - fast)) != 0) {
      mismatches.Add("mismatch: %.9g (bits %08llx) in %d.%d: \"%.*s\" against \"%.*s\"\n",
                     static_cast<double>(f),
                     static_cast<unsigned long long>(std::bit_cast<std::uint32_t>(f)),
                     shape.positions, shape.decimals, static_cast<int>(fast_end - fast), fast,
                     static_cast<int>(general_end - general), general);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string taken =
      "take the fast path; " + std::to_string(std::size(kShapes)) + " shapes each";
  return terravex::bench::CheckEverySingle(argc, argv, taken.c_str(),
                                           [](float f, auto& m) { return CheckValue(f, m); });
}
