// The listing as the viewer page carries it: lines split wherever the channel's writes end,
// code page 437 bytes as their characters, each record on the line its text starts on (past a
// line end that closes the line before), chunks of a fixed number of lines that unpack with raw
// inflate; and base64, through which the chunks travel.
#include "output/listing_chunks.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "map/map_drawing.h"
#include "output/viewer_page.h"
#include "support/listing_text.h"
#include "testkit/decode_fixture.h"
#include "text/base64.h"

namespace terravex {
namespace {

std::string Base64(std::string_view bytes) {
  std::string out;
  AppendBase64(out, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return out;
}

TEST(Base64, TheStandardsVectors) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c :
       {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
        Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
    EXPECT_EQ(Base64(c.in), c.out);
  }
  EXPECT_EQ(Base64(std::string("\xFB\xFF\x00", 3)), "+/8A");
}

// The text of a packed chunk: base64 decoded, then raw inflate.
std::string Unpacked(const std::string& packed) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : packed) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<std::uint32_t>(kAlphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
  std::string text(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(text.data());
  stream.avail_out = static_cast<uInt>(text.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  text.resize(text.size() - stream.avail_out);
  inflateEnd(&stream);
  return text;
}

// The chunks as they are handed on.
class KeptChunks : public ChunkSink {
 public:
  void Add(const ListingChunk& chunk) override { chunks.push_back(chunk); }
  std::vector<ListingChunk> chunks;
};

TEST(ListingChunks, RecordsSitOnTheLinesTheirTextStartsOn) {
  // A header line, a record at 1 on its own line, a record at 3 whose text starts on the line
  // of an unlisted byte before it (it wrote no line end) and goes on over the next line, a
  // record at 9 that starts a line of no prefix, and a last line without its line end.
  const std::string listing =
      "Decode\r\n"
      "      1  $1  | 24 00\r\n"
      "      2  $2  | 78 1D 01 | VOR\r\n"
      "               more of 3\r\n"
      "\xDB\xDB end\r\n"
      "      9  $9  | FF";
  const std::uint64_t record_3 = listing.find("1D 01");
  const std::uint64_t record_9 = listing.find("\xDB\xDB");
  KeptChunks kept;
  ListingChunks chunks(kept);
  chunks.AddRecord(1, listing.find("24 00"));
  chunks.AddRecord(3, record_3);
  chunks.AddRecord(9, record_9);
  // In writes that end anywhere, between a CR and its LF too.
  for (std::size_t at = 0; at < listing.size(); at += 5) {
    chunks.Write(listing.data() + at, std::min<std::size_t>(5, listing.size() - at));
  }
  chunks.Finish();
  ASSERT_EQ(kept.chunks.size(), 1u);
  const ListingChunk& chunk = kept.chunks[0];
  EXPECT_EQ(chunks.lines(), 6);
  EXPECT_EQ(chunk.lines, 6);
  EXPECT_TRUE(chunk.has_records);
  EXPECT_EQ(chunk.first_position, 1);
  EXPECT_EQ(Unpacked(chunk.packed),
            "{\"records\":[[1,1],[2,3],[4,9]],\"lines\":[\"Decode\",\"      1  $1  | 24 00\","
            "\"      2  $2  | 78 1D 01 | VOR\",\"               more of 3\","
            "\"\xE2\x96\x88\xE2\x96\x88 end\",\"      9  $9  | FF\"]}");
}

TEST(ListingChunks, BytesReceivedWhileARecordIsWrittenWaitForItsStart) {
  // The channel passes its buffer on after the first line of a record of two lines.
  KeptChunks kept;
  ListingChunks chunks(kept);
  chunks.AwaitRecord();
  const std::string_view written = "1 | Line\r\nof two\r\n";
  chunks.Write(written.data(), written.size());
  chunks.AddRecord(1, 0);
  chunks.Finish();
  ASSERT_EQ(kept.chunks.size(), 1u);
  EXPECT_EQ(Unpacked(kept.chunks[0].packed),
            "{\"records\":[[0,1]],\"lines\":[\"1 | Line\",\"of two\"]}");
}

// Passes the listing on to the file's bytes and the viewer's chunks alike.
class TwoSinks : public ByteSink {
 public:
  TwoSinks(ByteSink& first, ByteSink& second) : first_(first), second_(second) {}
  void Write(const char* data, std::size_t size) override {
    first_.Write(data, size);
    second_.Write(data, size);
  }

 private:
  ByteSink& first_;
  ByteSink& second_;
};

TEST(ViewerSink, EveryRecordSitsOnTheLineOfItsPositionAcrossTheChannelsFlushes) {
  // Points and lines of four lines each, for a listing of many of the channel's buffers: some
  // are passed on inside a line record, after its first line.
  const std::string pair = testkit::HexBytes(
      "24 00 00 00 10 00 00 00 00 00 00 00 20 00 2A 00 00 00 11 00 00 00 00 00 00 00 21 00");
  std::string bytes;
  for (int i = 0; i < 6000; ++i) bytes += pair;
  testkit::StringSink file;
  KeptChunks kept;
  ListingChunks chunks(kept);
  TwoSinks both(file, chunks);
  testkit::DecodeFixture fixture(bytes, SceneryKind::Scn, &both);
  MapDrawing drawing;
  ViewerSink sink(drawing, fixture.listing, chunks);
  fixture.ctx.map = &sink;
  fixture.Walk();
  fixture.listing.Flush();
  chunks.Finish();
  ASSERT_GT(file.bytes.size(), 8 * TextChannel::kFlushThreshold);
  std::size_t records = 0;
  for (const ListingChunk& chunk : kept.chunks) {
    std::string text = Unpacked(chunk.packed);
    std::size_t lines_at = text.find("\"lines\":[\"");
    ASSERT_NE(lines_at, std::string::npos);
    std::vector<std::string> lines;
    for (std::size_t at = lines_at + 10; at < text.size();) {
      std::size_t end = text.find('"', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 3;  // past "," between two lines
    }
    // The records: {"records":[[line,position],...],"lines":...
    for (std::size_t at = text.find("[[") + 1; at > 0 && at < lines_at;
         at = text.find('[', at + 1), ++records) {
      std::size_t line = 0;
      unsigned long position = 0;
      ASSERT_EQ(std::sscanf(text.c_str() + at, "[%zu,%lu]", &line, &position), 2);
      char hex[24];
      std::snprintf(hex, sizeof hex, "$%lX ", position);
      ASSERT_LT(line, lines.size());
      ASSERT_NE(lines[line].find(hex), std::string::npos) << position << ": " << lines[line];
    }
  }
  EXPECT_EQ(records, 12000u);
}

TEST(ListingChunks, ChunksHoldAFixedNumberOfLinesAndTheirOwnRecords) {
  const std::int64_t lines = ListingChunks::kLinesPerChunk * 2 + 3;
  KeptChunks kept;
  ListingChunks chunks(kept);
  std::string listing;
  for (std::int64_t i = 0; i < lines; ++i) {
    chunks.AddRecord(static_cast<double>(100 + i), listing.size());
    listing += "line " + std::to_string(i) + "\r\n";
  }
  chunks.Write(listing.data(), listing.size());
  // Two are handed on as they fill, before the end.
  EXPECT_EQ(kept.chunks.size(), 2u);
  chunks.Finish();
  ASSERT_EQ(kept.chunks.size(), 3u);
  EXPECT_EQ(chunks.lines(), lines);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const ListingChunk& chunk = kept.chunks[k];
    std::int64_t first = static_cast<std::int64_t>(k) * ListingChunks::kLinesPerChunk;
    EXPECT_EQ(chunk.first_line, first);
    EXPECT_EQ(chunk.lines, k < 2 ? ListingChunks::kLinesPerChunk : 3);
    EXPECT_EQ(chunk.first_position, static_cast<double>(100 + first));
    std::string text = Unpacked(chunk.packed);
    EXPECT_TRUE(text.starts_with("{\"records\":[[0," + std::to_string(100 + first) + "],[1,"))
        << text.substr(0, 40);
    EXPECT_NE(text.find("\"line " + std::to_string(first) + "\""), std::string::npos);
    EXPECT_EQ(text.find("\"line " + std::to_string(first + chunk.lines) + "\""), std::string::npos);
  }
}

}  // namespace
}  // namespace terravex
