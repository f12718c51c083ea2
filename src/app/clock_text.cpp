#include "app/clock_text.h"

namespace terravex {
namespace {

constexpr int kHalfSecond = 50;  // hundredths from which a reading rounds up
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;
constexpr int kMonthsPerYear = 12;

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

// The reading rounded to the nearest whole second, with the carry through the whole date. A
// reading within a leap second (second 60) stays in it, as no clock shows a second 61.
ClockReading RoundedToSecond(ClockReading r) {
  if (r.hundredths >= kHalfSecond && r.second < kSecondsPerMinute) {
    ++r.second;
    if (r.second == kSecondsPerMinute) {
      r.second = 0;
      ++r.minute;
    }
    if (r.minute == kMinutesPerHour) {
      r.minute = 0;
      ++r.hour;
    }
    if (r.hour == kHoursPerDay) {
      r.hour = 0;
      ++r.day;
    }
    if (r.day > DaysInMonth(r.year, r.month)) {
      r.day = 1;
      ++r.month;
    }
    if (r.month > kMonthsPerYear) {
      r.month = 1;
      ++r.year;
    }
  }
  r.hundredths = 0;
  return r;
}

// Writes value with exactly `width` digits, leading zeros included.
void AppendDigits(std::string& out, int value, int width) {
  std::size_t end = out.size() + static_cast<std::size_t>(width);
  out.resize(end);
  for (std::size_t i = end; i-- > end - static_cast<std::size_t>(width);) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// A number with the count of digits it is written with.
struct DigitField {
  int value;
  int width;
};

// Three fields with the separator between them, as "mm-dd-yyyy" or "hh:mm:ss".
std::string Joined(const DigitField (&fields)[3], char separator) {
  std::string text;
  for (const DigitField& field : fields) {
    if (!text.empty()) text += separator;
    AppendDigits(text, field.value, field.width);
  }
  return text;
}

}  // namespace

std::string DateText(const ClockReading& reading) {
  ClockReading r = RoundedToSecond(reading);
  return Joined({{r.month, 2}, {r.day, 2}, {r.year, 4}}, '-');
}

std::string TimeText(const ClockReading& reading) {
  ClockReading r = RoundedToSecond(reading);
  return Joined({{r.hour, 2}, {r.minute, 2}, {r.second, 2}}, ':');
}

}  // namespace terravex
