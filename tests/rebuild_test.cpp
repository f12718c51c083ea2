// Back from JSON Lines to the bytes: each object's bytes at its position, the file object's
// length cutting what was read past the end, zeros before a range; and every fault named with
// its line.
#include "output/rebuild.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/run_failure.h"
#include "testkit/memory_file.h"
#include "testkit/string_sink.h"

namespace terravex {
namespace {

using testkit::MemoryFile;
using testkit::StringSink;

// The cases share this first line. Its length of 6 makes 1 to 6 the positions inside the file. It
// carries no line end, so that each case can add its own, "\n" or "\r\n".
const std::string kFile = R"({"kind": "file", "file": "x", "type": "scn", "length": 6})";

// Runs one rebuild in memory and gives back what reached the sink. The name "x.jsonl" serves the
// fault messages; the text itself comes from `records`. A RunFailure is not caught here, so an
// unexpected fault fails the calling test.
std::string Rebuilt(const std::string& jsonl) {
  MemoryFile records(jsonl);
  StringSink out;
  std::int64_t written = RebuildFromRecords(records, "x.jsonl", out);
  // The returned count includes the zeros filled in before a range: two bytes at position 3 count
  // as 4.
  EXPECT_EQ(written, static_cast<std::int64_t>(out.bytes.size()));
  return out.bytes;
}

// Positions count from 1. In the first case 2 bytes at 1, 1 byte at 3 and 3 bytes at 4 meet
// exactly and make up the length of 6. Its hexadecimal digits come in both letter cases, and its
// escapes, nested values and numbers must be read past without touching the bytes.
TEST(RebuildTest, ObjectsGiveTheirBytesAtTheirPositions) {
  struct Case {
    std::string name;
    std::string jsonl;
    // An expected value with zero bytes is built with an explicit size, because a plain literal
    // would end at its first zero.
    std::string bytes;
  };
  // The length cuts but does not pad. Four bytes at 5 would reach 8, so only 0F and 1F stay, after
  // four zeros; a start at 9 leaves six zeros. AABB at 3 ends the output after 4 bytes, although
  // the length is 6.
  const Case cases[] = {
      {"a whole file, every kind of object, the outcome passed over",
       kFile + "\n" +
           R"({"kind": "header", "pos": 1, "hex": "1", "length": 2, "bytes": "0A0b"})" "\n" +
           R"({"kind": "gap", "pos": 3, "bytes": "ff", "listed": false})" "\n" +
           R"({"kind": "record", "pos": 4, "bytes": "123456", "text": "a \"q\" \\ \u00e9",)"
           R"( "fields": {"colour": "Light Grey", "list": [1, -2.5e3, {"x": null}], "t": true}})"
           "\n" R"({"kind": "end", "status": "done", "message": null, "records": 3})" "\n",
       std::string("\x0a\x0b\xff\x12\x34\x56", 6)},
      {"CR LF line ends and no line end after the last",
       kFile + "\r\n" + R"({"kind": "record", "pos": 1, "bytes": "010203040506"})",
       std::string("\x01\x02\x03\x04\x05\x06", 6)},
      {"a record cut by the end: its bytes read as 0 past the length are cut",
       kFile + "\n" + R"({"kind": "record", "pos": 5, "bytes": "0F1F0000", "cut": true})" "\n",
       std::string("\0\0\0\0\x0f\x1f", 6)},
      {"a range that starts past the end: zeros up to the length, nothing of the range",
       kFile + "\n" + R"({"kind": "record", "pos": 9, "bytes": "0000", "cut": true})" "\n",
       std::string(6, '\0')},
      {"a range: zeros before it, nothing after it",
       kFile + "\n" + R"({"kind": "record", "pos": 3, "bytes": "AABB"})" "\n",
       std::string("\0\0\xaa\xbb", 4)},
      {"the file object alone", kFile + "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rebuilt(c.jsonl), c.bytes);
  }
}

TEST(RebuildTest, AFaultIsNamedWithItsLine) {
  // A well-formed object that stands alone in the second case, so the only fault there is the
  // missing file object before it.
  const std::string record = R"({"kind": "record", "pos": 1, "bytes": "0102"})";
  struct Case {
    std::string jsonl;
    std::string message;
  };
  const Case cases[] = {
      {"", "x.jsonl:1: the first line is not the file object, {\"kind\": \"file\", ...}"},
      {record + "\n", "x.jsonl:1: the first line is not the file object, {\"kind\": \"file\", ...}"},
      {R"({"kind": "file"})" "\n",
       "x.jsonl:1: the file object has no whole \"length\" from 0 to 2147483647"},
      {kFile + "\n" + R"({"kind": "record", "pos": 1, "bytes": "01)",
       "x.jsonl:2: a string without its closing quote"},
      {kFile + "\n" + R"({"kind": "record", "pos": 1, "bytes": "0102"} x)",
       "x.jsonl:2: expected the end of the line after the object at column 47"},
      {kFile + "\n" + R"({"kind": "record", "pos": 1, "bytes": "010"})",
       "x.jsonl:2: \"bytes\" has an odd number of hexadecimal digits"},
      {kFile + "\n" + R"({"kind": "record", "pos": 1, "bytes": "01G2"})",
       "x.jsonl:2: \"bytes\" holds a character that is no hexadecimal digit"},
      {kFile + "\n" + R"({"kind": "record", "pos": 1, "bytes": 12})",
       "x.jsonl:2: \"bytes\" is not a string"},
      {kFile + "\n" + R"({"kind": "record", "bytes": "01"})",
       "x.jsonl:2: an object with \"bytes\" has no \"pos\""},
      {kFile + "\n" + R"({"kind": "record", "pos": 2.5, "bytes": "01"})",
       "x.jsonl:2: \"pos\" is not a whole position from 1 to 2147483647"},
      {kFile + "\n" + R"({"kind": "record", "pos": 7, "bytes": "01"})",
       "x.jsonl:2: position 7 is past the end of the file (6 bytes)"},
      {kFile + "\n" + R"({"kind": "record", "pos": 7, "bytes": "00", "cut": 1})",
       "x.jsonl:2: \"cut\" is not true or false"},
      {kFile + "\n" + R"({"kind": "record", "pos": 5, "bytes": "010203"})",
       "x.jsonl:2: the byte at 7, past the end of the file (6 bytes), is not 00 as the decode "
       "read it"},
      {kFile + "\n" + R"({"kind": "record", "pos": 1, "bytes": "010203"})" "\n" +
           R"({"kind": "record", "pos": 3, "bytes": "03"})",
       "x.jsonl:2: its 3 bytes from position 1 run into the object at 3 on line 3"},
      {kFile + "\n" + R"({"kind": "record", "pos": 4, "bytes": "04"})" "\n" +
           R"({"kind": "record", "pos": 2, "bytes": "02"})",
       "x.jsonl:2: its 1 byte from position 4 run into the object at 2 on line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jsonl);
    MemoryFile records(c.jsonl);
    StringSink out;
    try {
      RebuildFromRecords(records, "x.jsonl", out);
      // Reached only when the rebuild returns normally; without it, a case whose fault goes
      // unnoticed would pass.
      ADD_FAILURE() << "no fault found";
    } catch (const RunFailure& failure) {
      // The whole message is compared, so a change of wording, line number or file name shows up
      // here. What the sink received before the fault is not checked.
      EXPECT_EQ(std::string(failure.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace terravex
