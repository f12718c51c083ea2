// Navigation-aid records: beacons (05), VOR and ILS stations (1D), markers and approach items
// (25), locations with their range (3E, which sets the current point) and ILS approaches (4F).
#pragma once

#include "records/record_writer.h"

namespace terravex::navigation_aids {

void DecodeBeacon(RecordContext& ctx, RecordWriter& line);
void DecodeStation(RecordContext& ctx, RecordWriter& line);
void DecodeApproachItem(RecordContext& ctx, RecordWriter& line);
void DecodeLocation(RecordContext& ctx, RecordWriter& line);
void DecodeIls(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex::navigation_aids
