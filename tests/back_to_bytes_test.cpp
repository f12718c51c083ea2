// The built tool going back from its outputs to the bytes: --patch with an unedited listing of
// every sample and generated file (whole and a range) gives the file back, an edited listing
// gives the edited file, a bad listing is refused with its line and leaves nothing at OUT's
// name; --rebuild writes JSON Lines back; OUT may never be a file that is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/scripted_run.h"
#include "testkit/scenery_generator.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::ReadWholeFile;
using terravex::testkit::WriteWholeFile;
using Outcome = terravex::testkit::ScriptedOutcome;
using Names = std::vector<std::string>;

// Runs the built program in a work folder of its own files: a test puts a scenery file there,
// takes its listing or JSON through Listing, edits that text, and has --patch or --rebuild turn it
// back into bytes to compare with the expected file.
class BackToBytesTest : public terravex::testkit::ScriptedRunTest {
 protected:
  BackToBytesTest() : ScriptedRunTest(TERRAVEX_BINARY) {}

  // The listing of a file as the command line writes it, with these options.
  std::string Listing(const std::string& file, std::vector<std::string> options = {}) {
    // The options come first and the file name last. With -c, the short form of --stdout, the text
    // arrives on the console stream, so no listing file is left in the work folder unless a test
    // writes one.
    options.push_back("-c");
    options.push_back(file);
    Outcome out = RunArguments(options);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot stand
    // in a function that returns one; the same holds in Replaced and LineOf.
    EXPECT_EQ(out.status, 0) << out.errors;
    return out.console;
  }
};

using terravex::testkit::GenerateScenery;

// The text with the first `from` replaced by `to`; the test fails when `from` is not there.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The first match counts, so `from` must hold enough of its line to be found there first: a few
  // bytes alone could match an earlier record. When it is missing the text comes back as it was,
  // with the test already marked as failed.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Lists a file, patches the same file with that listing, and expects the same bytes. The random
// file brings in byte sequences that no writer of valid records would produce, and the SC1 files a
// header in front of the records.
TEST_F(BackToBytesTest, AnUneditedListingGivesTheFileBack) {
  using Kind = terravex::testkit::SceneryFileKind;
  const std::string samples = std::string(TERRAVEX_SOURCE_DIR) + "/samples/";
  const std::pair<std::string, std::string> files[] = {
      {"lake.scn", ReadWholeFile(samples + "lake.scn")},
      {"valley.sc1", ReadWholeFile(samples + "valley.sc1")},
      {"valid.scn", GenerateScenery(Kind::Valid, 200'000, 31)},
      {"random.scn", GenerateScenery(Kind::Random, 60'000, 32)},
      {"made.sc1", GenerateScenery(Kind::Sc1, 40'000, 33)},
  };
  // The whole file, a stretch with both ends given, and a stretch from position 2 to the end of
  // the file. A start such as 40 need not be where a record of the whole listing starts.
  const std::vector<std::string> ranges[] = {{}, {"-s", "40", "-e", "1500"}, {"-s", "2"}};
  for (const auto& [name, bytes] : files) {
    AddScenery(name, bytes);
    for (const std::vector<std::string>& range : ranges) {
      SCOPED_TRACE(name + (range.empty() ? "" : " from " + range[1]));
      WriteWholeFile(work_ / "listing.cod", Listing(name, range));
      Outcome patched = RunArguments({"--patch", name, "listing.cod", "out.bin"});
      ASSERT_EQ(patched.status, 0) << patched.errors;
      // Compared inside EXPECT_TRUE, so that a mismatch does not print up to 200,000 binary bytes
      // as EXPECT_EQ would. The whole file is expected for a range too: the positions its listing
      // does not cover come from the original.
      EXPECT_TRUE(ReadWholeFile(work_ / "out.bin") == bytes);
      EXPECT_EQ(patched.errors, "out.bin: " + std::to_string(bytes.size()) + " bytes from " + name +
                                    ", 0 bytes changed by listing.cod\n");
    }
  }
}

// The JSON of a whole file carries its bytes and needs no original, while that of a range lacks
// the positions around it. So the rebuild without --base must succeed for the first and be refused
// for the second, and with --base both must give the file back.
TEST_F(BackToBytesTest, TheJsonLinesOfAFileOrARangeRebuildIt) {
  using Kind = terravex::testkit::SceneryFileKind;
  const std::string samples = std::string(TERRAVEX_SOURCE_DIR) + "/samples/";
  const std::pair<std::string, std::string> files[] = {
      {"lake.scn", ReadWholeFile(samples + "lake.scn")},
      {"valley.sc1", ReadWholeFile(samples + "valley.sc1")},
      {"valid.scn", GenerateScenery(Kind::Valid, 200'000, 41)},
      {"random.scn", GenerateScenery(Kind::Random, 60'000, 42)},
      {"made.sc1", GenerateScenery(Kind::Sc1, 40'000, 43)},
  };
  const std::vector<std::string> ranges[] = {{}, {"-s", "40", "-e", "1500"}, {"-s", "2"}};
  for (const auto& [name, bytes] : files) {
    AddScenery(name, bytes);
    for (const std::vector<std::string>& range : ranges) {
      SCOPED_TRACE(name + " with " + std::to_string(range.size()) + " options");
      std::vector<std::string> options = range;
      options.push_back("--format=jsonl");
      WriteWholeFile(work_ / "records.jsonl", Listing(name, options));
      // The JSON of the whole file gives it back; that of a range only over a copy of it.
      const Names before = FolderNames();
      Outcome alone = RunArguments({"--rebuild", "records.jsonl", "out.bin"});
      // An empty range stands for no -s and no -e, which is the whole file.
      if (range.empty()) {
        ASSERT_EQ(alone.status, 0) << alone.errors;
        EXPECT_EQ(alone.errors, "out.bin: " + std::to_string(bytes.size()) +
                                    " bytes rebuilt from records.jsonl\n");
        EXPECT_TRUE(ReadWholeFile(work_ / "out.bin") == bytes);
        // Removed so that the --base run below has to write out.bin itself: otherwise the equal
        // file left by this run could pass for its result.
        fs::remove(work_ / "out.bin");
      } else {
        EXPECT_EQ(alone.status, 1);
        EXPECT_TRUE(alone.errors.starts_with("terravex: records.jsonl is the JSON of a range ("))
            << alone.errors;
        // The folder is compared by its names before and after, so a temporary file left behind by
        // the refused run would show up as well.
        EXPECT_EQ(FolderNames(), before);
      }
      // The base supplies the positions outside the range. For the whole file it has nothing to
      // add, and the result must be the same.
      Outcome over = RunArguments({"--rebuild", "--base", name, "records.jsonl", "out.bin"});
      ASSERT_EQ(over.status, 0) << over.errors;
      EXPECT_TRUE(ReadWholeFile(work_ / "out.bin") == bytes);
    }
  }
}

// An SC1 header item's field edited in the JSON is written into its bytes by its encoding, and
// a value its bytes cannot hold is refused with its line, as a record's.
TEST_F(BackToBytesTest, AnSc1HeaderFieldEditedInTheJsonIsWrittenByItsEncoding) {
  const std::string samples = std::string(TERRAVEX_SOURCE_DIR) + "/samples/";
  const std::string bytes = ReadWholeFile(samples + "valley.sc1");
  AddScenery("valley.sc1", bytes);
  const std::string jsonl = Listing("valley.sc1", {"--format=jsonl"});
  // The item's whole fields object is matched, so that the edit lands in the header item and not
  // in another place where the number 2048 may stand, such as the length in the first line.
  const std::string size = R"("fields":{"file_size":2048})";
  const std::string description = R"("fields":{"description":"Synthetic valley)";
  // The pattern stops before the closing quote, so whatever follows the name in the description
  // stays. "Synthetic valley" and "Edited valley..." both have 16 characters, which keeps the
  // description as long as it was.
  WriteWholeFile(work_ / "edited.jsonl",
                 Replaced(Replaced(jsonl, size, R"("fields":{"file_size":4096})"), description,
                          R"("fields":{"description":"Edited valley...)"));
  Outcome edited = RunArguments({"--rebuild", "edited.jsonl", "out.sc1"});
  ASSERT_EQ(edited.status, 0) << edited.errors;
  EXPECT_EQ(edited.errors,
            "out.sc1: 2048 bytes rebuilt from edited.jsonl, 2 header items changed (fields set: "
            "line 2: file_size, line 17: description)\n");
  std::string expected = bytes;
  // 4096 is 0x1000, stored low byte first as 00 10. The count of 2 is needed because the text
  // starts with a zero byte: without it the text would be taken as empty and the two bytes would
  // be cut out of the file.
  expected.replace(0, 2, "\x00\x10", 2);
  // The description starts at offset 42: 2 bytes of file size, 24 of index entries, 2 unread and
  // 14 of the block come before it.
  expected.replace(42, 16, "Edited valley...");
  EXPECT_TRUE(ReadWholeFile(work_ / "out.sc1") == expected);

  // A header item's bytes edited, its words as they were: counted apart from the records, with
  // and without the file it was made from.
  WriteWholeFile(work_ / "bytes.jsonl",
                 Replaced(jsonl, R"("pos":5,"hex":"5","length":2,"bytes":"0000")",
                          R"("pos":5,"hex":"5","length":2,"bytes":"0500")"));
  // The same edited JSON with and without a base: the bytes written must be equal, but the
  // summaries differ. Without a base it says where bytes were edited, with one it names the base
  // and the positions that were rebuilt.
  const std::pair<Names, std::string> rebuilds[] = {
      {{"--rebuild", "bytes.jsonl", "out.sc1"},
       "out.sc1: 2048 bytes rebuilt from bytes.jsonl, 1 header item changed (bytes edited at 5)\n"},
      {{"--rebuild", "--base", "valley.sc1", "bytes.jsonl", "out.sc1"},
       "out.sc1: 2048 bytes of valley.sc1, positions 1 to 2048 rebuilt from bytes.jsonl, 1 "
       "header item changed\n"},
  };
  for (const auto& [arguments, summary] : rebuilds) {
    Outcome rebuilt = RunArguments(arguments);
    EXPECT_EQ(rebuilt.errors, summary);
    // Starts again from the sample, because `expected` still holds the size and description edited
    // above.
    expected = bytes;
    // Position 5 of the JSON counts from 1, so it is index 4 of the string, the low byte of the
    // second index entry.
    expected[4] = '\x05';
    EXPECT_TRUE(ReadWholeFile(work_ / "out.sc1") == expected);
  }

  // The file size is a word of two bytes, which holds at most 65535, so 70000 cannot be written.
  // The edit is refused and not cut down to its low 16 bits.
  WriteWholeFile(work_ / "beyond.jsonl", Replaced(jsonl, size, R"("fields":{"file_size":70000})"));
  Outcome beyond = RunArguments({"--rebuild", "beyond.jsonl", "beyond.sc1"});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.errors,
            "terravex: beyond.jsonl:2: fields.file_size: the value 70000 is beyond what the "
            "field's bytes can hold\n");
  EXPECT_FALSE(fs::exists(work_ / "beyond.sc1"));
}

// The number of the line of `text` that holds `part`.
std::string LineOf(const std::string& text, const std::string& part) {
  // Counts the line ends in front of the match and adds 1, so a match in the first line gives 1.
  // The result is text because it is put into the expected messages.
  std::size_t at = text.find(part);
  EXPECT_NE(at, std::string::npos) << part;
  return std::to_string(
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1);
}

// Each case damages the JSON of one sample in one way and names the exact message. After the
// refusals, two edits that the rebuild does accept show the other side: changed bytes and a
// changed field.
TEST_F(BackToBytesTest, ARebuildOfLessThanTheRecordsHoldIsRefusedAndLeavesNothingAtOut) {
  AddScenery("lake.scn", ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn"));
  const std::string lake = Listing("lake.scn", {"--format=jsonl"});
  // The first `count` lines, with their line ends. Each turn moves `end` just behind the next line
  // end; the text must hold that many lines, since a failed find plus 1 would wrap round to 0 and
  // start over.
  auto first_lines = [&](int count) {
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) end = lake.find('\n', end) + 1;
    return lake.substr(0, end);
  };
  // Six lines without the first five leave the sixth alone, its line end included, so that
  // replacing it with nothing removes the line and does not leave an empty one.
  const std::string sixth = first_lines(6).substr(first_lines(5).size());
  const std::string vor = "\"length\":11,\"bytes\":\"1D50170098AFFC006F9903\"";
  // Looked up in the unedited JSON. The edits that use it change text within a line and add or
  // remove no line, so the number still holds for the edited JSON.
  const std::string vor_line = LineOf(lake, vor);
  const std::string end_line = LineOf(lake, "{\"kind\":\"end\"");
  // A million digits is far more than a message should repeat: the case that uses them expects the
  // first 40 followed by three dots.
  const std::string digits(1'000'000, '9');
  // The message is given at the last line there is: 100 when the first 100 lines are kept, and 1
  // when the opening line stands alone.
  const std::string no_end =
      ": the JSON Lines end without the end object {\"kind\": \"end\", "
      "...}: are they cut short?";
  const std::string field_edits = ": edit `bytes`, or see the field edits";
  const std::pair<std::string, std::string> cases[] = {
      {first_lines(100), "lake.jsonl:100" + no_end},
      {Replaced(lake, sixth, ""),
       "lake.jsonl:6: the object at position 23 leaves positions 21 to 22 out: was a line "
       "deleted?"},
      {first_lines(1), "lake.jsonl:1" + no_end},
      {Replaced(lake, vor, "\"length\":11,\"bytes\":\"1D50170098AFFC006F99\""),
       "lake.jsonl:" + vor_line + ": \"bytes\" holds 10 bytes, its \"length\" says 11"},
      {Replaced(lake, vor, "\"length\":11,\"bytes\":\"\""),
       "lake.jsonl:" + vor_line + ": \"bytes\" holds 0 bytes, its \"length\" says 11"},
      {Replaced(lake, "\"status\":\"done\",\"message\":null",
                "\"status\":\"failed\",\"message\":\"\""),
       "lake.jsonl is the JSON of an interrupted decode (its end object says \"failed\") and "
       "covers positions 1 to 3072 of the 3072 bytes of its file: give --base ORIGINAL to write "
       "it over a copy of that file"},
      {Replaced(lake, "\"frequency\":117.5", "\"frequency\":250"),
       "lake.jsonl:" + vor_line +
           ": fields.frequency: the value 250 is beyond what the field's "
           "bytes can hold"},
      {Replaced(lake, "Freq 0117.5 at", "Freq 0118.5 at"),
       "lake.jsonl:" + vor_line +
           ": text says \"VOR     Freq 0118.5 at 17304.4336 N  "
           "15535.5938 E\", the bytes say \"VOR     Freq 0117.5 at 17304.4336 N  15535.5938 E\"" +
           field_edits},
      {Replaced(lake, "\"length\":3072", "\"length\":1e400"),
       "lake.jsonl:1: \"length\" is 1e400, not a whole number from 0 to 2147483647"},
      {Replaced(lake, "\"length\":3072", "\"length\":" + digits),
       "lake.jsonl:1: \"length\" is " + digits.substr(0, 40) +
           "..., not a whole number from 0 to 2147483647"},
      {lake + lake.substr(lake.rfind("{\"kind\":\"end\"")),
       "lake.jsonl:" + std::to_string(std::stoi(end_line) + 1) + ": a line after the end object"},
  };
  // The file is created before the folder's names are taken. Otherwise the first case would add
  // lake.jsonl to the folder and the comparison would fail for a reason that has nothing to do
  // with OUT.
  WriteWholeFile(work_ / "lake.jsonl", "");
  const Names before = FolderNames();
  for (const auto& [records, message] : cases) {
    SCOPED_TRACE(message);
    WriteWholeFile(work_ / "lake.jsonl", records);
    Outcome refused = RunArguments({"--rebuild", "lake.jsonl", "out.scn"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, "terravex: " + message + "\n");
    EXPECT_EQ(FolderNames(), before);  // no OUT, and no temporary file beside it
  }
  // Bytes edited: the file with them, and the summary says how many records changed.
  WriteWholeFile(work_ / "lake.jsonl",
                 Replaced(lake, vor, "\"length\":11,\"bytes\":\"1D60170098AFFC006F9903\""));
  Outcome edited = RunArguments({"--rebuild", "lake.jsonl", "out.scn"});
  EXPECT_EQ(edited.status, 0);
  // The summary gives the position where the edited record starts, 169 counted from 1, and not
  // that of the byte that differs.
  EXPECT_EQ(edited.errors,
            "out.scn: 3072 bytes rebuilt from lake.jsonl, 1 record changed (bytes edited at "
            "169)\n");
  // The record's type byte 1D is at index 168, so index 169 is its second byte, which the edit
  // turned from 50 to 60.
  EXPECT_EQ(ReadWholeFile(work_ / "out.scn")[169], '\x60');
  // A field edited: its bytes by the field's encoding, and the summary names it.
  WriteWholeFile(work_ / "lake.jsonl",
                 Replaced(lake, "\"frequency\":117.5", "\"frequency\":111.5"));
  Outcome field = RunArguments({"--rebuild", "lake.jsonl", "out.scn"});
  EXPECT_EQ(field.status, 0) << field.errors;
  EXPECT_EQ(field.errors,
            "out.scn: 3072 bytes rebuilt from lake.jsonl, 1 record changed (fields "
            "set: line " +
                vor_line + ": frequency)\n");
  std::string expected = ReadWholeFile(work_ / "lake.scn");
  // The record opens with 1D 50 17 for 117.5. For 111.5 the bytes after the type are 50 11, so a
  // single byte of the file differs: the record's third, at index 170.
  expected[170] = '\x11';
  EXPECT_TRUE(ReadWholeFile(work_ / "out.scn") == expected);
}

TEST_F(BackToBytesTest, EditedBytesPatchTheCopyInAnyLetterCaseAndWithLfLineEnds) {
  const std::string lake = ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn");
  AddScenery("lake.scn", lake);
  // The runway at 64 and the first of the two points of the line at 97.
  std::string listing = Listing("lake.scn");
  // Two digit pairs are rewritten but one value changes: be is still BE, while 80 becomes 7f. With
  // the point's DD turned to 00 below, that makes the 2 changed bytes of the summary, which counts
  // bytes that differ and not digits that were retyped.
  listing = Replaced(listing, "     64  $40     | 03 BE 80", "     64  $40     | 03 be 7f");
  listing = Replaced(listing, "     97  $61     | 40 DD", "     97  $61     | 40 00");
  std::string expected = lake;
  // The listing counts positions from 1 and the string from 0, hence the - 1. The record at 64 has
  // its second byte at 65 and its third at 66; the point at 97 has its second at 98.
  expected[65 - 1] = static_cast<char>(0xBE);  // the same byte in lower case: unchanged
  expected[66 - 1] = static_cast<char>(0x7F);
  expected[98 - 1] = '\0';
  std::string lf_only;
  for (char c : listing) {
    if (c != '\r') lf_only += c;
  }
  // The same edits must give the same file whether the lines end in CR LF, as the program writes
  // them, or in LF alone.
  for (const std::string& edited : {listing, lf_only}) {
    WriteWholeFile(work_ / "edited.cod", edited);
    Outcome patched = RunArguments({"--patch", "lake.scn", "edited.cod", "patched.scn"});
    ASSERT_EQ(patched.status, 0) << patched.errors;
    EXPECT_TRUE(ReadWholeFile(work_ / "patched.scn") == expected);
    EXPECT_EQ(patched.errors,
              "patched.scn: 3072 bytes from lake.scn, 2 bytes changed by "
              "edited.cod\n");
  }
  // And to standard output.
  Outcome to_stdout = RunArguments({"-q", "--patch", "lake.scn", "edited.cod", "-"});
  // The bytes go to standard output and the summary to the error stream, so the two do not mix;
  // with -q the summary is left out altogether.
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_TRUE(to_stdout.console == expected);
  EXPECT_EQ(to_stdout.errors, "");
}

TEST_F(BackToBytesTest, AListingAsEditorsSaveItPatchesTheEditedByte) {
  const std::string lake = ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn");
  AddScenery("lake.scn", lake);
  const std::string listing = Listing("lake.scn");
  std::string expected = lake;
  expected[3 - 1] = '\xCD';  // the edit: line 10, "| 9A 02 CC" to "| 9A 02 CD"
  const std::string edit = "10s/| 9A 02 CC/| 9A 02 CD/";
  struct Save {
    std::string name;
    std::string editor;   // the program it needs
    std::string command;  // run in the work folder on edited.cod
  };
  // The listing's last line is a bare position prefix without a line end, so an editor that closes
  // its last line already changes the text. These saves vary line ends, trailing blanks and what
  // follows that last line, and make the same one-byte edit, so they all have to give the same
  // file.
  const Save saves[] = {
      {"vim, which adds a final line end", "vim",
       "vim -es -u NONE -i NONE -c '" + edit + "' -c wq edited.cod"},
      {"ed, which adds a final line end", "ed",
       "printf '" + edit + "\\nw\\nq\\n' | ed -s edited.cod"},
      {"sed -i", "sed", "sed -i '" + edit + "' edited.cod"},
      {"converted to LF line ends", "sed", "sed -i -e 's/\\r$//' -e '" + edit + "' edited.cod"},
      {"LF and CR LF mixed", "sed", "sed -i -e '1,40s/\\r$//' -e '" + edit + "' edited.cod"},
      {"trailing blanks removed", "sed",
       "sed -i -e 's/[ ]*\\r$/\\r/' -e 's/[ ]*$//' -e '" + edit + "' edited.cod"},
      {"trailing blanks added", "sed", "sed -i -e 's/\\r$/  \\r/' -e '" + edit + "' edited.cod"},
      {"a final line end added", "sed",
       "sed -i '" + edit + "' edited.cod && printf '\\r\\n' >> edited.cod"},
      {"converted to LF and back, the last line ending in a bare CR", "sed",
       "sed -i -e 's/\\r$//' -e '" + edit + "' edited.cod && sed -i 's/$/\\r/' edited.cod"},
      {"a last line of blanks only added", "sed",
       "sed -i '" + edit + "' edited.cod && printf '\\r\\n   ' >> edited.cod"},
      {"a last line of a CR only added", "sed",
       "sed -i '" + edit + "' edited.cod && printf '\\r\\n\\r' >> edited.cod"},
  };
  for (const Save& save : saves) {
    SCOPED_TRACE(save.name);
    // The shell looks the editor up on the PATH; a status other than 0 means that it is not there.
    // The save is then passed over by hand, since GTEST_SKIP would end the test and leave the
    // remaining saves untried.
    if (std::system(("command -v " + save.editor + " >/dev/null 2>&1").c_str()) != 0) {
      std::cout << "[  SKIPPED ] " << save.name << ": no " << save.editor << " on PATH\n";
      continue;
    }
    // Written anew for each save, so that one editor's changes do not reach the next.
    WriteWholeFile(work_ / "edited.cod", listing);
    std::string command = "cd '" + work_.string() + "' && " + save.command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Shows here that a command ran but changed nothing, before the patch is judged by a listing
    // nobody edited.
    ASSERT_NE(ReadWholeFile(work_ / "edited.cod"), listing);
    Outcome patched = RunArguments({"--patch", "lake.scn", "edited.cod", "patched.scn"});
    ASSERT_EQ(patched.status, 0) << patched.errors;
    EXPECT_TRUE(ReadWholeFile(work_ / "patched.scn") == expected);
    EXPECT_EQ(patched.errors,
              "patched.scn: 3072 bytes from lake.scn, 1 byte changed by "
              "edited.cod\n");
  }
  // A stretch's listing, its trailing blanks removed and a final line end added, is one too.
  std::string stretch = Listing("lake.scn", {"-s", "100", "-e", "200"});
  std::string trimmed;
  // Cuts the text at its CR LF ends and joins it again with LF. The last line has no end: find
  // then gives npos, min turns that into the text's size, and `at` lands beyond the size, which
  // ends the loop.
  for (std::size_t at = 0; at < stretch.size();) {
    std::size_t end = std::min(stretch.find("\r\n", at), stretch.size());
    std::string line = stretch.substr(at, end - at);
    // On a line of blanks, or an empty one, find_last_not_of gives npos, and npos + 1 is 0, so the
    // whole line is erased as it should be.
    line.erase(line.find_last_not_of(' ') + 1);
    trimmed += line + "\n";
    at = end + 2;
  }
  WriteWholeFile(work_ / "edited.cod", trimmed);
  Outcome patched = RunArguments({"--patch", "lake.scn", "edited.cod", "patched.scn"});
  ASSERT_EQ(patched.status, 0) << patched.errors;
  // Nothing was edited, so the patched file must equal the original, with the positions outside
  // 100 to 200 taken from it.
  EXPECT_TRUE(ReadWholeFile(work_ / "patched.scn") == lake);
}

TEST_F(BackToBytesTest, AStartTheHeaderShowsRoundedIsReadFromTheFirstRecordLine) {
  // The header shows 12,345,679 in seven digits, "1.234568E+07"; the record line has it exactly.
  constexpr std::size_t kStart = 12'345'679;
  // Zero bytes, a little longer than the start, so that the stretch listed below lies inside the
  // file.
  const std::string big(kStart + 20, '\0');
  AddScenery("big.scn", big);
  std::string listing = Listing("big.scn", {"-s", std::to_string(kStart), "-e", "12345690"});
  // Makes sure that the header does round this start; if it showed the number exactly, the rest of
  // the test would prove nothing about the record line.
  ASSERT_NE(listing.find("Starting @  1.234568E+07"), std::string::npos);
  // The % marks a number wider than its seven places. The edit sets the second byte listed, which
  // is at position 12,345,680 and so at index 12,345,679, the value of kStart.
  listing = Replaced(listing, "%12,345,679  $BC614F | 00 00", "%12,345,679  $BC614F | 00 07");
  WriteWholeFile(work_ / "big.cod", listing);
  Outcome patched = RunArguments({"--patch", "big.scn", "big.cod", "patched.scn"});
  ASSERT_EQ(patched.status, 0) << patched.errors;
  std::string expected = big;
  expected[kStart] = '\x07';  // the record's second byte
  EXPECT_TRUE(ReadWholeFile(work_ / "patched.scn") == expected);
  // A first record line that is not at the start the header shows is refused.
  WriteWholeFile(work_ / "big.cod",
                 Replaced(listing, "%12,345,679  $BC614F", "%12,345,779  $BC61B3"));
  // The line was moved by 100 in both its forms, 12,345,779 and $BC61B3, so they still agree with
  // each other. Rounded to seven digits it would read 1.234578E+07, which does not match the
  // header's 1.234568E+07.
  Outcome refused = RunArguments({"--patch", "big.scn", "big.cod", "patched.scn"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "terravex: big.cod:10: the first record's position, 12345779, is "
            "not the start 1.234568E+07 of line 2\n");
}

TEST_F(BackToBytesTest, AnEditFarIntoALongListingPatchesItsByte) {
  // The listing of 200,000 bytes is megabytes long: the decode hands it over in many blocks.
  const std::string valid = GenerateScenery(terravex::testkit::SceneryFileKind::Valid, 200'000, 44);
  AddScenery("valid.scn", valid);
  std::string listing = Listing("valid.scn");
  // The last line that opens with a position prefix ("###,### \      \ | ") and a point.
  constexpr std::size_t kSecondByteColumn = 22;
  // Searches backwards from the end, so that the line found lies deep in the listing. `line` is
  // the start of the line last looked at, or the end of the text at first.
  std::size_t line = listing.size();
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (;;) {
    // The character at line - 1 is the line end of the line before, so the search starts at line -
    // 2 to pass over it and finds the one that comes earlier. One past that is where the previous
    // line starts.
    line = listing.rfind('\n', line - 2) + 1;
    // Also ends the loop: when no line fits, the search nears the front of the text and this stops
    // it.
    ASSERT_GT(line, 1000u) << "no line with a prefix and a byte";
    // The prefix takes columns 0 to 16, the bar and the type byte 17 to 21, and the second byte 22
    // and 23. Both characters must be hexadecimal digits, so a line that shows something else
    // there is passed over.
    const std::string_view text = std::string_view(listing).substr(line, 24);
    // A point (type 40) whose second byte, a coordinate's, is edited: its record stays as long.
    if (text.size() == 24 && text.substr(17, 5) == "| 40 " && hex(text[22]) && hex(text[23])) {
      break;
    }
  }
  // The position fills the first seven columns, with a comma between thousands. The comma is
  // erased because stoul would stop at it and read 123,456 as 123; leading blanks it skips by
  // itself.
  std::string position_text = listing.substr(line, 7);
  std::erase(position_text, ',');
  const std::size_t position = std::stoul(position_text);
  // These two keep the test true to its aim: the listing must be over 1,048,576 characters long
  // and the edited line must lie in its second half.
  ASSERT_GT(listing.size(), 1u << 20);
  ASSERT_GT(line, listing.size() / 2);
  char before = valid[position];  // the second byte, at position + 1
  // Exclusive or with a value other than 0 changes the byte whatever it was, so the edit cannot
  // turn out to be none.
  char after = static_cast<char>(before ^ 0x5A);
  const char* digits = "0123456789ABCDEF";
  // Writes the high digit and then the low one, over the two already there, so the columns stay in
  // place. The cast to unsigned char keeps a byte of 0x80 or more from being shifted as a negative
  // number.
  listing[line + kSecondByteColumn] = digits[(static_cast<unsigned char>(after) >> 4) & 0xF];
  listing[line + kSecondByteColumn + 1] = digits[static_cast<unsigned char>(after) & 0xF];
  WriteWholeFile(work_ / "edited.cod", listing);
  Outcome patched = RunArguments({"--patch", "valid.scn", "edited.cod", "patched.scn"});
  ASSERT_EQ(patched.status, 0) << patched.errors;
  std::string expected = valid;
  expected[position] = after;
  EXPECT_TRUE(ReadWholeFile(work_ / "patched.scn") == expected);
}

// The listing with its code page 437 solid blocks (byte 219) written in UTF-8, as iconv would.
std::string Utf8(const std::string& listing) {
  // Just this one byte is turned into its three UTF-8 bytes, and the others are copied as they
  // are. That is enough to make the text differ from a listing in code page 437.
  std::string text;
  for (char c : listing) {
    if (c == '\xDB') {
      text += "\xE2\x96\x88";
    } else {
      text += c;
    }
  }
  return text;
}

// The text with its line `number` (from 1) written `times` times: 0 deletes it.
std::string WithLine(const std::string& text, int number, int times) {
  std::size_t start = 0;
  // Steps over one line end for each line before the wanted one. The wanted line must exist and
  // end in a line end, as a failed find plus 1 would give 0.
  for (int i = 1; i < number; ++i) start = text.find('\n', start) + 1;
  std::size_t end = text.find('\n', start) + 1;
  std::string line = text.substr(start, end - start);
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += line;
  // The line is taken with its line end, so 0 times leaves no empty line behind and 2 times gives
  // two whole lines. After a deletion the following line has the deleted one's number.
  return text.substr(0, start) + repeated + text.substr(end);
}

// Standard input is refused as an input by name, with what to do instead, and nothing is written.
TEST_F(BackToBytesTest, StandardInputAsAnInputIsRefusedSayingWhatToDo) {
  AddScenery("lake.scn", ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn"));
  // The dash stands where each of the three modes reads a file: the records, the listing, and the
  // scenery file to be edited. As OUT a dash is allowed, which the patch test above uses.
  const std::vector<std::vector<std::string>> runs = {
      {"--rebuild", "-", "out.scn"},
      {"--patch", "lake.scn", "-", "out.scn"},
      {"--set=1:colour=7", "-", "out.scn"},
  };
  for (const auto& arguments : runs) {
    SCOPED_TRACE(arguments.front());
    Outcome refused = RunArguments(arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors,
              "terravex: -: --rebuild, --patch and --set read named files, not standard input: "
              "save it to a file first\n");
    EXPECT_FALSE(fs::exists(work_ / "out.scn"));
  }
}

TEST_F(BackToBytesTest, ABadListingIsRefusedWithItsLineAndLeavesNothingAtOut) {
  AddScenery("lake.scn", ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn"));
  // A file of one byte 12, a line record of two: its second byte is read past the end as 0.
  AddScenery("short.scn", "\x12");
  const std::string lake = Listing("lake.scn");
  // Six bytes of the runway's record with the blank after them. The prefix takes 19 columns and
  // the bytes 6 × 3 = 18, so a byte put behind them starts at column 38, as the message for the
  // added byte says.
  const std::string runway = "     64  $40     | 03 BE 80 03 31 D2 ";
  struct Case {
    std::string name;
    std::string scenery;
    // The full text of the edited listing, made from the sample's by one change, so that a refusal
    // can be traced to that change.
    std::string listing;
    // What follows the program's name on the error stream, without the line end; the loop adds
    // both.
    std::string message;
  };
  const Case cases[] = {
      {"a cut line", "lake.scn", lake.substr(0, lake.find(runway) + 24),
       "edited.cod:19: the listing ends inside a record; is the line cut short?"},
      {"odd hex", "lake.scn", Replaced(lake, runway, "     64  $40     | 03 B  80 03 31 D2 "),
       "edited.cod:19: column 23: 'B ' is not two hexadecimal digits"},
      {"a byte that is no hex", "lake.scn", Replaced(lake, runway, "     64  $40     | 03 BG"),
       "edited.cod:19: column 23: 'BG' is not two hexadecimal digits"},
      {"a byte added: it would run into the next record", "lake.scn",
       Replaced(lake, runway, runway + "07"),
       "edited.cod:19: column 38: a byte added after the record's bytes would run into the next "
       "record's position"},
      {"a byte changed past the end of the file", "short.scn",
       Replaced(Listing("short.scn"), "| 12 00 ", "| 12 05 "),
       "edited.cod:10: column 23: the byte at position 2 lies past the end of the file to patch "
       "(1 bytes)"},
      {"a description edited", "lake.scn", Replaced(lake, "Runway 27", "Runway 28"),
       "edited.cod:19: column 72: the description of the record at position 64 was edited; only "
       "the two hexadecimal digits of a byte change the file"},
      {"a sub-type edited, so that the record's bytes are listed no more", "lake.scn",
       Replaced(lake, "      1  $1      | 9A 02", "      1  $1      | 9A 03"),
       "edited.cod: the byte edited at position 2 changes how the bytes after it are read: "
       "where this listing shows the byte at 1, the patched file's listing would show the byte "
       "at 7; only edits that keep each record's type and length can be patched (edit its JSON "
       "Lines and use --rebuild)"},
      {"a type edited, so that the record runs into the next", "lake.scn",
       Replaced(lake, "    107  $6B     | 1F E6 33", "    107  $6B     | 10 E6 33"),
       "edited.cod: the byte edited at position 107 changes how the bytes after it are read: "
       "where this listing shows the record at 110, the patched file's listing would show the "
       "record at 112; only edits that keep each record's type and length can be patched (edit "
       "its JSON Lines and use --rebuild)"},
      {"another length in the header: a listing of another file", "lake.scn",
       Replaced(lake, "Length of File  3072", "Length of File  3073"),
       "edited.cod:1: the listing is of lake, a file of 3073 bytes; lake.scn has 3072: is it "
       "the listing of another file?"},
      {"code page 437 turned to UTF-8", "lake.scn", Utf8(lake),
       "edited.cod:4: column 1: the listing's text was re-encoded: its code page 437 bytes (such "
       "as the solid blocks of byte 219) are UTF-8 here; edit it as code page 437 (vim "
       "++enc=cp437) or turn it back with iconv -f UTF-8 -t CP437"},
      {"a line deleted", "lake.scn", WithLine(lake, 12, 0),
       "edited.cod:12: column 6: this line is not the line of the record at position 14 that "
       "the listing of the file to patch has here: was a line deleted or added?"},
      {"the first record's line deleted", "lake.scn", WithLine(lake, 10, 0),
       "edited.cod:10: column 7: this line is not the line of the record at position 1 that "
       "the listing of the file to patch has here: was a line deleted or added?"},
      {"a record's second line deleted", "lake.scn", WithLine(lake, 17, 0),
       "edited.cod:17: column 6: this line is not the line of the record at position 26 that "
       "the listing of the file to patch has here: was a line deleted or added?"},
      {"a record's wrapped byte line deleted", "lake.scn", WithLine(lake, 23, 0),
       "edited.cod:23: column 1: this line is not the line of the record at position 82 that "
       "the listing of the file to patch has here: was a line deleted or added?"},
      {"a description line deleted", "lake.scn", WithLine(lake, 211, 0),
       "edited.cod:211: column 64: this line is not the line of the record at position 1188 "
       "that the listing of the file to patch has here: was a line deleted or added?"},
      {"a line whose prefix the next line repeats deleted", "lake.scn", WithLine(lake, 246, 0),
       "edited.cod:246: column 20: this line is not the line of the record at position 1386 "
       "that the listing of the file to patch has here: was a line deleted or added?"},
      {"the last line, a bare prefix, deleted", "lake.scn", lake.substr(0, lake.rfind('\n') + 1),
       "edited.cod:545: the listing ends before the line of the record at position 3073 that "
       "the listing of the file to patch has here: was a line deleted, or the listing cut "
       "short?"},
      {"a line of the opening deleted", "lake.scn", WithLine(lake, 5, 0),
       "edited.cod:7: column 1: this line is not the line of the listing's opening that the "
       "listing of the file to patch has here: was a line deleted or added?"},
      {"two blank lines after the end", "lake.scn", lake + "\r\n\r\n\r\n",
       "edited.cod:547: the listing goes on past the end of the listing of the file to patch"},
      {"a line added", "lake.scn", WithLine(lake, 12, 2),
       "edited.cod:13: column 6: this line is not the line of the record at position 20 that "
       "the listing of the file to patch has here: was a line deleted or added?"},
      {"a length of 1e300", "lake.scn", Replaced(lake, "File  3072", "File  1e300"),
       "edited.cod:1: column 73: the length 1e300 is not a whole number of bytes from 0 to "
       "2147483647"},
      {"a length of nan", "lake.scn", Replaced(lake, "File  3072", "File  nan"),
       "edited.cod:1: column 73: the length nan is not a whole number of bytes from 0 to "
       "2147483647"},
      {"a length of -inf", "lake.scn", Replaced(lake, "File  3072", "File  -inf"),
       "edited.cod:1: column 73: the length -inf is not a whole number of bytes from 0 to "
       "2147483647"},
      {"a start of the last position", "lake.scn", Replaced(lake, "@  1 ", "@ 2147483647 "),
       "edited.cod:2: column 12: the start 2147483647 lies past the end of lake.scn (3072 "
       "bytes)"},
      {"a start of 1e300", "lake.scn", Replaced(lake, "@  1 ", "@  1e300 "),
       "edited.cod:2: column 13: the start 1e300 is not a position from 1 to 2147483647"},
      {"a start of nan", "lake.scn", Replaced(lake, "@  1 ", "@  nan "),
       "edited.cod:2: column 13: the start nan is not a position from 1 to 2147483647"},
      {"a missing header", "lake.scn", lake.substr(lake.find('\n') + 1),
       "edited.cod:1: no listing header (\"... Decode for NAME ... Length of File N\")"},
  };
  // Present before the names are taken, so that writing the cases' listings over it leaves the
  // folder's names unchanged.
  WriteWholeFile(work_ / "edited.cod", "");
  const Names before = FolderNames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(work_ / "edited.cod", c.listing);
    Outcome refused = RunArguments({"--patch", c.scenery, "edited.cod", "out.scn"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, "terravex: " + c.message + "\n");
    EXPECT_EQ(FolderNames(), before);  // no OUT, and no temporary file beside it
  }
}

// Two rules about OUT: a name that leads to one of the run's inputs is refused before anything is
// written to it, and a file that stands at OUT is replaced by a finished result and not by a
// failed run.
TEST_F(BackToBytesTest, OutIsNeverAFileThatIsReadAndReplacesOnlyWhenComplete) {
  const std::string lake = ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn");
  AddScenery("lake.scn", lake);
  WriteWholeFile(work_ / "lake.cod", Listing("lake.scn"));
  AddScenery("three.scn", "\x12\x34\x56");
  const std::string records = Listing("three.scn", {"--format=jsonl"});
  // The JSON in lake.jsonl is that of the three bytes of three.scn, which is why the last rebuild
  // gives 3 bytes and not the sample.
  WriteWholeFile(work_ / "lake.jsonl", records);
  // OUT is compared by the file it leads to and not by its spelling: ./lake.scn is refused as
  // lake.scn, and the message gives both names.
  const std::pair<std::vector<std::string>, std::string> refusals[] = {
      {{"--patch", "lake.scn", "lake.cod", "lake.cod"},
       "terravex: Cannot create lake.cod: it leads to lake.cod, which is read\n"},
      {{"--patch", "lake.scn", "lake.cod", "./lake.scn"},
       "terravex: Cannot create ./lake.scn: it leads to lake.scn, which is read\n"},
      {{"--rebuild", "lake.jsonl", "lake.jsonl"},
       "terravex: Cannot create lake.jsonl: it leads to lake.jsonl, which is read\n"},
  };
  for (const auto& [arguments, message] : refusals) {
    Outcome refused = RunArguments(arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, message);
  }
  // A refused run must not have emptied or rewritten the input it was pointed at.
  EXPECT_TRUE(ReadWholeFile(work_ / "lake.jsonl") == records);

  // An OUT that holds something keeps it when the rebuild fails, and gets the bytes when not.
  WriteWholeFile(work_ / "out.bin", "kept");
  WriteWholeFile(work_ / "bad.jsonl", Replaced(records, "\"bytes\":\"1234\"", "\"bytes\":\"123\""));
  Outcome failed = RunArguments({"--rebuild", "bad.jsonl", "out.bin"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.errors,
            "terravex: bad.jsonl:2: \"bytes\" has an odd number of hexadecimal "
            "digits\n");
  EXPECT_EQ(ReadWholeFile(work_ / "out.bin"), "kept");
  Outcome rebuilt = RunArguments({"--rebuild", "lake.jsonl", "out.bin"});
  EXPECT_EQ(rebuilt.status, 0) << rebuilt.errors;
  // The file that outlived the failed run is now replaced as a whole: four characters of "kept"
  // give way to three bytes, with nothing of the old text behind them.
  EXPECT_EQ(ReadWholeFile(work_ / "out.bin"), "\x12\x34\x56");
  EXPECT_EQ(rebuilt.errors, "out.bin: 3 bytes rebuilt from lake.jsonl\n");
}

TEST_F(BackToBytesTest, UsageErrors) {
  const std::string hint = "Try 'terravex --help' for more information.\n";
  // The names stand for no files in the work folder, so these errors have to come from the
  // arguments alone. In the run with --patch and --base, the option takes a as its value and
  // leaves b, c and d: the count is right, and it is the option itself that is refused.
  const std::pair<std::vector<std::string>, std::string> errors[] = {
      {{"--rebuild", "a.jsonl"}, "terravex: --rebuild takes RECORDS.jsonl and OUT, not 1 FILE\n"},
      {{"--patch", "a.scn", "a.cod"},
       "terravex: --patch takes ORIGINAL, LISTING.cod and OUT, not 2 FILEs\n"},
      {{"--rebuild", "--patch", "a", "b", "c"},
       "terravex: --rebuild cannot be used with --patch\n"},
      {{"--rebuild", "-s", "5", "a", "b"},
       "terravex: --rebuild cannot be used with --start: it writes the bytes back, not a "
       "listing\n"},
      {{"--patch", "-c", "a", "b", "c"},
       "terravex: --patch cannot be used with --stdout: it writes the bytes back, not a listing\n"},
      {{"--patch", "--base", "a", "b", "c", "d"},
       "terravex: --patch cannot be used with --base: it writes the bytes back, not a listing\n"},
      {{"--rebuild", "--base=", "a", "b"}, "terravex: empty name for --base\n"},
  };
  for (const auto& [arguments, error] : errors) {
    Outcome out = RunArguments(arguments);
    // A wrong command line ends with status 2, apart from the 1 that the tests above expect when
    // the arguments are well formed but a file is refused.
    EXPECT_EQ(out.status, 2) << error;
    EXPECT_EQ(out.errors, error + hint);
  }
}

}  // namespace
