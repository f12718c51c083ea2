// Runway, colour and section-marker records: runways (03), line and area colours (12, 1A), night
// and dusk (0B), and the section markers 19 to 23, which reset the description column.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/decoders/row_index.h"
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
  std::uint8_t code;
  bool section_marker;  // puts the description column back to the default
  void (*before_bytes)(RecordContext&, RecordWriter&);
  std::string_view label;  // written after "| "
  void (*after_label)(RecordContext&, RecordWriter&);
};

inline constexpr RunwaySectionRecord kRecords[] = {
    {0x03, false, nullptr, "Runway", DescribeRunway},
    {0x12, false, nullptr, "L I N E  Color = ", DescribeLineColour},
    {0x1A, false, nullptr, "", DescribeColour},
    {0x0B, false, nullptr, " ?0B?", DescribeTimeOfDay0B},
    {0x19, true, nullptr,
     " ?19? ====================================================== ", WriteMarkerPosition},
    {0x20, true, nullptr, " ?20? -------------------------------------------------------", nullptr},
    {0x21, true, nullptr, " ?21? ***************************************************", nullptr},
    {0x22, true, WriteSeparatorLine, " ?22?", nullptr},
    {0x23, true, nullptr, " ?23? -----------------------------------------------------",
     DescribeTimeOfDay23},
};

void Decode(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex::runway_section
