// The one place where a rebuild checks what each record's "text" and "fields" say against what
// its bytes say, so that no edit of them is silently dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random_access_file.h"
#include "records/decode_context.h"

namespace terravex {

// The bytes the records are checked against, decoded from `start` to `stop` as `kind`.
struct CheckedDecode {
  std::string_view bytes;  // the whole file, position 1 first
  SceneryKind kind;
  std::int64_t start;
  std::int64_t stop;
  // Where a record's stored fields stated otherwise than its bytes say are written by their
  // encoding (the bytes being rebuilt, position 1 first), and the "line N: field" of each.
  std::string* rebuilt = nullptr;
  std::vector<std::string>* edited = nullptr;
  // The SHA-256 of the file the records were made from, which `bytes` are not with kEdit.
  std::string_view sha256;
};

// What a record whose bytes equal the decode's but whose text or fields differ counts as.
enum class Unmatched : std::uint8_t {
  kFault,  // an edit that the bytes do not carry: refused
  kEdit,   // the stale words of bytes edited: one of the records changed
};

struct CheckedWords {
  std::int64_t changed = 0;       // the records whose bytes changed, field edits too
  std::int64_t header_items = 0;  // and the SC1 header items
  // With kEdit: the positions of the records whose bytes were edited, found by their words
  // giving back the file of `sha256`; when they do not, `proven` is false and every record
  // whose words are not its bytes' is counted as changed.
  std::vector<std::int64_t> bytes_edited;
  bool proven = true;
};

// Reads the JSON Lines `records` again and compares each object's bytes with the decode's:
// a record whose bytes differ is one that changed; one whose bytes are the same must have the
// decode's "text" and "fields" (those it has), but for stored fields edited: each is written
// into `rebuilt` by its encoding, and a derived field edited must agree with them. With kEdit,
// the other records whose words are not their bytes' are the stale words of bytes edited: the
// file their words give back (each one's stored fields written into its bytes) must then be the
// file of `sha256`, and where it is, a record whose words give back the bytes it has is a fault
// too. Throws RunFailure "<name>:<line>: fields.<member> says A, the bytes say B: ..." for a
// record so refused, "<name>:<line>: fields.<member>: <why>" for an edit refused, and
// "<name>:1: ..." for bytes that are not those of `sha256` with no record edited.
CheckedWords CheckRecordWords(RandomAccessFile& records, const std::string& name,
                              const CheckedDecode& decode, Unmatched unmatched);

}  // namespace terravex
