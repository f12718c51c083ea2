// The description a map's title and a field sink take from a record's listing text: the text
// without the stretches of bytes and prefixes the record line cut out, each line without its
// blanks and its "| ", the lines that keep text joined by "\n".
#include "records/record_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terravex {
namespace {

TEST(DescriptionText, LeavesOutTheCutStretchesAndJoinsTheLines) {
  struct Case {
    std::string listed;
    std::vector<TextCut> cuts;
    std::string description;
  };
  const Case cases[] = {
      // A record of the standard line.
      {"24 01 | ............. Point @ 17000 N 16500 E ....",
       {{0, 6}},
       "............. Point @ 17000 N 16500 E ...."},
      // After an unrecognised record: the line end of the line start comes first.
      {"\r\n1D 02 03 | VOR     Freq 0113.5 at 1.0000 N",
       {{2, 11}},
       "VOR     Freq 0113.5 at 1.0000 N"},
      // No "| " (records 40 and 41): the description starts after the blanks.
      {"40 01 02 03 04            17001.0000N 16504.0000E", {{0, 15}}, "17001.0000N 16504.0000E"},
      // Over several lines, the first of them empty after its "| ".
      {"2A 00 | \r\n       Line,  Dot 5 \r\n      1.0000N\r\n      2.0000N",
       {{0, 6}},
       "Line,  Dot 5\n1.0000N\n2.0000N"},
      // A record that shows only some of its bytes: what follows them is its description, not
      // more bytes.
      {"49 01 02 | Tag 49 part", {{0, 9}}, "Tag 49 part"},
      // Bytes written after a text, and a position prefix inside the record's text.
      {"Name 0E 41 42\r\n   1,234  $4D2  | more", {{5, 13}, {15, 29}}, "Name\nmore"},
      // A record that wrote nothing (a beacon passed over).
      {"", {}, ""},
      // Only the first "|" of a line opens it; a line of blanks and a bar alone keep nothing;
      // inner blanks stay, and so do tabs and other control bytes that end no line.
      {"  |  | x  y   \r\n      |      \r\n\t a\x1B b \n\n\rlast", {}, "| x  y\n\t a\x1B b\nlast"},
      // Long runs of blanks on either side of a text, across a cut that falls inside them.
      {std::string(37, ' ') + "| text" + std::string(21, ' ') + "AB" + std::string(19, ' ') + "end",
       {{64, 66}},
       "text" + std::string(40, ' ') + "end"},
      // A cut ending inside the line's opening blanks, and a text ending with its stretch.
      {"0E 41" + std::string(9, ' ') + "| ab\r\nc", {{0, 6}}, "ab\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    std::string out;
    EXPECT_EQ(DescriptionText(c.listed, c.cuts, out), c.description);
  }
}

TEST(RecordText, LeavesOutEveryCutHoweverManyTheRecordMakes) {
  // A record that writes its bytes a dozen times, each run of them cut from its description.
  std::string listed;
  std::string description;
  RecordText text;
  text.Start();
  for (int k = 0; k < 12; ++k) {
    std::size_t from = listed.size();
    listed += "0E 41 ";
    text.Cut(from, listed.size());
    listed += std::string(1, static_cast<char>('a' + k));
    description += static_cast<char>('a' + k);
  }
  text.Keep(listed);
  EXPECT_EQ(text.Description(), description);

  // The next record starts without the cuts of the one before.
  text.Start();
  text.Keep("0E 41 x");
  EXPECT_EQ(text.Description(), "0E 41 x");
}

}  // namespace
}  // namespace terravex
