// Table tests of records in the standard layout: one record at position 1, right after the
// run's opening prefix, with its bytes, "| " at the default column 62 and its description, then
// the prefix of the next record.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/listing_text.h"
#include "testkit/decode_fixture.h"

namespace terravex::testkit {

struct StandardCase {
  std::string hex;          // the record, as in the file and in the listing
  std::string description;  // written after "| "
  std::string next_prefix;
};

inline void ExpectStandardLines(const std::vector<StandardCase>& cases) {
  const std::string prefix_of_1 = "      1  $1      | ";
  for (const StandardCase& c : cases) {
    SCOPED_TRACE(c.hex);
    // A trailing byte shows that the record is not read beyond its length.
    DecodeFixture fixture(HexBytes(c.hex) + '\x77');
    std::string expected =
        PadTo(prefix_of_1 + c.hex, 62) + "| " + c.description + "\n" + c.next_prefix;
    EXPECT_EQ(fixture.Walk(1, 1), expected);
  }
}

}  // namespace terravex::testkit
