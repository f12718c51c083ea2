// The viewer: one self-contained HTML page holding the SVG map of a decode beside its listing.
// The page's script and style come from src/output/viewer/, put into the program at build time;
// everything from the scenery (its name, the listing's text, the map) reaches the page only as
// JSON data in a script element, which the script puts into the page as text. A
// Content-Security-Policy forbids every fetch and allows only the page's own script and styles.
#pragma once

#include <cstdint>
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
  void SetLineColour(std::string_view colour_name) override {
    drawing_.SetLineColour(colour_name);
  }
  void SetSectionTime(SectionTime time) override { drawing_.SetSectionTime(time); }
  void AddField(const RecordField& field) override { drawing_.AddField(field); }
  void RecordStarts(const DecodeContext& ctx) override;
  void RecordEnds(const DecodeContext& ctx, double from, RecordOutcome outcome) override;

 private:
  MapDrawing& drawing_;
  const TextChannel& listing_;
  ListingChunks& chunks_;
  std::uint64_t record_from_ = 0;  // the listing's length when the record at hand started
};

// Writes the page as the decode goes: its head and skeleton first, then each chunk of the
// listing as it fills (so that the listing is never held whole), and after the decode the map
// and the rest of the data, then the script.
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

// The page's script and style sheet, as built into the program.
std::string_view ViewerScript();
std::string_view ViewerStyle();

}  // namespace terravex
