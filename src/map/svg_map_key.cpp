// The key of the SVG map, to the right of its plot.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "map/svg_map_parts.h"
#include "map/svg_text.h"
#include "records/values.h"

namespace terravex::svg_map {
namespace {

// A title of the key, its baseline at (x, y).
void KeyTitle(std::string& out, double x, double y, std::string_view text) {
  AppendTextElement(out, "text",
                    "class=\"key-title\" x=\"" + SvgNumber(x) + "\" y=\"" + SvgNumber(y) + "\"",
                    text);
}

// A line of the key at y, with a count at its right end when given; gives the next line's y.
double KeyRow(std::string& out, double y, std::string_view text,
              std::optional<std::int64_t> count = {}) {
  // The row is centred on y, where AppendKey also centres the sample, and the baseline lies 4
  // pixels lower so the letters look level with it. The string begins with the quote that closes
  // the x attribute, so it has to follow an x value directly.
  std::string baseline = "\" y=\"" + SvgNumber(y + 4) + "\"";
  AppendTextElement(out, "text", "class=\"key\" x=\"" + SvgNumber(kKeyLeft + 30) + baseline, text);
  if (count) {
    AppendTextElement(
        out, "text",
        "class=\"key\" text-anchor=\"end\" x=\"" + SvgNumber(kKeyLeft + kKeyWidth) + baseline,
        std::to_string(*count));
  }
  return y + kKeyRow;
}

// The scale bar: a round number of units that fits a quarter of the plot, in units and miles.
double KeyScaleBar(std::string& out, const Frame& frame, double y) {
  double units = NiceAtMost(frame.span * kScaleBarShare);
  double width = units / frame.UnitsPerPixel();
  std::string bar = "M";
  bar += SvgNumber(kKeyLeft) + "," + SvgNumber(y - 5) + " v5 h" + SvgNumber(width) + " v-5";
  SvgElement(out, "path")
      .Attribute("d", bar)
      .Attribute("fill", "none")
      .Attribute("stroke", colour::kInk)
      .Attribute("stroke-width", 1.5)
      .End();
  double miles = units * static_cast<double>(kMilesPerUnit);
  AppendTextElement(
      out, "text",
      "class=\"key\" x=\"" + SvgNumber(kKeyLeft) + "\" y=\"" + SvgNumber(y + 16) + "\"",
      SvgNumber(units) + " units = " + SvgNumber(std::round(miles * 10) / 10) + " miles");
  return y + 2 * kKeyRow + 4;
}

// The north arrow and its title; gives the next line's y.
double KeyNorthArrow(std::string& out, double y) {
  std::string arrow = "M";
  arrow += SvgNumber(kKeyLeft + 8) + "," + SvgNumber(y - 6) + " l7,18 l-7,-5 l-7,5 Z";
  SvgElement(out, "path").Attribute("d", arrow).Attribute("fill", colour::kInk).End();
  KeyTitle(out, kKeyLeft + 30, y + 10, "North is up, east to the right");
  return y + 2 * kKeyRow;
}

// A kind's sample, centred at (cx, y): its symbol, or the dot, segment or band it is drawn as.
void KindSample(std::string& out, const KindStyle& kind, double cx, double y) {
  std::string_view colour = kind.colour.empty() ? MapPalette()[kNoLineColour].svg : kind.colour;
  if (!kind.symbol.empty()) {
    SvgElement(out, "use")
        .Attribute("xlink:href", "#sym-" + std::string(kind.symbol))
        .Attribute("x", cx)
        .Attribute("y", y)
        .End();
  } else if (kind.kind == MarkKind::Line) {
    SvgElement(out, "line")
        .Attribute("class", "seg")
        .Attribute("x1", cx - 9)
        .Attribute("y1", y + 4)
        .Attribute("x2", cx + 9)
        .Attribute("y2", y - 4)
        .Attribute("stroke", colour)
        .End();
  } else if (kind.kind == MarkKind::EastRange || kind.kind == MarkKind::NorthRange) {
    SvgElement(out, "rect")
        .Attribute("class", "band")
        .Attribute("x", cx - 9)
        .Attribute("y", y - 7)
        .Attribute("width", 18)
        .Attribute("height", 14)
        .Attribute("fill", colour)
        .Attribute("fill-opacity", 0.3)
        .End();
  } else {
    SvgElement(out, "circle")
        .Attribute("class", "dot")
        .Attribute("cx", cx)
        .Attribute("cy", y)
        .Attribute("r", kind.kind == MarkKind::Point ? kPointRadius : kOffsetPointRadius)
        .Attribute("fill", colour)
        .End();
  }
}

// Every kind of mark that occurs, with its count; gives the next line's y.
double KeyKinds(std::string& out, const MarkTally& tally, double y) {
  KeyTitle(out, kKeyLeft, y, "Marks (record types)");
  y += kKeyRow;
  for (const KindStyle& kind : kKinds) {
    std::int64_t count = tally.per_kind[static_cast<std::size_t>(kind.kind)];
    if (count == 0) continue;
    KindSample(out, kind, kKeyLeft + 10, y);
    y = KeyRow(out, y, kind.key_text, count);
  }
  return y;
}

// The sections, only where some mark lies outside the day; gives the next line's y.
double KeySections(std::string& out, const MarkTally& tally, double y) {
  if (tally.per_section[static_cast<std::size_t>(SectionTime::Day)] == tally.all) return y;
  y += kKeyRow / 2;
  KeyTitle(out, kKeyLeft, y, "Sections");
  y += kKeyRow;
  for (const SectionStyle& section : kSections) {
    std::int64_t count = tally.per_section[static_cast<std::size_t>(section.time)];
    if (count == 0) continue;
    SvgElement sample(out, "circle");
    sample.Attribute("class", "dot")
        .Attribute("cx", kKeyLeft + 10)
        .Attribute("cy", y)
        .Attribute("r", kPointRadius + 1)
        .Attribute("fill", MapPalette()[kNoLineColour].svg);
    if (!section.outline.empty()) {
      sample.Attribute("filter", "url(#key-" + std::string(section.id) + "-outline)");
    }
    sample.End();
    y = KeyRow(out, y, section.key_text, count);
  }
  return y;
}

// The line colours in use, only where some mark takes one.
void KeyColours(std::string& out, const MarkTally& tally, double y) {
  if (std::none_of(tally.per_colour.begin(), tally.per_colour.end(),
                   [](std::int64_t count) { return count > 0; })) {
    return;
  }
  y += kKeyRow / 2;
  KeyTitle(out, kKeyLeft, y, "Line colours (12) of lines and points");
  y += kKeyRow;
  for (std::size_t i = 0; i < tally.per_colour.size(); ++i) {
    if (tally.per_colour[i] == 0) continue;
    SvgElement(out, "rect")
        .Attribute("x", kKeyLeft + 3)
        .Attribute("y", y - 6)
        .Attribute("width", 14)
        .Attribute("height", 12)
        .Attribute("fill", MapPalette()[i].svg)
        .Attribute("stroke", colour::kInk)
        .Attribute("stroke-width", 0.75)
        .End();
    y = KeyRow(out, y, MapPalette()[i].name, tally.per_colour[i]);
  }
}

// On a comparison's map, every change that occurs, with its sign and count; gives the next y.
double KeyChanges(std::string& out, const MarkTally& tally, double y) {
  KeyTitle(out, kKeyLeft, y, "Changes");
  y += kKeyRow;
  for (const ChangeStyle& change : kChanges) {
    std::int64_t count = tally.per_change[static_cast<std::size_t>(change.change)];
    if (count == 0 || change.change == MarkChange::None) continue;
    if (change.sign.empty()) {
      SvgElement(out, "circle")
          .Attribute("class", "dot same")
          .Attribute("cx", kKeyLeft + 10)
          .Attribute("cy", y)
          .Attribute("r", kPointRadius + 1)
          .Attribute("fill", MapPalette()[kNoLineColour].svg)
          .End();
    } else {
      SvgElement(out, "use")
          .Attribute("class", "sign")
          .Attribute("xlink:href", "#sign-" + std::string(change.css_class))
          .Attribute("x", kKeyLeft + 10)
          .Attribute("y", y)
          .End();
    }
    y = KeyRow(out, y, change.key_text, count);
  }
  return y + kKeyRow / 2;
}

}  // namespace

void AppendKey(std::string& out, const MapDrawing& drawing, const std::optional<Frame>& frame) {
  const MarkTally& tally = drawing.tally();
  out += "<g id=\"key\">\n";
  double y = KeyNorthArrow(out, kPlotTop + 6);
  if (frame) y = KeyScaleBar(out, *frame, y);
  if (tally.all > 0) {
    if (drawing.compares()) y = KeyChanges(out, tally, y);
    y = KeyKinds(out, tally, y);
    y = KeySections(out, tally, y);
    KeyColours(out, tally, y);
  }
  out += "</g>\n";
}

}  // namespace terravex::svg_map
