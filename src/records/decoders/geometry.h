// Geometry records: a point that becomes the current point (24), a line between two points given
// as offsets from it (2A), and offset points (31, 40, 41).
#pragma once

#include "records/record_framing.h"

namespace terravex::geometry {

void DecodePoint(DecodeContext& ctx);
void DecodeLine(DecodeContext& ctx);
void DecodeOffsetPoint(DecodeContext& ctx);
void DecodeShortPoint(DecodeContext& ctx);

inline constexpr DecoderEntry kEntries[] = {
    {0x24, DecodePoint},      {0x2A, DecodeLine},       {0x31, DecodeOffsetPoint},
    {0x40, DecodeShortPoint}, {0x41, DecodeShortPoint},
};

}  // namespace terravex::geometry
