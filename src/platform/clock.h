// The clock of the platform: one reading gives the local date and the time of day.
#pragma once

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
};

}  // namespace terravex
