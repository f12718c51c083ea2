// The date and time texts of the headers, rounded to the second as one timestamp.
#include "app/clock_text.h"

#include <gtest/gtest.h>

namespace terravex {
namespace {

TEST(ClockTextTest, RoundsTheWholeTimestampToTheSecond) {
  struct Case {
    ClockReading reading;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {{1996, 3, 7, 12, 0, 0, 0}, "03-07-1996", "12:00:00"},
      {{2001, 1, 5, 9, 4, 59, 50}, "01-05-2001", "09:05:00"},
      {{2001, 1, 5, 9, 4, 59, 49}, "01-05-2001", "09:04:59"},
      {{2001, 1, 5, 9, 4, 58, 99}, "01-05-2001", "09:04:59"},
      {{2001, 1, 5, 10, 59, 59, 50}, "01-05-2001", "11:00:00"},
      {{2001, 1, 5, 0, 0, 0, 0}, "01-05-2001", "00:00:00"},
      // The carry moves the date with it.
      {{2026, 12, 31, 23, 59, 59, 50}, "01-01-2027", "00:00:00"},
      {{2026, 12, 31, 23, 59, 59, 49}, "12-31-2026", "23:59:59"},
      {{2026, 1, 31, 23, 59, 59, 50}, "02-01-2026", "00:00:00"},
      {{2026, 4, 30, 23, 59, 59, 75}, "05-01-2026", "00:00:00"},
      {{2026, 4, 29, 23, 59, 59, 75}, "04-30-2026", "00:00:00"},
      // Leap years: every fourth year, not the centuries, but every fourth century.
      {{2024, 2, 28, 23, 59, 59, 99}, "02-29-2024", "00:00:00"},
      {{2024, 2, 29, 23, 59, 59, 50}, "03-01-2024", "00:00:00"},
      {{2023, 2, 28, 23, 59, 59, 50}, "03-01-2023", "00:00:00"},
      {{1900, 2, 28, 23, 59, 59, 50}, "03-01-1900", "00:00:00"},
      {{2000, 2, 28, 23, 59, 59, 50}, "02-29-2000", "00:00:00"},
      // A leap second stays the second 60 of its minute: no clock shows a second 61.
      {{2016, 12, 31, 23, 59, 60, 70}, "12-31-2016", "23:59:60"},
      {{2016, 12, 31, 23, 59, 60, 20}, "12-31-2016", "23:59:60"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateText(c.reading), c.date) << c.date << " " << c.time;
    EXPECT_EQ(TimeText(c.reading), c.time) << c.date << " " << c.time;
  }
}

}  // namespace
}  // namespace terravex
