/*
 * Writes the collected marks as one SVG page, handed to a ByteSink in pieces. FitFrame first finds
 * a square in scenery units that holds the marks' coordinates; without marks there is no frame,
 * and a sentence takes the place of grid and plot. Later elements paint over earlier ones, so the
 * order in Write matters: ground, heading, grid, plot, outline, key. The page is measured in
 * pixels, but the plot is a nested svg in scenery units, so a length meant to stay fixed on the
 * page goes through Units there.
 */
#include "app/svg_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "app/svg_map_parts.h"
#include "app/svg_text.h"
#include "records/values.h"

namespace terravex {
namespace svg_map {
namespace {

// The class names are those the writing methods below put on their elements, so a name must change
// in both places. Inside the plot a stroke width would count in scenery units; non-scaling-stroke
// keeps it in pixels at any scale.
constexpr std::string_view kStyle = R"(<style>
text { font-family: sans-serif; fill: #1d2833; }
.heading { font-size: 20px; font-weight: bold; }
.subheading, .key-title { font-size: 13px; }
.key-title { font-weight: bold; }
.key, .axis-label { font-size: 12px; }
.axis-label { fill: #4a5560; }
.empty { font-size: 16px; fill: #4a5560; }
.grid { stroke: #c5cdd3; stroke-width: 1px; }
.frame { fill: none; stroke: #4a5560; stroke-width: 1px; }
.dot { stroke: #1b1b1b; stroke-width: 0.75px; vector-effect: non-scaling-stroke; }
.seg { stroke-width: 2px; stroke-linecap: round; vector-effect: non-scaling-stroke; }
.range { fill: none; stroke: #5a6470; stroke-width: 1px; stroke-dasharray: 5 4; vector-effect: non-scaling-stroke; }
.course { stroke: #1a7f37; stroke-width: 1.6px; stroke-dasharray: 7 3; vector-effect: non-scaling-stroke; }
.band { fill-opacity: 0.10; stroke: none; }
.limit { stroke-width: 1.4px; stroke-dasharray: 9 5; vector-effect: non-scaling-stroke; }
.label { stroke: #ffffff; stroke-width: 3px; stroke-linejoin: round; paint-order: stroke; vector-effect: non-scaling-stroke; }
</style>
)";

// The symbols, in pixels around their centre.
constexpr std::string_view kSymbols =
    R"(<g id="sym-location"><path d="M-6,0 H6 M0,-6 V6" stroke="#000000" stroke-width="1.8"/></g>
<g id="sym-ndb"><circle r="2.5" fill="#7b2d8e"/><circle r="7" fill="none" stroke="#7b2d8e" stroke-width="1.5" stroke-dasharray="1.6 1.6"/></g>
<g id="sym-vor"><path d="M7,0 L3.5,6.06 L-3.5,6.06 L-7,0 L-3.5,-6.06 L3.5,-6.06 Z" fill="#ffffff" stroke="#1f5fbf" stroke-width="1.8"/><circle r="1.6" fill="#1f5fbf"/></g>
<g id="sym-ils"><path d="M0,-7 L6,0 L0,7 L-6,0 Z" fill="#1a7f37" stroke="#0b3d1a" stroke-width="1"/></g>
<g id="sym-marker"><ellipse rx="7" ry="3.5" fill="#d9730d" stroke="#7a3f07" stroke-width="1"/></g>
)";

// The halo filter of a section, for a pixel of `pixel` units: the marks' shape grown and
// blurred, in the section's colour, under the marks.
void AppendHalo(std::string& out, std::string_view id, std::string_view colour, double pixel) {
  out += "<filter id=\"" + std::string(id) + "\">";
  SvgElement(out, "feMorphology")
      .Attribute("in", "SourceAlpha")
      .Attribute("operator", "dilate")
      .Attribute("radius", kGlowGrowth * pixel)
      .End();
  SvgElement(out, "feGaussianBlur")
      .Attribute("stdDeviation", kGlowDeviation * pixel)
      .Attribute("result", "halo")
      .End();
  // A step that names no input takes the result of the step before. The flood is thus the first
  // input of the composite, which keeps the colour only where the blurred shape is. The empty
  // merge node below then takes that coloured halo, and SourceGraphic after it puts the marks on
  // top.
  SvgElement(out, "feFlood").Attribute("flood-color", colour).End();
  SvgElement(out, "feComposite").Attribute("in2", "halo").Attribute("operator", "in").End();
  out += "<feMerge><feMergeNode/><feMergeNode in=\"SourceGraphic\"/></feMerge></filter>\n";
}

// Starts with low above high, so the first Add sets both ends and an extent without values can be
// told by empty(). Ask that before centre() or size(): on an empty extent they give not-a-number
// and minus infinity.
struct Extent {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void Add(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  bool empty() const { return low > high; }
  double centre() const { return (low + high) / 2; }
  double size() const { return high - low; }
};

// The square around all marks with a margin on each side, or none when there are no marks.
std::optional<Frame> FitFrame(const std::vector<DrawnMark>& marks) {
  Extent east, north;
  for (const DrawnMark& drawn : marks) {
    const Mark& mark = drawn.mark;
    switch (mark.kind) {
      case MarkKind::EastRange:
        // A band limits one axis and crosses the whole plot along the other, so only its own axis
        // may widen the frame.
        east.Add(mark.at.east);
        east.Add(mark.to.east);
        break;
      case MarkKind::NorthRange:
        north.Add(mark.at.north);
        north.Add(mark.to.north);
        break;
      case MarkKind::Line:
        // The far end is added here and the near end by the fall through, so both ends of a line
        // fit.
        east.Add(mark.to.east);
        north.Add(mark.to.north);
        [[fallthrough]];
      default:
        // The whole circle of the range has to fit; a range of 0 adds just the point.
        east.Add(mark.at.east - mark.range);
        east.Add(mark.at.east + mark.range);
        north.Add(mark.at.north - mark.range);
        north.Add(mark.at.north + mark.range);
    }
  }
  if (east.empty() && north.empty()) return std::nullopt;
  // A map of bands along one axis only is centred on them in the other as well.
  if (east.empty()) east.Add(north.centre());
  if (north.empty()) north.Add(east.centre());
  // The margin is a share of the finished span, hence the division: with a share of 0.05, marks
  // 900 units wide would give a span of 1000. A lone point has size 0, and kMinimumSpan keeps the
  // span from becoming 0 with it, which Grid could not take a logarithm of.
  double span = std::max({east.size(), north.size(), kMinimumSpan}) / (1 - 2 * kMarginShare);
  // The frame is held by its north-west corner, so half the span is taken off the east centre and
  // added to the north centre.
  return Frame{east.centre() - span / 2, north.centre() + span / 2, span};
}

// The document is written in pieces of about this size, so its text is never held whole.
constexpr std::size_t kPieceSize = 64 * 1024;

// Writes one document by one call of Write. The drawing, the name and the sink are only referred
// to and must outlive the writer. Units, Grid and Plot, with the methods Plot calls, read frame_
// unchecked, so they may run only when it is set.
class SvgMapWriter {
 public:
  SvgMapWriter(const MapDrawing& drawing, std::string_view scenery_name, ByteSink& sink)
      : drawing_(drawing),
        scenery_name_(scenery_name),
        sink_(sink),
        frame_(FitFrame(drawing.marks())) {}

  void Write();

 private:
  void Heading();
  void Grid();
  void Plot();
  void Layer(const SectionStyle& section, bool ranges);
  void WriteMark(const DrawnMark& drawn);
  std::string_view ColourOf(const DrawnMark& drawn) const;

  // A length of `pixels` on the page in the plot's units.
  double Units(double pixels) const { return pixels * frame_->UnitsPerPixel(); }
  double X(const MapPoint& at) const { return at.east; }
  // SVG's y grows downwards: north 200 becomes -200 and so lies above north 100 at -100.
  double Y(const MapPoint& at) const { return -at.north; }

  // Hands what is written so far to the sink once it is a piece, or at the end.
  void Pass(std::size_t at_least = kPieceSize) {
    // The size is looked at only between marks, so a piece may run past kPieceSize by the text of
    // the last one.
    if (out_.size() < at_least) return;
    sink_.Write(out_.data(), out_.size());
    out_.clear();
  }

  const MapDrawing& drawing_;
  std::string_view scenery_name_;
  ByteSink& sink_;
  std::optional<Frame> frame_;
  std::string out_;
};

void SvgMapWriter::Write() {
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  SvgElement(out_, "svg")
      .Attribute("xmlns", "http://www.w3.org/2000/svg")
      .Attribute("xmlns:xlink", "http://www.w3.org/1999/xlink")
      .Attribute("width", kPageWidth)
      .Attribute("height", kPageHeight)
      .Attribute("viewBox", "0 0 " + Number(kPageWidth) + " " + Number(kPageHeight))
      .Open();
  out_ += '\n';
  AppendTextElement(out_, "title", "", "Map of " + std::string(scenery_name_));
  out_ += kStyle;
  out_ += "<defs>\n";
  out_ += kSymbols;
  for (const SectionStyle& section : kSections) {
    if (section.glow.empty()) continue;
    // The key's samples are drawn in pixels; the plot has its own halos in its units.
    AppendHalo(out_, "key-" + std::string(section.id) + "-glow", section.glow, 1);
  }
  out_ += "</defs>\n";
  SvgElement(out_, "rect")
      .Attribute("width", kPageWidth)
      .Attribute("height", kPageHeight)
      .Attribute("fill", "#ffffff")
      .End();
  SvgElement(out_, "rect")
      .Attribute("x", kPlotLeft)
      .Attribute("y", kPlotTop)
      .Attribute("width", kPlotSize)
      .Attribute("height", kPlotSize)
      .Attribute("fill", "#f1efe8")
      .End();
  Heading();
  if (frame_) {
    Grid();
    Plot();
  } else {
    SvgElement(out_, "text")
        .Attribute("class", "empty")
        .Attribute("x", kPlotLeft + kPlotSize / 2)
        .Attribute("y", kPlotTop + kPlotSize / 2)
        .Attribute("text-anchor", "middle")
        .Open();
    AppendXmlText(out_, "Nothing to draw: the decoded stretch holds no geometry.");
    out_ += "</text>\n";
  }
  // Drawn after the plot so that marks reaching the edge do not cover the outline; its class has
  // no fill, so the plot shows through.
  SvgElement(out_, "rect")
      .Attribute("class", "frame")
      .Attribute("x", kPlotLeft)
      .Attribute("y", kPlotTop)
      .Attribute("width", kPlotSize)
      .Attribute("height", kPlotSize)
      .End();
  AppendKey(out_, drawing_, frame_);
  out_ += "</svg>\n";
  // The default size would hold back a last piece shorter than kPieceSize; 1 sends whatever is
  // left.
  Pass(1);
}

void SvgMapWriter::Heading() {
  AppendTextElement(out_, "text", "class=\"heading\" x=\"" + Number(kPlotLeft) + "\" y=\"34\"",
                    "Map of " + std::string(scenery_name_));
  std::string stretch = "No record decoded";
  // Records that draw nothing set the positions too, so a map without marks can still name its
  // stretch.
  if (drawing_.first_position()) {
    stretch = "Positions " + Number(*drawing_.first_position()) + " to " +
              Number(drawing_.last_position());
  }
  AppendTextElement(out_, "text", "class=\"subheading\" x=\"" + Number(kPlotLeft) + "\" y=\"56\"",
                    stretch);
}

void SvgMapWriter::Grid() {
  const Frame& frame = *frame_;
  // Rounding the step up keeps the lines few: if kGridLines were 8, a span of 1000 would give 125
  // and so a step of 200.
  double step = NiceAtLeast(frame.span / kGridLines);
  out_ += "<g class=\"grid-lines\">\n";
  // East lines with their values below the plot, north lines with theirs to its left.
  for (double k = std::ceil(frame.west / step); k * step <= frame.west + frame.span; ++k) {
    // The grid lies outside the nested svg, so scenery positions are turned into page pixels here.
    double x = frame.PageX(k * step);
    SvgElement(out_, "line")
        .Attribute("class", "grid")
        .Attribute("x1", x)
        .Attribute("y1", kPlotTop)
        .Attribute("x2", x)
        .Attribute("y2", kPlotTop + kPlotSize)
        .End();
    AppendTextElement(out_, "text",
                      "class=\"axis-label\" text-anchor=\"middle\" x=\"" + Number(x) + "\" y=\"" +
                          Number(kPlotTop + kPlotSize + 18) + "\"",
                      Number(k * step) + " E");
  }
  // Runs from the south edge, which is north less the span, up to the north edge.
  for (double k = std::ceil((frame.north - frame.span) / step); k * step <= frame.north; ++k) {
    double y = frame.PageY(k * step);
    SvgElement(out_, "line")
        .Attribute("class", "grid")
        .Attribute("x1", kPlotLeft)
        .Attribute("y1", y)
        .Attribute("x2", kPlotLeft + kPlotSize)
        .Attribute("y2", y)
        .End();
    AppendTextElement(out_, "text",
                      "class=\"axis-label\" text-anchor=\"end\" x=\"" + Number(kPlotLeft - 6) +
                          "\" y=\"" + Number(y + 4) + "\"",
                      Number(k * step) + " N");
  }
  out_ += "</g>\n";
}

void SvgMapWriter::Plot() {
  const Frame& frame = *frame_;
  out_ += "<!-- The marks, in scenery units: x is east and y is north negated. -->\n";
  // The square viewBox is fitted to the square plot, so marks can be written with their scenery
  // coordinates, and what reaches beyond the frame is cut off. Its top is -frame.north because the
  // smallest y is the most northern.
  SvgElement(out_, "svg")
      .Attribute("id", "plot")
      .Attribute("x", kPlotLeft)
      .Attribute("y", kPlotTop)
      .Attribute("width", kPlotSize)
      .Attribute("height", kPlotSize)
      .Attribute("viewBox", Number(frame.west) + " " + Number(-frame.north) + " " +
                                Number(frame.span) + " " + Number(frame.span))
      .Open();
  out_ += "\n<defs>\n";
  for (const KindStyle& kind : kKinds) {
    if (kind.symbol.empty()) continue;
    // The symbols are defined in pixels. Scaling them by the units of one pixel cancels the
    // scaling of the viewBox, so they keep their size on the page however large the map is.
    out_ += "<g id=\"plot-" + std::string(kind.symbol) + "\" transform=\"scale(" +
            Number(Units(1)) + ")\"><use xlink:href=\"#sym-" + std::string(kind.symbol) +
            "\"/></g>\n";
  }
  for (const SectionStyle& section : kSections) {
    if (section.glow.empty()) continue;
    AppendHalo(out_, "plot-" + std::string(section.id) + "-glow", section.glow, Units(1));
  }
  out_ += "</defs>\n";
  // The bands of all sections are written before any other mark; going section by section instead
  // would let a later section's band cover an earlier section's points.
  for (bool ranges : {true, false}) {
    for (const SectionStyle& section : kSections) Layer(section, ranges);
  }
  out_ += "</svg>\n";
}

bool IsRange(const DrawnMark& drawn) {
  return drawn.mark.kind == MarkKind::EastRange || drawn.mark.kind == MarkKind::NorthRange;
}

// The marks of one section, in its layer: either its east and north ranges, whose bands lie
// under every other mark, or the others.
void SvgMapWriter::Layer(const SectionStyle& section, bool ranges) {
  SvgElement layer(out_, "g");
  // Each section is written twice, so the suffix keeps the two ids apart. The font size is set
  // here in plot units because the style sheet gives labels none.
  layer.Attribute("id", std::string(section.id) + (ranges ? "-ranges" : ""))
      .Attribute("font-size", Units(kLabelSize));
  // The same test as in Plot, which defines a filter only for a section with a glow; the name must
  // match the id made there.
  if (!section.glow.empty()) {
    layer.Attribute("filter", "url(#plot-" + std::string(section.id) + "-glow)");
  }
  layer.Open();
  out_ += '\n';
  for (const DrawnMark& drawn : drawing_.marks()) {
    if (drawn.section == section.time && IsRange(drawn) == ranges) {
      WriteMark(drawn);
      // The marks make up the part of the text that grows with the file, so the buffer is emptied
      // between them.
      Pass();
    }
  }
  out_ += "</g>\n";
}

std::string_view SvgMapWriter::ColourOf(const DrawnMark& drawn) const {
  // A kind with a colour of its own keeps it whatever line colour was in force; an empty one means
  // the mark's palette entry.
  std::string_view fixed = StyleOf(drawn.mark.kind).colour;
  return fixed.empty() ? MapPalette()[drawn.colour].svg : fixed;
}

void SvgMapWriter::WriteMark(const DrawnMark& drawn) {
  const Mark& mark = drawn.mark;
  const KindStyle& style = StyleOf(mark.kind);
  std::string_view colour = ColourOf(drawn);
  // The group makes the title count for all shapes of the mark, so a browser shows it over any of
  // them.
  out_ += "<g class=\"" + std::string(style.css_class) + "\">";
  AppendTextElement(out_, "title", "", drawn.title);
  double x = X(mark.at), y = Y(mark.at);
  switch (mark.kind) {
    case MarkKind::Point:
    case MarkKind::OffsetPoint:
      SvgElement(out_, "circle")
          .Attribute("class", "dot")
          .Attribute("cx", x)
          .Attribute("cy", y)
          .Attribute("r", Units(mark.kind == MarkKind::Point ? kPointRadius : kOffsetPointRadius))
          .Attribute("fill", colour)
          .End();
      break;
    case MarkKind::Line:
      SvgElement(out_, "line")
          .Attribute("class", "seg")
          .Attribute("x1", x)
          .Attribute("y1", y)
          .Attribute("x2", X(mark.to))
          .Attribute("y2", Y(mark.to))
          .Attribute("stroke", colour)
          .End();
      break;
    case MarkKind::EastRange:
    case MarkKind::NorthRange: {
      // The band across the whole plot between its two limits.
      const Frame& frame = *frame_;
      bool east = mark.kind == MarkKind::EastRange;
      // Negating north turns the order round: 100 to 300 becomes -100 to -300. The rectangle below
      // therefore starts at the smaller value, -300, and takes the absolute difference, 200, since
      // SVG allows no negative size.
      double from = east ? mark.at.east : -mark.at.north;
      double to = east ? mark.to.east : -mark.to.north;
      // Where the band begins on its free axis: the top of the plot for an east band, the left
      // edge for a north one.
      double across = east ? -frame.north : frame.west;
      // The attribute names are swapped by axis, so the same code draws upright and level bands.
      SvgElement(out_, "rect")
          .Attribute("class", "band")
          .Attribute(east ? "x" : "y", std::min(from, to))
          .Attribute(east ? "y" : "x", across)
          .Attribute(east ? "width" : "height", std::abs(to - from))
          .Attribute(east ? "height" : "width", frame.span)
          .Attribute("fill", colour)
          .End();
      // The limits are lines of their own because an outline of the rectangle would also run along
      // the edges of the plot.
      for (double limit : {from, to}) {
        SvgElement(out_, "line")
            .Attribute("class", "limit")
            .Attribute(east ? "x1" : "y1", limit)
            .Attribute(east ? "x2" : "y2", limit)
            .Attribute(east ? "y1" : "x1", across)
            .Attribute(east ? "y2" : "x2", across + frame.span)
            .Attribute("stroke", colour)
            .End();
      }
      break;
    }
    default: {
      if (mark.kind == MarkKind::Location && mark.range > 0) {
        // The range is a distance in the scenery, so it is not passed through Units and its circle
        // grows and shrinks with the map.
        SvgElement(out_, "circle")
            .Attribute("class", "range")
            .Attribute("cx", x)
            .Attribute("cy", y)
            .Attribute("r", mark.range)
            .End();
      }
      // Tests whether a course is present, not its value: a course of 0 still draws its ray.
      if (mark.course) {
        // The approach comes in along the course, so the ray points back from the station.
        double angle = *mark.course * kPi / kDegrees;
        // Course 90 has sine 1 and cosine 0, so the ray ends one length west of the station;
        // course 0 adds the length to y, which is south.
        SvgElement(out_, "line")
            .Attribute("class", "course")
            .Attribute("x1", x)
            .Attribute("y1", y)
            .Attribute("x2", x - Units(kCourseRayLength) * std::sin(angle))
            .Attribute("y2", y + Units(kCourseRayLength) * std::cos(angle))
            .End();
      }
      // Refers to the scaled symbol defined in Plot, which skips kinds without one, so a kind that
      // reaches this branch needs a symbol in kKinds.
      SvgElement(out_, "use")
          .Attribute("xlink:href", "#plot-" + std::string(style.symbol))
          .Attribute("x", x)
          .Attribute("y", y)
          .End();
      if (!drawn.label.empty()) {
        // The offsets are page lengths, so the label keeps its place beside the symbol at any
        // scale.
        AppendTextElement(out_, "text",
                          "class=\"label\" x=\"" + Number(x + Units(kLabelOffsetX)) + "\" y=\"" +
                              Number(y + Units(kLabelOffsetY)) + "\"",
                          std::string(style.label_prefix) + drawn.label);
      }
    }
  }
  out_ += "</g>\n";
}

}  // namespace

std::string Number(double value) {
  std::string text;
  AppendSvgNumber(text, value);
  return text;
}

// The smallest of 1, 2 or 5 times a power of ten that is not below the value, which must be above
// 0. For 130 the power is 100, and 200 is the first step to reach it; for 700 even 500 is too
// small, so the result is 1000.
double NiceAtLeast(double value) {
  double power = std::pow(10.0, std::floor(std::log10(value)));
  for (double step : {1.0, 2.0, 5.0}) {
    if (step * power >= value) return step * power;
  }
  return 10 * power;
}
// The counterpart from above, also for values over 0 only: 45 has the power 10, 50 is too large,
// so it gives 20; 15 falls through to 10.
double NiceAtMost(double value) {
  double power = std::pow(10.0, std::floor(std::log10(value)));
  for (double step : {5.0, 2.0}) {
    if (step * power <= value) return step * power;
  }
  return power;
}

}  // namespace svg_map

// The writer lives only for this call, so its references need last no longer. An exception from
// the sink passes through, and the pieces handed over before it are not taken back.
void WriteSvgMap(const MapDrawing& drawing, std::string_view scenery_name, ByteSink& sink) {
  svg_map::SvgMapWriter(drawing, scenery_name, sink).Write();
}

}  // namespace terravex
