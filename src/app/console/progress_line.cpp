#include "app/console/progress_line.h"

#include <charconv>
#include <cstring>

#include "records/record_framing.h"
#include "text/number_text.h"

namespace terravex {
namespace {

constexpr std::string_view kLabel = "P = ";
constexpr std::string_view kHexMark = "$";

// From column 0 of a console this wide the label, a whole position's number and its hex text fit
// and the zone advance is a run of spaces, so the line is known in advance.
constexpr int kFastMinWidth = 3 * TextChannel::kZoneWidth;
constexpr std::int64_t kSingleDigitsLimit = 10000000;

void WriteGeneral(TextChannel& screen, double position) {
  // The position is shown in single precision, as it was typed; its hexadecimal text is exact.
  screen.WriteText(kLabel);
  screen.WriteNumber(PositionNumber(position));
  screen.NextZone();
  const PositionHex digits(position);
  char hex[1 + kHexTextMax] = {kHexMark[0]};
  std::memcpy(hex + 1, digits.text().data(), digits.text().size());
  screen.WriteText(std::string_view(hex, 1 + digits.text().size()));
  screen.EndLine();
}

}  // namespace

void WriteProgressLine(TextChannel& screen, double position) {
  std::int64_t whole = RoundHalfEven(position);
  if (static_cast<double>(whole) != position || whole < 1 || whole > kLastWholePosition ||
      screen.column() != 0 || screen.width() < kFastMinWidth) {
    WriteGeneral(screen, position);
    return;
  }
  constexpr std::size_t kRoom = 3 * TextChannel::kZoneWidth;
  char* const line = screen.BeginComposed(kRoom);
  char* p = line;
  std::memcpy(p, kLabel.data(), kLabel.size());
  p += kLabel.size();
  if (whole < kSingleDigitsLimit) {
    // A single shows every digit of a whole number below ten million.
    *p++ = ' ';
    p = std::to_chars(p, line + kRoom, whole).ptr;
  } else {
    p += NumberText(PositionNumber(position), p);
  }
  *p++ = ' ';
  auto column = static_cast<int>(p - line);
  int zone = (column / TextChannel::kZoneWidth + 1) * TextChannel::kZoneWidth;
  std::memset(p, ' ', static_cast<std::size_t>(zone - column));
  p = line + zone;
  *p++ = kHexMark[0];
  p += HexText(static_cast<std::int32_t>(whole), p);
  screen.EndComposed(static_cast<std::size_t>(p - line));
  screen.EndLine();
}

}  // namespace terravex
