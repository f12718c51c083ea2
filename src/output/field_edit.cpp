#include "output/field_edit.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>

#include "platform/bytes_in_memory.h"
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

// A record or SC1 header item: where it starts, how long it is and which it is.
struct Span {
  int length;
  bool header_item;
};

// Where each record and header item starts, as a walk over the file finds them.
class SpanStarts : public FieldSink {
 public:
  void AddField(const RecordField&) override {}
  void EndSpan(const SpanEnd& end) override {
    if (end.kind != SpanKind::Gap && end.length > 0) {
      starts[static_cast<std::int64_t>(end.position)] = {end.length,
                                                         end.kind == SpanKind::HeaderItem};
    }
  }
  std::map<std::int64_t, Span> starts;
};

// The record and header item spans of the whole file, walked as the decode walks it.
std::map<std::int64_t, Span> WalkStarts(RandomAccessFile& file, SceneryKind kind) {
  SceneryReader reader(file, file.Size());
  DiscardSink discard;
  TextChannel listing(discard, kListingWidth, TextChannel::kFileLineEnd);
  DecodeContext ctx(reader, listing, kind);
  SpanStarts starts;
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
  // A colour is given by its name, digits too ("77777"); a table's value by its name before the
  // number of a byte it does not name.
  if (field.encoding == Encoding::Colour) return {true, 0, std::string(value)};
  for (const TableEntry& entry : field.table) {
    if (entry.name == value) return {true, 0, std::string(value)};
  }
  ValueKind kind = KindOfValue(field);
  bool numbers =
      kind == ValueKind::Integer || kind == ValueKind::Real || field.encoding == Encoding::Table;
  if (numbers) {
    double number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && end == value.data() + value.size()) return {false, number, ""};
  }
  return {true, 0, std::string(value)};
}

FieldEditOutcome SetFields(RandomAccessFile& file, const std::string& name, SceneryKind kind,
                           const std::vector<FieldSetting>& settings, ByteSink& out) {
  std::map<std::int64_t, Span> starts = WalkStarts(file, kind);
  std::string bytes = ReadAll(file);
  FieldEditOutcome outcome;
  std::map<std::int64_t, bool> changed_records;
  for (const FieldSetting& setting : settings) {
    auto position = static_cast<std::int64_t>(setting.position);
    auto fault = [&](const std::string& why) {
      return RunFailure(name + ": --set " + setting.given + ": " + why);
    };
    auto start = starts.find(position);
    if (start == starts.end()) {
      throw fault(std::string(kind == SceneryKind::Sc1 ? "no record or header item" : "no record") +
                  " starts at position " + std::to_string(position));
    }
    const int length = start->second.length;
    // The record's bytes, numbered from 1; bytes past the end of the file are not edited.
    std::uint8_t record[DecodeContext::kRecordBytes + 1] = {};
    auto first = static_cast<std::size_t>(position - 1);
    if (first + static_cast<std::size_t>(length) > bytes.size()) {
      throw fault("the record runs past the end of the file");
    }
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(first), length, record + 1);
    // A header item's fields are its own; a record's are its type's.
    const RecordType* type = start->second.header_item ? nullptr : FindRecordType(record[1]);
    const TypeFields* fields = start->second.header_item ? Sc1HeaderItemFields(position)
                               : type                    ? &type->fields
                                                         : nullptr;
    const FieldDecl* found = nullptr;
    std::string names;
    if (fields) {
      FieldInput in{record, length, kind, 0, 0};
      ForEachField(*fields, in, [&](const FieldDecl& field) {
        names += (names.empty() ? "" : ", ") + std::string(field.name);
        if (field.name == setting.field && found == nullptr) found = &field;
      });
    }
    if (found == nullptr) {
      std::string what = start->second.header_item
                             ? "the header item at " + std::to_string(position)
                         : type ? "the record " + std::string(type->name)
                                : std::string("the record of no known type");
      throw fault(what + " has no field " + setting.field +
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
      changed_records[position] = start->second.header_item;
    }
  }
  for (const auto& [position, header_item] : changed_records) {
    ++(header_item ? outcome.header_items : outcome.records);
  }
  // New bytes may frame the records otherwise (a count, a terminator scanned for): refused, as
  // the copy would then hold other records than the ones set.
  if (!changed_records.empty()) {
    BytesInMemory edited(bytes);
    std::map<std::int64_t, Span> now = WalkStarts(edited, kind);
    auto before = starts.begin();
    auto after = now.begin();
    while (before != starts.end() && after != now.end() && before->first == after->first &&
           before->second.length == after->second.length) {
      ++before;
      ++after;
    }
    if (before != starts.end() || after != now.end()) {
      std::int64_t from = std::min(before != starts.end() ? before->first : after->first,
                                   after != now.end() ? after->first : before->first);
      // The setting nearest the first record framed otherwise is named.
      const FieldSetting* nearest = &settings.front();
      for (const FieldSetting& setting : settings) {
        auto distance = [&](const FieldSetting& s) {
          return std::abs(static_cast<std::int64_t>(s.position) - from);
        };
        if (distance(setting) < distance(*nearest)) nearest = &setting;
      }
      throw RunFailure(name + ": --set " + nearest->given +
                       ": the new bytes frame the records from position " + std::to_string(from) +
                       " otherwise; make such an edit in the JSON Lines and use --rebuild");
    }
  }
  out.Write(bytes.data(), bytes.size());
  outcome.bytes = static_cast<std::int64_t>(bytes.size());
  return outcome;
}

}  // namespace terravex
