// The small hand-made files of the comparison's tests: a few records of known types, one per
// line, and the files made of them that differ by one kind of change each.
#pragma once

#include <string>
#include <vector>

#include "support/listing_text.h"

namespace terravex::testkit {

inline const std::string kRunway = HexBytes("03 BE 80 03 31 D2");
inline const std::string kTag = HexBytes("0F C0 A5 B9 2E BA");
inline const std::string kRange = HexBytes("A0 02 23 FC FF 0A");
inline const std::string kVor = HexBytes("1D 50 17 00 98 AF FC 00 6F 99 03");
inline const std::string kTen = HexBytes("10 B8 3F 26 97");
inline const std::string kThreeB = HexBytes("3B 88 E3 9E AF");
inline const std::string kBase = kRunway + kTag + kRange + kVor + kTen + kThreeB;
// The VOR with its last byte changed, which moves its north.
inline const std::string kVorMoved = HexBytes("1D 50 17 00 98 AF FC 00 6F 99 04");

// A file that differs from kBase by one kind of change.
struct EditedBase {
  std::string name;  // a file name that says the change
  std::string bytes;
};

inline std::vector<EditedBase> EditsOfBase() {
  return {
      {"inserted.scn",
       kRunway + kTag + kRange + HexBytes("0F 11 22 33 44 55") + kVor + kTen + kThreeB},
      {"removed.scn", kRunway + kTag + kRange + kTen + kThreeB},
      {"field-changed.scn", kRunway + kTag + kRange + kVorMoved + kTen + kThreeB},
      {"moved.scn", kRunway + kVor + kTen + kTag + kRange + kThreeB},
      {"type-changed.scn", kRunway + kTag + kRange + kVor + HexBytes("3B B8 3F 26 97") + kThreeB},
      {"unknown-byte.scn", kRunway + HexBytes("78") + kTag + kRange + kVor + kTen + kThreeB},
      {"range-changed.scn", kRunway + kTag + HexBytes("A0 02 23 FC FF 0B") + kVor + kTen + kThreeB},
  };
}

}  // namespace terravex::testkit
