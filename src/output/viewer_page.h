// The viewer: one self-contained HTML page, the SVG map beside the listing, with the script and
// style of src/output/viewer/ built in. All from the scenery comes only as JSON data put in as
// text, and a Content-Security-Policy allows no fetch and no other script or style (doc/map.md).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "map/map_drawing.h"
#include "output/listing_chunks.h"
#include "records/geometry_sink.h"
#include "text/byte_sink.h"
#include "text/text_channel.h"

namespace terravex {

// The most bytes of scenery one page shows; a longer stretch asks for a range.
inline constexpr std::int64_t kViewerMaxSceneryBytes = 16 * 1024 * 1024;

// Feeds the drawing as a map does, and tells the listing's chunks where each record's text
// starts in the listing.
class ViewerSink : public GeometrySink {
 public:
  ViewerSink(MapDrawing& drawing, const TextChannel& listing, ListingChunks& chunks)
      : drawing_(drawing), listing_(listing), chunks_(chunks) {}

  void AddMark(const Mark& mark) override { drawing_.AddMark(mark); }
  void SetLineColour(std::string_view colour_name) override { drawing_.SetLineColour(colour_name); }
  void SetSectionTime(SectionTime time) override { drawing_.SetSectionTime(time); }
  void RecordStarts(const DecodeContext& ctx) override;
  void RecordEnds(const DecodeContext& ctx, double from, RecordOutcome outcome) override;

 private:
  MapDrawing& drawing_;
  const TextChannel& listing_;
  ListingChunks& chunks_;
  std::uint64_t record_from_ = 0;  // the listing's length when the record at hand started
};

// Writes the page as the decode goes: head and skeleton, each listing chunk as it fills (so the
// listing is never held whole), then after the decode the map, the rest of the data and the script.
class ViewerPageWriter : public ChunkSink {
 public:
  explicit ViewerPageWriter(ByteSink& sink) : sink_(sink) {}
  void Begin();
  void Add(const ListingChunk& chunk) override;
  // The page's end, for the drawing of a decode of `scenery_name` whose listing has `lines`.
  void End(const MapDrawing& drawing, std::int64_t lines, std::string_view scenery_name);

 private:
  ByteSink& sink_;
  bool begun_ = false;
  bool any_chunk_ = false;
};

// A self-contained page up to its body: a Content-Security-Policy that allows the one `script`,
// the one `style` and the style sheet of the SVG map it holds and nothing else, then the fixed
// `title` (never a text from the files: the script sets the shown title) and the style.
std::string PageHead(std::string_view title, std::string_view script, std::string_view style,
                     std::string_view map_style);

// The page's script and style sheet, as built into the program.
std::string_view ViewerScript();
std::string_view ViewerStyle();

}  // namespace terravex
