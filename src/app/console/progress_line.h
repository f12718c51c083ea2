// The progress line the console shows before every record: "P = ", the position as a
// single-precision number, the next print zone, "$" and the position's hexadecimal digits.
#pragma once

#include "text/text_channel.h"

namespace terravex {

void WriteProgressLine(TextChannel& screen, double position);

}  // namespace terravex
