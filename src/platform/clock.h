// The clock of the platform: one reading gives the local date and the time of day; the steady
// time measures how long something takes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace terravex {

// The clock as read once: the date, and the time of day with hundredths.
struct ClockReading {
  int year, month, day, hour, minute, second, hundredths;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Local date and time of day with hundredths. Throws RunFailure when the clock cannot be read.
  virtual ClockReading Now() = 0;
  // Nanoseconds from a fixed point that never moves back: the time between two readings.
  virtual std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// The opening of the message when the clock cannot be read; the reason follows.
inline constexpr std::string_view kClockFailure = "Cannot read the clock: ";

}  // namespace terravex
