#include "output/rebuild.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "output/json_record.h"
#include "output/line_reader.h"
#include "output/record_check.h"
#include "output/sha256.h"
#include "platform/run_failure.h"
#include "records/record_framing.h"
#include "text/hex_digits.h"

namespace terravex {
namespace {

constexpr std::string_view kFileKind = "file";
constexpr std::string_view kEndKind = "end";
constexpr std::string_view kDone = "done";
constexpr std::size_t kReadBlock = 1 << 20;
constexpr std::size_t kSha256Digits = 64;

std::string Bytes(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// What the file object says of the file and the decode.
struct FileFacts {
  std::int64_t length = 0;
  std::int64_t start = 1;
  std::int64_t stop = 0;
  SceneryKind kind = SceneryKind::Scn;
  std::string sha256;
};

class Rebuild {
 public:
  Rebuild(RandomAccessFile& records, const std::string& name, const RebuildBase* base)
      : records_(records), lines_(records, name), name_(name), base_(base) {}

  RebuildOutcome Run(ByteSink& out) {
    ReadFileObject();
    if (base_) {
      original_ = ReadBase();
      rebuilt_ = original_;
    } else {
      rebuilt_.assign(static_cast<std::size_t>(facts_.length), '\0');
    }
    ReadObjects();
    RebuildOutcome outcome;
    outcome.first = first_;
    outcome.last = next_ - 1;
    outcome.whole = done_ && facts_.start == 1 && facts_.stop >= facts_.length;
    if (!outcome.whole && !base_) RefuseAPart();
    CheckedDecode decode{original_,    facts_.kind, facts_.start,
                         facts_.stop,  &rebuilt_,   &outcome.fields_edited,
                         facts_.sha256};
    Unmatched unmatched = Unmatched::kFault;
    // The decode reads the bytes as the records give them; field edits go into rebuilt_ alone,
    // so that a later record reads the current point its words were made with.
    std::string as_given;
    if (!base_) {
      // Without the original, the bytes are the file the JSON was made from when their digest
      // is; otherwise a record that does not say what its bytes say is one whose bytes changed.
      as_given = rebuilt_;
      decode.bytes = as_given;
      Sha256 digest;
      digest.Add(rebuilt_.data(), rebuilt_.size());
      if (digest.HexDigest() != facts_.sha256) unmatched = Unmatched::kEdit;
    }
    CheckedWords words = CheckRecordWords(records_, name_, decode, unmatched);
    outcome.changed = words.changed;
    outcome.header_items = words.header_items;
    outcome.digest_differs = unmatched == Unmatched::kEdit;
    outcome.bytes_edited = words.bytes_edited;
    outcome.edits_proven = words.proven;
    out.Write(rebuilt_.data(), rebuilt_.size());
    outcome.bytes = static_cast<std::int64_t>(rebuilt_.size());
    return outcome;
  }

 private:
  [[noreturn]] void Fail(std::string_view what) const { throw RunFailure(lines_.Fault(what)); }

  // A member's number, whole and in range, or a fault that names the member.
  std::int64_t Whole(const std::optional<std::string>& written, std::string_view member,
                     std::int64_t lowest, std::int64_t highest) const {
    std::string range = " from " + std::to_string(lowest) + " to " + std::to_string(highest);
    if (!written) Fail("the object has no \"" + std::string(member) + "\"");
    std::optional<std::int64_t> value = WholeNumber(*written, lowest, highest);
    if (!value) {
      Fail("\"" + std::string(member) + "\" is " + ShownValue(*written) + ", not a whole number" +
           range);
    }
    return *value;
  }

  // The decode takes any number as its stop: one before the start still lists the start's
  // record, one past every position lists to the end. Read as the last whole position it allows.
  std::int64_t Stop(const std::optional<std::string>& written) const {
    if (!written) Fail("the object has no \"stop\"");
    double stop = 0;
    const char* end = written->data() + written->size();
    auto [at, error] = std::from_chars(written->data(), end, stop);
    if (error != std::errc() || at != end || !std::isfinite(stop)) {
      Fail("\"stop\" is " + ShownValue(*written) + ", not a number");
    }
    const auto last = static_cast<double>(kLastWholePosition);
    return static_cast<std::int64_t>(std::floor(std::clamp(stop, -last, last)));
  }

  void ReadFileObject() {
    std::string_view line;
    JsonRecord record;
    const std::string missing = "the first line is not the file object, {\"kind\": \"file\", ...}";
    if (!lines_.Next(line)) throw RunFailure(name_ + ":1: " + missing);
    if (std::optional<std::string> fault = ReadJsonRecord(line, record)) Fail(*fault);
    if (record.kind != kFileKind) Fail(missing);
    facts_.length = Whole(record.length, "length", 0, kLastWholePosition);
    facts_.start = Whole(record.start, "start", 1, kLastWholePosition);
    facts_.stop = Stop(record.stop);
    if (record.type == "sc1") {
      facts_.kind = SceneryKind::Sc1;
    } else if (record.type != "scn") {
      Fail("\"type\" is not \"scn\" or \"sc1\"");
    }
    if (!record.sha256 || record.sha256->size() != kSha256Digits) {
      Fail("the file object has no \"sha256\" of 64 hexadecimal digits");
    }
    facts_.sha256 = *record.sha256;
  }

  // ORIGINAL, read whole, when it is the file the JSON was made from.
  std::string ReadBase() const {
    const std::string& base = base_->name;
    std::int64_t size = base_->file.Size();
    if (size != facts_.length) {
      throw RunFailure(base + " has " + Bytes(size) + ", not the " + Bytes(facts_.length) +
                       " of the file " + name_ + " was made from");
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t n = std::min(kReadBlock, bytes.size() - at);
      std::size_t got = base_->file.ReadAt(static_cast<std::int64_t>(at), bytes.data() + at, n);
      if (got == 0) throw RunFailure(base + " was cut short while it was read");
      at += got;
    }
    Sha256 digest;
    digest.Add(bytes.data(), bytes.size());
    if (digest.HexDigest() != facts_.sha256) {
      throw RunFailure(base + " is not the file " + name_ +
                       " was made from: its SHA-256 differs from the file object's");
    }
    return bytes;
  }

  void ReadObjects() {
    std::string_view line;
    JsonRecord record;
    bool ended = false;
    while (lines_.Next(line)) {
      // Blank lines after the end object, as an editor may leave them, end the JSON Lines too.
      if (ended && line.find_first_not_of(" \t") == std::string_view::npos) continue;
      if (std::optional<std::string> fault = ReadJsonRecord(line, record)) Fail(*fault);
      if (ended) Fail("a line after the end object");
      if (record.kind == kEndKind) {
        ended = true;
        done_ = record.status == kDone;
        status_ = record.status.value_or("");
        continue;
      }
      if (!record.bytes) continue;  // an object that holds no bytes
      Place(record);
    }
    if (!ended) {
      throw RunFailure(
          lines_.Fault("the JSON Lines end without the end object "
                       "{\"kind\": \"end\", ...}: are they cut short?"));
    }
    if (done_ && first_ == 0 && facts_.start <= facts_.length) {
      Fail("the end object says done, yet no object holds a byte");
    }
    std::int64_t reach = std::min(facts_.stop, facts_.length);
    if (done_ && next_ != 0 && next_ <= reach) {
      Fail("the objects end at position " + std::to_string(next_ - 1) +
           ", before the decode's stop at " + std::to_string(reach) + ": was a line deleted?");
    }
  }

  // One object's bytes at its position, right after the last object's.
  void Place(const JsonRecord& record) {
    std::int64_t pos = Whole(record.pos, "pos", 1, kLastWholePosition);
    const std::string& hex = *record.bytes;
    if (hex.size() % 2 != 0) Fail("\"bytes\" has an odd number of hexadecimal digits");
    auto count = static_cast<std::int64_t>(hex.size() / 2);
    if (record.length) {
      std::int64_t length = Whole(record.length, "length", 0, kLastWholePosition);
      if (length != count) {
        Fail("\"bytes\" holds " + Bytes(count) + ", its \"length\" says " + std::to_string(length));
      }
    }
    if (first_ == 0) {
      if (pos != facts_.start) {
        Fail("the first object is at position " + std::to_string(pos) +
             ", not at the decode's start " + std::to_string(facts_.start) +
             ": was a line deleted?");
      }
      first_ = pos;
    } else if (pos > next_) {
      Fail("the object at position " + std::to_string(pos) + " leaves positions " +
           std::to_string(next_) + " to " + std::to_string(pos - 1) + " out: was a line deleted?");
    } else if (pos < next_) {
      Fail("the object at position " + std::to_string(pos) +
           " overlaps the one before, which "
           "runs to " +
           std::to_string(next_ - 1));
    }
    // A record of a range that starts past the end was read as zeros, and says so by "cut".
    if (pos > facts_.length && !record.cut) {
      Fail("position " + std::to_string(pos) + " is past the end of the file (" +
           Bytes(facts_.length) + ")");
    }
    for (std::int64_t i = 0; i < count; ++i) {
      auto digit = static_cast<std::size_t>(2 * i);
      std::optional<char> byte = HexByteValue(hex[digit], hex[digit + 1]);
      if (!byte) Fail("\"bytes\" holds a character that is no hexadecimal digit");
      std::int64_t at = pos + i;
      if (at > facts_.length) {
        if (*byte != 0) {
          Fail("the byte at " + std::to_string(at) + ", past the end of the file (" +
               Bytes(facts_.length) + "), is not 00 as the decode read it");
        }
        continue;
      }
      rebuilt_[static_cast<std::size_t>(at - 1)] = *byte;
    }
    next_ = pos + count;
  }

  // A range or an interrupted decode gives only a part of the file: it needs the rest.
  [[noreturn]] void RefuseAPart() const {
    std::string covers = first_ == 0 ? std::string("holds no bytes")
                                     : "covers positions " + std::to_string(first_) + " to " +
                                           std::to_string(next_ - 1);
    std::string what =
        done_ ? "is the JSON of a range (" + std::to_string(facts_.start) + " to " +
                    std::to_string(facts_.stop) + ")"
              : "is the JSON of an interrupted decode (its end object says \"" + status_ + "\")";
    throw RunFailure(name_ + " " + what + " and " + covers + " of the " + Bytes(facts_.length) +
                     " of its file: give --base ORIGINAL to write it "
                     "over a copy of that file");
  }

  RandomAccessFile& records_;
  LineReader lines_;
  const std::string& name_;
  const RebuildBase* base_;
  FileFacts facts_;
  std::string original_;
  std::string rebuilt_;
  std::int64_t first_ = 0;  // the first object's position; 0 before it
  std::int64_t next_ = 0;   // the position right after the last object's bytes
  bool done_ = false;
  std::string status_;
};

}  // namespace

RebuildOutcome RebuildFromRecords(RandomAccessFile& records, const std::string& records_name,
                                  const RebuildBase* base, ByteSink& out) {
  return Rebuild(records, records_name, base).Run(out);
}

}  // namespace terravex
