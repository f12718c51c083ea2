// The record types' declared fields as doc/records.md shows them: a table per type (field,
// bytes, encoding, unit, meaning), made from the registry's declarations. The tests compare it
// with the one in doc/records.md.
#pragma once

#include <string>

#include "records/field_declaration.h"

namespace terravex::testkit {

// Where a field's bytes stand: "byte 2", "bytes 2-3", "bytes 3 to the end"; "" when derived.
std::string ByteSpan(const FieldDecl& field);

// The section of doc/records.md between its field-table marks, the marks excluded.
std::string FieldTable();

// The marks that open and close the field tables in doc/records.md.
inline constexpr const char* kFieldTableStart =
    "<!-- field tables: made by records_schema_test --write-schema -->\n";
inline constexpr const char* kFieldTableEnd = "<!-- end of field tables -->\n";

}  // namespace terravex::testkit
