#include "output/record_check.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "output/json_lines.h"
#include "output/json_record.h"
#include "output/line_reader.h"
#include "platform/run_failure.h"
#include "records/record_walk.h"
#include "records/sc1_header.h"
#include "records/scenery_reader.h"
#include "text/hex_digits.h"
#include "text/text_channel.h"

namespace terravex {
namespace {

constexpr int kFileWidth = 200;

// The file being checked against, held in memory.
class HeldFile : public RandomAccessFile {
 public:
  explicit HeldFile(std::string_view bytes) : bytes_(bytes) {}
  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes_.size()) return 0;
    std::size_t n = std::min(size, bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }

 private:
  std::string_view bytes_;
};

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

// The first member of the stated text and fields that the decoded ones do not share, as a
// fault's words; none when they agree.
std::optional<std::string> Disagreement(const JsonRecord& stated, const JsonRecord& decoded) {
  if (stated.text && *stated.text != decoded.text.value_or("")) {
    return "text says \"" + *stated.text +
           "\", the bytes say \"" + decoded.text.value_or("") + "\"";
  }
  if (!stated.fields) return std::nullopt;
  std::optional<std::vector<JsonMember>> says = ReadJsonMembers(*stated.fields);
  std::optional<std::vector<JsonMember>> bytes_say =
      ReadJsonMembers(decoded.fields.value_or("{}"));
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
      : lines_(records, name), decode_(decode), unmatched_(unmatched),
        json_(decoded_line_, static_cast<std::int64_t>(decode.bytes.size())) {}

  std::int64_t Run() {
    std::string_view line;
    lines_.Next(line);  // the file object
    NextStated();
    HeldFile file(decode_.bytes);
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
    return changed_;
  }

  void AddField(const RecordField& field) override { json_.AddField(field); }
  void EndSpan(const SpanEnd& end) override {
    json_.EndSpan(end);
    json_.Flush();
    JsonRecord decoded;
    if (ReadJsonRecord(decoded_line_.Take(), decoded) || !decoded.pos) return;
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
    if (BytesDiffer()) ++changed_;
    NextStated();
  }

  void Compare(const JsonRecord& decoded) {
    if (BytesDiffer()) {
      ++changed_;
      return;
    }
    std::optional<std::string> disagreement = Disagreement(stated_record_, decoded);
    if (!disagreement) return;
    if (unmatched_ == Unmatched::kEdit) {
      ++changed_;
      return;
    }
    throw RunFailure(lines_.Fault(*disagreement + ": edit `bytes`, or see the field edits"));
  }

  LineReader lines_;
  const CheckedDecode& decode_;
  Unmatched unmatched_;
  LastLine decoded_line_;
  JsonLines json_;
  JsonRecord stated_record_;
  std::int64_t stated_pos_ = 0;
  bool stated_ = false;
  std::int64_t changed_ = 0;
};

}  // namespace

std::int64_t CheckRecordWords(RandomAccessFile& records, const std::string& name,
                              const CheckedDecode& decode, Unmatched unmatched) {
  return Check(records, name, decode, unmatched).Run();
}

}  // namespace terravex
