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
};

// What a record whose bytes equal the decode's but whose text or fields differ counts as.
enum class Unmatched : std::uint8_t {
  kFault,  // an edit that the bytes do not carry: refused
  kEdit,   // the stale words of bytes edited: one of the records changed
};

// Reads the JSON Lines `records` again and compares each object's bytes with the decode's:
// a record whose bytes differ is one that changed; one whose bytes are the same must have the
// decode's "text" and "fields" (those it has), but for stored fields edited: each is written
// into `rebuilt` by its encoding, and a derived field edited must agree with them. Returns the
// records that changed; throws RunFailure "<name>:<line>: fields.<member> says A, the bytes say
// B: ..." for kFault, and "<name>:<line>: fields.<member>: <why>" for an edit refused.
std::int64_t CheckRecordWords(RandomAccessFile& records, const std::string& name,
                              const CheckedDecode& decode, Unmatched unmatched);

}  // namespace terravex
