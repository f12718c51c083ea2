// Navigation-aid records: beacons (05), VOR and ILS stations (1D), markers and approach items
// (25), locations with their range (3E, which also sets the current point) and ILS approaches
// (4F).
#pragma once

#include "records/record_framing.h"

namespace terravex::navigation_aids {

void DecodeBeacon(DecodeContext& ctx);
void DecodeStation(DecodeContext& ctx);
void DecodeApproachItem(DecodeContext& ctx);
void DecodeLocation(DecodeContext& ctx);
void DecodeIls(DecodeContext& ctx);

inline constexpr DecoderEntry kEntries[] = {
    {0x05, DecodeBeacon},   {0x1D, DecodeStation}, {0x25, DecodeApproachItem},
    {0x3E, DecodeLocation}, {0x4F, DecodeIls},
};

}  // namespace terravex::navigation_aids
