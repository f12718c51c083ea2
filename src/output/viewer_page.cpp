/*
 * Builds the viewer's HTML page while the scenery is still being decoded. ViewerSink passes each
 * record to the drawing and tells the chunks where its text stands in the listing.
 * ViewerPageWriter writes the head, the skeleton and an open JSON array, then one element per
 * chunk, and at the end closes the array and adds the map, the totals and the script. The calls
 * come in the order Begin, Add, End, though Add and End start the page themselves if need be.
 */
#include "output/viewer_page.h"

#include <array>
#include <string>

#include "map/svg_map.h"
#include "map/svg_map_parts.h"
#include "output/sha256.h"
#include "output/text_packer.h"
#include "records/decode_context.h"
#include "text/base64.h"
#include "text/json_writer.h"

namespace terravex {
namespace {

// The Content-Security-Policy source ('sha256-...') that allows the script or style `text`.
std::string HashSource(std::string_view text) {
  // The browser hashes the exact text between the element's tags, so one byte written differently,
  // even a line end, would make the policy block it.
  Sha256 digest;
  digest.Add(text.data(), text.size());
  std::array<std::uint8_t, 32> bytes = digest.Digest();
  std::string source = "'sha256-";
  AppendBase64(source, bytes.data(), bytes.size());
  return source + "'";
}

// The page's skeleton around its data; the script fills it. Nothing from the scenery is in it.
constexpr std::string_view kBody = R"(<body>
<header>
<h1 id="heading">Viewer</h1>
<form id="controls" autocomplete="off">
<label>Type <select id="type-filter"><option value="">All types</option></select></label>
<label>Position <input id="jump" type="text" size="12" placeholder="$4A or 1,234"></label>
<label>Bytes <select id="bytes"><option value="all">All</option><option value="narrow">First four</option><option value="none">Hidden</option></select></label>
<span id="status" role="status"></span>
<span id="message" role="alert"></span>
</form>
</header>
<main>
<section id="map-pane" aria-label="Map" tabindex="0"><div id="mark-name" hidden></div><div id="pick-list" role="dialog" aria-label="Marks at this spot" hidden></div></section>
<div id="divider" role="separator" aria-orientation="vertical" aria-label="Map and listing widths" aria-valuemin="15" aria-valuemax="85" aria-valuenow="45" tabindex="0"></div>
<section id="listing-pane" aria-label="Listing" tabindex="0"><div id="listing-window"><div id="hover-line" hidden></div></div><div id="listing-space"></div></section>
</main>
)";

// A record kind of the map that occurs, for the type filter.
void WriteKinds(JsonWriter& json, const MapDrawing& drawing) {
  json.Key("kinds");
  json.BeginArray();
  for (const svg_map::KindStyle& kind : svg_map::kKinds) {
    // The tally is indexed by the kind's enum value, not by its place in kKinds.
    std::int64_t count = drawing.tally().per_kind[static_cast<std::size_t>(kind.kind)];
    if (count == 0) continue;
    json.BeginObject();
    json.Member("class", kind.css_class);
    json.Member("name", kind.key_text);
    json.Member("count", count);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

void ViewerSink::RecordStarts(const DecodeContext& ctx) {
  drawing_.RecordStarts(ctx);
  record_from_ = listing_.written();
  chunks_.AwaitRecord();
}

void ViewerSink::RecordEnds(const DecodeContext& ctx, double from, RecordOutcome outcome) {
  drawing_.RecordEnds(ctx, from, outcome);
  // The record's text starts past a line end that ends the line before.
  std::string_view listed_text = ctx.last_record_text().listed();
  std::size_t line_ends = listed_text.find_first_not_of("\r\n");
  // With record_from_ at 500 and a text that begins with CR LF, the record starts at 502. A text
  // that is empty or holds only line ends puts the offset at its end.
  std::uint64_t offset = record_from_;
  offset += line_ends == std::string_view::npos ? listed_text.size() : line_ends;
  chunks_.AddRecord(from, offset);
}

std::string PageHead(std::string_view title, std::string_view script, std::string_view style,
                     std::string_view map_style) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // There are two style hashes because the page's own sheet stands in the head while the map
  // brings its sheet along in the SVG. The JSON script elements need no hash, as browsers do not
  // run them.
  page += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src " +
          HashSource(script) + "; style-src " + HashSource(style) + " " + HashSource(map_style) +
          "\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // The title goes in unescaped, so it must hold no markup.
  page += "<title>" + std::string(title) + "</title>\n<style>";
  page += style;
  page += "</style>\n</head>\n";
  return page;
}

void ViewerPageWriter::Begin() {
  // This lets Add and End call Begin freely, so a listing without chunks still gets its head and
  // an empty array.
  if (begun_) return;
  begun_ = true;
  std::string page = PageHead("Viewer", ViewerScript(), ViewerStyle(), SvgMapStyleSheet());
  page += kBody;
  page += "<script type=\"application/json\" id=\"viewer-chunks\">[";
  sink_.Write(page.data(), page.size());
}

void ViewerPageWriter::Add(const ListingChunk& chunk) {
  Begin();
  JsonWriter item(JsonWriter::Use::HtmlScript);
  item.BeginObject();
  item.Member("line", chunk.first_line);
  item.Member("count", chunk.lines);
  // A chunk without records has no position to give, so "from" is left out rather than written as
  // zero.
  if (chunk.has_records) {
    item.Key("from");
    item.Value(Number::real(chunk.first_position));
  }
  item.Member("packed", chunk.packed);
  item.EndObject();
  // The comma goes before each element but the first, because JSON allows none after the last and
  // Add cannot tell which chunk that is.
  if (any_chunk_) sink_.Write(",", 1);
  any_chunk_ = true;
  sink_.Write(item.text().data(), item.text().size());
}

// To be called once, after the last Add, since it closes the chunk array and the document.
void ViewerPageWriter::End(const MapDrawing& drawing, std::int64_t lines,
                           std::string_view scenery_name) {
  Begin();
  StringSink svg;
  WriteSvgMap(drawing, scenery_name, svg);
  JsonWriter json(JsonWriter::Use::HtmlScript);
  json.BeginObject();
  json.Member("name", scenery_name);
  json.Member("lines", lines);
  // Where the listing's descriptions start, for the page to narrow the byte column before it.
  json.Member("descriptionColumn", DecodeContext::kDefaultDescriptionColumn);
  // The stretch decoded, for the position box to name a position outside it.
  if (drawing.first_position()) {
    json.Key("first");
    json.Value(Number::real(*drawing.first_position()));
    json.Key("last");
    json.Value(Number::real(drawing.last_position()));
  }
  WriteKinds(json, drawing);
  // The map, packed like the listing: its markup would double in JSON's escapes.
  std::string packed_svg;
  TextPacker().Pack(svg.text, packed_svg);
  json.Member("svg", packed_svg);
  json.EndObject();
  // The script comes last so that the skeleton and both data blocks are already parsed when it
  // runs. Its text must be the one hashed for the policy in Begin, with nothing added between it
  // and its tags.
  std::string tail = "]</script>\n<script type=\"application/json\" id=\"viewer-data\">";
  tail += json.text();
  tail += "</script>\n<script>";
  tail += ViewerScript();
  tail += "</script>\n</body>\n</html>\n";
  sink_.Write(tail.data(), tail.size());
}

}  // namespace terravex
