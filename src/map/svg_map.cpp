#include "map/svg_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "map/svg_map_parts.h"
#include "map/svg_text.h"
#include "records/values.h"

namespace terravex {
namespace svg_map {
namespace {

// The document's style sheet, in the colours of the palette.
std::string StyleSheet() {
  using namespace colour;
  auto rule = [](std::string_view selector, std::string_view declarations) {
    return std::string(selector) + " { " + std::string(declarations) + " }\n";
  };
  auto c = [](std::string_view value) { return std::string(value); };
  constexpr std::string_view kThin = "vector-effect: non-scaling-stroke;";
  return "\n" + rule("text", "font-family: sans-serif; fill: " + c(kInk) + ";") +
         rule(".heading", "font-size: 20px; font-weight: bold;") +
         rule(".subheading, .key-title", "font-size: 13px;") +
         rule(".key-title", "font-weight: bold;") + rule(".key, .axis-label", "font-size: 12px;") +
         rule(".axis-label", "fill: " + c(kMuted) + ";") +
         rule(".empty", "font-size: 16px; fill: " + c(kMuted) + ";") +
         rule(".grid", "stroke: " + c(kGrid) + "; stroke-width: 1px;") +
         rule(".frame", "fill: none; stroke: " + c(kMuted) + "; stroke-width: 1px;") +
         rule(".dot", "stroke: " + c(kInk) + "; stroke-width: 0.75px; " + c(kThin)) +
         rule(".seg", "stroke-width: 2px; stroke-linecap: round; " + c(kThin)) +
         rule(".range", "fill: none; stroke: " + c(kRange) +
                            "; stroke-width: 0.8px; stroke-dasharray: 5 4; " + c(kThin)) +
         rule(".course",
              "stroke: " + c(kIls) + "; stroke-width: 1.6px; stroke-dasharray: 7 3; " + c(kThin)) +
         rule(".band", "fill-opacity: 0.06; stroke: none;") +
         rule(".limit", "stroke-width: 0.8px; stroke-dasharray: 9 5; " + c(kThin)) +
         rule(".label", "font-family: " + c(kLabelFonts) + "; stroke: " + c(kPaper) +
                            "; stroke-width: 3px; stroke-linejoin: round; paint-order: stroke; " +
                            c(kThin));
}

// The symbols, in pixels around their centre.
std::string Symbols() {
  using namespace colour;
  auto c = [](std::string_view value) { return std::string(value); };
  return "<g id=\"sym-location\"><path d=\"M-6,0 H6 M0,-6 V6\" stroke=\"" + c(kLocation) +
         "\" stroke-width=\"1.8\"/></g>\n"
         "<g id=\"sym-ndb\"><circle r=\"2.5\" fill=\"" +
         c(kNdb) + "\"/><circle r=\"7\" fill=\"none\" stroke=\"" + c(kNdb) +
         "\" stroke-width=\"1.5\" stroke-dasharray=\"1.6 1.6\"/></g>\n"
         "<g id=\"sym-vor\"><path d=\"M7,0 L3.5,6.06 L-3.5,6.06 L-7,0 L-3.5,-6.06 L3.5,-6.06 Z\" "
         "fill=\"" +
         c(kPaper) + "\" stroke=\"" + c(kVor) +
         "\" stroke-width=\"1.8\"/><circle r=\"1.6\" fill=\"" + c(kVor) +
         "\"/></g>\n"
         "<g id=\"sym-ils\"><path d=\"M0,-7 L6,0 L0,7 L-6,0 Z\" fill=\"" +
         c(kIls) + "\" stroke=\"" + c(kInk) +
         "\" stroke-width=\"1\"/></g>\n"
         "<g id=\"sym-marker\"><ellipse rx=\"7\" ry=\"3.5\" fill=\"" +
         c(kMarker) + "\" stroke=\"" + c(kInk) + "\" stroke-width=\"1\"/></g>\n";
}

// The rules of a comparison's map: the marks that stayed the same are pale under the changes.
std::string ChangeRules() {
  return ".same { opacity: 0.35; }\n";
}

// The sign of each change, in pixels around its centre, drawn in the change's colour.
std::string ChangeSigns() {
  std::string out;
  for (const ChangeStyle& change : kChanges) {
    if (change.sign.empty()) continue;
    out += "<g id=\"sign-" + std::string(change.css_class) + "\" fill=\"none\" stroke=\"" +
           std::string(change.colour) + "\">" + std::string(change.sign) + "</g>\n";
  }
  return out;
}

// What an outline filter draws: the thin line alone (under the marks, in the plot) or the line
// round the shape it filters (the key's samples).
enum class OutlineDraws : std::uint8_t { LineAlone, LineAndShape };

// The outline filter of a section, for a pixel of `pixel` units: the shape grown by a thin line
// in the section's colour.
void AppendOutline(std::string& out, std::string_view id, std::string_view colour, double pixel,
                   OutlineDraws draws) {
  out += "<filter id=\"" + std::string(id) + "\">";
  SvgElement(out, "feMorphology")
      .Attribute("in", "SourceAlpha")
      .Attribute("operator", "dilate")
      .Attribute("radius", kOutlineWidth * pixel)
      .Attribute("result", "grown")
      .End();
  SvgElement(out, "feFlood").Attribute("flood-color", colour).End();
  SvgElement(out, "feComposite").Attribute("in2", "grown").Attribute("operator", "in").End();
  if (draws == OutlineDraws::LineAndShape) {
    out += "<feMerge><feMergeNode/><feMergeNode in=\"SourceGraphic\"/></feMerge>";
  }
  out += "</filter>\n";
}

// The range of the values added so far. It starts inverted, from plus to minus infinity, so the
// first value sets both ends, and low > high tells that none was added. The centre and size mean
// something only once it is not empty.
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

// The square that holds all the marks with a margin, or nothing when there are no marks. A range
// mark bounds one axis only, so it leaves the other to the rest of the marks.
std::optional<Frame> FitFrame(const std::vector<DrawnMark>& marks) {
  Extent east, north;
  for (const DrawnMark& drawn : marks) {
    const Mark& mark = drawn.mark;
    switch (mark.kind) {
      case MarkKind::EastRange:
        east.Add(mark.at.east);
        east.Add(mark.to.east);
        break;
      case MarkKind::NorthRange:
        north.Add(mark.at.north);
        north.Add(mark.to.north);
        break;
      // A line adds its far end here and falls through for its near one.
      case MarkKind::Line:
        east.Add(mark.to.east);
        north.Add(mark.to.north);
        [[fallthrough]];
      default:
        // The range widens the box on all four sides, so that a location's range circle fits in
        // the plot as well as its centre.
        east.Add(mark.at.east - mark.range);
        east.Add(mark.at.east + mark.range);
        north.Add(mark.at.north - mark.range);
        north.Add(mark.at.north + mark.range);
    }
  }
  // Past this test at least one axis has values, so the centre that the other may borrow below is
  // finite.
  if (east.empty() && north.empty()) return std::nullopt;
  // A map of bands along one axis only is centred on them in the other as well.
  if (east.empty()) east.Add(north.centre());
  if (north.empty()) north.Add(east.centre());
  // The longer side sets the span of both axes, which keeps one scale for east and north. Dividing
  // makes the margin a share of the whole: with a share of 0.1, marks 200 units across give 200 /
  // 0.8 = 250, which leaves 25 on each side. kMinimumSpan keeps a lone point from giving a span of
  // zero.
  double span = std::max({east.size(), north.size(), kMinimumSpan}) / (1 - 2 * kMarginShare);
  // The frame is held by its north-west corner: half a span west of the centre, and half a span
  // north of it.
  return Frame{east.centre() - span / 2, north.centre() + span / 2, span};
}

// The document is written in pieces of about this size, so its text is never held whole.
constexpr std::size_t kPieceSize = 64 * 1024;

// Where a label stands beside its mark, tried in this order: its text's anchor and the offset
// of the anchor and baseline from the mark, in pixels.
struct LabelSpot {
  TextAnchor anchor;
  double dx, dy;
};
// Right of the mark, left of it, above and below. PlaceLabels stores an index into this table and
// WriteMark reads it back, so both must use the same order.
constexpr std::array<LabelSpot, 4> kLabelSpots = {{
    {TextAnchor::Start, kLabelOffsetX, kLabelOffsetY},
    {TextAnchor::End, -kLabelOffsetX, kLabelOffsetY},
    {TextAnchor::Middle, 0, -kLabelOffsetX - kLabelOffsetY},
    {TextAnchor::Middle, 0, kLabelOffsetX + kLabelSize},
}};
// Lies outside the indices of kLabelSpots, and is what a mark without text or without a free spot
// keeps.
constexpr std::int8_t kNoLabel = -1;

// Sizes a label by what is seen rather than by bytes: an accented letter of two bytes counts once.
std::size_t CharactersOf(std::string_view text) {
  // Every byte but the continuation bytes of UTF-8 starts a character.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The labels already placed, by the cells of the plot they cover, for a quick test of overlap.
class PlacedLabels {
 public:
  // True when the box lies wholly inside the plot and touches no placed label that counts as
  // overlapping. Two boxes that overlap share a point and so at least one cell, which is why
  // looking in the box's own cells is enough. A label that spans several cells may be tested more
  // than once, which changes nothing.
  bool Fits(const LabelBox& box) const {
    if (box.left < kPlotLeft || box.right > kPlotLeft + kPlotSize || box.top < kPlotTop ||
        box.bottom > kPlotTop + kPlotSize) {
      return false;
    }
    bool fits = true;
    ForCells(box, [&](std::vector<LabelBox>& cell) {
      for (const LabelBox& placed : cell) fits = fits && !placed.Overlaps(box);
    });
    return fits;
  }
  // Files the box under each cell it covers, not just one, as Fits depends on that. PlaceLabels
  // calls it only for a box that has just passed Fits.
  void Add(const LabelBox& box) {
    ForCells(box, [&](std::vector<LabelBox>& cell) { cell.push_back(box); });
  }

 private:
  static constexpr double kCell = 40;
  // The extra cell takes a box edge that lies exactly on the plot's right or bottom border.
  static constexpr int kCells = static_cast<int>(kPlotSize / kCell) + 1;
  template <typename Visit>
  void ForCells(const LabelBox& box, Visit visit) const {
    // The clamp keeps the index within the table even for a box that reaches beyond the plot.
    auto cell = [](double pixels, double origin) {
      return std::clamp(static_cast<int>((pixels - origin) / kCell), 0, kCells - 1);
    };
    for (int row = cell(box.top, kPlotTop); row <= cell(box.bottom, kPlotTop); ++row) {
      for (int col = cell(box.left, kPlotLeft); col <= cell(box.right, kPlotLeft); ++col) {
        visit(cells_[static_cast<std::size_t>(row * kCells + col)]);
      }
    }
  }
  // Mutable because ForCells is const, for the sake of Fits, yet hands out cells that Add can
  // change.
  mutable std::vector<std::vector<LabelBox>> cells_ =
      std::vector<std::vector<LabelBox>>(static_cast<std::size_t>(kCells * kCells));
};

// Each mark's label spot, or kNoLabel: placed by their kind's rank, then in record order; one that
// would overlap a label placed before is left out (its mark's title still has it).
std::vector<std::int8_t> PlaceLabels(const MapDrawing& drawing, const Frame& frame) {
  const std::vector<DrawnMark>& marks = drawing.marks();
  std::vector<std::int8_t> spots(marks.size(), kNoLabel);
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < marks.size(); ++i) {
    if (marks[i].label.size > 0) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return StyleOf(marks[a].mark.kind).label_rank < StyleOf(marks[b].mark.kind).label_rank;
  });
  PlacedLabels placed;
  for (std::uint32_t i : order) {
    const DrawnMark& drawn = marks[i];
    std::size_t characters =
        CharactersOf(StyleOf(drawn.mark.kind).label_prefix) + CharactersOf(drawing.label(drawn));
    double x = frame.PageX(drawn.mark.at.east), y = frame.PageY(drawn.mark.at.north);
    for (std::size_t k = 0; k < kLabelSpots.size(); ++k) {
      const LabelSpot& spot = kLabelSpots[k];
      LabelBox box = EstimatedLabelBox(x + spot.dx, y + spot.dy, characters, spot.anchor);
      if (placed.Fits(box)) {
        placed.Add(box);
        spots[i] = static_cast<std::int8_t>(k);
        break;
      }
    }
  }
  return spots;
}

class SvgMapWriter {
 public:
  // `title` heads the document: "Map of NAME".
  SvgMapWriter(const MapDrawing& drawing, std::string title, ByteSink& sink)
      : drawing_(drawing),
        title_(std::move(title)),
        sink_(sink),
        frame_(FitFrame(drawing.marks())) {
    if (frame_) label_spots_ = PlaceLabels(drawing, *frame_);
  }

  void Write();

 private:
  void Heading();
  void Grid();
  void Plot();
  void PlotDefinitions();
  void RangesLayer();
  void OutlinesLayer();
  void MarksLayer();
  void LabelsLayer();
  void OpenMark(std::size_t index);
  void Shape(const DrawnMark& drawn, std::string_view kind_class);
  void Band(const DrawnMark& drawn);
  void RangeCircle(const DrawnMark& drawn);
  void CourseRay(const DrawnMark& drawn);
  void Label(const DrawnMark& drawn, std::int8_t spot);
  void ChangeSign(const DrawnMark& drawn, double x, double y);
  std::string_view ColourOf(const DrawnMark& drawn) const;

  double PageHeight() const { return kPageHeight + (drawing_.compares() ? kChangesKeyHeight : 0); }
  // A length of `pixels` on the page in the plot's units.
  double Units(double pixels) const { return pixels * frame_->UnitsPerPixel(); }
  double X(const MapPoint& at) const { return at.east; }
  double Y(const MapPoint& at) const { return -at.north; }

  // Hands what is written so far to the sink once it is a piece, or at the end.
  void FlushPiece(std::size_t at_least = kPieceSize) {
    // The size is checked only when called, so a piece may run over kPieceSize by the text added
    // since the last call. Write's final call asks for at least 1 byte, which sends any remainder
    // but no empty piece.
    if (out_.size() < at_least) return;
    sink_.Write(out_.data(), out_.size());
    out_.clear();
  }

  const MapDrawing& drawing_;
  std::string title_;
  ByteSink& sink_;
  std::optional<Frame> frame_;
  std::vector<std::int8_t> label_spots_;  // for each mark
  std::string out_;
};

void SvgMapWriter::Write() {
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  SvgElement(out_, "svg")
      .Attribute("xmlns", "http://www.w3.org/2000/svg")
      .Attribute("xmlns:xlink", "http://www.w3.org/1999/xlink")
      .Attribute("width", "100%")
      .Attribute("viewBox", "0 0 " + SvgNumber(kPageWidth) + " " + SvgNumber(PageHeight()))
      .Open();
  out_ += '\n';
  AppendTextElement(out_, "title", "", title_);
  out_ +=
      "<style>" + (drawing_.compares() ? SvgChangeMapStyleSheet() : StyleSheet()) + "</style>\n";
  out_ += "<defs>\n";
  out_ += Symbols();
  if (drawing_.compares()) out_ += ChangeSigns();
  for (const SectionStyle& section : kSections) {
    if (section.outline.empty()) continue;
    // The key's samples are drawn in pixels; the plot has its own outlines in its units.
    AppendOutline(out_, "key-" + std::string(section.id) + "-outline", section.outline, 1,
                  OutlineDraws::LineAndShape);
  }
  out_ += "</defs>\n";
  SvgElement(out_, "rect")
      .Attribute("width", kPageWidth)
      .Attribute("height", PageHeight())
      .Attribute("fill", colour::kPaper)
      .End();
  SvgElement(out_, "rect")
      .Attribute("x", kPlotLeft)
      .Attribute("y", kPlotTop)
      .Attribute("width", kPlotSize)
      .Attribute("height", kPlotSize)
      .Attribute("fill", colour::kGround)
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
  SvgElement(out_, "rect")
      .Attribute("class", "frame")
      .Attribute("x", kPlotLeft)
      .Attribute("y", kPlotTop)
      .Attribute("width", kPlotSize)
      .Attribute("height", kPlotSize)
      .End();
  AppendKey(out_, drawing_, frame_);
  out_ += "</svg>\n";
  FlushPiece(1);
}

void SvgMapWriter::Heading() {
  AppendTextElement(out_, "text", "class=\"heading\" x=\"" + SvgNumber(kPlotLeft) + "\" y=\"34\"",
                    title_);
  std::string stretch = "No record decoded";
  if (drawing_.compares()) {
    // The positions are of two files: the heading gives the count alone.
    std::int64_t all = drawing_.tally().all;
    stretch = Count(all) + (all == 1 ? " mark" : " marks") + " of the records of both files";
    if (drawing_.thinned()) {
      stretch += ", " + Count(static_cast<std::int64_t>(drawing_.marks().size())) +
                 " drawn: one per cell where they crowd";
    }
  } else if (drawing_.first_position()) {
    stretch = "Positions " + SvgNumber(*drawing_.first_position()) + " to " +
              SvgNumber(drawing_.last_position());
    std::int64_t all = drawing_.tally().all;
    stretch += ": " + Count(all) + (all == 1 ? " mark" : " marks");
    if (drawing_.thinned()) {
      stretch += ", " + Count(static_cast<std::int64_t>(drawing_.marks().size())) +
                 " drawn: one per cell where they crowd";
    }
  }
  AppendTextElement(out_, "text",
                    "class=\"subheading\" x=\"" + SvgNumber(kPlotLeft) + "\" y=\"56\"", stretch);
}

void SvgMapWriter::Grid() {
  const Frame& frame = *frame_;
  double step = NiceAtLeast(frame.span / kGridLines);
  out_ += "<g class=\"grid-lines\">\n";
  // East lines with their values below the plot, north lines with theirs to its left.
  for (double k = std::ceil(frame.west / step); k * step <= frame.west + frame.span; ++k) {
    double x = frame.PageX(k * step);
    SvgElement(out_, "line")
        .Attribute("class", "grid")
        .Attribute("x1", x)
        .Attribute("y1", kPlotTop)
        .Attribute("x2", x)
        .Attribute("y2", kPlotTop + kPlotSize)
        .End();
    AppendTextElement(out_, "text",
                      "class=\"axis-label\" text-anchor=\"middle\" x=\"" + SvgNumber(x) +
                          "\" y=\"" + SvgNumber(kPlotTop + kPlotSize + 18) + "\"",
                      SvgNumber(k * step) + " E");
  }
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
                      "class=\"axis-label\" text-anchor=\"end\" x=\"" + SvgNumber(kPlotLeft - 6) +
                          "\" y=\"" + SvgNumber(y + 4) + "\"",
                      SvgNumber(k * step) + " N");
  }
  out_ += "</g>\n";
}

bool IsRange(const DrawnMark& drawn) {
  return drawn.mark.kind == MarkKind::EastRange || drawn.mark.kind == MarkKind::NorthRange;
}

// The plot in four layers, each over the one before: the range circles and bands, the outlines
// of the dusk and night marks, the marks, and their labels; within a layer, record order.
void SvgMapWriter::Plot() {
  const Frame& frame = *frame_;
  out_ += "<!-- The marks, in scenery units: x is east and y is north negated. -->\n";
  SvgElement(out_, "svg")
      .Attribute("id", "plot")
      .Attribute("x", kPlotLeft)
      .Attribute("y", kPlotTop)
      .Attribute("width", kPlotSize)
      .Attribute("height", kPlotSize)
      .Attribute("viewBox", SvgNumber(frame.west) + " " + SvgNumber(-frame.north) + " " +
                                SvgNumber(frame.span) + " " + SvgNumber(frame.span))
      .Open();
  out_ += '\n';
  PlotDefinitions();
  RangesLayer();
  OutlinesLayer();
  MarksLayer();
  LabelsLayer();
  out_ += "</svg>\n";
}

// The symbols at the plot's scale, and the outline filters in its units.
void SvgMapWriter::PlotDefinitions() {
  out_ += "<defs>\n";
  for (const KindStyle& kind : kKinds) {
    if (kind.symbol.empty()) continue;
    out_ += "<g id=\"plot-" + std::string(kind.symbol) + "\" transform=\"scale(" +
            SvgNumber(Units(1)) + ")\"><use xlink:href=\"#sym-" + std::string(kind.symbol) +
            "\"/></g>\n";
  }
  for (const ChangeStyle& change : kChanges) {
    if (!drawing_.compares() || change.sign.empty()) continue;
    out_ += "<g id=\"plot-sign-" + std::string(change.css_class) + "\" transform=\"scale(" +
            SvgNumber(Units(1)) + ")\"><use xlink:href=\"#sign-" + std::string(change.css_class) +
            "\"/></g>\n";
  }
  for (const SectionStyle& section : kSections) {
    if (section.outline.empty()) continue;
    AppendOutline(out_, "plot-" + std::string(section.id) + "-outline", section.outline, Units(1),
                  OutlineDraws::LineAlone);
  }
  out_ += "</defs>\n";
}

// The bands of the east and north ranges, which are marks of their own, and the locations' range
// circles, which belong to their location's mark and go with its type.
void SvgMapWriter::RangesLayer() {
  out_ += "<g id=\"ranges\">\n";
  const std::vector<DrawnMark>& marks = drawing_.marks();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (IsRange(marks[i])) {
      OpenMark(i);
      Band(marks[i]);
      // A band's sign stands at its middle, on the plot's middle line across it.
      const Mark& mark = marks[i].mark;
      const Frame& frame = *frame_;
      bool east = mark.kind == MarkKind::EastRange;
      ChangeSign(marks[i], east ? (mark.at.east + mark.to.east) / 2 : frame.west + frame.span / 2,
                 east ? frame.span / 2 - frame.north : -(mark.at.north + mark.to.north) / 2);
      out_ += "</g>\n";
    } else {
      RangeCircle(marks[i]);
    }
    FlushPiece();
  }
  out_ += "</g>\n";
}

// For each section with an outline, its marks' shapes again under one filter that draws only the
// thin line round them: the marks of every section then lie over every outline.
void SvgMapWriter::OutlinesLayer() {
  const std::vector<DrawnMark>& marks = drawing_.marks();
  for (const SectionStyle& section : kSections) {
    if (section.outline.empty()) continue;
    SvgElement(out_, "g")
        .Attribute("id", std::string(section.id) + "-outline")
        .Attribute("filter", "url(#plot-" + std::string(section.id) + "-outline)")
        .Open();
    out_ += '\n';
    for (const DrawnMark& drawn : marks) {
      if (drawn.section != section.time || IsRange(drawn)) continue;
      Shape(drawn, StyleOf(drawn.mark.kind).css_class);
      FlushPiece();
    }
    out_ += "</g>\n";
  }
}

void SvgMapWriter::MarksLayer() {
  out_ += "<g id=\"marks\">\n";
  const std::vector<DrawnMark>& marks = drawing_.marks();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (IsRange(marks[i])) continue;
    OpenMark(i);
    CourseRay(marks[i]);
    Shape(marks[i], "");
    ChangeSign(marks[i], X(marks[i].mark.at), Y(marks[i].mark.at));
    out_ += "</g>\n";
    FlushPiece();
  }
  out_ += "</g>\n";
}

void SvgMapWriter::LabelsLayer() {
  SvgElement(out_, "g").Attribute("id", "labels").Attribute("font-size", Units(kLabelSize)).Open();
  out_ += '\n';
  const std::vector<DrawnMark>& marks = drawing_.marks();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (label_spots_[i] == kNoLabel) continue;
    Label(marks[i], label_spots_[i]);
    FlushPiece();
  }
  out_ += "</g>\n";
}

// A kind with an empty colour is drawn in the line colour that was in force at its record, kept in
// the mark as a palette index.
std::string_view SvgMapWriter::ColourOf(const DrawnMark& drawn) const {
  std::string_view fixed = StyleOf(drawn.mark.kind).colour;
  return fixed.empty() ? MapPalette()[drawn.colour].svg : fixed;
}

// A mark's group with its title; the record's position is how a viewer finds its line. On a
// comparison's map the group's classes and its title's first line also name the change.
void SvgMapWriter::OpenMark(std::size_t index) {
  const DrawnMark& drawn = drawing_.marks()[index];
  const ChangeStyle& change = StyleOf(drawn.change);
  out_ += "<g class=\"" + std::string(StyleOf(drawn.mark.kind).css_class);
  if (!change.css_class.empty()) out_ += " " + std::string(change.css_class);
  out_ += "\" data-at=\"" + SvgNumber(drawn.position) + "\">";
  std::string title(drawing_.title(drawn));
  if (!change.title.empty()) title = std::string(change.title) + "\n" + title;
  if (std::int64_t stands_for = drawing_.stands_for(index); stands_for > 1) {
    title += "\nDrawn for " + Count(stands_for) + " marks of its type in its cell";
  }
  AppendTextElement(out_, "title", "", title);
}

// The sign of the mark's change at (x, y) in the plot's units; none for a mark that stayed.
void SvgMapWriter::ChangeSign(const DrawnMark& drawn, double x, double y) {
  const ChangeStyle& change = StyleOf(drawn.change);
  if (change.sign.empty()) return;
  SvgElement(out_, "use")
      .Attribute("class", "sign")
      .Attribute("xlink:href", "#plot-sign-" + std::string(change.css_class))
      .Attribute("x", x)
      .Attribute("y", y)
      .End();
}

// The mark's dot, segment or symbol; `kind_class` is added to its class where the shape stands
// apart from its mark's group.
void SvgMapWriter::Shape(const DrawnMark& drawn, std::string_view kind_class) {
  const Mark& mark = drawn.mark;
  double x = X(mark.at), y = Y(mark.at);
  auto with_kind = [&](std::string_view shape_class) {
    std::string classes(shape_class);
    if (!kind_class.empty()) classes += (classes.empty() ? "" : " ") + std::string(kind_class);
    return classes;
  };
  switch (mark.kind) {
    case MarkKind::Point:
    case MarkKind::OffsetPoint:
      SvgElement(out_, "circle")
          .Attribute("class", with_kind("dot"))
          .Attribute("cx", x)
          .Attribute("cy", y)
          .Attribute("r", Units(mark.kind == MarkKind::Point ? kPointRadius : kOffsetPointRadius))
          .Attribute("fill", ColourOf(drawn))
          .End();
      return;
    case MarkKind::Line:
      SvgElement(out_, "line")
          .Attribute("class", with_kind("seg"))
          .Attribute("x1", x)
          .Attribute("y1", y)
          .Attribute("x2", X(mark.to))
          .Attribute("y2", Y(mark.to))
          .Attribute("stroke", ColourOf(drawn))
          .End();
      return;
    case MarkKind::Location:
    case MarkKind::Beacon:
    case MarkKind::Vor:
    case MarkKind::Ils:
    case MarkKind::Marker:
      SvgElement(out_, "use")
          .AttributeIfAny("class", with_kind(""))
          .Attribute("xlink:href", "#plot-" + std::string(StyleOf(mark.kind).symbol))
          .Attribute("x", x)
          .Attribute("y", y)
          .End();
      return;
    case MarkKind::EastRange:
    case MarkKind::NorthRange:
      Band(drawn);
      return;
  }
}

// The band across the whole plot between a range's two limits.
void SvgMapWriter::Band(const DrawnMark& drawn) {
  const Mark& mark = drawn.mark;
  const Frame& frame = *frame_;
  std::string_view colour = ColourOf(drawn);
  bool east = mark.kind == MarkKind::EastRange;
  double from = east ? mark.at.east : -mark.at.north;
  double to = east ? mark.to.east : -mark.to.north;
  double across = east ? -frame.north : frame.west;
  SvgElement(out_, "rect")
      .Attribute("class", "band")
      .Attribute(east ? "x" : "y", std::min(from, to))
      .Attribute(east ? "y" : "x", across)
      .Attribute(east ? "width" : "height", std::abs(to - from))
      .Attribute(east ? "height" : "width", frame.span)
      .Attribute("fill", colour)
      .End();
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
}

void SvgMapWriter::RangeCircle(const DrawnMark& drawn) {
  const Mark& mark = drawn.mark;
  if (mark.kind != MarkKind::Location || mark.range <= 0) return;
  SvgElement(out_, "circle")
      .Attribute("class", "range " + std::string(StyleOf(mark.kind).css_class))
      .Attribute("cx", X(mark.at))
      .Attribute("cy", Y(mark.at))
      .Attribute("r", mark.range)
      .End();
}

// An ILS's approach comes in along its course, so the ray points back from the station.
void SvgMapWriter::CourseRay(const DrawnMark& drawn) {
  const Mark& mark = drawn.mark;
  if (!mark.course) return;
  double x = X(mark.at), y = Y(mark.at);
  double angle = *mark.course * kPi / kDegrees;
  SvgElement(out_, "line")
      .Attribute("class", "course")
      .Attribute("x1", x)
      .Attribute("y1", y)
      .Attribute("x2", x - Units(kCourseRayLength) * std::sin(angle))
      .Attribute("y2", y + Units(kCourseRayLength) * std::cos(angle))
      .End();
}

// The label at its mark, moved to its spot by dx and dy: a viewer that keeps labels at their
// size on screen scales only those.
void SvgMapWriter::Label(const DrawnMark& drawn, std::int8_t spot_index) {
  const LabelSpot& spot = kLabelSpots[static_cast<std::size_t>(spot_index)];
  const KindStyle& style = StyleOf(drawn.mark.kind);
  std::string attributes = "class=\"label " + std::string(style.css_class) + "\" x=\"" +
                           SvgNumber(X(drawn.mark.at)) + "\" y=\"" + SvgNumber(Y(drawn.mark.at)) +
                           "\" dx=\"" + SvgNumber(Units(spot.dx)) + "\" dy=\"" +
                           SvgNumber(Units(spot.dy)) + "\"";
  if (spot.anchor != TextAnchor::Start) {
    attributes +=
        spot.anchor == TextAnchor::End ? " text-anchor=\"end\"" : " text-anchor=\"middle\"";
  }
  AppendTextElement(out_, "text", attributes,
                    std::string(style.label_prefix) + std::string(drawing_.label(drawn)));
}

}  // namespace

std::string SvgNumber(double value) {
  std::string text;
  AppendSvgNumber(text, value);
  return text;
}

// Groups the digits in threes: a comma goes before a digit when the number of digits from it to
// the end is a multiple of three, but never before the first. 1234567 gives 1,234,567 and 999
// stays as it is.
std::string Count(std::int64_t count) {
  std::string digits = std::to_string(count < 0 ? -count : count);
  std::string text = count < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// The box, in page pixels, that a text is expected to cover, with a margin on each side. No font
// is measured: the width is the number of characters times an average share of the font size, so
// the result is an estimate.
LabelBox EstimatedLabelBox(double x, double baseline, std::size_t characters, TextAnchor anchor) {
  double width = static_cast<double>(characters) * kLabelCharWidth * kLabelSize;
  double left = anchor == TextAnchor::Start ? x
                : anchor == TextAnchor::End ? x - width
                                            : x - width / 2;
  return {left - kLabelMargin, baseline - kLabelAscent * kLabelSize - kLabelMargin,
          left + width + kLabelMargin, baseline + kLabelDescent * kLabelSize + kLabelMargin};
}

// The smallest of 1, 2, 5 or 10 times a power of ten that is not below the value: 230 has the
// power 100 and gives 500, while 700 passes all three steps and gives 1000. The value must be
// above zero, as its logarithm is taken.
double NiceAtLeast(double value) {
  double power = std::pow(10.0, std::floor(std::log10(value)));
  for (double step : {1.0, 2.0, 5.0}) {
    if (step * power >= value) return step * power;
  }
  return 10 * power;
}
// The mirror of NiceAtLeast, trying the larger step first: 230 gives 200, 700 gives 500, and 150
// falls through to the power itself, 100. The value must be above zero here too.
double NiceAtMost(double value) {
  double power = std::pow(10.0, std::floor(std::log10(value)));
  for (double step : {5.0, 2.0}) {
    if (step * power <= value) return step * power;
  }
  return power;
}

}  // namespace svg_map

// Calls the very function that Write uses, so a digest taken of this text matches the document's
// style element.
std::string SvgMapStyleSheet() {
  return svg_map::StyleSheet();
}

std::string SvgChangeMapStyleSheet() {
  return svg_map::StyleSheet() + svg_map::ChangeRules();
}

void WriteSvgMap(const MapDrawing& drawing, std::string_view scenery_name, ByteSink& sink) {
  svg_map::SvgMapWriter(drawing, "Map of " + std::string(scenery_name), sink).Write();
}

void WriteSvgChangeMap(const MapDrawing& drawing, std::string_view old_name,
                       std::string_view new_name, ByteSink& sink) {
  svg_map::SvgMapWriter(
      drawing, "Changes from " + std::string(old_name) + " to " + std::string(new_name), sink)
      .Write();
}

}  // namespace terravex
