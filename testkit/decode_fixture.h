// A decode over bytes held in memory: the file, its reader, the listing and console channels
// and the decode context, set up once for the tests, the benchmarks and the corpus maker.
#pragma once

#include <string>

#include "records/decode_context.h"
#include "records/record_walk.h"
#include "records/scenery_reader.h"
#include "testkit/memory_file.h"
#include "testkit/string_sink.h"
#include "text/text_channel.h"

namespace terravex::testkit {

class DecodeFixture {
 public:
  static constexpr int kListingWidth = 200;
  static constexpr int kConsoleWidth = 80;

  // The listing goes to listing_sink when given (a benchmark's sink that drops it), otherwise
  // it is kept in memory for Listing().
  explicit DecodeFixture(std::string bytes, SceneryKind kind = SceneryKind::Scn,
                         ByteSink* listing_sink = nullptr)
      : file(std::move(bytes)),
        reader(file, file.Size()),
        listing(listing_sink ? *listing_sink : kept_listing, kListingWidth,
                TextChannel::kFileLineEnd),
        console(console_sink, kConsoleWidth, TextChannel::kConsoleLineEnd),
        ctx(reader, listing, kind) {}

  // Walks the records from `start` as the decode run does (the start's prefix, then a record per
  // turn until past `stop` or the bytes' end); returns the listing written so far.
  std::string Walk(double start = 1, double stop = 1e9, RecordObserver* observer = nullptr) {
    ctx.position = start;
    ctx.stop_position = stop;
    WalkRecords(ctx, {observer});
    return Listing();
  }

  // Everything written to the listing so far, with line ends shown as "\n" for readability.
  std::string Listing() {
    listing.Flush();
    std::string text;
    const std::string& bytes = kept_listing.bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      text += bytes[i];
    }
    return text;
  }

  MemoryFile file;
  SceneryReader reader;
  StringSink kept_listing;
  StringSink console_sink;
  TextChannel listing;
  TextChannel console;
  DecodeContext ctx;
};

}  // namespace terravex::testkit
