// Geometry records: a point that becomes the current point (24), a line between two points given
// as offsets from it (2A), and offset points (31, 40, 41).
#pragma once

#include "records/record_writer.h"

namespace terravex::geometry {

void DecodePoint(RecordContext& ctx, RecordWriter& line);
void DecodeLine(RecordContext& ctx, RecordWriter& line);
void DecodeOffsetPoint(RecordContext& ctx, RecordWriter& line);
void DecodeShortPoint(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex::geometry
