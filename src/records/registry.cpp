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

RecordOutcome DispatchRecord(DecodeContext& ctx) {
  ReadRecordByte(ctx, ctx.position, 1);
  RecordLine line(ctx);
  RecordDecoder decode = kDispatchTable[ctx.byte(1)];
  if (decode != nullptr) {
    decode(ctx, line);
  } else {
    line.UnknownByte();
  }
  RecordOutcome outcome = line.outcome();
  line.Finish();
  return outcome;
}

}  // namespace terravex
