// Edits by field: a copy of a scenery file with some declared fields of its records set to new
// values, each written into its bytes by the field's encoding (--set POS:FIELD=VALUE).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random_access_file.h"
#include "records/decode_context.h"
#include "text/byte_sink.h"

namespace terravex {

// One edit: the field FIELD of the record or SC1 header item that starts at POS set to VALUE.
struct FieldSetting {
  double position;
  std::string field;
  std::string value;
  std::string given;  // the setting as given, for messages
};

struct FieldEditOutcome {
  std::int64_t bytes = 0;           // the bytes written
  std::vector<std::string> edited;  // "POS:FIELD" of each field whose bytes changed
  std::int64_t records = 0;         // the records whose bytes changed
  std::int64_t header_items = 0;    // the SC1 header items whose bytes changed
};

// Writes the file with the settings applied to `out`. Throws RunFailure naming the setting
// when no record or header item starts at its position, it has no such field, or the field's
// encoding cannot hold the value (a derived field is refused: its stored fields are set
// instead). A text shorter than a field of characters is padded with blanks.
FieldEditOutcome SetFields(RandomAccessFile& file, const std::string& name, SceneryKind kind,
                           const std::vector<FieldSetting>& settings, ByteSink& out);

// The value text as a field's value: a number when it reads as one and the field holds
// numbers (a table's or frequency's number too), else the text.
FieldEdit EditOfText(const FieldDecl& field, std::string_view value);

}  // namespace terravex
