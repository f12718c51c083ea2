// The parts of the SVG map that its plot and its key share: the page's layout, the styles of
// the marks and sections, and where scenery units stand on the page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "map/map_drawing.h"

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
// A comparison's key has a title and a row for each change above the rest: the page grows by
// as much, so that the key of a map with every kind, section and colour still fits.
inline constexpr double kChangesKeyHeight = (kMarkChanges + 0.5) * kKeyRow;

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
// The outline of the dusk and night layers' marks, in pixels.
inline constexpr double kOutlineWidth = 1;

// Labels: one font stack at one size, so boxes can be estimated without a browser; no glyph is
// wider than kLabelCharWidth of the size, and a box also holds the white halo and a margin.
inline constexpr std::string_view kLabelFonts = "DejaVu Sans, Verdana, Arial, sans-serif";
inline constexpr double kLabelCharWidth = 0.72;
inline constexpr double kLabelAscent = 0.95;  // of the size, above the baseline
inline constexpr double kLabelDescent = 0.3;  // of the size, below it
inline constexpr double kLabelMargin = 2.5;   // pixels around the box on every side

// The map's own colours, in one palette whose steps of grey stay apart: a printout in grey
// still tells the kinds and sections apart.
namespace colour {
inline constexpr std::string_view kPaper = "#ffffff";
inline constexpr std::string_view kGround = "#f1efe8";
inline constexpr std::string_view kInk = "#1d2833";
inline constexpr std::string_view kMuted = "#4a5560";
inline constexpr std::string_view kGrid = "#c5cdd3";
inline constexpr std::string_view kRange = "#8a949c";  // a location's range: under the marks
inline constexpr std::string_view kLocation = "#000000";
inline constexpr std::string_view kNdb = "#4b1f6f";
inline constexpr std::string_view kNorthRange = "#7a3b10";
inline constexpr std::string_view kVor = "#2a64c8";
inline constexpr std::string_view kIls = "#3a9a4a";
inline constexpr std::string_view kEastRange = "#45a9b5";
inline constexpr std::string_view kMarker = "#f5a623";
inline constexpr std::string_view kDusk = "#f7c548";
inline constexpr std::string_view kNight = "#2b2170";
// The signs of a comparison's changes, of four greys apart from each other and from the marks.
inline constexpr std::string_view kAdded = "#1a9641";
inline constexpr std::string_view kRemoved = "#b2182b";
inline constexpr std::string_view kChanged = "#e66101";
inline constexpr std::string_view kMoved = "#2c7bb6";
}  // namespace colour

inline constexpr double kDegrees = 180;
inline constexpr double kPi = 3.14159265358979323846;

struct KindStyle {
  MarkKind kind;
  std::string_view css_class;
  std::string_view key_text;
  std::string_view symbol;        // a symbol of the definitions, or none
  std::string_view label_prefix;  // before the frequency in the plot's label
  std::string_view colour;        // fixed, or empty for the line colour in force
  int label_rank = 0;             // labels of a lower rank are placed first
};

// In the order of MarkKind.
inline constexpr std::array<KindStyle, 10> kKinds = {{
    {MarkKind::Point, "point", "Point (24)", "", "", ""},
    {MarkKind::Line, "line", "Line (2A)", "", "", ""},
    {MarkKind::OffsetPoint, "offset-point", "Offset point (31, 40, 41)", "", "", ""},
    {MarkKind::Location, "location", "Location and its range (3E)", "location", "",
     colour::kLocation, 1},
    {MarkKind::Beacon, "ndb", "NDB (05)", "ndb", "NDB ", colour::kNdb, 0},
    {MarkKind::Vor, "vor", "VOR (1D)", "vor", "VOR ", colour::kVor, 0},
    {MarkKind::Ils, "ils", "ILS, approach course (1D, 4F)", "ils", "ILS ", colour::kIls, 0},
    {MarkKind::Marker, "marker", "Marker (25)", "marker", "", colour::kMarker, 2},
    {MarkKind::EastRange, "east-range", "East range (92)", "", "", colour::kEastRange, 2},
    {MarkKind::NorthRange, "north-range", "North range (9A)", "", "", colour::kNorthRange, 2},
}};

// True when row i is the style of enumerator i, so that a value indexes its row.
template <typename Row, std::size_t N, typename Member>
constexpr bool RowsInOrder(const std::array<Row, N>& rows, Member member) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].*member) != i) return false;
  }
  return true;
}
static_assert(RowsInOrder(kKinds, &KindStyle::kind), "kKinds is in the order of MarkKind");
static_assert(kKinds.size() == kMarkKinds);

constexpr bool LineColourKindsHaveNoColour() {
  for (const KindStyle& kind : kKinds) {
    if (TakesLineColour(kind.kind) != kind.colour.empty()) return false;
  }
  return true;
}
static_assert(LineColourKindsHaveNoColour(), "a kind has a fixed colour or the line colour");

inline const KindStyle& StyleOf(MarkKind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

struct SectionStyle {
  SectionTime time;
  std::string_view id;
  std::string_view key_text;
  std::string_view outline;  // the colour around the marks, or none
};

// In the order of SectionTime.
inline constexpr std::array<SectionStyle, 3> kSections = {{
    {SectionTime::Day, "day", "Day (outside dusk and night)", ""},
    {SectionTime::Dusk, "dusk", "Dusk section (0B, 23)", colour::kDusk},
    {SectionTime::Night, "night", "Night section (0B, 23)", colour::kNight},
}};

static_assert(RowsInOrder(kSections, &SectionStyle::time),
              "kSections is in the order of SectionTime");

// The sign of a change on a comparison's map: each change has its own shape (a ring, a cross, a
// diamond, a square) as well as its colour, so that a printout in grey still tells them apart.
struct ChangeStyle {
  MarkChange change;
  std::string_view css_class;  // beside the kind's class on the mark's group
  std::string_view key_text;
  std::string_view title;   // the first line of the mark's title
  std::string_view sign;    // the sign's shape, in pixels around the mark; none for Same
  std::string_view colour;  // the sign's stroke
};

// In the order of MarkChange.
inline constexpr std::array<ChangeStyle, kMarkChanges> kChanges = {{
    {MarkChange::None, "", "", "", "", ""},
    {MarkChange::Same, "same", "The same in both files (pale)", "The same in both files", "", ""},
    {MarkChange::Added, "added", "Added: only in the new file (ring)", "Added in the new file",
     "<circle r=\"10\" stroke-width=\"2.5\"/>", colour::kAdded},
    {MarkChange::Removed, "removed", "Removed: only in the old file (cross)",
     "Removed from the old file", "<path d=\"M-8,-8 L8,8 M-8,8 L8,-8\" stroke-width=\"3\"/>",
     colour::kRemoved},
    {MarkChange::ChangedFrom, "changed-from", "Changed: as it was (dashed diamond)",
     "Changed: as it was in the old file",
     "<path d=\"M0,-11 L11,0 L0,11 L-11,0 Z\" "
     "stroke-width=\"2\" stroke-dasharray=\"3 2\"/>",
     colour::kChanged},
    {MarkChange::ChangedTo, "changed", "Changed: as it is (diamond)",
     "Changed: as it is in the new file",
     "<path d=\"M0,-11 L11,0 L0,11 L-11,0 Z\" "
     "stroke-width=\"2.5\"/>",
     colour::kChanged},
    {MarkChange::Moved, "moved", "Moved within the file (square)",
     "Moved: elsewhere in the new file",
     "<rect x=\"-9\" y=\"-9\" width=\"18\" height=\"18\" "
     "stroke-width=\"2.5\"/>",
     colour::kMoved},
}};
static_assert(RowsInOrder(kChanges, &ChangeStyle::change),
              "kChanges is in the order of MarkChange");

inline const ChangeStyle& StyleOf(MarkChange change) {
  return kChanges[static_cast<std::size_t>(change)];
}

// Where scenery units stand on the page: the plot shows east from `west` and north down from
// `north`, `span` units each way; in the plot x is east and y north negated (SVG's y grows down).
struct Frame {
  double west = 0;
  double north = 0;
  double span = 1;
  double PageX(double east) const { return kPlotLeft + (east - west) / UnitsPerPixel(); }
  double PageY(double n) const { return kPlotTop + (north - n) / UnitsPerPixel(); }
  double UnitsPerPixel() const { return span / kPlotSize; }
};

// A number as the map writes it (at most four decimals).
std::string SvgNumber(double value);
// A count with its thousands grouped: "125,076".
std::string Count(std::int64_t count);

enum class TextAnchor : std::uint8_t { Start, Middle, End };

// A label's box, in pixels of the page, for a label of `characters` anchored at x with its
// baseline at y: a real browser's rendering of it lies inside.
struct LabelBox {
  double left, top, right, bottom;
  bool Overlaps(const LabelBox& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};
LabelBox EstimatedLabelBox(double x, double baseline, std::size_t characters, TextAnchor anchor);

// The smallest of 1, 2 and 5 times a power of ten that is at least `value`, and the largest
// that is at most it.
double NiceAtLeast(double value);
double NiceAtMost(double value);

// The key to the right of the plot: the north arrow, the scale bar (when there is a frame), and
// every symbol, section and line colour with the number of its marks.
void AppendKey(std::string& out, const MapDrawing& drawing, const std::optional<Frame>& frame);

}  // namespace terravex::svg_map
