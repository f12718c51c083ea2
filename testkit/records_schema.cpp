/*
 * Builds the JSON Schema of the JSON Lines output as indented text. The fields are not listed by
 * hand: CollectFields runs the real decoder over made-up records of each registered type, and a
 * FieldCollector notes each field's name and JSON type. RecordsSchema then writes these with the
 * fixed parts through one JsonWriter, where each helper adds to whatever object is open, so the
 * order of Begin, Key and End calls is the structure itself. A field the made-up records never
 * bring out is missing from the schema, and "additionalProperties" then rejects it.
 */
#include "testkit/records_schema.h"

#include <map>
#include <set>
#include <string_view>

#include "output/json_lines.h"
#include "output/record_summary.h"
#include "records/registry.h"
#include "records/field_sink.h"
#include "records/sc1_header.h"
#include "testkit/decode_fixture.h"
#include "testkit/scenery_generator.h"
#include "text/json_writer.h"

namespace terravex::testkit {
namespace {

// The JSON types of each field, by the type of the record that reported it.
using FieldTypes = std::map<std::string, std::set<std::string>>;

// Fields arrive before the end of their span, and only the end tells which record they belong to,
// so they wait in pending_ until EndSpan files them.
class FieldCollector : public FieldSink {
 public:
  void AddField(const RecordField& field) override {
    std::string type = field.value.is_text()                 ? "string"
                       : field.value.number().is_integer_kind() ? "integer"
                                                                : "number";
    pending_[std::string(field.name)].insert(type);
  }
  void EndSpan(const SpanEnd& end) override {
    // Byte 1 of a record is its type code, the key RecordsSchema later looks up. Spans of every
    // other kind share the one header map.
    FieldTypes& fields = end.kind == SpanKind::Record ? by_code[end.bytes[1]] : header;
    for (auto& [name, types] : pending_) fields[name].insert(types.begin(), types.end());
    // Without this, the fields of one record would also be filed under the type of the next.
    pending_.clear();
  }
  std::map<int, FieldTypes> by_code;
  FieldTypes header;

 private:
  FieldTypes pending_;
};

// Record bytes beyond the longest fixed record, for the types that give their own length.
constexpr int kLongestRecord = 40;
// Bytes 2 to 16 take every value in turn; later bytes keep the random values of their base, so a
// field that hangs on one of them is seen only if a base happens to bring it out.
constexpr int kSweptBytes = 16;
constexpr std::uint64_t kSeeds = 2;
// A point record at north 16384, east 1000.
const std::string kPoint = {0x24, 0, 0, 0, static_cast<char>(0xE8), static_cast<char>(0xC3), 0,
                            0,    0, 0, 0, 0,                         1,                         0};

void CollectFields(FieldCollector& collector) {
  for (const RecordType& type : RecordTypes()) {
    // A type that gives its own length may end before or after these 40 bytes, and the walk then
    // reads on from there as other records. Their fields are filed under the code they were read
    // with, so the collected types still hold.
    int length = type.length.kind == LengthKind::Fixed ? type.length.length : kLongestRecord;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
      // A code fits in a byte, so each pair of seed and type has its own random sequence: seed 2
      // with code 0x24 gives 512 + 36 = 548.
      testkit::SplitMix64 random(seed * 256 + type.code);
      std::string base(static_cast<std::size_t>(length), '\0');
      for (char& byte : base) byte = static_cast<char>(random.Byte());
      base[0] = static_cast<char>(type.code);
      // A point first, so that the records that read the current point have one.
      std::string file = kPoint;
      // k counts bytes from 1 and starts at 2, as byte 1 must stay the type code. A fixed record
      // of 10 bytes gives 9 * 256 = 2304 records per seed, each differing from the base in at most
      // one byte.
      for (int k = 2; k <= std::min(length, kSweptBytes); ++k) {
        for (int value = 0; value < 256; ++value) {
          std::string record = base;
          record[static_cast<std::size_t>(k - 1)] = static_cast<char>(value);
          file += record;
        }
      }
      DecodeFixture fixture(file);
      // Has to be set before the walk, which reports fields to it; the listing text that Walk
      // returns is not needed.
      fixture.ctx.fields = &collector;
      fixture.Walk();
    }
  }
  // The SC1 header's items.
  std::string sc1 = testkit::GenerateScenery({.kind = testkit::SceneryFileKind::Sc1, .size = 200});
  DecodeFixture fixture(sc1, SceneryKind::Sc1);
  fixture.ctx.fields = &collector;
  // Called directly rather than through Walk, so that only the header is decoded here.
  DecodeSc1Header(fixture.ctx, fixture.console);
}

// No field is marked as required, since a record may report just some of those its type can have.
// An empty map allows only an empty object.
void FieldsObject(JsonWriter& json, const FieldTypes& fields) {
  json.BeginObject();
  json.Member("type", "object");
  json.Key("properties");
  json.BeginObject();
  for (const auto& [name, types] : fields) {
    json.Key(name);
    json.BeginObject();
    json.Key("type");
    // An integer in one record and a real in another is a number.
    json.String(types.size() == 1 ? *types.begin()
                                  : types.contains("string") ? "string" : "number");
    json.EndObject();
  }
  json.EndObject();
  json.Key("additionalProperties");
  json.Bool(false);
  json.EndObject();
}

void TypeIs(JsonWriter& json, std::string_view type) {
  json.BeginObject();
  json.Member("type", type);
  json.EndObject();
}

void Ref(JsonWriter& json, std::string_view name) {
  json.BeginObject();
  // The name must be one of the keys written under "$defs" in RecordsSchema, or the reference
  // leads nowhere.
  json.Member("$ref", "#/$defs/" + std::string(name));
  json.EndObject();
}

// "key": {"const": value}
void ConstMember(JsonWriter& json, std::string_view key, std::string_view value) {
  json.Key(key);
  json.BeginObject();
  json.Member("const", value);
  json.EndObject();
}

void ConstKind(JsonWriter& json, std::string_view kind) {
  ConstMember(json, "kind", kind);
}

// "then": a record of that type has this name and may hold these fields.
void ThenNameAndFields(JsonWriter& json, std::string_view name, const FieldTypes& fields) {
  // Goes into an object that already holds its "if". That name and fields are present is left to
  // the "required" list of the record definition.
  json.Key("then");
  json.BeginObject();
  json.Key("properties");
  json.BeginObject();
  ConstMember(json, "name", name);
  json.Key("fields");
  FieldsObject(json, fields);
  json.EndObject();
  json.EndObject();
}

void Required(JsonWriter& json, std::initializer_list<std::string_view> names) {
  json.Key("required");
  json.BeginArray();
  for (std::string_view name : names) json.String(name);
  json.EndArray();
}

// The members every span of the file has: its position, its bytes and whether it was listed.
void SpanProperties(JsonWriter& json) {
  // Expects the "properties" object to be open and leaves it open, so the caller can add members
  // of its own.
  json.Key("pos");
  TypeIs(json, "number");
  json.Key("hex");
  json.BeginObject();
  json.Member("type", "string");
  json.Member("pattern", "^[0-9A-F]+$");
  json.EndObject();
  json.Key("length");
  json.BeginObject();
  json.Member("type", "integer");
  json.Member("minimum", 1);
  json.EndObject();
  json.Key("bytes");
  Ref(json, "hex_bytes");
  json.Key("listed");
  TypeIs(json, "boolean");
  // Only true is allowed, and the "required" lists leave this member out: a span that is not cut
  // has no "cut" at all, and "cut": false fails.
  json.Key("cut");
  json.BeginObject();
  json.Key("const");
  json.Bool(true);
  json.EndObject();
}

// Pretty layout: two blanks per level, one member or element per line.
std::string Indented(const std::string& compact) {
  // Takes complete JSON with no blanks between its tokens. {"a":[1,2]} becomes an opening brace,
  // "a": [ at two blanks, 1 and 2 on lines of their own at four, ] at two and the closing brace at
  // none.
  std::string out;
  int depth = 0;
  bool in_string = false;
  auto new_line = [&] {
    out += '\n';
    out.append(static_cast<std::size_t>(2 * depth), ' ');
  };
  for (std::size_t i = 0; i < compact.size(); ++i) {
    char c = compact[i];
    if (in_string) {
      out += c;
      // The character after a backslash is copied unexamined, so an escaped quote does not end the
      // string and the braces or commas after it are not taken for structure.
      if (c == '\\') {
        out += compact[++i];
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        out += c;
        break;
      case '{':
      case '[':
        out += c;
        // An empty object or array stays on one line as {} or []. Looking one character ahead
        // stays within the text, because an opening bracket is never the last character of
        // complete JSON.
        if (compact[i + 1] == (c == '{' ? '}' : ']')) {
          out += compact[++i];
          break;
        }
        ++depth;
        new_line();
        break;
      case '}':
      case ']':
        // Lowered before the line break, so the closing bracket lines up with the line that opened
        // it.
        --depth;
        new_line();
        out += c;
        break;
      case ',':
        out += c;
        new_line();
        break;
      case ':':
        out += ": ";
        break;
      default:
        out += c;
    }
  }
  return out + "\n";
}

}  // namespace

std::string RecordsSchema() {
  FieldCollector collector;
  // Must run before the writing starts, as the record and header definitions below read what it
  // gathers.
  CollectFields(collector);
  JsonWriter json;
  json.BeginObject();
  json.Member("$schema", "https://json-schema.org/draft/2020-12/schema");
  json.Member("title", "Terravex records as JSON Lines");
  json.Member("description",
              "One object per line: the file, then its records, SC1 header items and unlisted "
              "header bytes in file order, then the end of the run. Schema version " +
                  std::to_string(kRecordsSchemaVersion) + ".");
  // Each object by its kind (an "if" per kind checks only the one that applies).
  constexpr std::string_view kKinds[] = {"file", "record", "header", "gap", "end"};
  json.Member("type", "object");
  // Needed by the "if" tests below: "properties" passes over an absent member, so an object
  // without a kind would match all of them at once.
  Required(json, {"kind"});
  json.Key("properties");
  json.BeginObject();
  json.Key("kind");
  json.BeginObject();
  json.Key("enum");
  json.BeginArray();
  for (std::string_view kind : kKinds) json.String(kind);
  json.EndArray();
  json.EndObject();
  json.EndObject();
  json.Key("allOf");
  json.BeginArray();
  // An "if" that does not match passes, so a line is held only to the definition of its own kind,
  // and a failure is reported against that one. Each kind named here needs a definition of the
  // same name under "$defs".
  for (std::string_view kind : kKinds) {
    json.BeginObject();
    json.Key("if");
    json.BeginObject();
    json.Key("properties");
    json.BeginObject();
    ConstKind(json, kind);
    json.EndObject();
    json.EndObject();
    json.Key("then");
    Ref(json, kind);
    json.EndObject();
  }
  json.EndArray();

  json.Key("$defs");
  json.BeginObject();
  json.Key("hex_bytes");
  json.BeginObject();
  json.Member("type", "string");
  // Whole pairs of digits, none at all included: "0AFF" passes and "0AF" fails.
  json.Member("pattern", "^([0-9A-F]{2})*$");
  json.EndObject();
  json.Key("code");
  json.BeginObject();
  json.Member("type", "string");
  json.Member("pattern", "^[0-9A-F]{2}$");
  json.EndObject();

  json.Key("file");
  json.BeginObject();
  json.Member("type", "object");
  json.Key("properties");
  json.BeginObject();
  ConstKind(json, "file");
  json.Key("file");
  TypeIs(json, "string");
  // Left out of the "required" list below, so a line may come without it.
  json.Key("file_bytes");
  Ref(json, "hex_bytes");
  json.Key("type");
  json.BeginObject();
  json.Key("enum");
  json.BeginArray();
  json.String("scn");
  json.String("sc1");
  json.EndArray();
  json.EndObject();
  json.Key("length");
  TypeIs(json, "integer");
  json.Key("sha256");
  json.BeginObject();
  json.Member("type", "string");
  // Lower case, unlike the other hex members, which take upper case only.
  json.Member("pattern", "^[0-9a-f]{64}$");
  json.EndObject();
  for (std::string_view name : {"start", "stop"}) {
    json.Key(name);
    TypeIs(json, "number");
  }
  for (std::string_view name : {"date", "time", "tool"}) {
    json.Key(name);
    TypeIs(json, "string");
  }
  json.Key("schema");
  json.BeginObject();
  // A line that carries another version number fails, so output and schema have to change
  // together.
  json.Member("const", kRecordsSchemaVersion);
  json.EndObject();
  json.EndObject();
  Required(json, {"kind", "file", "type", "length", "sha256", "start", "stop", "date", "time",
                  "tool", "schema"});
  json.Key("additionalProperties");
  json.Bool(false);
  json.EndObject();

  json.Key("record");
  json.BeginObject();
  json.Member("type", "object");
  json.Key("properties");
  json.BeginObject();
  ConstKind(json, "record");
  SpanProperties(json);
  json.Key("type");
  Ref(json, "code");
  json.Key("name");
  TypeIs(json, "string");
  json.Key("text");
  TypeIs(json, "string");
  json.Key("fields");
  // Any object passes here; the "allOf" below narrows it by the record's type.
  TypeIs(json, "object");
  json.EndObject();
  Required(json, {"kind", "pos", "hex", "type", "name", "length", "bytes", "listed", "text",
                  "fields"});
  // This sees only the "properties" beside it, not those inside "allOf", so every member a record
  // may have must be listed above, even those described again for each type.
  json.Key("additionalProperties");
  json.Bool(false);
  // The fields of each type; a byte of no known type has none.
  json.Key("allOf");
  json.BeginArray();
  std::vector<std::string> codes;
  for (const RecordType& type : RecordTypes()) {
    char digits[2];
    HexByteDigits(type.code, digits);
    // HexByteDigits fills two characters with no terminator, hence the explicit length.
    codes.emplace_back(digits, 2);
    json.BeginObject();
    json.Key("if");
    json.BeginObject();
    json.Key("properties");
    json.BeginObject();
    ConstMember(json, "type", codes.back());
    json.EndObject();
    json.EndObject();
    // A type that reported no fields gets an empty set here, and its records must then have an
    // empty "fields" object.
    ThenNameAndFields(json, type.name, collector.by_code[type.code]);
    json.EndObject();
  }
  json.BeginObject();
  json.Key("if");
  json.BeginObject();
  json.Key("properties");
  json.BeginObject();
  json.Key("type");
  json.BeginObject();
  // Matches the codes that none of the branches above took, so each record falls under exactly one
  // branch.
  json.Key("not");
  json.BeginObject();
  json.Key("enum");
  json.BeginArray();
  for (const std::string& code : codes) json.String(code);
  json.EndArray();
  json.EndObject();
  json.EndObject();
  json.EndObject();
  json.EndObject();
  // One name serves for all unknown codes, and 0xF0 is the sample that supplies it. This holds
  // only while RecordTypes() has no entry for 0xF0.
  ThenNameAndFields(json, RecordTypeName(0xF0), {});
  json.EndObject();
  json.EndArray();
  json.EndObject();

  for (std::string_view kind : {"header", "gap"}) {
    json.Key(kind);
    json.BeginObject();
    json.Member("type", "object");
    json.Key("properties");
    json.BeginObject();
    ConstKind(json, kind);
    SpanProperties(json);
    if (kind == "header") {
      json.Key("text");
      TypeIs(json, "string");
      json.Key("fields");
      // The fields of all header items are pooled, so an item passes with a field that belongs to
      // another. A gap has neither text nor fields and is rejected if it carries them.
      FieldsObject(json, collector.header);
    }
    json.EndObject();
    if (kind == "header") {
      Required(json, {"kind", "pos", "hex", "length", "bytes", "listed", "text", "fields"});
    } else {
      Required(json, {"kind", "pos", "hex", "length", "bytes", "listed"});
    }
    json.Key("additionalProperties");
    json.Bool(false);
    json.EndObject();
  }

  json.Key("end");
  json.BeginObject();
  json.Member("type", "object");
  json.Key("properties");
  json.BeginObject();
  ConstKind(json, "end");
  json.Key("status");
  json.BeginObject();
  json.Key("enum");
  json.BeginArray();
  json.String("done");
  json.String("failed");
  json.EndArray();
  json.EndObject();
  json.Key("message");
  // The member itself is required, so a run with nothing to say writes null instead of leaving it
  // out.
  json.BeginObject();
  json.Key("type");
  json.BeginArray();
  json.String("string");
  json.String("null");
  json.EndArray();
  json.EndObject();
  json.Key("records");
  TypeIs(json, "integer");
  json.Key("types");
  json.BeginObject();
  json.Member("type", "array");
  // Applies to each element in turn, so an empty array passes, as for a run that met no records.
  json.Key("items");
  json.BeginObject();
  json.Member("type", "object");
  json.Key("properties");
  json.BeginObject();
  json.Key("type");
  Ref(json, "code");
  json.Key("name");
  TypeIs(json, "string");
  for (std::string_view name : {"count", "bytes", "not_listed", "cut"}) {
    json.Key(name);
    TypeIs(json, "integer");
  }
  for (std::string_view name : {"first", "last"}) {
    json.Key(name);
    TypeIs(json, "number");
  }
  json.EndObject();
  Required(json, {"type", "name", "count", "bytes", "first", "last", "not_listed", "cut"});
  json.Key("additionalProperties");
  json.Bool(false);
  json.EndObject();
  json.EndObject();
  json.EndObject();
  Required(json, {"kind", "status", "message", "records", "types"});
  json.Key("additionalProperties");
  json.Bool(false);
  json.EndObject();

  // Ends "$defs" and then the whole schema; Indented needs the text complete, with each bracket
  // closed.
  json.EndObject();
  json.EndObject();
  return Indented(json.text());
}

}  // namespace terravex::testkit
