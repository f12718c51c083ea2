#include "records/registry.h"

#include "records/decoders/counted.h"
#include "records/decoders/end_of_data.h"
#include "records/decoders/geometry.h"
#include "records/decoders/navigation_aids.h"
#include "records/decoders/plain_tagged.h"
#include "records/decoders/range_area.h"
#include "records/decoders/runway_section.h"

namespace terravex {
namespace {

constexpr RecordFamily kFamilies[] = {
    {"plain-tagged", plain_tagged::kEntries},     {"counted", counted::kEntries},
    {"range-area", range_area::kEntries},         {"navigation-aids", navigation_aids::kEntries},
    {"runway-section", runway_section::kEntries}, {"geometry", geometry::kEntries},
    {"end-of-data", end_of_data::kEntries},
};

static_assert(CodeClaimedTwice(kFamilies) < 0, "two record families claim the same type byte");

constexpr DispatchTable kDispatchTable = BuildDispatchTable(kFamilies);

}  // namespace

std::span<const RecordFamily> RecordFamilies() {
  return kFamilies;
}

const DispatchTable& RecordDispatchTable() {
  return kDispatchTable;
}

void DispatchRecord(DecodeContext& ctx) {
  ReadRecordByte(ctx, ctx.position, 1);
  ctx.record_recognised = true;
  RecordDecoder decode = kDispatchTable[ctx.byte(1)];
  if (decode != nullptr) {
    decode(ctx);
  } else {
    // A byte of an unknown type is a record of its own: byte 1, already read, and no more.
    ctx.record_recognised = false;
    ctx.record_length = 1;
    WriteRecordBytes(ctx, 1, 1);
  }
  // A record of length 0 (an empty count or a missing terminator) still moves on by one byte,
  // or the run would never end.
  ctx.position += ctx.record_length > 0 ? ctx.record_length : 1;
  if (ctx.record_recognised) {
    ctx.listing.EndLine();
    WritePositionPrefix(ctx.listing, ctx.position);
  }
  ctx.previous_record_recognised = ctx.record_recognised;
}

}  // namespace terravex
