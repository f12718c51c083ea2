#include "output/record_check.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "output/json_lines.h"
#include "output/json_record.h"
#include "output/line_reader.h"
#include "output/sha256.h"
#include "platform/bytes_in_memory.h"
#include "platform/run_failure.h"
#include "records/field_declaration.h"
#include "records/record_walk.h"
#include "records/registry.h"
#include "records/sc1_header.h"
#include "records/scenery_reader.h"
#include "text/hex_digits.h"
#include "text/text_channel.h"

namespace terravex {
namespace {

constexpr int kFileWidth = 200;
constexpr std::string_view kHeaderKind = "header";
constexpr std::string_view kEditBytes = ": edit `bytes`, or see the field edits";

// The lines the JSON Lines writer gives, one object at a time.
class LastLine : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { line_.append(data, size); }
  std::string Take() {
    std::string line;
    line.swap(line_);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

 private:
  std::string line_;
};

// A number in the shortest form that reads back to it.
std::string Shortest(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// The first member of the stated text and fields that the decoded ones do not share, as a
// fault's words; none when they agree.
std::optional<std::string> Disagreement(const JsonRecord& stated, const JsonRecord& decoded) {
  if (stated.text && *stated.text != decoded.text.value_or("")) {
    return "text says \"" + *stated.text + "\", the bytes say \"" + decoded.text.value_or("") +
           "\"";
  }
  if (!stated.fields) return std::nullopt;
  std::optional<std::vector<JsonMember>> says = ReadJsonMembers(*stated.fields);
  std::optional<std::vector<JsonMember>> bytes_say = ReadJsonMembers(decoded.fields.value_or("{}"));
  if (!says || !bytes_say) return std::string("\"fields\" is not an object");
  for (const JsonMember& member : *says) {
    auto same_name = [&](const JsonMember& other) { return other.name == member.name; };
    auto found = std::find_if(bytes_say->begin(), bytes_say->end(), same_name);
    if (found == bytes_say->end()) {
      return "fields." + member.name + " is not one of this record's fields";
    }
    if (!SameJsonValue(member.value, found->value)) {
      return "fields." + member.name + " says " + ShownValue(member.value) + ", the bytes say " +
             ShownValue(found->value);
    }
  }
  return std::nullopt;
}

class Check : public FieldSink {
 public:
  Check(RandomAccessFile& records, const std::string& name, const CheckedDecode& decode,
        Unmatched unmatched)
      : lines_(records, name),
        decode_(decode),
        unmatched_(unmatched),
        json_(decoded_line_, static_cast<std::int64_t>(decode.bytes.size())) {}

  CheckedWords Run() {
    std::string_view line;
    lines_.Next(line);  // the file object
    NextStated();
    BytesInMemory file(decode_.bytes);
    SceneryReader reader(file, static_cast<std::int64_t>(decode_.bytes.size()));
    DiscardSink discard;
    TextChannel listing(discard, kFileWidth, TextChannel::kFileLineEnd);
    DecodeContext ctx(reader, listing, decode_.kind);
    ctx.position = static_cast<double>(decode_.start);
    ctx.stop_position = static_cast<double>(decode_.stop);
    ctx.fields = this;
    if (decode_.start == 1 && decode_.kind == SceneryKind::Sc1) {
      TextChannel screen(discard, kFileWidth, TextChannel::kConsoleLineEnd);
      DecodeSc1Header(ctx, screen);
    }
    ctx.previous_record_listed = true;
    listing.EndLine();
    listing.EndLine();
    WalkRecords(ctx);
    while (stated_) Unpaired();
    CheckedWords words;
    if (unmatched_ == Unmatched::kEdit) Settle(words);
    words.changed = changed_;
    words.header_items = header_items_;
    return words;
  }

  void AddField(const RecordField& field) override { json_.AddField(field); }
  void EndSpan(const SpanEnd& end) override {
    json_.EndSpan(end);
    json_.Flush();
    const std::string line = decoded_line_.Take();
    // The stated line as the decode writes it says what its bytes say: nothing to compare.
    if (stated_ && line == stated_line_) {
      NextStated();
      return;
    }
    JsonRecord decoded;
    if (ReadJsonRecord(line, decoded) || !decoded.pos) return;
    std::int64_t pos = WholeNumber(*decoded.pos, 1, kLastWholePosition).value_or(0);
    while (stated_ && stated_pos_ < pos) Unpaired();
    if (stated_ && stated_pos_ == pos) {
      Compare(decoded);
      NextStated();
    }
  }

 private:
  // The next object with bytes; the file is read again as the rebuild read it.
  void NextStated() {
    std::string_view line;
    while (lines_.Next(line)) {
      if (ReadJsonRecord(line, stated_record_) || !stated_record_.bytes || !stated_record_.pos) {
        continue;
      }
      stated_pos_ = WholeNumber(*stated_record_.pos, 1, kLastWholePosition).value_or(0);
      stated_line_.assign(line);
      stated_ = true;
      return;
    }
    stated_ = false;
  }

  // Whether the stated bytes differ from the decode's at their position (those past the end
  // of the file are the zeros the decode read there).
  bool BytesDiffer() const {
    const std::string& hex = *stated_record_.bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      auto at = static_cast<std::size_t>(stated_pos_ - 1) + i / 2;
      char held = at < decode_.bytes.size() ? decode_.bytes[at] : '\0';
      if (HexByteValue(hex[i], hex[i + 1]) != held) return true;
    }
    return false;
  }

  // A stated record at a place where the decode has none: the bytes before it changed.
  void Unpaired() {
    if (BytesDiffer()) Changed(IsHeaderItem());
    NextStated();
  }

  // An SC1 header item's fields are its own; a record's are its type's (none for an unknown one).
  const TypeFields* FieldsOf(bool header_item, const std::uint8_t* record) const {
    if (header_item) return Sc1HeaderItemFields(stated_pos_);
    const RecordType* type = FindRecordType(record[1]);
    return type ? &type->fields : nullptr;
  }

  // The stated object is an SC1 header item's, counted apart from the records.
  bool IsHeaderItem() const { return stated_record_.kind == kHeaderKind; }
  void Changed(bool header_item) { ++(header_item ? header_items_ : changed_); }

  void Compare(const JsonRecord& decoded) {
    if (BytesDiffer()) {
      Changed(IsHeaderItem());
      return;
    }
    std::optional<std::string> disagreement = Disagreement(stated_record_, decoded);
    if (!disagreement) return;
    if (decode_.rebuilt && EditFields(decoded)) {
      Changed(IsHeaderItem());
      if (unmatched_ == Unmatched::kEdit) {
        set_.push_back({lines_.number(), stated_pos_, stated_record_.bytes->size() / 2});
      }
      return;
    }
    if (unmatched_ == Unmatched::kEdit) {
      unexplained_.push_back(
          {lines_.number(), stated_pos_, Restored(), *disagreement, IsHeaderItem()});
      return;
    }
    throw RunFailure(lines_.Fault(*disagreement + std::string(kEditBytes)));
  }

  // Without the file the records were made from: the records whose words are not their bytes'
  // were edited when their words give that file back; a record whose words give back the bytes
  // it has is then one whose words alone were edited.
  void Settle(CheckedWords& words) {
    if (changed_ == 0 && header_items_ == 0 && unexplained_.empty()) {
      throw RunFailure(lines_.name() +
                       ":1: \"sha256\" is not the SHA-256 of the bytes the objects hold, and no "
                       "record's words say otherwise than its bytes: was it changed? (A byte "
                       "that no record's words show is rebuilt with --base ORIGINAL.)");
    }
    const std::string_view given = decode_.bytes;
    std::string restored(given);
    for (const Unexplained& record : unexplained_) {
      restored.replace(static_cast<std::size_t>(record.pos - 1), record.restored.size(),
                       record.restored);
    }
    auto is_the_file = [&](const std::string& bytes) {
      Sha256 digest;
      digest.Add(bytes.data(), bytes.size());
      return digest.HexDigest() == decode_.sha256;
    };
    words.proven = is_the_file(restored);
    // Or the records whose fields were set had stale fields of bytes edited: as they were.
    if (!words.proven && !set_.empty()) {
      std::string with_fields = restored;
      for (const SetRecord& record : set_) {
        const auto first = static_cast<std::size_t>(record.pos - 1);
        const std::size_t length = record.length;
        with_fields.replace(first, length, decode_.rebuilt->substr(first, length));
      }
      if (is_the_file(with_fields)) {
        words.proven = true;
        for (const SetRecord& record : set_) {
          const auto first = static_cast<std::size_t>(record.pos - 1);
          const std::size_t length = record.length;
          decode_.rebuilt->replace(first, length, given.substr(first, length));
          const std::string line = "line " + std::to_string(record.line) + ": ";
          std::erase_if(*decode_.edited,
                        [&](const std::string& edit) { return edit.starts_with(line); });
          words.bytes_edited.push_back(record.pos);
        }
      }
    }
    for (const Unexplained& record : unexplained_) {
      if (words.proven && given.compare(static_cast<std::size_t>(record.pos - 1),
                                        record.restored.size(), record.restored) == 0) {
        throw RunFailure(lines_.name() + ":" + std::to_string(record.line) + ": " +
                         record.disagreement + std::string(kEditBytes));
      }
      words.bytes_edited.push_back(record.pos);
      Changed(record.header_item);
    }
    std::sort(words.bytes_edited.begin(), words.bytes_edited.end());
  }

  // The stated record's bytes with each stored field its words state otherwise written in by
  // its encoding: the bytes the words were made from, where they are those of bytes since edited.
  std::string Restored() const {
    const auto first = static_cast<std::size_t>(stated_pos_ - 1);
    const std::size_t held = decode_.bytes.size() - std::min(first, decode_.bytes.size());
    const int length = static_cast<int>(std::min(stated_record_.bytes->size() / 2, held));
    std::string bytes(decode_.bytes.substr(std::min(first, decode_.bytes.size()),
                                           static_cast<std::size_t>(length)));
    if (!stated_record_.fields || length < 1 || length > DecodeContext::kRecordBytes) return bytes;
    std::uint8_t record[DecodeContext::kRecordBytes + 1] = {};
    std::copy_n(bytes.begin(), length, record + 1);
    const TypeFields* fields = FieldsOf(IsHeaderItem(), record);
    std::optional<std::vector<JsonMember>> says = ReadJsonMembers(*stated_record_.fields);
    if (fields == nullptr || !says) return bytes;
    std::vector<const FieldDecl*> declared;
    ForEachField(*fields, {record, length, decode_.kind, 0, 0},
                 [&](const FieldDecl& field) { declared.push_back(&field); });
    for (const JsonMember& member : *says) {
      auto field = std::find_if(declared.begin(), declared.end(),
                                [&](const FieldDecl* d) { return d->name == member.name; });
      std::optional<FieldEdit> value = ValueOf(member);
      if (field == declared.end() || !(*field)->stored() || !value) continue;
      EncodeField(**field, *value, record, length, decode_.kind);  // one it cannot hold is left
    }
    return std::string(record + 1, record + 1 + length);
  }

  // A field's value as the JSON states it; none for one that is neither a number nor a text.
  static std::optional<FieldEdit> ValueOf(const JsonMember& member) {
    if (std::optional<std::string> text = JsonStringValue(member.value)) {
      return FieldEdit{true, 0, *text};
    }
    double number = 0;
    const char* end = member.value.data() + member.value.size();
    auto [stop, error] = std::from_chars(member.value.data(), end, number);
    if (error != std::errc() || stop != end) return std::nullopt;
    return FieldEdit{false, number, ""};
  }
  FieldEdit EditOf(const JsonMember& member) const {
    std::optional<FieldEdit> value = ValueOf(member);
    if (!value) {
      throw RunFailure(lines_.Fault("fields." + member.name + " is neither a number nor a text"));
    }
    return *value;
  }

  // The stated record's fields that differ from its bytes' written into its bytes by their
  // encoding; false when none of its stored fields was edited (its text must then agree).
  bool EditFields(const JsonRecord& decoded) {
    if (!stated_record_.fields || (stated_record_.text && *stated_record_.text != decoded.text)) {
      return false;
    }
    std::optional<std::vector<JsonMember>> says = ReadJsonMembers(*stated_record_.fields);
    std::optional<std::vector<JsonMember>> bytes_say =
        ReadJsonMembers(decoded.fields.value_or("{}"));
    if (!says || !bytes_say) return false;
    const auto first = static_cast<std::size_t>(stated_pos_ - 1);
    const int length = static_cast<int>(stated_record_.bytes->size() / 2);
    if (length < 1 || length > DecodeContext::kRecordBytes ||
        first + static_cast<std::size_t>(length) > decode_.rebuilt->size()) {
      return false;
    }
    std::uint8_t record[DecodeContext::kRecordBytes + 1] = {};
    std::copy_n(decode_.rebuilt->begin() + static_cast<std::ptrdiff_t>(first), length, record + 1);
    const TypeFields* fields = FieldsOf(decoded.kind == kHeaderKind, record);
    if (fields == nullptr) return false;
    std::vector<const FieldDecl*> declared;
    ForEachField(*fields, {record, length, decode_.kind, 0, 0},
                 [&](const FieldDecl& field) { declared.push_back(&field); });
    std::vector<std::pair<const FieldDecl*, FieldEdit>> derived;
    std::vector<std::string> edited;
    for (const JsonMember& member : *says) {
      auto same_name = [&](const JsonMember& other) { return other.name == member.name; };
      auto found = std::find_if(bytes_say->begin(), bytes_say->end(), same_name);
      if (found == bytes_say->end()) return false;
      if (SameJsonValue(member.value, found->value)) continue;
      auto field = std::find_if(declared.begin(), declared.end(),
                                [&](const FieldDecl* d) { return d->name == member.name; });
      if (field == declared.end()) return false;
      FieldEdit value = EditOf(member);
      if (!(*field)->stored()) {
        derived.push_back({*field, value});
        continue;
      }
      if (std::optional<std::string> refused =
              EncodeField(**field, value, record, length, decode_.kind)) {
        throw RunFailure(lines_.Fault("fields." + member.name + ": " + *refused));
      }
      edited.push_back(member.name);
    }
    if (edited.empty()) return false;
    // An edited derived field must be what the edited stored fields now give.
    std::string room;
    for (const auto& [field, value] : derived) {
      std::string from(field->derived_from);
      if (from.find("current point") != std::string::npos) {
        throw RunFailure(lines_.Fault("fields." + std::string(field->name) + " is derived from " +
                                      from + ": change those instead"));
      }
      TemplateValue now = ReadField(*field, {record, length, decode_.kind, 0, 0}, room);
      if (!SameValue(now, value)) {
        throw RunFailure(lines_.Fault(
            "fields." + std::string(field->name) + " disagrees with the fields it is derived " +
            "from (" + from + "), which give " +
            (now.is_text() ? std::string(now.text()) : Shortest(now.number().value))));
      }
    }
    std::copy_n(record + 1, length, decode_.rebuilt->begin() + static_cast<std::ptrdiff_t>(first));
    if (decode_.edited) {
      for (const std::string& name : edited) {
        decode_.edited->push_back("line " + std::to_string(lines_.number()) + ": " + name);
      }
    }
    return true;
  }

  LineReader lines_;
  const CheckedDecode& decode_;
  Unmatched unmatched_;
  LastLine decoded_line_;
  JsonLines json_;
  JsonRecord stated_record_;
  std::string stated_line_;  // as the JSON Lines hold it
  std::int64_t stated_pos_ = 0;
  bool stated_ = false;
  std::int64_t changed_ = 0;
  std::int64_t header_items_ = 0;
  // A record whose words are not its bytes', without the file to tell why.
  struct Unexplained {
    std::int64_t line;
    std::int64_t pos;
    std::string restored;  // its bytes as its words give them
    std::string disagreement;
    bool header_item;
  };
  std::vector<Unexplained> unexplained_;
  // A record whose stored fields were set by their encoding, without the file to tell whether
  // they were edited or are the stale fields of bytes edited.
  struct SetRecord {
    std::int64_t line;
    std::int64_t pos;
    std::size_t length;
  };
  std::vector<SetRecord> set_;
};

}  // namespace

CheckedWords CheckRecordWords(RandomAccessFile& records, const std::string& name,
                              const CheckedDecode& decode, Unmatched unmatched) {
  return Check(records, name, decode, unmatched).Run();
}

}  // namespace terravex
