#include "output/field_edit.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/run_failure.h"
#include "records/field_sink.h"
#include "records/record_walk.h"
#include "records/registry.h"
#include "records/sc1_header.h"
#include "records/scenery_reader.h"
#include "text/text_channel.h"

namespace terravex {
namespace {

constexpr int kListingWidth = 200;

// Where each record starts and how long it is, as a walk over the file finds them.
class RecordStarts : public FieldSink {
 public:
  void AddField(const RecordField&) override {}
  void EndSpan(const SpanEnd& end) override {
    if (end.kind == SpanKind::Record && end.length > 0) {
      starts[static_cast<std::int64_t>(end.position)] = end.length;
    }
  }
  std::map<std::int64_t, int> starts;
};

// The record spans of the whole file, walked as the decode walks it.
std::map<std::int64_t, int> WalkStarts(RandomAccessFile& file, SceneryKind kind) {
  SceneryReader reader(file, file.Size());
  DiscardSink discard;
  TextChannel listing(discard, kListingWidth, TextChannel::kFileLineEnd);
  DecodeContext ctx(reader, listing, kind);
  RecordStarts starts;
  ctx.fields = &starts;
  ctx.stop_position = static_cast<double>(file.Size());
  if (kind == SceneryKind::Sc1) {
    TextChannel screen(discard, kListingWidth, TextChannel::kConsoleLineEnd);
    DecodeSc1Header(ctx, screen);
  }
  WalkRecords(ctx);
  return std::move(starts.starts);
}

std::string ReadAll(RandomAccessFile& file) {
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t n =
        file.ReadAt(static_cast<std::int64_t>(at), bytes.data() + at, bytes.size() - at);
    if (n == 0) break;
    at += n;
  }
  bytes.resize(at);
  return bytes;
}

}  // namespace

FieldEdit EditOfText(const FieldDecl& field, std::string_view value) {
  ValueKind kind = KindOfValue(field);
  bool numbers = kind == ValueKind::Integer || kind == ValueKind::Real ||
                 field.encoding == Encoding::Table || field.encoding == Encoding::Colour;
  if (numbers) {
    double number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && end == value.data() + value.size()) return {false, number, ""};
  }
  return {true, 0, std::string(value)};
}

FieldEditOutcome SetFields(RandomAccessFile& file, const std::string& name, SceneryKind kind,
                           const std::vector<FieldSetting>& settings, ByteSink& out) {
  std::map<std::int64_t, int> starts = WalkStarts(file, kind);
  std::string bytes = ReadAll(file);
  FieldEditOutcome outcome;
  std::map<std::int64_t, bool> changed_records;
  for (const FieldSetting& setting : settings) {
    auto position = static_cast<std::int64_t>(setting.position);
    auto fault = [&](const std::string& why) {
      return RunFailure(name + ": --set " + setting.given + ": " + why);
    };
    auto start = starts.find(position);
    if (start == starts.end())
      throw fault("no record starts at position " + std::to_string(position));
    const int length = start->second;
    // The record's bytes, numbered from 1; bytes past the end of the file are not edited.
    std::uint8_t record[DecodeContext::kRecordBytes + 1] = {};
    auto first = static_cast<std::size_t>(position - 1);
    if (first + static_cast<std::size_t>(length) > bytes.size()) {
      throw fault("the record runs past the end of the file");
    }
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(first), length, record + 1);
    const RecordType* type = FindRecordType(record[1]);
    const FieldDecl* found = nullptr;
    std::string names;
    if (type) {
      FieldInput in{record, length, kind, 0, 0};
      ForEachField(type->fields, in, [&](const FieldDecl& field) {
        names += (names.empty() ? "" : ", ") + std::string(field.name);
        if (field.name == setting.field && found == nullptr) found = &field;
      });
    }
    if (found == nullptr) {
      throw fault("the record " + std::string(type ? type->name : "of no known type") +
                  " has no field " + setting.field +
                  (names.empty() ? "" : " (its fields: " + names + ")"));
    }
    if (std::optional<std::string> refused =
            EncodeField(*found, EditOfText(*found, setting.value), record, length, kind)) {
      throw fault(setting.field + ": " + *refused);
    }
    if (!std::equal(record + 1, record + 1 + length,
                    reinterpret_cast<const std::uint8_t*>(bytes.data()) + first)) {
      std::copy_n(record + 1, length, bytes.begin() + static_cast<std::ptrdiff_t>(first));
      outcome.edited.push_back(std::to_string(position) + ":" + setting.field);
      changed_records[position] = true;
    }
  }
  outcome.records = static_cast<std::int64_t>(changed_records.size());
  out.Write(bytes.data(), bytes.size());
  outcome.bytes = static_cast<std::int64_t>(bytes.size());
  return outcome;
}

}  // namespace terravex
