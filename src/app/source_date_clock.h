// The reproducible-builds convention: where SOURCE_DATE_EPOCH is set, its time gives the date
// and time of every header (listing, map, JSON Lines), so that two listings of one file compare
// equal. Only the headers' reading changes; the steady time still measures.
#pragma once

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace terravex {

inline constexpr std::string_view kSourceDateVariable = "SOURCE_DATE_EPOCH";

// The date and time in UTC of SOURCE_DATE_EPOCH's value, whole seconds since 1970-01-01 00:00:00
// UTC up to the end of the year 9999; none for any other value.
std::optional<ClockReading> SourceDateReading(std::string_view value);

class SourceDateClock : public Clock {
 public:
  // The system clock, with the fixed reading in place of its own when there is one.
  SourceDateClock(Clock& system, std::optional<ClockReading> fixed)
      : system_(system), fixed_(fixed) {}
  ClockReading Now() override { return fixed_ ? *fixed_ : system_.Now(); }
  std::int64_t SteadyNanoseconds() override { return system_.SteadyNanoseconds(); }

 private:
  Clock& system_;
  std::optional<ClockReading> fixed_;
};

}  // namespace terravex
