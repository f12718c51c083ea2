/*
 * Writes what stands above a listing's records, in the order head line, start line, records
 * opening. Each function ends the lines it writes, so the next begins on a fresh one.
 */
#include "records/listing_opening.h"

#include <string>

#include "records/record_framing.h"
#include "records/sc1_header.h"

namespace terravex {
namespace {

constexpr int kRuleLength = 105;
constexpr char kRuleByte = static_cast<char>(219);  // a solid block in code page 437

// A rule across the listing, and an empty line under it.
void WriteRule(TextChannel& channel) {
  channel.WriteText(std::string(kRuleLength, kRuleByte));
  channel.EndLine();
  channel.EndLine();
}

}  // namespace

void WriteListingHead(TextChannel& channel, const ListingHead& head) {
  channel.WriteText(head.date);
  channel.NextZone();
  channel.WriteText(head.time);
  channel.NextZone();
  // Joined into one text, so title and name share a zone and the file length takes the next.
  channel.WriteText(std::string(head.title) + std::string(head.name));
  channel.NextZone();
  channel.WriteText(kLengthOfFile);
  channel.WriteNumber(Number::whole(head.length));
  channel.EndLine();
}

void WriteStartLine(TextChannel& channel, double start) {
  channel.WriteText(kStartingAt);
  channel.WriteNumber(PositionNumber(start));
  channel.EndLine();
  channel.EndLine();
  WriteRule(channel);
}

void WriteRecordsOpening(DecodeContext& ctx, TextChannel& listing, TextChannel& screen) {
  if (ctx.position == 1 && ctx.kind == SceneryKind::Sc1) DecodeSc1Header(ctx, screen);
  // Set after the header decode, so the first record follows a "listed" one whatever the header
  // left here.
  ctx.previous_record_listed = true;
  listing.EndLine();
  listing.EndLine();
  WriteRule(listing);
}

}  // namespace terravex
