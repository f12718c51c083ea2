/*
 * Turns a stream of JSON objects back into the bytes they describe, in one forward pass with no
 * seeking in the output. The first object gives the file's length, which bounds all that follows.
 * Each later object with bytes is checked and held as a span until the next one shows that they do
 * not overlap, and is then written with zeros filling the gap before it. Faults end the run with
 * an exception, by which time earlier spans may already have been written.
 */
#include "output/rebuild.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "output/json_record.h"
#include "output/line_reader.h"
#include "platform/run_failure.h"
#include "text/hex_digits.h"

namespace terravex {
namespace {

constexpr std::string_view kFileKind = "file";
constexpr std::size_t kZeroBlock = 1 << 16;
// The last position a decode reaches, and so the longest file a file object can describe.
constexpr double kLongestFile = 2147483647;

// The bytes of one object, held until the next object shows that they do not run into it.
struct Span {
  // Kept here because the reader has moved on to a later line by the time an overlap is found.
  std::int64_t line = 0;
  std::int64_t pos = 0;
  std::string bytes;
};

// Serves one run: the reader's place, the held span and the written count are never reset. The
// name is held by reference, so the caller's string must outlive the object.
class Rebuild {
 public:
  Rebuild(RandomAccessFile& records, const std::string& name, ByteSink& out)
      : lines_(records, name), name_(name), out_(out) {}

  std::int64_t Run() {
    ReadFileObject();
    std::string_view line;
    JsonRecord record;
    while (lines_.Next(line)) {
      if (std::optional<std::string> fault = ReadJsonRecord(line, record)) Fail(*fault);
      if (!record.bytes) continue;  // the run's outcome, or any other object without bytes
      Span span = SpanOf(record);
      if (pending_) {
        // The first position after the held bytes: 4 bytes at position 10 give 14, so a next
        // object at 14 is accepted and one at 13 is a fault. This also rejects objects that go
        // backwards.
        std::int64_t end = pending_->pos + static_cast<std::int64_t>(pending_->bytes.size());
        if (span.pos < end) {
          std::size_t count = pending_->bytes.size();
          throw RunFailure(name_ + ":" + std::to_string(pending_->line) + ": its " +
                           std::to_string(count) + (count == 1 ? " byte" : " bytes") +
                           " from position " +
                           std::to_string(pending_->pos) + " run into the object at " +
                           std::to_string(span.pos) + " on line " + std::to_string(span.line));
        }
        WriteSpan(*pending_);
      }
      pending_ = std::move(span);
    }
    if (pending_) WriteSpan(*pending_);
    return written_;
  }

 private:
  [[noreturn]] void Fail(std::string_view what) const { throw RunFailure(lines_.Fault(what)); }

  void ReadFileObject() {
    std::string_view line;
    JsonRecord record;
    const std::string missing = "the first line is not the file object, {\"kind\": \"file\", ...}";
    if (!lines_.Next(line)) {
      throw RunFailure(name_ + ":1: " + missing);
    }
    if (std::optional<std::string> fault = ReadJsonRecord(line, record)) Fail(*fault);
    if (record.kind != kFileKind) Fail(missing);
    // The range test is written as a negated "inside" so that a NaN fails it too; the same form
    // guards "pos" in SpanOf. Both make the later casts to an integer exact.
    if (!record.length || !(*record.length >= 0 && *record.length <= kLongestFile) ||
        *record.length != std::floor(*record.length)) {
      Fail("the file object has no whole \"length\" from 0 to 2147483647");
    }
    length_ = static_cast<std::int64_t>(*record.length);
  }

  Span SpanOf(const JsonRecord& record) const {
    if (!record.pos) Fail("an object with \"bytes\" has no \"pos\"");
    double pos = *record.pos;
    if (!(pos >= 1 && pos <= kLongestFile) || pos != std::floor(pos)) {
      Fail("\"pos\" is not a whole position from 1 to 2147483647");
    }
    Span span;
    span.line = lines_.number();
    span.pos = static_cast<std::int64_t>(pos);
    // A record of a range that starts past the end was read as zeros, and says so by "cut".
    if (span.pos > length_ && !record.cut) {
      Fail("position " + std::to_string(span.pos) + " is past the end of the file (" +
           std::to_string(length_) + " bytes)");
    }
    const std::string& hex = *record.bytes;
    if (hex.size() % 2 != 0) Fail("\"bytes\" has an odd number of hexadecimal digits");
    span.bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      std::optional<char> byte = HexByteValue(hex[i], hex[i + 1]);
      if (!byte) Fail("\"bytes\" holds a character that is no hexadecimal digit");
      std::int64_t at = span.pos + static_cast<std::int64_t>(i / 2);
      // Bytes past the end are accepted only as 00, since WriteSpan drops them: with length 100, 4
      // bytes at position 99 must end in two zero bytes.
      if (at > length_ && *byte != 0) {
        Fail("the byte at " + std::to_string(at) + ", past the end of the file (" +
             std::to_string(length_) + " bytes), is not 00 as the decode read it");
      }
      span.bytes += *byte;
    }
    return span;
  }

  // Zeros up to the span's position, then its bytes up to the end of the file.
  void WriteSpan(const Span& span) {
    static const std::vector<char> zeros(kZeroBlock, '\0');
    // Capped at the length, so a span that lies wholly past the end still brings the file up to
    // its full length. As spans do not overlap, written_ is at most span.pos - 1 here, and the
    // span's bytes land at their own position.
    const std::int64_t zeros_end = std::min(span.pos - 1, length_);
    while (written_ < zeros_end) {
      auto n = static_cast<std::size_t>(
          std::min<std::int64_t>(zeros_end - written_, static_cast<std::int64_t>(kZeroBlock)));
      out_.Write(zeros.data(), n);
      written_ += static_cast<std::int64_t>(n);
    }
    // With length 100 and 60 bytes at position 51, 50 zeros leave room for 50 bytes and the last
    // 10 are dropped. Nothing is added after the last span, so the result can be shorter than
    // length_.
    std::int64_t room = length_ - written_;
    auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(room, static_cast<std::int64_t>(span.bytes.size())));
    out_.Write(span.bytes.data(), n);
    written_ += static_cast<std::int64_t>(n);
  }

  LineReader lines_;
  const std::string& name_;
  ByteSink& out_;
  std::int64_t length_ = 0;
  std::int64_t written_ = 0;  // the bytes written, positions 1 to written_
  std::optional<Span> pending_;
};

}  // namespace

std::int64_t RebuildFromRecords(RandomAccessFile& records, const std::string& records_name,
                                ByteSink& out) {
  return Rebuild(records, records_name, out).Run();
}

}  // namespace terravex
