#include "output/record_lines.h"

#include <algorithm>

#include "output/diff_report.h"
#include "output/record_summary.h"

namespace terravex {
namespace {

// The lines go to the sink in writes of about this size.
constexpr std::size_t kFlushSize = 64 * 1024;
// The "| " after the bytes stands at this column (counted from 1), as the listing's description
// less its position prefix.
constexpr std::size_t kLabelColumn = 44;

}  // namespace

void RecordLines::AddField(const RecordField& field) {
  // A field whose meaning is not known only repeats bytes the line already shows.
  if (field.declared != nullptr && !MeaningKnown(*field.declared)) return;
  char room[kWrittenTextMax];
  std::string_view written = WrittenText(field, room);
  std::size_t first = written.find_first_not_of(' ');
  written = first == std::string_view::npos
                ? std::string_view()
                : written.substr(first, written.find_last_not_of(' ') + 1 - first);
  if (!fields_.empty()) fields_ += ", ";
  fields_.append(field.name).append(" ").append(written);
}

void RecordLines::EndSpan(const SpanEnd& end) {
  RecordFacts facts = FactsOf(end, file_length_);
  StoredRecord record{
      end.kind,
      end.position,
      {reinterpret_cast<const char*>(end.bytes + 1), static_cast<std::size_t>(facts.consumed)},
      end.text,
      facts.listed,
      facts.cut};
  std::string line = RecordBytesText(record.bytes, false);
  line.resize(std::max(line.size() + 1, kLabelColumn - 1), ' ');
  line += "| ";
  std::string label = RecordTypeLabel(record);
  // The code is the first of the bytes already: the name alone.
  line += record.kind == SpanKind::Record ? label.substr(label.find(' ') + 1) : label;
  if (!fields_.empty()) line += ": " + fields_;
  buffer_ += line;
  buffer_ += '\n';
  fields_.clear();
  if (buffer_.size() >= kFlushSize) Flush();
}

void RecordLines::Flush() {
  out_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

}  // namespace terravex
