// Navigation-aid records: beacons (05), VOR and ILS stations (1D), markers and approach items
// (25), locations with their range (3E, which also sets the current point) and ILS approaches
// (4F).
#pragma once

#include "records/record_line.h"

namespace terravex::navigation_aids {

void DecodeBeacon(DecodeContext& ctx, RecordLine& line);
void DecodeStation(DecodeContext& ctx, RecordLine& line);
void DecodeApproachItem(DecodeContext& ctx, RecordLine& line);
void DecodeLocation(DecodeContext& ctx, RecordLine& line);
void DecodeIls(DecodeContext& ctx, RecordLine& line);

}  // namespace terravex::navigation_aids
