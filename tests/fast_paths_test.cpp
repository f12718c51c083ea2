// The fast paths of the hot listing pieces write exactly what the general rules write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/console/progress_line.h"
#include "records/byte_cell_sink.h"
#include "records/position_prefix.h"
#include "records/record_framing.h"
#include "records/record_walk.h"
#include "records/scenery_reader.h"
#include "testkit/decode_fixture.h"
#include "testkit/memory_file.h"
#include "testkit/scenery_generator.h"
#include "testkit/string_sink.h"
#include "testkit/text_of.h"
#include "text/fast_path_check.h"
#include "text/number_text.h"
#include "text/print_template.h"
#include "text/text_channel.h"

namespace terravex {
namespace {

using testkit::DigitFieldText;
using testkit::FilledText;
using testkit::GeneralDigitFieldText;
using testkit::HexTextOf;
using testkit::NumberTextOf;
using testkit::RoundedHexTextOf;
using testkit::SceneryFileKind;
using testkit::StringSink;

// A channel over a string, read back after every piece.
struct Channel {
  explicit Channel(int width, std::string_view line_end = TextChannel::kFileLineEnd)
      : channel(sink, width, line_end) {}
  std::string Take() {
    channel.Flush();
    std::string bytes = std::move(sink.bytes);
    sink.bytes.clear();
    return bytes;
  }
  StringSink sink;
  TextChannel channel;
};

// The prefix as the template engine writes its number, then " $" and the hexadecimal text
// padded to 8 columns (or whole when longer) and " | ".
std::string GeneralPrefix(double position) {
  static const PrintTemplate tpl("###,### ");
  std::string hex = " $" + HexTextOf(static_cast<std::int32_t>(RoundHalfEven(position)));
  if (hex.size() < 8) hex.resize(8, ' ');
  return FilledText(tpl, {Number::real(position)}) + hex + " | ";
}

std::vector<double> SamplePositions() {
  std::vector<double> positions;
  for (int p = 1; p <= 1100000; ++p) positions.push_back(p);
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 200000; ++i) {
    positions.push_back(static_cast<double>(random() % 2147483647u) + 1);
    positions.push_back(static_cast<float>(random() % 20000000u) / 4.0f + 0.5);
  }
  for (double p : {0.5, 1.5, 2.5, 3.25, 999999.5, 9999999.0, 10000000.0, 16777216.0, 16777217.0})
    positions.push_back(p);
  return positions;
}

TEST(FastPaths, PositionPrefixMatchesTheTemplate) {
  Channel out(200);
  for (double position : SamplePositions()) {
    WritePositionPrefix(out.channel, position);
    ASSERT_EQ(out.Take(), GeneralPrefix(position)) << "position " << position;
  }
}

TEST(FastPaths, PrefixesInSequenceMatchEachWrittenAlone) {
  // A walk's prefixes, each a record's length on from the one before: steps of every length a
  // record takes, across carries of the decimal groups and the hexadecimal bytes, across the
  // widths' changes (1,000, a million, 16,777,216, a billion), and positions with a fraction or
  // going back, after which the kept text must not be used.
  std::mt19937_64 random(38);
  std::vector<double> starts = {1, 990, 999, 4090, 65530, 999990, 16777200, 999999990, 2147483000};
  for (int i = 0; i < 40; ++i) starts.push_back(static_cast<double>(random() % 2147483000u) + 1);
  PositionPrefix prefix;
  Channel fast(200);
  Channel alone(200);
  for (double start : starts) {
    double position = start;
    for (int record = 0; record < 3000 && position <= 2147483647; ++record) {
      prefix.Write(fast.channel, position);
      WritePositionPrefix(alone.channel, position);
      ASSERT_EQ(fast.channel.column(), alone.channel.column()) << "position " << position;
      ASSERT_EQ(fast.Take(), alone.Take()) << "position " << position;
      const std::uint64_t kind = random() % 100;
      if (kind == 0) {
        position += 0.5;
      } else if (kind == 1) {
        position -= static_cast<double>(random() % 300);
        if (position < 1) position = 1;
      } else {
        position += static_cast<double>(kind < 60 ? 1 + random() % 12 : 1 + random() % 255);
      }
    }
  }
}

TEST(FastPathCheck, WholeDecodesWriteEveryFastTextAsTheGeneralRules) {
  // Every digit field and every prefix of the generated streams, written both ways.
  for (SceneryFileKind kind : {SceneryFileKind::Valid, SceneryFileKind::Random}) {
    testkit::DecodeFixture fixture(testkit::GenerateScenery(kind, 300000, 38));
    FastPathCheck::Start();
    fixture.Walk();
    const std::optional<std::string> difference = FastPathCheck::Stop();
    EXPECT_FALSE(difference.has_value()) << *difference;
    EXPECT_GT(fixture.kept_listing.bytes.size(), 300000u);
  }
}

// Tells nothing: with a reader of the cells the walk writes every record by the decoders' path.
struct IgnoredCells : ByteCellSink {
  void Cell(double) override {}
};

// The listing of a walk over the bytes read in blocks of the size, and the records it counted.
struct WalkResult {
  std::string listing;
  std::int64_t records;
};
WalkResult WalkInBlocks(const std::string& bytes, std::size_t block_size, double start, double stop,
                        ByteCellSink* cells) {
  testkit::MemoryFile file(bytes);
  SceneryReader reader(file, file.Size(), block_size);
  StringSink sink;
  TextChannel listing(sink, testkit::DecodeFixture::kListingWidth, TextChannel::kFileLineEnd);
  DecodeContext ctx(reader, listing, SceneryKind::Scn);
  ctx.byte_cells = cells;
  ctx.position = start;
  ctx.stop_position = stop;
  const std::int64_t records = WalkRecords(ctx, {});
  listing.Flush();
  return {sink.bytes, records};
}

TEST(FastPaths, RunsOfUnknownBytesListAsEachByteAlone) {
  // With the listing alone a run of bytes of unknown types is written at once from the
  // reader's block; it must end where the walk would: at a block's end, the stop, the file's
  // end, and never start from a position between bytes.
  const std::string bytes = testkit::GenerateScenery(SceneryFileKind::Random, 5000, 38) +
                            std::string(300, '\x04') + std::string(40, '\x24') +
                            std::string(50, '\x04');  // 04 is of no known type
  IgnoredCells cells;
  for (std::size_t block :
       {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{65536}}) {
    for (double start : {1.0, 2.0, 1.5, 4999.0}) {
      for (double stop : {1.0, 2.0, 333.0, 5100.0, 5300.5, 5360.0, 1e9}) {
        const WalkResult plain = WalkInBlocks(bytes, block, start, stop, nullptr);
        const WalkResult general = WalkInBlocks(bytes, block, start, stop, &cells);
        ASSERT_EQ(plain.records, general.records) << block << " " << start << " " << stop;
        ASSERT_EQ(plain.listing, general.listing) << block << " " << start << " " << stop;
      }
    }
  }
}

TEST(FastPathCheck, KeepsTheFirstDifferenceUntilStopped) {
  FastPathCheck::Start();
  FastPathCheck::Compare("a digit field", "  1.5", "  1.5");
  EXPECT_TRUE(FastPathCheck::on());
  FastPathCheck::Compare("a digit field", "  1.6", "  1.5");
  FastPathCheck::Compare("a position prefix", "b", "c");
  EXPECT_EQ(FastPathCheck::Stop(),
            "a digit field wrote \"  1.6\" where the general path writes \"  1.5\"");
  EXPECT_FALSE(FastPathCheck::on());
  EXPECT_EQ(FastPathCheck::Stop(), std::nullopt);
}

TEST(FastPaths, ProgressLineMatchesTheGeneralItems) {
  Channel fast(80, TextChannel::kConsoleLineEnd);
  Channel general(80, TextChannel::kConsoleLineEnd);
  for (double position : SamplePositions()) {
    WriteProgressLine(fast.channel, position);
    general.channel.WriteText("P = ");
    general.channel.WriteNumber(Number::single(static_cast<float>(position)));
    general.channel.NextZone();
    general.channel.WriteText("$" + HexTextOf(static_cast<std::int32_t>(RoundHalfEven(position))));
    general.channel.EndLine();
    ASSERT_EQ(fast.Take(), general.Take()) << "position " << position;
    ASSERT_EQ(fast.channel.column(), 0);
  }
}

TEST(FastPaths, ByteItemsMatchSingleItemsAtEveryColumn) {
  std::vector<std::uint8_t> bytes(255);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
  for (int start = 0; start <= 205; start += 1) {
    for (std::size_t count : {1u, 2u, 14u, 20u, 66u, 67u, 255u}) {
      Channel fast(200);
      Channel general(200);
      for (Channel* c : {&fast, &general}) c->channel.WriteText(std::string(start, 'x'));
      fast.channel.WriteByteItems(bytes.data(), count);
      for (std::size_t i = 0; i < count; ++i) {
        general.channel.WriteText(RoundedHexTextOf(bytes[i]));
        general.channel.WriteText(" ");
      }
      ASSERT_EQ(fast.channel.column(), general.channel.column()) << start << " " << count;
      ASSERT_EQ(fast.Take(), general.Take()) << start << " " << count;
    }
  }
}

void ExpectSameDigits(double value) {
  DecimalDigits fast = SixteenDigits(Number::real(value));
  DecimalDigits general = SixteenDigitsByExpansion(value);
  ASSERT_EQ(std::string(fast.digits, fast.count), std::string(general.digits, general.count))
      << value;
  ASSERT_EQ(fast.exponent, general.exponent) << value;
  ASSERT_EQ(fast.negative, general.negative) << value;
}

TEST(FastPaths, ShortFractionDigitsMatchTheExactExpansion) {
  std::mt19937_64 random(16777216);
  // Coordinates with sixteenths and 256ths, as the geometry records make them, in single
  // precision, and the ties and long digit runs that rounding depends on.
  for (int i = 0; i < 200000; ++i) {
    float coordinate = static_cast<float>(random() % 65535);
    float offset = static_cast<float>(static_cast<int>(random() % 65535) - 32767) /
                   (i % 2 == 0 ? 16.0f : 256.0f);
    ExpectSameDigits(offset);
    ExpectSameDigits(coordinate + offset);
  }
  // Any float bit pattern, and doubles with up to 30 fraction bits.
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) ExpectSameDigits(f);
    double d = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 31));
    ExpectSameDigits(i % 2 == 0 ? d : -d);
  }
  for (double v : {0.5, 0.0625, 1e16 + 2, 9999999999999999.5, 1234567890123456.5, 0.05f * 1.0,
                   99999999999.99998, 7.450580596923828125e-9}) {
    ExpectSameDigits(v);
  }
}

TEST(FastPaths, DigitFieldsMatchTheGeneralRules) {
  struct Shape {
    int positions;
    int decimals;  // -1: no point
    bool groups;
  };
  // Every digit field shape of the listing's templates, and a few more.
  const Shape shapes[] = {{7, -1, true},  {5, -1, false}, {6, -1, false}, {2, -1, false},
                          {5, 4, false},  {4, 4, false},  {5, 1, false},  {3, 1, false},
                          {4, 1, false},  {1, 2, false},  {0, 3, false},  {9, 8, true},
                          {1, -1, false}, {12, 2, false}, {21, 2, false}, {18, -1, true}};
  std::mt19937_64 random(2026);
  std::vector<Number> values;
  for (int i = 0; i < 20000; ++i) {
    float coordinate = static_cast<float>(random() % 65535);
    float offset = static_cast<float>(static_cast<int>(random() % 65535) - 32767) /
                   (i % 2 == 0 ? 16.0f : 256.0f);
    values.push_back(Number::single(offset));
    values.push_back(Number::single(coordinate + offset));
    values.push_back(Number::single(-coordinate - offset / 7));
    values.push_back(Number::real(static_cast<double>(random() % 100000) / 1000.0));
    values.push_back(Number::whole(static_cast<std::int32_t>(random() % 2000000) - 1000000));
    // Singles of every magnitude whose exact decimal form has more than 16 digits, as the A
    // value of an offset point makes them, and doubles with 17 to 20 exact digits.
    values.push_back(Number::single(
        static_cast<float>((static_cast<double>(random() % 65536) - 49) * 1000 / 305 + 1000)));
    values.push_back(Number::single(static_cast<float>(random() % 1000000000) /
                                    static_cast<float>(1u << (random() % 24))));
    values.push_back(Number::real(
        std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 28))));
    // Whole parts beyond 32 bits, with a few fraction bits.
    values.push_back(
        Number::real(std::ldexp(static_cast<double>(random() >> 14), -2) * (i % 2 == 0 ? 1 : -1)));
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) values.push_back(Number::single(f));
  }
  // Ties at the last decimal, values just below a carry, zeros of both signs.
  for (double v :
       {0.25,     -0.25,    0.05,    9.96,        9.95,         99999.99995,   -0.00001,
        0.0,      -0.0,     0.5,     -0.5,        2.5,          1234.5678,     1e15 + 0.5,
        123456.0, -32768.0, 0.00005, 0.000049999, 4294967295.5, 4294967296.25, -99999999999.75,
        9.5,      -9.5,     0.995,   -0.995}) {
    values.push_back(Number::real(v));
    values.push_back(Number::single(static_cast<float>(v)));
  }
  for (const Shape& shape : shapes) {
    bool point = shape.decimals >= 0;
    int decimals = point ? shape.decimals : 0;
    for (const Number& value : values) {
      std::string fast = DigitFieldText(value, shape.positions, point, decimals, shape.groups);
      std::string general =
          GeneralDigitFieldText(value, shape.positions, point, decimals, shape.groups);
      ASSERT_EQ(fast, general) << value.value << " in " << shape.positions << "." << decimals;
    }
  }
}

TEST(FastPaths, WholeNumbersInEveryShapeMatchTheGeneralRules) {
  // The integer class of each shape's own writer: every 16-bit value, and whole numbers around
  // each power of ten, where a field's room for the digits and the sign runs out.
  std::vector<Number> values;
  for (std::int32_t v = -32768; v <= 32767; ++v) values.push_back(Number::int16(v));
  for (std::int64_t power = 1; power <= 10000000000; power *= 10) {
    for (std::int64_t v = power - 3; v <= power + 3; ++v) {
      values.push_back(Number::whole(v));
      values.push_back(Number::whole(-v));
    }
  }
  const struct {
    int positions;
    int decimals;  // -1: no point
  } shapes[] = {{5, 4}, {4, 4}, {5, 1}, {4, 1}, {3, 1}, {2, -1}, {5, -1}, {6, -1}, {7, -1}};
  for (const auto& shape : shapes) {
    const bool point = shape.decimals >= 0;
    const int decimals = point ? shape.decimals : 0;
    for (const Number& value : values) {
      ASSERT_EQ(DigitFieldText(value, shape.positions, point, decimals, false),
                GeneralDigitFieldText(value, shape.positions, point, decimals, false))
          << value.value << " in " << shape.positions << "." << shape.decimals;
    }
  }
}

TEST(FastPaths, WholeNumberTextsMatchTheDigitRules) {
  // The general path: the 16 exact digits, rounded to the kind's digits, in fixed or exponent
  // form. Reals are checked through values just off the whole ones, which take that path, and
  // the whole values themselves against the digits written out here.
  struct Case {
    Number value;
    const char* text;
  };
  const Case cases[] = {
      {Number::single(0), " 0"},
      {Number::single(-0.0f), " 0"},
      {Number::single(9999999), " 9999999"},
      {Number::single(10000000), " 1E+07"},
      {Number::single(12345678), " 1.234568E+07"},
      {Number::single(99999992), " 9.999999E+07"},
      {Number::single(10000005), " 1.000001E+07"},
      {Number::single(-99999994), "-9.999999E+07"},
      {Number::single(16777217), " 1.677722E+07"},
      {Number::single(16777250), " 1.677725E+07"},
      {Number::single(-1234567), "-1234567"},
      {Number::real(999999999999999), " 999999999999999"},
      {Number::real(1e15), " 1D+15"},
      {Number::real(1234567890123456), " 1.23456789012346D+15"},
      {Number::whole(2147483647), " 2147483647"},
      {Number::whole(-2147483647 - 1), "-2147483648"},
      {Number::int16(-32768), "-32768"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberTextOf(c.value), c.text) << c.value.value;
}

}  // namespace
}  // namespace terravex
