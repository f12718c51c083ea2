#include "records/record_line.h"

#include <cstddef>

namespace terravex {

void RecordLine::ReportTemplateFields(const PrintTemplate& tpl,
                                      std::initializer_list<TemplateValue> values) {
  const std::vector<std::string_view>& names = tpl.field_names();
  const std::vector<const PrintTemplate::Piece*>& fields = tpl.fields();
  // Values beyond the template's fields fill it again from its first field.
  std::size_t i = 0;
  for (const TemplateValue& value : values) {
    std::size_t field = i++ % fields.size();
    Report({names.empty() ? std::string_view() : names[field], value, fields[field]});
  }
}

void RecordLine::Report(const RecordField& field) {
  if (fields_) fields_->AddField(field);
}

void RecordLine::ReportEnd(SpanKind kind) {
  fields_->EndSpan({kind, ctx_.position, length_, ctx_.record_bytes.data(), shown_, listed_,
                    ctx_.record_text_.Description()});
}

void RecordLine::ReportRecordEnd() {
  // The map, an observer of the walk, reads it once the record has ended.
  ctx_.record_text_.Keep(out_.StopCopy());
  if (fields_) ReportEnd(SpanKind::Record);
}

void RecordLine::FinishItem() {
  if (Describes()) {
    ctx_.record_text_.Keep(out_.StopCopy());
    if (fields_) ReportEnd(read_ ? SpanKind::HeaderItem : SpanKind::Gap);
  }
  ctx_.position += length_;
}

}  // namespace terravex
