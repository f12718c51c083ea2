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

void RecordWriter::FinishItem() {
  if (KeepsText()) {
    ctx_.record_text_.Keep(out_.StopCopy());
    if (fields_ && declared_ && read_) ReportDeclaredFields(*declared_);
    if (fields_) ReportEnd(read_ ? SpanKind::HeaderItem : SpanKind::Gap);
  }
  ctx_.position += length_;
}

}  // namespace terravex
