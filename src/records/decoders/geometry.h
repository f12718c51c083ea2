// Geometry records: a point that becomes the current point (24), a line between two points given
// as offsets from it (2A), and offset points (31, 40, 41).
#pragma once

#include "records/record_line.h"

namespace terravex::geometry {

void DecodePoint(RecordContext& ctx, RecordLine& line);
void DecodeLine(RecordContext& ctx, RecordLine& line);
void DecodeOffsetPoint(RecordContext& ctx, RecordLine& line);
void DecodeShortPoint(RecordContext& ctx, RecordLine& line);

}  // namespace terravex::geometry
