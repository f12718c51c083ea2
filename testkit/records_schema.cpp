#include "testkit/records_schema.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "output/json_lines.h"
#include "output/record_summary.h"
#include "records/declared_fields.h"
#include "records/field_declaration.h"
#include "records/registry.h"
#include "records/sc1_header.h"
#include "testkit/field_table.h"
#include "text/json_writer.h"
#include "text/number_text.h"

namespace terravex::testkit {
namespace {

// The fields of a type, each once, with the conditions under which a record has it.
struct DeclaredField {
  const FieldDecl* field;
  std::string when;  // empty: every record of the type
};

std::vector<DeclaredField> FieldsOfType(const TypeFields& type) {
  std::vector<DeclaredField> fields;
  for (const FieldDecl& field : type.fields) fields.push_back({&field, ""});
  for (const FieldVariant& variant : type.variants) {
    for (const FieldDecl& field : variant.fields) {
      fields.push_back({&field, std::string(variant.when)});
    }
  }
  for (const FieldDecl& field : type.otherwise) fields.push_back({&field, "any other"});
  return fields;
}

// The field's meaning, unit, encoding and bytes in one line.
std::string FieldDescription(const FieldDecl& field) {
  std::string text(field.meaning);
  if (!field.unit.empty()) text += " (" + std::string(field.unit) + ")";
  if (field.stored()) {
    text += "; " + std::string(EncodingName(field.encoding)) + ", " + ByteSpan(field);
  } else {
    text += "; derived from " + std::string(field.derived_from);
  }
  return text;
}

void FieldSchema(JsonWriter& json, const FieldDecl& field) {
  json.BeginObject();
  json.Member("description", FieldDescription(field));
  if (!field.unit.empty()) json.Member("unit", field.unit);
  // A frequency whose digits are not decimal is the listing's digits, as a text.
  bool frequency =
      field.encoding == Encoding::FrequencyMhz || field.encoding == Encoding::FrequencyKhz;
  switch (KindOfValue(field)) {
    case ValueKind::Integer:
    case ValueKind::Real: {
      std::string_view type = KindOfValue(field) == ValueKind::Integer ? "integer" : "number";
      if (frequency) {
        json.Key("type");
        json.BeginArray();
        json.String(type);
        json.String("string");
        json.EndArray();
      } else {
        json.Member("type", type);
      }
      break;
    }
    case ValueKind::Text:
      json.Member("type", "string");
      break;
    case ValueKind::Name: {
      // A table's name, or the byte of a value the table lacks.
      json.Key("type");
      json.BeginArray();
      json.String("string");
      if (field.stored()) json.String("integer");
      json.EndArray();
      json.Key("examples");
      json.BeginArray();
      if (field.stored()) {
        for (const TableEntry& entry : field.table) json.String(entry.name);
      } else {
        json.String(declared::kVor);
        json.String(declared::kIls);
      }
      json.EndArray();
      break;
    }
  }
  json.EndObject();
}

void FieldsObject(JsonWriter& json, const std::vector<DeclaredField>& fields) {
  json.BeginObject();
  json.Member("type", "object");
  json.Key("properties");
  json.BeginObject();
  std::set<std::string_view> seen;
  for (const DeclaredField& declared : fields) {
    if (!seen.insert(declared.field->name).second) continue;
    json.Key(declared.field->name);
    FieldSchema(json, *declared.field);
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

// A text of whole bytes in hexadecimal, written in place: a reference costs the validator a
// lookup on every line.
void HexBytes(JsonWriter& json) {
  json.BeginObject();
  json.Member("type", "string");
  json.Member("pattern", "^([0-9A-F]{2})*$");
  json.EndObject();
}

// A type byte's two hexadecimal digits, written in place for the same reason.
void Code(JsonWriter& json) {
  json.BeginObject();
  json.Member("type", "string");
  json.Member("pattern", "^[0-9A-F]{2}$");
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

void Required(JsonWriter& json, std::initializer_list<std::string_view> names) {
  json.Key("required");
  json.BeginArray();
  for (std::string_view name : names) json.String(name);
  json.EndArray();
}

// The members every span of the file has: its position, its bytes and whether it was listed.
void SpanProperties(JsonWriter& json) {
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
  HexBytes(json);
  json.Key("listed");
  TypeIs(json, "boolean");
  json.Key("cut");
  json.BeginObject();
  json.Key("const");
  json.Bool(true);
  json.EndObject();
}

// A record type as the schema's name tree holds it.
struct TypeLeaf {
  std::string name;
  std::string code;  // empty for a byte of no known type
  std::vector<DeclaredField> fields;
};

// The types whose fields have one schema: their names, codes and that schema as JSON.
struct TypeGroup {
  std::vector<std::string> names;
  std::vector<std::string> codes;  // none for a group with the byte of no known type
  bool unknown = false;
  std::string fields;
};

std::vector<TypeGroup> GroupsOf(const std::vector<TypeLeaf>& leaves) {
  std::vector<TypeGroup> groups;
  for (const TypeLeaf& leaf : leaves) {
    JsonWriter fields;
    FieldsObject(fields, leaf.fields);
    auto same = std::find_if(groups.begin(), groups.end(),
                             [&](const TypeGroup& g) { return g.fields == fields.text(); });
    if (same == groups.end()) {
      groups.push_back({{}, {}, false, std::string(fields.text())});
      same = groups.end() - 1;
    }
    same->names.push_back(leaf.name);
    if (leaf.code.empty()) {
      same->unknown = true;
    } else {
      same->codes.push_back(leaf.code);
    }
  }
  return groups;
}

void Enum(JsonWriter& json, const std::vector<std::string>& values) {
  json.BeginObject();
  json.Key("enum");
  json.BeginArray();
  for (const std::string& value : values) json.String(value);
  json.EndArray();
  json.EndObject();
}

// A node of the tree of tests of a record's name: a group of types, or a test of whether the
// name is among those of its first branch.
struct NameNode {
  std::size_t types = 0;  // the types under it
  const TypeGroup* group = nullptr;
  std::vector<std::string> names;
  std::unique_ptr<NameNode> first, second;
};

// The tree with the fewest tests per type on average (Huffman's): the two nodes with the
// fewest types are joined until one is left, so the group of many types is found by one test.
std::unique_ptr<NameNode> NameTreeOf(const std::vector<TypeGroup>& groups) {
  std::vector<std::unique_ptr<NameNode>> nodes;
  for (const TypeGroup& group : groups) {
    auto leaf = std::make_unique<NameNode>();
    leaf->types = group.names.size();
    leaf->group = &group;
    leaf->names = group.names;
    nodes.push_back(std::move(leaf));
  }
  auto lightest = [&] {
    auto it = std::min_element(nodes.begin(), nodes.end(),
                               [](const auto& a, const auto& b) { return a->types < b->types; });
    std::unique_ptr<NameNode> node = std::move(*it);
    nodes.erase(it);
    return node;
  };
  while (nodes.size() > 1) {
    auto joined = std::make_unique<NameNode>();
    joined->second = lightest();
    joined->first = lightest();
    joined->types = joined->first->types + joined->second->types;
    joined->names = joined->first->names;
    joined->names.insert(joined->names.end(), joined->second->names.begin(),
                         joined->second->names.end());
    nodes.push_back(std::move(joined));
  }
  return std::move(nodes.front());
}

void NameTree(JsonWriter& json, const NameNode& node);

// The members of a node's schema: a group's codes and fields, or the test of the name.
void NameTreeMembers(JsonWriter& json, const NameNode& node) {
  if (node.group != nullptr) {
    json.Key("properties");
    json.BeginObject();
    if (!node.group->unknown) {
      json.Key("type");
      Enum(json, node.group->codes);
    }
    json.Key("fields");
    json.Raw(node.group->fields);
    json.EndObject();
    return;
  }
  json.Key("if");
  json.BeginObject();
  json.Key("properties");
  json.BeginObject();
  json.Key("name");
  Enum(json, node.first->names);
  json.EndObject();
  json.EndObject();
  json.Key("then");
  NameTree(json, *node.first);
  json.Key("else");
  NameTree(json, *node.second);
}

void NameTree(JsonWriter& json, const NameNode& node) {
  json.BeginObject();
  NameTreeMembers(json, node);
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
  std::vector<TypeLeaf> leaves;
  for (const RecordType& type : RecordTypes()) {
    char digits[2];
    HexByteDigits(type.code, digits);
    leaves.push_back({std::string(type.name), std::string(digits, 2), FieldsOfType(type.fields)});
  }
  // A byte of no known type has no fields.
  leaves.push_back({std::string(RecordTypeName(0xF0)), "", {}});
  std::sort(leaves.begin(), leaves.end(),
            [](const TypeLeaf& a, const TypeLeaf& b) { return a.name < b.name; });
  JsonWriter json;
  json.BeginObject();
  json.Member("$schema", "https://json-schema.org/draft/2020-12/schema");
  json.Member("title", "Terravex records as JSON Lines");
  json.Member("description",
              "One object per line: the file, then its records, SC1 header items and unlisted "
              "header bytes in file order, then the end of the run. Schema version " +
                  std::to_string(kRecordsSchemaVersion) + ".");
  // Each object by its kind.
  constexpr std::string_view kKinds[] = {"file", "record", "header", "gap", "end"};
  json.Member("type", "object");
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
  // A record, the object of most lines, is tested for first.
  json.Key("if");
  json.BeginObject();
  json.Key("properties");
  json.BeginObject();
  ConstKind(json, "record");
  json.EndObject();
  json.EndObject();
  json.Key("then");
  Ref(json, "record");
  json.Key("else");
  json.BeginObject();
  json.Key("allOf");
  json.BeginArray();
  for (std::string_view kind : kKinds) {
    if (kind == "record") continue;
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
  json.EndObject();

  json.Key("$defs");
  json.BeginObject();

  json.Key("file");
  json.BeginObject();
  json.Member("type", "object");
  json.Key("properties");
  json.BeginObject();
  ConstKind(json, "file");
  json.Key("file");
  TypeIs(json, "string");
  json.Key("file_bytes");
  HexBytes(json);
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
  Code(json);
  json.Key("name");
  std::vector<std::string> names;
  for (const TypeLeaf& leaf : leaves) names.push_back(leaf.name);
  Enum(json, names);
  json.Key("text");
  TypeIs(json, "string");
  json.Key("fields");
  TypeIs(json, "object");
  json.EndObject();
  Required(json,
           {"kind", "pos", "hex", "type", "name", "length", "bytes", "listed", "text", "fields"});
  json.Key("additionalProperties");
  json.Bool(false);
  // The name and fields of each type, found by a tree of tests of the name in the record's
  // own schema: a few tests per line, where a test per type would try them all.
  std::vector<TypeGroup> groups = GroupsOf(leaves);
  std::unique_ptr<NameNode> tree = NameTreeOf(groups);
  if (tree->group != nullptr) {
    json.Key("allOf");
    json.BeginArray();
    NameTree(json, *tree);
    json.EndArray();
  } else {
    NameTreeMembers(json, *tree);
  }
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
      std::vector<DeclaredField> header;
      for (const FieldDecl& field : Sc1HeaderFields()) header.push_back({&field, ""});
      FieldsObject(json, header);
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
  json.Key("items");
  json.BeginObject();
  json.Member("type", "object");
  json.Key("properties");
  json.BeginObject();
  json.Key("type");
  Code(json);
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

  json.EndObject();
  json.EndObject();
  return Indented(std::string(json.text()));
}

}  // namespace terravex::testkit
