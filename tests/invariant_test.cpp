// The code's stated invariants: a read of a record's bytes stays within their room, and breaking
// it stops a checked build (sanitizers, fuzzing, debug) with the broken condition.
#include "text/invariant.h"

#include <gtest/gtest.h>

#include <string>

#include "records/record_framing.h"
#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;

TEST(Invariants, ARecordReadFillsItsRoomAndNoMore) {
  constexpr int kRoom = DecodeContext::kRecordBytes;
  std::string bytes(kRoom + 10, '\x04');
  bytes[kRoom - 1] = '\x2A';  // the last byte that fits
  DecodeFixture fixture(bytes);
  ReadRecordTail(fixture.ctx, kRoom);
  EXPECT_EQ(fixture.ctx.byte(kRoom), 0x2A);

  if (!TERRAVEX_INVARIANTS_CHECKED) {
    GTEST_SKIP() << "invariants are checked in the sanitizer, fuzzing and debug builds";
  }
  EXPECT_DEATH(ReadRecordTail(fixture.ctx, kRoom + 1),
               "broken invariant: n <= DecodeContext::kRecordBytes");
}

}  // namespace
}  // namespace terravex
