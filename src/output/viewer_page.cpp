#include "output/viewer_page.h"

#include <array>
#include <string>

#include "map/svg_map.h"
#include "map/svg_map_parts.h"
#include "output/sha256.h"
#include "output/text_packer.h"
#include "text/base64.h"
#include "text/json_writer.h"

namespace terravex {
namespace {

// The source of a Content-Security-Policy that allows the one script or style sheet whose text
// this is.
std::string HashSource(std::string_view text) {
  Sha256 digest;
  digest.Add(text.data(), text.size());
  std::array<std::uint8_t, 32> bytes = digest.Digest();
  std::string source = "'sha256-";
  AppendBase64(source, bytes.data(), bytes.size());
  return source + "'";
}

// A string sink that keeps the SVG map for the page's data.
class StringBytes : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { text.append(data, size); }
  std::string text;
};

// The page's skeleton around its data; the script fills it. Nothing from the scenery is in it.
constexpr std::string_view kBody = R"(<body>
<header>
<h1 id="heading">Viewer</h1>
<form id="controls" autocomplete="off">
<label>Type <select id="type-filter"><option value="">All types</option></select></label>
<label>Position <input id="jump" type="text" size="12" placeholder="$4A or 1,234"></label>
<span id="status" role="status"></span>
</form>
</header>
<main>
<section id="map-pane" aria-label="Map" tabindex="0"></section>
<section id="listing-pane" aria-label="Listing" tabindex="0"><div id="listing-space"></div></section>
</main>
)";

// A record kind of the map that occurs, for the type filter.
void WriteKinds(JsonWriter& json, const MapDrawing& drawing) {
  json.Key("kinds");
  json.BeginArray();
  for (const svg_map::KindStyle& kind : svg_map::kKinds) {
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

void ViewerSink::EndRecord(double position, std::string_view listed_text, int record_length) {
  drawing_.EndRecord(position, listed_text, record_length);
  // The text ends where the listing is now; a line end that ends the line before goes first.
  std::uint64_t offset = listing_.written() - listed_text.size();
  std::size_t line_ends = listed_text.find_first_not_of("\r\n");
  offset += line_ends == std::string_view::npos ? listed_text.size() : line_ends;
  chunks_.AddRecord(position, offset);
}

void WriteViewerPage(const MapDrawing& drawing, const ListingChunks& chunks,
                     std::string_view scenery_name, ByteSink& sink) {
  StringBytes svg;
  WriteSvgMap(drawing, scenery_name, svg);

  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src " +
          HashSource(ViewerScript()) + "; style-src " + HashSource(ViewerStyle()) + " " +
          HashSource(SvgMapStyleSheet()) + "\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>Viewer</title>\n<style>";
  page += ViewerStyle();
  page += "</style>\n</head>\n";
  page += kBody;
  sink.Write(page.data(), page.size());

  // The data, written member by member so that the packed chunks are never copied whole.
  JsonWriter json(JsonWriter::Use::HtmlScript);
  json.BeginObject();
  json.Member("name", scenery_name);
  json.Member("lines", chunks.lines());
  WriteKinds(json, drawing);
  // The map, packed like the listing: its markup would double in JSON's escapes.
  std::string packed_svg;
  TextPacker().Pack(svg.text, packed_svg);
  json.Member("svg", packed_svg);
  json.Key("chunks");
  json.BeginArray();
  std::string head = "<script type=\"application/json\" id=\"viewer-data\">";
  sink.Write(head.data(), head.size());
  sink.Write(json.text().data(), json.text().size());
  bool first = true;
  for (const ListingChunks::Chunk& chunk : chunks.chunks()) {
    JsonWriter item(JsonWriter::Use::HtmlScript);
    item.BeginObject();
    item.Member("line", chunk.first_line);
    item.Member("count", chunk.lines);
    if (chunk.has_records) {
      item.Key("from");
      item.Value(Number::real(chunk.first_position));
    }
    item.Member("packed", chunk.packed);
    item.EndObject();
    if (!first) sink.Write(",", 1);
    first = false;
    sink.Write(item.text().data(), item.text().size());
  }
  std::string tail = "]}</script>\n<script>";
  tail += ViewerScript();
  tail += "</script>\n</body>\n</html>\n";
  sink.Write(tail.data(), tail.size());
}

}  // namespace terravex
