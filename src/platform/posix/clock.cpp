// The clock on POSIX: the local time with hundredths of a second.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/posix/system.h"
#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr long kNanosecondsPerHundredth = 10'000'000;
constexpr int kFirstYear = 1900;  // struct tm counts years from here

}  // namespace

ClockReading PosixClock::Now() {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
    throw RunFailure(std::string(kClockFailure) + std::strerror(errno));
  }
  std::tm local{};
  if (::localtime_r(&now.tv_sec, &local) == nullptr) {
    throw RunFailure(std::string(kClockFailure) + "the time cannot be shown as a local date");
  }
  return {local.tm_year + kFirstYear,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / kNanosecondsPerHundredth)};
}

}  // namespace terravex
