// The JSON Schema of the records' JSON Lines (doc/records.schema.json), from the registry's types
// and their declared fields, each with its type, unit and meaning. The tests compare it with the
// checked-in one.
#pragma once

#include <string>

namespace terravex::testkit {

std::string RecordsSchema();

}  // namespace terravex::testkit
