// Back from JSON Lines to the bytes: each object's bytes at its position, the file object's
// length cutting what was read past the end; a range or an interrupted decode only over a copy
// of its file; the objects covering the file each byte once; each record's words saying what its
// bytes say; and every fault named with its line and member.
#include "output/rebuild.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "output/sha256.h"
#include "platform/run_failure.h"
#include "testkit/memory_file.h"
#include "testkit/string_sink.h"

namespace terravex {
namespace {

using testkit::MemoryFile;
using testkit::StringSink;

// The text with the first `from` replaced by `to`; the test fails when `from` is not there.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // A missing `from` fails the test without stopping it: the text comes back as it was, so a later
  // check may fail as well. Replacing just the first match matters where the text holds several
  // records: a `"pos": 1` in a later one stays.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The size is passed with the data, so zero bytes inside the string count towards the digest; kVor
// holds two of them.
std::string Digest(const std::string& bytes) {
  Sha256 digest;
  digest.Add(bytes.data(), bytes.size());
  return digest.HexDigest();
}

// The file object of a decode of `bytes` from `start` to `stop`.
std::string FileObject(const std::string& bytes, int start = 1, std::optional<int> stop = {}) {
  // Length and digest describe the whole of `bytes` even when start and stop name a range:
  // FileObject(six, 3, 4) says length 6, start 3, stop 4. Positions count from 1, so the default
  // stop is the length itself, the last byte's position. Tests that edit a record still pass the
  // unedited bytes here, which leaves the file object with the digest of the file before the edit.
  return R"({"kind": "file", "file": "x.scn", "type": "scn", "length": )" +
         std::to_string(bytes.size()) + R"(, "sha256": ")" + Digest(bytes) + R"(", "start": )" +
         std::to_string(start) + R"(, "stop": )" +
         std::to_string(stop.value_or(static_cast<int>(bytes.size()))) + "}\n";
}

// Neither end object carries a line end, so a case can leave the last line open or add "\n", CR LF
// or blank lines after it.
const std::string kDone = R"({"kind": "end", "status": "done", "message": null})";
const std::string kFailed = R"({"kind": "end", "status": "failed", "message": ""})";
// A VOR record at 117.50 MHz, its words as the decode writes them.
const std::string kVor("\x1d\x50\x17\x00\x98\xaf\xfc\x00\x6f\x99\x03", 11);
// This must match what the decode writes for kVor to the character, the double blanks included, as
// the records' text is compared with what their bytes say.
const std::string kVorText = "VOR     Freq 0117.5 at 17304.4336 N  15535.5938 E";
// With its defaults the record agrees with itself: bytes, text and fields all say 117.50 MHz. Each
// argument changes one of the three and leaves the others stale, which is how the tests tell an
// edit of bytes from an edit of words. `frequency` goes in as raw JSON, so a caller can pass a
// number such as 111.5 or a quoted string. The position is fixed at 1; a second record is moved on
// with Replaced.
std::string VorRecord(const std::string& bytes = "1D50170098AFFC006F9903",
                      const std::string& text = kVorText, const std::string& frequency = "117.5") {
  return R"({"kind": "record", "pos": 1, "length": 11, "bytes": ")" + bytes + R"(", "text": ")" +
         text + R"(", "fields": {"station": "VOR", "frequency": )" + frequency +
         R"(, "north": 17304.433600366116, "east": 15535.59375905990600}})"
         "\n";
}

struct Rebuilt {
  std::string bytes;
  RebuildOutcome outcome;
};

// Runs one rebuild in memory and returns the bytes written with the outcome. A RunFailure from the
// rebuild passes through to the caller, and what the sink had taken by then is lost with it. The
// names x.jsonl and x.scn given here are the ones the expected messages quote, so changing them
// breaks the fault cases.
Rebuilt Rebuild(const std::string& jsonl, const std::optional<std::string>& base = {}) {
  MemoryFile records(jsonl);
  MemoryFile original(base.value_or(""));
  const std::string original_name = "x.scn";
  RebuildBase over{original, original_name};
  StringSink out;
  // The null pointer is what says that no base was given. `original` exists either way, empty when
  // there is none, so a base of "" would count as a base file of no bytes and not as a missing
  // one.
  RebuildOutcome outcome = RebuildFromRecords(records, "x.jsonl", base ? &over : nullptr, out);
  // Checked for each rebuild that succeeds: the count in the outcome has to be the number of bytes
  // that reached the sink.
  EXPECT_EQ(outcome.bytes, static_cast<std::int64_t>(out.bytes.size()));
  return {out.bytes, outcome};
}

TEST(RebuildTest, ObjectsGiveTheirBytesAtTheirPositions) {
  // The explicit lengths matter where a literal holds zero bytes: without its 6, `cut` below would
  // be an empty string, as it begins with a zero.
  const std::string six("\x0a\x0b\xff\x12\x34\x56", 6);
  const std::string cut("\0\0\0\0\x0f\x1f", 6);
  struct Case {
    std::string name;
    std::string jsonl;
    // Empty means a rebuild from the JSON Lines alone, which the cases use where the objects cover
    // the whole file. The range cases and the interrupted decode give the original here.
    std::optional<std::string> base;
    std::string bytes;
    // Counts objects, not bytes: AABB over FF12 at position 3 alters two bytes and gives 1. An
    // object that repeats the base's bytes gives 0, like the 0A at position 1 in the case that
    // stops at -5.
    std::int64_t changed;
  };
  // Positions count from 1, string indexes from 0: AABB at position 3 replaces six[2] and six[3],
  // giving 0A 0B AA BB 34 56. In the cut record the objects hold 4 + 4 = 8 bytes for a length of
  // 6, so the last two, both 00, are dropped. The record at position 9 lies wholly past the end
  // and leaves the file as it was. The stop may be 0, negative, a fraction or beyond the file,
  // where length and start must be whole numbers in range.
  const Case cases[] = {
      {"a whole file, every kind of object, the outcome passed over",
       FileObject(six) +
           R"({"kind": "header", "pos": 1, "hex": "1", "length": 2, "bytes": "0A0b"})"
           "\n" +
           R"({"kind": "gap", "pos": 3, "bytes": "ff", "listed": false})"
           "\n" +
           R"({"kind": "record", "pos": 4, "bytes": "123456", "other": "a \"q\" \\ \u00e9",)"
           R"( "more": {"colour": "Light Grey", "list": [1, -2.5e3, {"x": null}], "t": true}})"
           "\n" +
           kDone + "\n",
       {},
       six,
       0},
      {"CR LF line ends and no line end after the last",
       FileObject(six) +
           R"({"kind": "record", "pos": 1, "bytes": "0A0BFF123456"})"
           "\r\n" +
           kDone,
       {},
       six,
       0},
      {"blank lines after the end object, as an editor may leave them",
       FileObject(six) +
           R"({"kind": "record", "pos": 1, "bytes": "0A0BFF123456"})"
           "\n" +
           kDone + "\n\n  \r\n\t\n",
       {},
       six,
       0},
      {"a record cut by the end: its bytes read as 0 past the length are cut",
       FileObject(cut) +
           R"({"kind": "record", "pos": 1, "bytes": "00000000"})"
           "\n" +
           R"({"kind": "record", "pos": 5, "bytes": "0F1F0000", "cut": true})"
           "\n" +
           kDone,
       {},
       cut,
       0},
      {"bytes edited: the file with them, one record changed",
       FileObject(kVor) + VorRecord("1D60170098AFFC006F9903") + kDone,
       {},
       std::string("\x1d\x60", 2) + kVor.substr(2),
       1},
      {"a range over a copy of its file",
       FileObject(six, 3, 4) +
           R"({"kind": "record", "pos": 3, "bytes": "AABB"})"
           "\n" +
           kDone,
       six, std::string("\x0a\x0b\xaa\xbb\x34\x56", 6), 1},
      {"a range that starts past the end, over its file: the file unchanged",
       FileObject(six, 9, 10) + R"({"kind": "record", "pos": 9, "bytes": "0000", "cut": true})" +
           "\n" + kDone,
       six, six, 0},
      {"a stop before the start, as -e 0 writes: the start's record over its file",
       FileObject(six, 3, 0) +
           R"({"kind": "record", "pos": 3, "bytes": "AA"})"
           "\n" +
           kDone,
       six, std::string("\x0a\x0b\xaa\x12\x34\x56", 6), 1},
      {"a stop below zero, as -e -5 writes",
       FileObject(six, 1, -5) +
           R"({"kind": "record", "pos": 1, "bytes": "0A"})"
           "\n" +
           kDone,
       six, six, 0},
      {"a stop past every position, as -e 9999999999 writes: the whole file",
       Replaced(FileObject(six), "\"stop\": 6", "\"stop\": 9999999999") +
           R"({"kind": "record", "pos": 1, "bytes": "0A0BFF123456"})"
           "\n" +
           kDone,
       {},
       six,
       0},
      {"a stop of a fraction, as -e 3.5 writes, over its file",
       Replaced(FileObject(six), "\"stop\": 6", "\"stop\": 3.5e0") +
           R"({"kind": "record", "pos": 1, "bytes": "0A0BCC"})"
           "\n" +
           kDone,
       six, std::string("\x0a\x0b\xcc\x12\x34\x56", 6), 1},
      {"an interrupted decode over its file",
       FileObject(six) +
           R"({"kind": "record", "pos": 1, "bytes": "0A"})"
           "\n" +
           kFailed,
       six, six, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rebuilt rebuilt = Rebuild(c.jsonl, c.base);
    // Compared inside EXPECT_TRUE, so a failure does not print the binary strings; the trace above
    // names the case.
    EXPECT_TRUE(rebuilt.bytes == c.bytes);
    EXPECT_EQ(rebuilt.outcome.changed, c.changed);
  }
}

TEST(RebuildTest, AFaultIsNamedWithItsLineAndMember) {
  // Each byte's value is its position, so the hex in a record shows which positions it covers. The
  // byte 07 at position 7 is refused because what lies past the length has to be 00.
  const std::string six("\x01\x02\x03\x04\x05\x06", 6);
  const std::string file = FileObject(six);
  // Covers the whole file and ends its line, so the cases built on it reach the checks on the end
  // object without an earlier fault.
  const std::string record = R"({"kind": "record", "pos": 1, "bytes": "010203040506"})"
                             "\n";
  const std::string no_file =
      "x.jsonl:1: the first line is not the file object, {\"kind\": "
      "\"file\", ...}";
  // A number of a million digits: the message quotes the first 40 and then "...", so a huge value
  // in the input does not swell the error text.
  const std::string digits(1'000'000, '9');
  struct Case {
    std::string jsonl;
    std::string message;
    // Last and with a default, so that most cases can leave it out. The two base checks are told
    // apart by size: six.substr(1) has 5 bytes and is refused for its length, while six times 'x'
    // has the right length and is refused for its SHA-256.
    std::optional<std::string> base = {};
  };
  const Case cases[] = {
      {"", no_file},
      {record, no_file},
      {R"({"kind": "file"})"
       "\n",
       "x.jsonl:1: the object has no \"length\""},
      {Replaced(file, "\"length\": 6", "\"length\": 1e400"),
       "x.jsonl:1: \"length\" is 1e400, not a whole number from 0 to 2147483647"},
      {Replaced(file, "\"length\": 6", "\"length\": " + digits),
       "x.jsonl:1: \"length\" is " + digits.substr(0, 40) +
           "..., not a whole number from 0 to 2147483647"},
      {Replaced(file, "\"length\": 6", "\"length\": 6.0"),
       "x.jsonl:1: \"length\" is 6.0, not a whole number from 0 to 2147483647"},
      {Replaced(file, "\"start\": 1", "\"start\": -1"),
       "x.jsonl:1: \"start\" is -1, not a whole number from 1 to 2147483647"},
      {Replaced(file, "\"type\": \"scn\"", "\"type\": \"bmp\""),
       "x.jsonl:1: \"type\" is not \"scn\" or \"sc1\""},
      {file + R"({"kind": "record", "pos": 1, "bytes": "01)",
       "x.jsonl:2: a string without its closing quote"},
      {file + R"({"kind": "record", "pos": 1, "bytes": "0102"} x)",
       "x.jsonl:2: expected the end of the line after the object at column 47"},
      {file + R"({"kind": "record", "pos": 1, "bytes": "010"})",
       "x.jsonl:2: \"bytes\" has an odd number of hexadecimal digits"},
      {file + R"({"kind": "record", "pos": 1, "bytes": "01G2"})",
       "x.jsonl:2: \"bytes\" holds a character that is no hexadecimal digit"},
      {file + R"({"kind": "record", "pos": 1, "bytes": 12})",
       "x.jsonl:2: \"bytes\" is not a string"},
      {file + R"({"kind": "record", "bytes": "01"})", "x.jsonl:2: the object has no \"pos\""},
      {file + R"({"kind": "record", "pos": 2.5, "bytes": "01"})",
       "x.jsonl:2: \"pos\" is 2.5, not a whole number from 1 to 2147483647"},
      {file + R"({"kind": "record", "pos": 1e400, "bytes": "01"})",
       "x.jsonl:2: \"pos\" is 1e400, not a whole number from 1 to 2147483647"},
      {file + R"({"kind": "record", "pos": 1, "length": 7, "bytes": "010203040506"})",
       "x.jsonl:2: \"bytes\" holds 6 bytes, its \"length\" says 7"},
      {file + R"({"kind": "record", "pos": 1, "length": 6, "bytes": ""})",
       "x.jsonl:2: \"bytes\" holds 0 bytes, its \"length\" says 6"},
      {file + R"({"kind": "record", "pos": 2, "bytes": "0203040506"})",
       "x.jsonl:2: the first object is at position 2, not at the decode's start 1: was a line "
       "deleted?"},
      {file + R"({"kind": "record", "pos": 1, "bytes": "0102", "cut": 1})",
       "x.jsonl:2: \"cut\" is not true or false"},
      {file + R"({"kind": "record", "pos": 1, "bytes": "0102030405060708"})",
       "x.jsonl:2: the byte at 7, past the end of the file (6 bytes), is not 00 as the decode "
       "read it"},
      {file +
           R"({"kind": "record", "pos": 1, "bytes": "010203"})"
           "\n" +
           R"({"kind": "record", "pos": 3, "bytes": "030405060000"})",
       "x.jsonl:3: the object at position 3 overlaps the one before, which runs to 3"},
      {file +
           R"({"kind": "record", "pos": 1, "bytes": "0102"})"
           "\n" +
           R"({"kind": "record", "pos": 4, "bytes": "040506"})",
       "x.jsonl:3: the object at position 4 leaves positions 3 to 3 out: was a line deleted?"},
      {file +
           R"({"kind": "record", "pos": 1, "bytes": "0102"})"
           "\n" +
           kDone,
       "x.jsonl:3: the objects end at position 2, before the decode's stop at 6: was a line "
       "deleted?"},
      {file,
       "x.jsonl:1: the JSON Lines end without the end object {\"kind\": \"end\", ...}: are "
       "they cut short?"},
      {file + record,
       "x.jsonl:2: the JSON Lines end without the end object {\"kind\": \"end\", "
       "...}: are they cut short?"},
      {file + record + kDone + "\n" + kDone, "x.jsonl:4: a line after the end object"},
      {file + record + kDone + "\n\n" + kDone, "x.jsonl:5: a line after the end object"},
      {file +
           R"({"kind": "record", "pos": 1, "bytes": "0102"})"
           "\n" +
           kFailed,
       "x.jsonl is the JSON of an interrupted decode (its end object says \"failed\") and covers "
       "positions 1 to 2 of the 6 bytes of its file: give --base ORIGINAL to write it over a copy "
       "of that file"},
      {FileObject(six, 3, 4) +
           R"({"kind": "record", "pos": 3, "bytes": "0304"})"
           "\n" +
           kDone,
       "x.jsonl is the JSON of a range (3 to 4) and covers positions 3 to 4 of the 6 bytes of its "
       "file: give --base ORIGINAL to write it over a copy of that file"},
      {FileObject(six, 3, 4) +
           R"({"kind": "record", "pos": 3, "bytes": "0304"})"
           "\n" +
           kDone,
       "x.scn has 5 bytes, not the 6 bytes of the file x.jsonl was made from", six.substr(1)},
      {FileObject(six, 3, 4) +
           R"({"kind": "record", "pos": 3, "bytes": "0304"})"
           "\n" +
           kDone,
       "x.scn is not the file x.jsonl was made from: its SHA-256 differs from the file object's",
       std::string(6, 'x')},
      // The words of a record against its bytes.
      // A stored field edited to a value its encoding cannot hold, a derived one edited.
      {FileObject(kVor) + VorRecord("1D50170098AFFC006F9903", kVorText, "250") + kDone,
       "x.jsonl:2: fields.frequency: the value 250 is beyond what the field's bytes can hold"},
      {FileObject(kVor) + VorRecord("1D50170098AFFC006F9903", kVorText, "111.555") + kDone,
       "x.jsonl:2: fields.frequency: the value 111.555 falls between the steps of the field's "
       "encoding"},
      {FileObject(kVor) +
           Replaced(VorRecord("1D50170098AFFC006F9903", kVorText, "111.5"), "\"station\": \"VOR\"",
                    "\"station\": \"ILS\"") +
           kDone,
       "x.jsonl:2: fields.station disagrees with the fields it is derived from (east, north), "
       "which give VOR"},
      {FileObject(kVor) + VorRecord("1D50170098AFFC006F9903", "VOR") + kDone,
       "x.jsonl:2: text says \"VOR\", the bytes say \"" + kVorText +
           "\": edit `bytes`, or see the field edits"},
      {FileObject(kVor) + VorRecord("1D50170098AFFC006F9903", kVorText, "\"0117.50\"") + kDone,
       "x.jsonl:2: fields.frequency: \"0117.50\" reads back as 117.5: give it so"},
      {FileObject(kVor) +
           Replaced(VorRecord(), "\"station\": \"VOR\"", "\"station\": \"VOR\", \"power\": 5") +
           kDone,
       "x.jsonl:2: fields.power is not one of this record's fields: edit `bytes`, or see the "
       "field edits"},
      // Only the file object's sha256 changed: no record was edited, the bytes are not it.
      {Replaced(FileObject(kVor), Digest(kVor), std::string(64, 'a')) + VorRecord() + kDone,
       "x.jsonl:1: \"sha256\" is not the SHA-256 of the bytes the objects hold, and no record's "
       "words say otherwise than its bytes: was it changed? (A byte that no record's words show "
       "is rebuilt with --base ORIGINAL.)"},
      // Beside the bytes of another record edited, a record whose text alone was edited.
      {FileObject(kVor + kVor) + VorRecord("1D50170098AFFC006F9903", "VOR") +
           Replaced(VorRecord("1D60170098AFFC006F9903"), "\"pos\": 1", "\"pos\": 12") + kDone,
       "x.jsonl:2: text says \"VOR\", the bytes say \"" + kVorText +
           "\": edit `bytes`, or see the field edits"},
      // Over a copy of the file, a record whose bytes are the file's says what they say.
      {FileObject(kVor, 1, 5) + VorRecord("1D50170098AFFC006F9903", "VOR") + kFailed,
       "x.jsonl:2: text says \"VOR\", the bytes say \"" + kVorText +
           "\": edit `bytes`, or see the field edits",
       kVor},
  };
  for (const Case& c : cases) {
    // Cut to 300 characters because one case carries a million digits; a shorter text, even the
    // empty one, is taken whole.
    SCOPED_TRACE(c.jsonl.substr(0, 300));
    try {
      Rebuild(c.jsonl, c.base);
      // Without this a case whose input was accepted would pass unnoticed, since the comparison
      // below runs only when a RunFailure is thrown.
      ADD_FAILURE() << "no fault found";
    } catch (const RunFailure& failure) {
      // The whole message is compared, so its wording, line number and member name are all part of
      // what these cases hold fixed.
      EXPECT_EQ(std::string(failure.what()), c.message);
    }
  }
}

TEST(RebuildTest, AnEditedStoredFieldIsWrittenByItsEncoding) {
  // 111.5 MHz: the BCD digits 11 in byte 3; the record's text stays as it was.
  Rebuilt rebuilt =
      Rebuild(FileObject(kVor) + VorRecord("1D50170098AFFC006F9903", kVorText, "111.5") + kDone);
  std::string expected = kVor;
  // Index 2 is byte 3, the whole megahertz: 17 becomes 11. Byte 2 keeps its 50, the decimals, as
  // 117.50 and 111.50 share them.
  expected[2] = '\x11';
  EXPECT_TRUE(rebuilt.bytes == expected);
  EXPECT_EQ(rebuilt.outcome.changed, 1);
  EXPECT_EQ(rebuilt.outcome.fields_edited, std::vector<std::string>{"line 2: frequency"});
}

TEST(RebuildTest, UneditedWordsWrittenAnotherWayStillAgree) {
  // Numbers as another writer prints them, blanks, and members left out say the same.
  const std::string record =
      R"({"kind":"record","pos":1,"length":11,"bytes":"1d50170098affc006f9903",)"
      R"("text":"VOR     Freq 0117.5 at 17304.4336 N  15535.5938 E",)"
      R"("fields":{ "frequency" : 117.50, "north": 1.7304433600366116e4 }})"
      "\n";
  // 117.50 equals 117.5 and 1.7304433600366116e4 equals 17304.433600366116, so fields are compared
  // as values and not as written. The lower-case hex and the absent station and east are no
  // disagreement either.
  Rebuilt rebuilt = Rebuild(FileObject(kVor) + record + kDone);
  EXPECT_TRUE(rebuilt.bytes == kVor);
  EXPECT_EQ(rebuilt.outcome.changed, 0);
  EXPECT_FALSE(rebuilt.outcome.digest_differs);
}

// Without the file the JSON was made from, the records whose words are not their bytes' are
// told apart by the file their words give back, which must have the file object's SHA-256: the
// stale words of bytes edited, or fields edited.
TEST(RebuildTest, WithoutItsFileTheRecordsWhoseBytesChangedAreCountedExactly) {
  // Two equal records of 11 bytes, 22 in all: the first at position 1, the second at 12. The
  // digest in the file object is taken from these unedited bytes.
  const std::string two = kVor + kVor;
  auto second = [](const std::string& record) {
    return Replaced(record, "\"pos\": 1", "\"pos\": 12");
  };
  // 117.60 MHz in its BCD bytes, and its text as the decode writes it.
  const std::string edited_bytes = "1D60170098AFFC006F9903";
  const std::string edited_text = Replaced(kVorText, "0117.5", "0117.6");
  std::string one_edited = two;
  // Index 12 is the second byte of the second record, the decimals of its frequency: 50 becomes
  // 60. That it equals the 12 expected in bytes_edited is chance: there it is the position,
  // counted from 1, where the record starts.
  one_edited[12] = '\x60';
  struct Case {
    std::string name;
    std::string jsonl;
    std::string bytes;
    std::int64_t changed;
    std::vector<std::int64_t> bytes_edited;
    std::vector<std::string> fields_edited;
    // True when the file that the records' words give back has the file object's SHA-256, which
    // shows that the edits listed are all there are.
    bool proven;
  };
  // In the second case the text was edited along with the bytes, and the frequency field still
  // saying 117.5 gives the change away. In the third, the first record's field is written into its
  // bytes (17 becomes 11) while the second keeps its edited bytes, so both count. In the last, the
  // gap's 07 became 08; a gap has no words to give the old byte back, so the digest cannot be met:
  // the edit is kept in the output, but it is not in `changed`, and the result is not proven.
  const Case cases[] = {
      {"bytes edited, their words as they were",
       FileObject(two) + VorRecord() + second(VorRecord(edited_bytes)) + kDone,
       one_edited,
       1,
       {12},
       {},
       true},
      {"bytes edited and the text with them, the fields as they were",
       FileObject(two) + VorRecord() + second(VorRecord(edited_bytes, edited_text)) + kDone,
       one_edited,
       1,
       {12},
       {},
       true},
      {"bytes of one edited, a field of the other set",
       FileObject(two) + VorRecord("1D50170098AFFC006F9903", kVorText, "111.5") +
           second(VorRecord(edited_bytes)) + kDone,
       std::string("\x1d\x50\x11", 3) + one_edited.substr(3),
       2,
       {12},
       {"line 2: frequency"},
       true},
      {"bytes of one edited, and bytes that no word shows",
       FileObject(two + "\x07") + VorRecord() + second(VorRecord(edited_bytes)) +
           R"({"kind": "gap", "pos": 23, "bytes": "08"})"
           "\n" +
           kDone,
       one_edited + "\x08",
       1,
       {12},
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rebuilt rebuilt = Rebuild(c.jsonl);
    EXPECT_TRUE(rebuilt.bytes == c.bytes);
    EXPECT_EQ(rebuilt.outcome.changed, c.changed);
    EXPECT_EQ(rebuilt.outcome.bytes_edited, c.bytes_edited);
    EXPECT_EQ(rebuilt.outcome.fields_edited, c.fields_edited);
    EXPECT_EQ(rebuilt.outcome.edits_proven, c.proven);
  }
}

}  // namespace
}  // namespace terravex
