// The JSON Schema of the records' JSON Lines (doc/records.schema.json), from the registry's types
// and their decoders' fields: each type decoded with each record byte through all 256 values, so
// that every field one byte can bring out is found. The tests compare it with the checked-in one.
#pragma once

#include <string>

namespace terravex::testkit {

std::string RecordsSchema();

}  // namespace terravex::testkit
