// Navigation-aid records: beacons (05), VOR and ILS stations (1D), markers and approach items
// (25), locations with their range (3E, which sets the current point) and ILS approaches (4F).
#pragma once

#include "records/record_line.h"

namespace terravex::navigation_aids {

void DecodeBeacon(RecordContext& ctx, RecordLine& line);
void DecodeStation(RecordContext& ctx, RecordLine& line);
void DecodeApproachItem(RecordContext& ctx, RecordLine& line);
void DecodeLocation(RecordContext& ctx, RecordLine& line);
void DecodeIls(RecordContext& ctx, RecordLine& line);

}  // namespace terravex::navigation_aids
