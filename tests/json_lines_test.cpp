// The objects of the JSON Lines that only some runs write: the file object of a name that is not
// UTF-8, a record cut by the end of the file, and the end object of a failed run.
#include "output/json_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/listing_text.h"
#include "testkit/decode_fixture.h"
#include "testkit/string_sink.h"

namespace terravex {
namespace {

TEST(JsonLines, ANameThatIsNotUtf8IsShownWithReplacementsAndItsBytes) {
  testkit::StringSink out;
  JsonLines json(out, 10);
  json.WriteFileObject({.file = "caf\xE9.scn",
                        .kind = SceneryKind::Scn,
                        .length = 10,
                        .sha256 = "00",
                        .start = 1,
                        .stop = 10,
                        .tool = "terravex 1.0",
                        .date = "01-05-2001",
                        .time = "09:05:00"});
  json.Flush();
  EXPECT_EQ(
      out.bytes,
      "{\"kind\":\"file\",\"file\":\"caf\xEF\xBF\xBD.scn\",\"file_bytes\":\"636166E92E73636E\","
      "\"type\":\"scn\",\"length\":10,\"sha256\":\"00\",\"start\":1,\"stop\":10,"
      "\"date\":\"2001-01-05\",\"time\":\"09:05:00\",\"tool\":\"terravex 1.0\",\"schema\":2}\n");
}

TEST(JsonLines, ACutRecordAndAFailedRunsEnd) {
  // A point record of 14 bytes in a file of 6: its last 8 bytes are read as 0.
  std::string file = testkit::HexBytes("24 00 00 00 E8 C3 ");
  testkit::DecodeFixture fixture(file);
  testkit::StringSink out;
  JsonLines json(out, static_cast<std::int64_t>(file.size()));
  fixture.ctx.fields = &json;
  fixture.Walk();
  json.WriteEndObject(false, "The file shrank to 6 bytes during the decode", 1);
  std::string lines = out.bytes;
  std::size_t record_end = lines.find('\n');
  std::string record = lines.substr(0, record_end);
  EXPECT_NE(record.find(R"("length":14,"bytes":"24000000E8C30000000000000000","listed":true,)"
                        R"("cut":true,)"),
            std::string::npos)
      << record;
  EXPECT_EQ(lines.substr(record_end + 1),
            R"({"kind":"end","status":"failed","message":"The file shrank to 6 bytes during the )"
            R"(decode","records":1,"types":[{"type":"24","name":"point","count":1,"bytes":14,)"
            R"("first":1,"last":1,"not_listed":0,"cut":1}]})"
            "\n");
}

// Positions of a large file are whole numbers in digits (a reader of integers refuses 4e+05), in
// each record's "pos" and the end object's "first" and "last".
TEST(JsonLines, PositionsAreWholeNumbersWithoutAnExponent) {
  const std::uint8_t bytes[] = {0, 0x05};
  for (double position : {1e5, 4e5, 1.3e7, 1e9, 2e9}) {
    testkit::StringSink out;
    JsonLines json(out, 3'000'000'000);
    json.EndSpan({.kind = SpanKind::Record,
                  .position = position,
                  .length = 1,
                  .bytes = bytes,
                  .shown = 1,
                  .listed = true,
                  .text = ""});
    json.WriteEndObject(true, "", 1);
    std::string digits = std::to_string(static_cast<std::int64_t>(position));
    EXPECT_NE(out.bytes.find("\"pos\":" + digits + ","), std::string::npos) << out.bytes;
    EXPECT_NE(out.bytes.find("\"first\":" + digits + ",\"last\":" + digits + ","),
              std::string::npos)
        << out.bytes;
  }
}

}  // namespace
}  // namespace terravex
