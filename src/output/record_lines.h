// Each record of a walk as one line that tells nothing of where it stands: its bytes, its type
// and the values of its fields whose meaning is known, without the listing's header, positions
// and descriptions (some of which name the record's own position). Equal records give equal lines
// wherever they stand, so a line-by-line diff of two files' lines (git's textconv) lines up their
// records. Each line is written as its record ends.
#pragma once

#include <cstdint>
#include <string>

#include "records/field_sink.h"
#include "text/byte_sink.h"

namespace terravex {

class RecordLines : public FieldSink {
 public:
  // file_length: the length of the file walked, beyond which a record is cut.
  RecordLines(ByteSink& out, std::int64_t file_length) : out_(out), file_length_(file_length) {}

  void AddField(const RecordField& field) override;
  void EndSpan(const SpanEnd& end) override;
  // Sends what is buffered to out.
  void Flush();

 private:
  ByteSink& out_;
  std::int64_t file_length_;
  std::string fields_;  // the record's fields so far: "name value, name value"
  std::string buffer_;
};

}  // namespace terravex
