// The clock on Windows: the local time with hundredths of a second.
#include <windows.h>

#include "platform/windows/system.h"

namespace terravex {
namespace {

constexpr int kMillisecondsPerHundredth = 10;

}  // namespace

ClockReading WindowsClock::Now() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return {now.wYear,
          now.wMonth,
          now.wDay,
          now.wHour,
          now.wMinute,
          now.wSecond,
          now.wMilliseconds / kMillisecondsPerHundredth};
}

}  // namespace terravex
