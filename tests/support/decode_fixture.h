// A record walk over bytes held in memory, with the listing and console captured as text.
#pragma once

#include <string>

#include "records/decode_context.h"
#include "records/record_framing.h"
#include "records/registry.h"
#include "records/scenery_reader.h"
#include "testing/memory_file.h"
#include "testing/string_sink.h"
#include "text/text_channel.h"

namespace terravex::testing {

class DecodeFixture {
 public:
  explicit DecodeFixture(std::string bytes, SceneryKind kind = SceneryKind::Scn)
      : file(std::move(bytes)),
        reader(file),
        listing(listing_sink, 200, TextChannel::kFileLineEnd),
        console(console_sink, 80, TextChannel::kConsoleLineEnd),
        ctx(reader, listing, console, kind) {}

  // Walks the records from `start` as the record loop does: the prefix of the start position,
  // then one record per turn until the position passes `stop` or the end of the bytes. Returns
  // the listing written by the walk.
  std::string Walk(double start = 1, double stop = 1e9) {
    ctx.position = start;
    WritePositionPrefix(listing, ctx.position);
    do {
      DispatchRecord(ctx);
    } while (ctx.position <= stop && ctx.position <= static_cast<double>(file.Size()));
    return Listing();
  }

  // Everything written to the listing so far, with line ends shown as "\n" for readability.
  std::string Listing() {
    listing.Flush();
    std::string text;
    for (std::size_t i = 0; i < listing_sink.bytes.size(); ++i) {
      if (listing_sink.bytes[i] == '\r' && i + 1 < listing_sink.bytes.size() &&
          listing_sink.bytes[i + 1] == '\n')
        continue;
      text += listing_sink.bytes[i];
    }
    return text;
  }

  MemoryFile file;
  SceneryReader reader;
  StringSink listing_sink;
  StringSink console_sink;
  TextChannel listing;
  TextChannel console;
  DecodeContext ctx;
};

}  // namespace terravex::testing
