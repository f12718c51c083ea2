// The description of a record as the map's titles take it from the listing text the record
// wrote: its line start and bytes passed over, each line without its blanks and "| ".
#include "records/geometry_sink.h"

#include <gtest/gtest.h>

#include <string>

namespace terravex {
namespace {

TEST(ListedDescription, TakesTheLinesAfterTheRecordsBytes) {
  struct Case {
    const char* listed;
    int length;
    const char* description;
  };
  const std::string kPad(20, ' ');
  for (const Case& c : {
           // A record of the standard line.
           Case{"24 01 | ............. Point @ 17000 N 16500 E ....", 2,
                "............. Point @ 17000 N 16500 E ...."},
           // After an unrecognised record: the line end of the line start comes first.
           Case{"\r\n1D 02 03 | VOR     Freq 0113.5 at 1.0000 N", 3,
                "VOR     Freq 0113.5 at 1.0000 N"},
           // No "| " (records 40 and 41): the description starts after the blanks.
           Case{"40 01 02 03 04            17001.0000N 16504.0000E", 5,
                "17001.0000N 16504.0000E"},
           // Over several lines, the first of them empty after its "| ".
           Case{"2A 00 | \r\n       Line,  Dot 5 \r\n      1.0000N\r\n      2.0000N", 2,
                "Line,  Dot 5\n1.0000N\n2.0000N"},
           // Each of its lines with a "| " of its own, and the empty line a record leaves.
           Case{"4F 01 02 \r\n     | ILS P =  84 \r\n     | Approach =  270 \r\n", 3,
                "ILS P =  84\nApproach =  270"},
           // A record that wrote nothing (a beacon passed over).
           Case{"", 11, ""},
       }) {
    SCOPED_TRACE(c.listed);
    std::string out;
    EXPECT_EQ(ListedDescription(c.listed, c.length, out), c.description);
  }
}

}  // namespace
}  // namespace terravex
