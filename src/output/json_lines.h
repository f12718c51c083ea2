// The walk as JSON Lines (doc/records.md): the file object, each record, header item and
// unlisted stretch as it ends (so memory stays flat on any file), then the run's outcome.
// Every byte the walk consumed is in exactly one object's "bytes".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output/record_summary.h"
#include "records/decode_context.h"
#include "records/field_sink.h"
#include "text/json_writer.h"
#include "text/text_channel.h"

namespace terravex {

// The version of the objects' shape, apart from the tool's (doc/records.schema.json).
constexpr int kRecordsSchemaVersion = 2;

// What the file object says.
struct JsonFileFacts {
  std::string_view file;  // the name as given, in the bytes the system gave it
  SceneryKind kind;
  std::int64_t length;
  std::string_view sha256;
  double start;
  double stop;
  std::string_view tool;  // "terravex 1.0"
  std::string_view date;  // the listing header's date and time
  std::string_view time;
};

class JsonLines : public FieldSink {
 public:
  // The lines go to out; file_length tells which records are cut by the end of the file.
  JsonLines(ByteSink& out, std::int64_t file_length);

  void WriteFileObject(const JsonFileFacts& facts);
  void AddField(const RecordField& field) override;
  void EndSpan(const SpanEnd& end) override;
  // The last object: "done" with no message, or "failed" with the failure's message; the number
  // of records and the summary's types.
  void WriteEndObject(bool done, std::string_view message, std::int64_t records);
  // The records that have ended so far, by type.
  const RecordSummary& summary() const { return summary_; }
  // Sends what is buffered to out.
  void Flush();

 private:
  void EndLine();

  ByteSink& out_;
  std::int64_t file_length_;
  JsonWriter lines_;   // the lines not yet sent: each object is written in place at their end
  JsonWriter fields_;  // the fields of the record at hand, written as they come
  RecordSummary summary_;
};

}  // namespace terravex
