// The round trip of declared fields: each stored field of each record a decode of the scenery
// reports, encoded into bytes that differ from the record's, gives its bytes back, or bytes that
// read as the same value where several patterns do. The tests and the fuzzer check it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/decode_context.h"

namespace terravex::testkit {

// What breaks the round trip for the records of the scenery (after its SC1 header when
// `sc1_header`); empty when every field encodes back.
std::vector<std::string> FieldRoundTripFaults(std::string_view scenery, SceneryKind kind,
                                              bool sc1_header = false);

}  // namespace terravex::testkit
