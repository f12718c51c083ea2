// Declared fields back to bytes: every stored field of every record of the samples and of
// generated files, encoded into bytes that differ from the record's, gives the record's bytes
// back (or, where several byte patterns read as the value, bytes that read as it); and a table
// of edits per encoding, its edge values and steps among them, reads back as edited or is
// refused with its reason.
#include "testkit/field_round_trip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "records/field_declaration.h"
#include "records/field_sink.h"
#include "records/registry.h"
#include "records/sc1_header.h"
#include "records/values.h"
#include "support/listing_text.h"
#include "support/scripted_run.h"
#include "testkit/decode_fixture.h"
#include "testkit/scenery_generator.h"

namespace terravex {
namespace {

void ExpectEveryFieldEncodesBack(const std::string& file, SceneryKind kind, bool header) {
  std::vector<std::string> faults = testkit::FieldRoundTripFaults(file, kind, header);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}

TEST(FieldRoundTrip, EveryStoredFieldOfEveryRecordEncodesBackToItsBytes) {
  using testkit::GenerateScenery;
  using testkit::SceneryFileKind;
  const std::string samples = std::string(TERRAVEX_SOURCE_DIR) + "/samples/";
  ExpectEveryFieldEncodesBack(testkit::ReadWholeFile(samples + "lake.scn"), SceneryKind::Scn,
                              false);
  ExpectEveryFieldEncodesBack(testkit::ReadWholeFile(samples + "valley.sc1"), SceneryKind::Sc1,
                              true);
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    ExpectEveryFieldEncodesBack(GenerateScenery(SceneryFileKind::Valid, 100'000, seed),
                                SceneryKind::Scn, false);
    ExpectEveryFieldEncodesBack(GenerateScenery(SceneryFileKind::Random, 50'000, seed),
                                SceneryKind::Scn, false);
    ExpectEveryFieldEncodesBack(GenerateScenery(SceneryFileKind::Sc1, 50'000, seed),
                                SceneryKind::Sc1, true);
  }
}

// The record of `hex` with its field `name` set to `value`: its bytes in hexadecimal, or the
// reason the field refuses the value.
std::string Edited(const std::string& hex, std::string_view name, const FieldEdit& value,
                   SceneryKind kind) {
  std::string record = testkit::HexBytes(hex);
  std::vector<std::uint8_t> bytes(1);
  for (char c : record) bytes.push_back(static_cast<std::uint8_t>(c));
  const RecordType* type = FindRecordType(bytes[1]);
  if (type == nullptr) return "no type";
  const int length = static_cast<int>(record.size());
  FieldInput in{bytes.data(), length, kind, 0, 0};
  const FieldDecl* found = nullptr;
  ForEachField(type->fields, in, [&](const FieldDecl& field) {
    if (field.name == name && found == nullptr) found = &field;
  });
  if (found == nullptr) return "no field";
  if (std::optional<std::string> fault = EncodeField(*found, value, bytes.data(), length, kind)) {
    return "refused: " + *fault;
  }
  std::string out;
  for (int k = 1; k <= length; ++k) {
    char digits[2];
    HexByteDigits(bytes[k], digits);
    out += std::string(digits, 2) + " ";
  }
  return out;
}

FieldEdit Num(double v) {
  return {false, v, ""};
}
FieldEdit Text(std::string text) {
  return {true, 0, std::move(text)};
}

TEST(FieldRoundTrip, EditsOfEachEncodingReadBackOrAreRefused) {
  struct Case {
    const char* record;
    const char* field;
    FieldEdit value;
    std::string expected;  // the record after the edit, or the start of the refusal
    SceneryKind kind = SceneryKind::Scn;
  };
  const std::string kRunway = "03 3F 00 05 2D 00 ";
  const std::string kLocation = "3E 00 00 D5 03 2C FC E8 03 ";
  const std::string kIls = "4F 50 11 00 00 00 00 00 00 00 00 00 00 00 00 ";
  const std::string kItem = "25 FE 00 00 00 ";
  const std::string kTriple = "01 00 00 00 00 00 00 ";
  const std::string kPoint = "24 00 00 00 00 00 00 00 00 00 00 00 00 00 ";
  const std::string kVor = "1D 50 11 00 00 00 00 00 00 00 00 ";
  const std::string kLine = "2A 00 00 00 00 00 00 00 00 00 00 00 00 05 ";
  const std::string kShort = "40 00 00 00 00 ";
  const std::string kOffset = "31 00 00 00 00 00 00 00 ";
  const std::string kBeacon = "05 45 03 00 00 00 00 00 00 00 00 ";
  const std::string kOutOfRange = "beyond what the field's bytes can hold";
  const std::string kBetween = "falls between the steps of the field's encoding";
  const Case cases[] = {
      // A byte times 1000 feet: its largest, and a length between the steps.
      {kRunway.c_str(), "length", Num(255000), "03 3F 00 FF 2D 00 "},
      {kRunway.c_str(), "length", Num(0), "03 3F 00 00 2D 00 "},
      {kRunway.c_str(), "length", Num(256000), kOutOfRange},
      {kRunway.c_str(), "length", Num(5500), kBetween},
      {kRunway.c_str(), "number", Num(10), "refused: it is derived from direction"},
      // An unsigned word, and words over 3, 9100 and times 3.28.
      {kLocation.c_str(), "range", Num(65535), "3E 00 00 D5 03 2C FC FF FF "},
      {kLocation.c_str(), "range", Num(65536), kOutOfRange},
      {kLocation.c_str(), "range", Num(-1), kOutOfRange},
      {kItem.c_str(), "course", Num(270), "25 FE 00 2A 03 "},
      {kItem.c_str(), "course", Num(0.5), kBetween},
      {kIls.c_str(), "course", Num(1.0 / 3), "4F 50 11 00 00 00 00 00 00 00 00 01 00 00 00 "},
      {kIls.c_str(), "course", Num(21845), "4F 50 11 00 00 00 00 00 00 00 00 FF FF 00 00 "},
      {kIls.c_str(), "glide_slope", Num(3), "4F 50 11 00 00 00 00 00 00 00 00 00 00 A4 6A "},
      {"25 EF 00 00 00 ", "altitude", Num(static_cast<double>(3.28f)), "25 EF 00 01 00 "},
      {"25 EF 00 00 00 ", "altitude", Num(3.28), kBetween},
      // A two's-complement word: its ends and -1.
      {kTriple.c_str(), "word_2", Num(-32768), "01 00 80 00 00 00 00 "},
      {kTriple.c_str(), "word_4", Num(32767), "01 00 00 FF 7F 00 00 "},
      {kTriple.c_str(), "word_6", Num(-1), "01 00 00 00 00 FF FF "},
      {kTriple.c_str(), "word_2", Num(32768), kOutOfRange},
      // A coordinate word: 16384 is word 1, 65534 the last, 16383 the word FFFF.
      {kPoint.c_str(), "north", Num(16384), "24 00 00 00 00 00 00 00 00 00 00 00 01 00 "},
      {kPoint.c_str(), "north", Num(65534), "24 00 00 00 00 00 00 00 00 00 00 00 FF BF "},
      {kPoint.c_str(), "east", Num(16383), "24 00 00 00 FF FF 00 00 00 00 00 00 00 00 "},
      {kPoint.c_str(), "east", Num(65535), kOutOfRange},
      {kPoint.c_str(), "east", Num(1.5), kBetween},
      // A coordinate to 1/65535: a fraction the word holds, and half a unit, which it cannot.
      {kVor.c_str(), "north", Num(16384 + static_cast<double>(static_cast<float>(16384 / 65535.0))),
       "1D 50 11 00 00 00 00 00 40 01 00 "},
      {kVor.c_str(), "north", Num(16384.5), kBetween},
      // Sixteenths in sign and magnitude: the ends, 8, -16, and what they cannot hold.
      {kLine.c_str(), "from_z", Num(8), "2A 00 00 80 00 00 00 00 00 00 00 00 00 05 "},
      {kLine.c_str(), "from_z", Num(-16), "2A 00 00 00 FF 00 00 00 00 00 00 00 00 05 "},
      {kLine.c_str(), "from_z", Num(2063.9375), "2A 00 00 FF 80 00 00 00 00 00 00 00 00 05 "},
      {kLine.c_str(), "from_z", Num(-2047.9375), "2A 00 00 FF 81 00 00 00 00 00 00 00 00 05 "},
      {kLine.c_str(), "from_z", Num(-8), kOutOfRange},
      {kLine.c_str(), "from_z", Num(2064), kOutOfRange},
      {kLine.c_str(), "from_z", Num(1.0 / 32), kBetween},
      // Offsets: a sixteenth in SCN files, a 256th in SC1 files; the ones'-complement ends.
      {kShort.c_str(), "east_offset", Num(0.0625), "40 01 00 00 00 "},
      {kShort.c_str(), "east_offset", Num(2047.9375), "40 FF 7F 00 00 "},
      {kShort.c_str(), "east_offset", Num(-2047.9375), "40 00 80 00 00 "},
      {kShort.c_str(), "east_offset", Num(0.03), kBetween},
      {kShort.c_str(), "north_offset", Num(1.0 / 256), "40 00 00 01 00 ", SceneryKind::Sc1},
      {kOffset.c_str(), "word_5", Num(-32767), "31 00 00 00 00 80 00 00 "},
      {kOffset.c_str(), "word_5", Num(-32768), kOutOfRange},
      // Frequencies: BCD digits, the listing's digits as a text where they are not decimal.
      {kVor.c_str(), "frequency", Num(111.5), "1D 50 11 00 00 00 00 00 00 00 00 "},
      {kVor.c_str(), "frequency", Num(199.99), "1D 99 99 00 00 00 00 00 00 00 00 "},
      {kVor.c_str(), "frequency", Num(100), "1D 00 00 00 00 00 00 00 00 00 00 "},
      {kVor.c_str(), "frequency", Num(200), kOutOfRange},
      {kVor.c_str(), "frequency", Num(111.555), kBetween},
      {kVor.c_str(), "frequency", Text("011A.50"), "1D 50 1A 00 00 00 00 00 00 00 00 "},
      {kVor.c_str(), "frequency", Text("0111.5"), "refused: \"0111.5\" is not the frequency's"},
      {kBeacon.c_str(), "frequency", Num(9999), "05 99 99 00 00 00 00 00 00 00 00 "},
      {kBeacon.c_str(), "frequency", Num(10000), kOutOfRange},
      {kBeacon.c_str(), "frequency", Text("12AB"), "05 AB 12 00 00 00 00 00 00 00 00 "},
      // Colours and tables by name.
      {"12 00 ", "colour", Text("Red"), "12 0C "},
      {"12 00 ", "colour", Text("???? - BF"), "12 BF "},
      {"12 00 ", "colour", Text("Pink"), "refused: \"Pink\" is no colour's name"},
      {"0B 00 00 ", "time_of_day", Text("dusk"), "0B 05 00 "},
      {"0B 00 00 ", "time_of_day", Num(4), "0B 04 00 "},
      {"0B 00 00 ", "time_of_day", Text("noon"), "refused: \"noon\" is no name of the field's"},
      {"25 F8 00 00 00 ", "item", Text("inner-marker"), "25 F6 00 00 00 "},
      // Bytes of unknown meaning: exactly their count of bytes in hexadecimal.
      {"0F 00 00 00 00 00 ", "content", Text("0102030405"), "0F 01 02 03 04 05 "},
      {"0F 00 00 00 00 00 ", "content", Text("0102"), "refused: \"0102\" is not 5 bytes"},
      {"0F 00 00 00 00 00 ", "content", Text("01020304ZZ"), "refused: \"01020304ZZ\" is not bytes"},
      {"0F 00 00 00 00 00 ", "content", Num(5), "refused: a number is no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + c.field);
    std::string edited = Edited(c.record, c.field, c.value, c.kind);
    // A refusal is given by its words; an edit by the record's bytes, in capitals.
    if (std::any_of(c.expected.begin(), c.expected.end(), [](char ch) { return ch >= 'a'; })) {
      EXPECT_TRUE(edited.starts_with("refused: ")) << edited;
      EXPECT_NE(
          edited.find(c.expected.starts_with("refused: ") ? c.expected.substr(9) : c.expected),
          std::string::npos)
          << edited;
    } else {
      EXPECT_EQ(edited, c.expected);
    }
  }
}

}  // namespace
}  // namespace terravex
