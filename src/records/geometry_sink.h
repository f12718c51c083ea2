// What a map is drawn from: the places the decoders report as they compute them; the map watches
// the walk and takes each record's title from its text at its end (last_record_text).
// A decode without a map has no sink, and every report is then a null-pointer test.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "records/decode_context.h"
#include "records/field_sink.h"
#include "records/record_observer.h"

namespace terravex {

enum class MarkKind : std::uint8_t {
  Point,        // 24: a point, which becomes the current point
  Line,         // 2A: a segment from `at` to `to`
  OffsetPoint,  // 31, 40, 41: a point at an offset from the current point
  Location,     // 3E: a place with a range of `range` units
  Beacon,       // 05: a non-directional beacon
  Vor,          // 1D: a VOR station
  Ils,          // 1D with the fractions of an ILS, and 4F with its approach course
  Marker,       // 25: an outer, middle or inner marker, at the current point
  EastRange,    // 92: the band between the east values of `at` and `to`
  NorthRange,   // 9A: the band between the north values of `at` and `to`
};

// A place in scenery units, held exactly as the listing writes it.
struct MapPoint {
  double north = 0;
  double east = 0;
};

// A place from the whole coordinates of a record.
constexpr MapPoint WholePlace(std::int32_t north, std::int32_t east) {
  return {static_cast<double>(north), static_cast<double>(east)};
}

struct Mark {
  MarkKind kind;
  MapPoint at;                     // where the mark stands; a line's first end
  MapPoint to{};                   // a line's second end
  double range = 0;                // a location's range in units
  std::optional<double> course{};  // an ILS approach's course in degrees
  // A navigation aid's frequency as its line shows it, or a marker's name.
  std::string_view label{};
};

// The time of day of the records in a section of the listing: records 0B and 23 set it from
// their night and dusk byte, the other section markers set it back to day.
enum class SectionTime : std::uint8_t { Day, Dusk, Night };

class GeometrySink : public RecordObserver {
 public:
  virtual ~GeometrySink() = default;
  // A place the record being decoded describes (texts in it last only for the call).
  virtual void AddMark(const Mark& mark) = 0;
  // The colour name of a line colour record: the lines and points that follow take it.
  virtual void SetLineColour(std::string_view colour_name) = 0;
  // The time of day of the records that follow.
  virtual void SetSectionTime(SectionTime time) = 0;
};

// The decoders' calls: one line each where the values are computed.
// A record of a type not listed still sets the line colour and the section, but draws nothing.
inline void ReportMark(RecordContext& ctx, const Mark& mark) {
  if (ctx.map && ctx.record_selected) ctx.map->AddMark(mark);
}
inline void ReportLineColour(RecordContext& ctx, std::string_view colour_name) {
  if (ctx.map) ctx.map->SetLineColour(colour_name);
}
inline void ReportSectionTime(RecordContext& ctx, SectionTime time) {
  if (ctx.map) ctx.map->SetSectionTime(time);
}
// A mark at the current point or at an offset from it, which has no place while no point or
// location has set the current point.
inline void ReportMarkFromCurrentPoint(RecordContext& ctx, const Mark& mark) {
  if (ctx.map && ctx.record_selected &&
      (ctx.current_point.north != 0 || ctx.current_point.east != 0)) {
    ctx.map->AddMark(mark);
  }
}

}  // namespace terravex
