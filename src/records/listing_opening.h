// The opening of a listing, before its first record, as a decode writes it and as --patch writes
// it again to compare with an edited listing: the head line, the start line, the SC1 header and
// the rules between them.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/decode_context.h"
#include "text/text_channel.h"

namespace terravex {

// The width of a listing's and a map file's lines.
inline constexpr int kListingWidth = 200;

// The texts of the head and start lines, which --patch also looks for in an edited listing.
inline constexpr std::string_view kDecodeFor = "Decode for ";
inline constexpr std::string_view kMapFor = "Map for ";
inline constexpr std::string_view kLengthOfFile = "Length of File ";
inline constexpr std::string_view kStartingAt = "Starting @ ";

struct ListingHead {
  std::string_view date;
  std::string_view time;
  std::string_view title;  // kDecodeFor in a listing, kMapFor in a map
  std::string_view name;
  std::int64_t length;  // the scenery file's
};

// The first line of a listing or a map: date, time, title and name, the file's length.
void WriteListingHead(TextChannel& channel, const ListingHead& head);

// The listing's second line, "Starting @ N", and the rule under it.
void WriteStartLine(TextChannel& channel, double start);

// The rest of the opening, into the context's listing channel `listing`: the SC1 header when the
// walk starts at an SC1 file's first byte (its console texts to `screen`), then the rule above
// the records.
void WriteRecordsOpening(DecodeContext& ctx, TextChannel& listing, TextChannel& screen);

}  // namespace terravex
