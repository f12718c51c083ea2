/*
 * Turns a decimal count of seconds since 1970 into a UTC calendar reading by integer arithmetic
 * alone, so the machine's time zone plays no part.
 */
#include "app/source_date_clock.h"

#include <charconv>
#include <cstdint>

namespace terravex {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// 9999-12-31 23:59:59 UTC, the last time a four-digit year can show.
constexpr std::int64_t kLastSecond = 253402300799;

}  // namespace

std::optional<ClockReading> SourceDateReading(std::string_view value) {
  std::int64_t seconds = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // The whole text must be the number: from_chars skips no leading blanks, and the end check
  // refuses "12x". Refusing negatives lets the truncating divisions below round down.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || seconds < 0 ||
      seconds > kLastSecond) {
    return std::nullopt;
  }
  // The civil date of a day count from 1970-01-01, by eras of 400 years of 146097 days each
  // counted from 0000-03-01.
  std::int64_t days = seconds / kSecondsPerDay + 719468;
  std::int64_t era = days / 146097;
  std::int64_t day_of_era = days - era * 146097;
  // The corrections take out leap days before dividing by 365: for 0 seconds, day_of_era 135080
  // gives year 369 and day_of_year 306.
  std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  int month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  // January and February close a year counted from March, hence the added 1: 369 + 4 * 400 + 1 =
  // 1970.
  int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  std::int64_t second_of_day = seconds % kSecondsPerDay;
  return ClockReading{year,
                      month,
                      day,
                      static_cast<int>(second_of_day / 3600),
                      static_cast<int>(second_of_day / 60 % 60),
                      static_cast<int>(second_of_day % 60),
                      0};
}

}  // namespace terravex
