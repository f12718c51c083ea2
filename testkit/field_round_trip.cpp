/*
 * A scenery is decoded once while a sink keeps, for each span with stored fields, its bytes and
 * the values read from them. The values are then encoded into an inverted copy of those bytes, and
 * each field is checked twice: it must read as the same value, and its bytes must match the
 * record's unless several patterns share that value. Faults are gathered as text, so one bad field
 * does not hide the next. The sink relies on a span's fields being reported before its end.
 */
#include "testkit/field_round_trip.h"

#include <algorithm>
#include <optional>

#include "records/field_declaration.h"
#include "records/field_sink.h"
#include "records/sc1_header.h"
#include "records/values.h"
#include "testkit/decode_fixture.h"
#include "text/number_text.h"

namespace terravex::testkit {
namespace {

// Text is copied into the edit, which is used after the walk has moved on from the record.
FieldEdit EditOf(const TemplateValue& value) {
  if (value.is_text()) return {true, 0, std::string(value.text())};
  return {false, value.number().value, ""};
}

// The declarations are pointed to, not owned, and must outlive the record.
struct SeenRecord {
  std::vector<std::uint8_t> bytes;  // numbered from 1
  int length;
  std::vector<std::pair<const FieldDecl*, FieldEdit>> stored;
};

class StoredFields : public FieldSink {
 public:
  // A derived field has no bytes of its own to encode, and a field without a declaration cannot be
  // encoded, so both are left out.
  void AddField(const RecordField& field) override {
    if (field.declared && field.declared->stored()) {
      pending_.push_back({field.declared, EditOf(field.value)});
    }
  }
  // A span without stored fields leaves no record, so `stored` is never empty and its front can be
  // taken later. The copy takes length + 1 bytes because index 0 is a filler that makes bytes[k]
  // the record's byte k.
  void EndSpan(const SpanEnd& end) override {
    if (!pending_.empty()) {
      records.push_back({std::vector<std::uint8_t>(end.bytes, end.bytes + end.length + 1),
                         end.length, std::move(pending_)});
    }
    // Needed after the move as well, since a moved-from vector's contents are unspecified and the
    // next span must start with none.
    pending_.clear();
  }
  std::vector<SeenRecord> records;

 private:
  std::vector<std::pair<const FieldDecl*, FieldEdit>> pending_;
};

std::string Hex(const std::vector<std::uint8_t>& bytes, int length) {
  std::string out;
  for (int k = 1; k <= length; ++k) {
    char digits[2];
    HexByteDigits(bytes[k], digits);
    out += std::string(digits, 2) + " ";
  }
  return out;
}

// Low byte first: 34 12 is 0x1234.
int WordAt(const std::vector<std::uint8_t>& bytes, int k) {
  return bytes[k] + 256 * bytes[k + 1];
}

// Whether the field's bytes are one of several patterns that read as the same value, so that
// its encoding may give another of them: coordinate words 0000 and C000 (both 0), fraction
// words 0000 and FFFF (a whole unit more or less), offset words 0000 and FFFF (both 0), a
// colour whose name another byte shares.
bool ReadsLikeAnotherPattern(const FieldDecl& field, const std::vector<std::uint8_t>& bytes) {
  constexpr int kCoordinateZero = 0xC000;
  constexpr int kOnesComplementZero = 0xFFFF;
  const int k = field.offset;
  switch (field.encoding) {
    case Encoding::Coordinate:
      return WordAt(bytes, k) == 0 || WordAt(bytes, k) == kCoordinateZero;
    // Two words, the fraction at k and the coordinate at k + 2; either one can make the pattern
    // ambiguous.
    case Encoding::FineCoordinate:
      return WordAt(bytes, k) == 0 || WordAt(bytes, k) == kOnesComplementZero ||
             WordAt(bytes, k + 2) == 0 || WordAt(bytes, k + 2) == kCoordinateZero;
    case Encoding::OffsetWord:
    case Encoding::ScaledOffset:
      return WordAt(bytes, k) == 0 || WordAt(bytes, k) == kOnesComplementZero;
    case Encoding::Colour:
      for (int other = 0; other < 256; ++other) {
        if (other != bytes[k] &&
            ColourName(static_cast<std::uint8_t>(other)) == ColourName(bytes[k])) {
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

std::vector<std::string> FieldRoundTripFaults(std::string_view scenery, SceneryKind kind,
                                              bool sc1_header) {
  DecodeFixture fixture(std::string(scenery), kind);
  StoredFields sink;
  fixture.ctx.fields = &sink;
  if (sc1_header) {
    DecodeSc1Header(fixture.ctx, fixture.console);
    fixture.ctx.previous_record_listed = true;
    // Walk sets the position from its argument, so the one the header decode left is handed back;
    // the default would start again at byte 1.
    fixture.Walk(fixture.ctx.position);
  } else {
    fixture.Walk();
  }
  std::vector<std::string> faults;
  for (const SeenRecord& record : sink.records) {
    // Every byte but the type byte turned over, then every stored field written again.
    std::vector<std::uint8_t> bytes = record.bytes;
    // Inversion changes every bit, so a byte the encoder fails to write cannot match by chance: 3C
    // becomes C3. Byte 1 stays because it tells the record's type.
    for (int k = 2; k <= record.length; ++k) bytes[k] ^= 0xFF;
    if (record.stored.front().first->offset == 1) bytes[1] ^= 0xFF;  // an SC1 header item
    const std::string where = "the record " + Hex(record.bytes, record.length);
    // All fields are written before any is read back, so a field that spills over another's bytes
    // is caught by the second loop.
    for (const auto& [field, value] : record.stored) {
      if (std::optional<std::string> fault =
              EncodeField(*field, value, bytes.data(), record.length, kind)) {
        faults.push_back(where + ": " + std::string(field->name) +
                         " refused its own value: " + *fault);
      }
    }
    for (const auto& [field, value] : record.stored) {
      std::string room;
      FieldInput in{bytes.data(), record.length, kind, 0, 0};
      if (!SameValue(ReadField(*field, in, room), value)) {
        faults.push_back(where + ": " + std::string(field->name) + " reads otherwise");
      }
      // Width 0 means the field runs to the record's end; offset 3 with width 2 ends at byte 4.
      int last = field->width > 0 ? field->offset + field->width - 1 : record.length;
      bool same = std::equal(bytes.begin() + field->offset, bytes.begin() + last + 1,
                             record.bytes.begin() + field->offset);
      // The record's own bytes decide the exception: a coordinate stored as C000 may come back as
      // 0000.
      if (!same && !ReadsLikeAnotherPattern(*field, record.bytes)) {
        faults.push_back(where + ": " + std::string(field->name) + " encoded as " +
                         Hex(bytes, record.length));
      }
    }
  }
  return faults;
}

}  // namespace terravex::testkit
