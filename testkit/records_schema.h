// The JSON Schema of the records' JSON Lines (doc/records.schema.json), made from the registry's
// record types and the fields their decoders report: every type is decoded with each byte of
// its record taken through all 256 values, so every field a value of one byte can bring out is
// found. The checked-in schema is compared with a freshly made one by the tests.
#pragma once

#include <string>

namespace terravex::testkit {

std::string RecordsSchema();

}  // namespace terravex::testkit
