#include "records/record_writer.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "records/registry.h"

namespace terravex {

void RecordWriter::ReportDeclaredFields(const TypeFields& fields) {
  const FieldInput in{ctx_.record_bytes.data(), length_, ctx_.kind, ctx_.current_point.north,
                      ctx_.current_point.east};
  std::string room;
  ForEachField(fields, in, [&](const FieldDecl& field) {
    // A field that lies past the record's end (a record cut short by its count) has no value.
    if (field.stored() && field.offset + std::max(field.width, 1) - 1 > length_) return;
    fields_->AddField({field.name, ReadField(field, in, room), nullptr, &field});
  });
}

void RecordWriter::ReportEnd(SpanKind kind) {
  fields_->EndSpan({kind, ctx_.position, length_, ctx_.record_bytes.data(), shown_, listed_,
                    ctx_.record_text_.Description()});
}

void RecordWriter::ReportRecordEnd() {
  // The map, an observer of the walk, reads it once the record has ended.
  ctx_.record_text_.Keep(out_.StopCopy());
  if (!fields_) return;
  if (const RecordType* type = FindRecordType(ctx_.record_bytes[1]); type && length_ > 0) {
    ReportDeclaredFields(type->fields);
  }
  ReportEnd(SpanKind::Record);
}

std::int64_t RecordWriter::PlainUnknownRun(DecodeContext& ctx) {
  const double position = ctx.position;
  if (!(position >= 1 && position <= static_cast<double>(kLastWholePosition))) return 0;
  const auto first = static_cast<std::int64_t>(position);
  if (static_cast<double>(first) != position) return 0;
  std::int64_t available = 0;
  const std::uint8_t* bytes = ctx.scenery.BytesAt(first, available);
  // The walk goes on past a record while its next position is within the stop and the file.
  const double last = std::min({ctx.stop_position, static_cast<double>(ctx.scenery.known_length()),
                                static_cast<double>(kLastWholePosition)});
  if (last < position) return 0;
  available = std::min(available, static_cast<std::int64_t>(last - position) + 1);
  std::int64_t count = 0;
  while (count < available && FindRecordType(bytes[count]) == nullptr) ++count;
  if (count == 0) return 0;
  ctx.listing_.WriteByteItems(bytes, static_cast<std::size_t>(count));
  ctx.record_bytes[1] = bytes[count - 1];
  ctx.position += static_cast<double>(count);
  ctx.previous_record_listed = false;
  return count;
}

void RecordWriter::FinishItem() {
  if (KeepsText()) {
    ctx_.record_text_.Keep(out_.StopCopy());
    if (fields_ && declared_ && read_) ReportDeclaredFields(*declared_);
    if (fields_) ReportEnd(read_ ? SpanKind::HeaderItem : SpanKind::Gap);
  }
  ctx_.position += length_;
}

}  // namespace terravex
