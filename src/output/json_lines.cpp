#include "output/json_lines.h"

#include <algorithm>

#include "records/record_framing.h"
#include "records/registry.h"

namespace terravex {
namespace {

// The lines go to the sink in large writes.
constexpr std::size_t kFlushSize = 64 * 1024;

// The listing header's date, month-day-year, in ISO form, year-month-day; another text as it is.
std::string IsoDate(std::string_view date) {
  constexpr std::size_t kLength = 10;  // "01-03-2027"
  if (date.size() != kLength || date[2] != '-' || date[5] != '-') return std::string(date);
  return std::string(date.substr(6, 4)) + "-" + std::string(date.substr(0, 2)) + "-" +
         std::string(date.substr(3, 2));
}

}  // namespace

JsonLines::JsonLines(ByteSink& out, std::int64_t file_length)
    : out_(out), file_length_(file_length), summary_(file_length) {
  // The fields object stays open between spans, so that AddField can add a member straight away;
  // EndSpan closes it and opens the next.
  fields_.BeginObject();
}

void JsonLines::EndLine() {
  lines_.Literal("\n");
  if (lines_.text().size() >= kFlushSize) Flush();
}

void JsonLines::Flush() {
  std::string_view lines = lines_.text();
  if (lines.empty()) return;
  out_.Write(lines.data(), lines.size());
  lines_.Clear();
}

void JsonLines::WriteFileObject(const JsonFileFacts& facts) {
  JsonWriter& json = lines_;
  json.BeginObject();
  json.Member("kind", "file");
  json.Member("file", facts.file);
  if (!IsUtf8(facts.file)) {
    // The name's own bytes, beside the text that shows them with U+FFFD.
    json.Key("file_bytes");
    json.HexString(reinterpret_cast<const std::uint8_t*>(facts.file.data()), facts.file.size());
  }
  json.Member("type", facts.kind == SceneryKind::Sc1 ? "sc1" : "scn");
  json.Member("length", facts.length);
  json.Member("sha256", facts.sha256);
  json.Member("start", Number::real(facts.start));
  json.Member("stop", Number::real(facts.stop));
  json.Member("date", IsoDate(facts.date));
  json.Member("time", facts.time);
  json.Member("tool", facts.tool);
  json.Member("schema", kRecordsSchemaVersion);
  json.EndObject();
  EndLine();
}

void JsonLines::AddField(const RecordField& field) {
  // Every field name is declared, and the declarations are checked to need no escape.
  fields_.PlainKey(field.name);
  if (field.value.is_text()) {
    fields_.Cp437String(field.value.text());
  } else {
    fields_.Value(field.value.number());
  }
}

void JsonLines::EndSpan(const SpanEnd& end) {
  summary_.EndSpan(end);
  RecordFacts facts = FactsOf(end, file_length_);
  // The object's keys and constant texts go out as written here; each line is a value of its
  // own at the writer's top level, so that the writer adds no comma of its own.
  JsonWriter& json = lines_;
  json.Literal(R"({"kind":")");
  json.Literal(SpanKindName(end.kind));
  json.Literal(R"(","pos":)");
  json.Value(Number::real(end.position));
  json.Literal(R"(,"hex":)");
  json.PlainString(PositionHex(end.position).text());
  if (end.kind == SpanKind::Record) {
    char code[2];
    HexByteDigits(end.bytes[1], code);
    json.Literal(R"(,"type":)");
    json.PlainString(std::string_view(code, 2));
    // The registry's names, checked to need no escape, and "unknown".
    json.Literal(R"(,"name":)");
    json.PlainString(RecordTypeName(end.bytes[1]));
  }
  json.Literal(R"(,"length":)");
  json.Integer(facts.consumed);
  json.Literal(R"(,"bytes":)");
  json.HexString(end.bytes + 1, static_cast<std::size_t>(facts.consumed));
  json.Literal(facts.listed ? R"(,"listed":true)" : R"(,"listed":false)");
  if (facts.cut) json.Literal(R"(,"cut":true)");
  if (end.kind != SpanKind::Gap) {
    json.Literal(R"(,"text":)");
    json.Cp437String(end.text);
    fields_.EndObject();
    json.Literal(R"(,"fields":)");
    json.Literal(fields_.text());
  }
  json.Literal("}");
  EndLine();
  fields_.Clear();
  fields_.BeginObject();
}

void JsonLines::WriteEndObject(bool done, std::string_view message, std::int64_t records) {
  JsonWriter& json = lines_;
  json.BeginObject();
  json.Member("kind", "end");
  json.Member("status", done ? "done" : "failed");
  json.Key("message");
  if (done) {
    json.Null();
  } else {
    json.String(message);
  }
  json.Member("records", records);
  json.Key("types");
  summary_.WriteJson(json);
  json.EndObject();
  EndLine();
  Flush();
}

}  // namespace terravex
