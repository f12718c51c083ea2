// The parts of the SVG map that its plot and its key share: the page's layout, the styles of
// the marks and sections, and where scenery units stand on the page.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/map_drawing.h"

namespace terravex::svg_map {

// The page, in pixels: the title above, the plot (a square), the key to its right.
inline constexpr double kPlotLeft = 80;
inline constexpr double kPlotTop = 76;
inline constexpr double kPlotSize = 800;
inline constexpr double kKeyLeft = kPlotLeft + kPlotSize + 36;
inline constexpr double kPageWidth = kKeyLeft + 300;
inline constexpr double kPageHeight = kPlotTop + kPlotSize + 48;
inline constexpr double kKeyRow = 20;
inline constexpr double kKeyWidth = 270;

// The frame holds what is drawn with this share of its side free on each side, and is at
// least kMinimumSpan units wide (a single point).
inline constexpr double kMarginShare = 0.06;
inline constexpr double kMinimumSpan = 64;
// About this many grid lines across the plot, and a scale bar of at most this share of it.
inline constexpr double kGridLines = 8;
inline constexpr double kScaleBarShare = 0.25;

// Sizes in the plot, in pixels of the page.
inline constexpr double kPointRadius = 3.5;
inline constexpr double kOffsetPointRadius = 2.2;
inline constexpr double kLabelSize = 11;
inline constexpr double kLabelOffsetX = 9;
inline constexpr double kLabelOffsetY = 4;
inline constexpr double kCourseRayLength = 70;
// The halo of the dusk and night layers: the marks' outline grown, then blurred.
inline constexpr double kGlowGrowth = 1.5;
inline constexpr double kGlowDeviation = 1.5;

inline constexpr double kDegrees = 180;
inline constexpr double kPi = 3.14159265358979323846;

struct KindStyle {
  MarkKind kind;
  std::string_view css_class;
  std::string_view key_text;
  std::string_view symbol;        // a symbol of the definitions, or none
  std::string_view label_prefix;  // before the frequency in the plot's label
  std::string_view colour;        // fixed, or empty for the line colour in force
};

// In the order of MarkKind.
inline constexpr std::array<KindStyle, 10> kKinds = {{
    {MarkKind::Point, "point", "Point (24)", "", "", ""},
    {MarkKind::Line, "line", "Line (2A)", "", "", ""},
    {MarkKind::OffsetPoint, "offset-point", "Offset point (31, 40, 41)", "", "", ""},
    {MarkKind::Location, "location", "Location and its range (3E)", "location", "", "#000000"},
    {MarkKind::Beacon, "ndb", "NDB (05)", "ndb", "NDB ", "#7b2d8e"},
    {MarkKind::Vor, "vor", "VOR (1D)", "vor", "VOR ", "#1f5fbf"},
    {MarkKind::Ils, "ils", "ILS, approach course (1D, 4F)", "ils", "ILS ", "#1a7f37"},
    {MarkKind::Marker, "marker", "Marker (25)", "marker", "", "#d9730d"},
    {MarkKind::EastRange, "east-range", "East range (92)", "", "", "#0e7c86"},
    {MarkKind::NorthRange, "north-range", "North range (9A)", "", "", "#a0522d"},
}};

// True when row i of the table is the style of value i of its enumeration, so that a value
// indexes its row.
template <typename Row, std::size_t N, typename Member>
constexpr bool RowsInOrder(const std::array<Row, N>& rows, Member member) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].*member) != i) return false;
  }
  return true;
}
static_assert(RowsInOrder(kKinds, &KindStyle::kind), "kKinds is in the order of MarkKind");

inline const KindStyle& StyleOf(MarkKind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

struct SectionStyle {
  SectionTime time;
  std::string_view id;
  std::string_view key_text;
  std::string_view glow;  // the colour around the marks, or none
};

// In the order of SectionTime.
inline constexpr std::array<SectionStyle, 3> kSections = {{
    {SectionTime::Day, "day", "Day (outside dusk and night)", ""},
    {SectionTime::Dusk, "dusk", "Dusk section (0B, 23)", "#f59e0b"},
    {SectionTime::Night, "night", "Night section (0B, 23)", "#6366f1"},
}};

static_assert(RowsInOrder(kSections, &SectionStyle::time),
              "kSections is in the order of SectionTime");

// Where scenery units stand on the page: the plot shows east from `west` and north down from
// `north`, `span` units each way. In the plot's own coordinates x is east and y is north
// negated, since SVG's y grows downward.
struct Frame {
  double west = 0;
  double north = 0;
  double span = 1;
  double PageX(double east) const { return kPlotLeft + (east - west) / UnitsPerPixel(); }
  double PageY(double n) const { return kPlotTop + (north - n) / UnitsPerPixel(); }
  double UnitsPerPixel() const { return span / kPlotSize; }
};

// A number as the map writes it (at most four decimals).
std::string Number(double value);

// The smallest of 1, 2 and 5 times a power of ten that is at least `value`, and the largest
// that is at most it.
double NiceAtLeast(double value);
double NiceAtMost(double value);

// The key to the right of the plot: the north arrow, the scale bar (when there is a frame), and
// every symbol, section and line colour with the number of its marks.
void AppendKey(std::string& out, const MapDrawing& drawing, const std::optional<Frame>& frame);

}  // namespace terravex::svg_map
