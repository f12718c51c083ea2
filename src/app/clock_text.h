// The date and time texts of the listing and map headers, from one reading of the clock.
#pragma once

#include <string>

#include "platform/clock.h"

namespace terravex {

// Both texts round the reading to the nearest second first, as a whole timestamp: 50 hundredths
// or more round up, and the carry may move the minute, hour, day, month and year.

// "mm-dd-yyyy".
std::string DateText(const ClockReading& reading);
// "hh:mm:ss" on a 24-hour clock.
std::string TimeText(const ClockReading& reading);

}  // namespace terravex
