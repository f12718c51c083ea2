// Runway, colour and section-marker records: runways (03), line and area colours (12, 1A), night
// and dusk (0B), and the section markers 19 to 23, which reset the description column.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/record_writer.h"

namespace terravex::runway_section {

// The parts of the rows' lines that their own functions write (runway_section.cpp).
void DescribeRunway(RecordContext& ctx, RecordWriter& line);
void DescribeLineColour(RecordContext& ctx, RecordWriter& line);
void DescribeColour(RecordContext& ctx, RecordWriter& line);
void DescribeTimeOfDay0B(RecordContext& ctx, RecordWriter& line);
void DescribeTimeOfDay23(RecordContext& ctx, RecordWriter& line);
void WriteMarkerPosition(RecordContext& ctx, RecordWriter& line);
void WriteSeparatorLine(RecordContext& ctx, RecordWriter& line);

struct RunwaySectionRecord {
  bool section_marker;  // puts the description column back to the default
  void (*before_bytes)(RecordContext&, RecordWriter&);
  std::string_view label;  // written after "| "
  void (*after_label)(RecordContext&, RecordWriter&);
};

void Decode(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex::runway_section
