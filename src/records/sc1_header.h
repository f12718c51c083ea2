// The header and index table at the start of an SC1 file.
#pragma once

#include "records/decode_context.h"

namespace terravex {

// Lists the 73-byte header from position 1 and leaves the position at 74; the console's line
// moves on after the items that end one on screen.
void DecodeSc1Header(DecodeContext& ctx, TextChannel& console);

}  // namespace terravex
