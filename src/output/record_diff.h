// The alignment of two sequences of keys (a record's kind and bytes, interned as numbers): which
// runs are equal, removed from the old one and added in the new one. The equal ends are trimmed
// first; between them the keys found once on each side are anchors (their longest common
// run in order), and a stretch without anchors is aligned by the shortest edit script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace terravex {

enum class DiffOp : std::uint8_t { Equal, Removed, Added };

// `count` keys from old_at in the old sequence (Equal, Removed) and from new_at in the new one
// (Equal, Added); the other side's index says where the run stands there.
struct DiffRun {
  DiffOp op;
  std::size_t old_at;
  std::size_t new_at;
  std::size_t count;
  bool operator==(const DiffRun&) const = default;
};

// A stretch without anchors is aligned exactly while its edit script has at most this many
// edits and costs at most this much work (each kept edit round costs memory too); past either
// it is taken as removed whole and added whole.
inline constexpr std::size_t kMostEdits = 1000;
inline constexpr std::size_t kMostAlignmentWork = 50'000'000;

// The runs in order, adjacent runs of one kind joined; every key of both sides is in one run.
// Keys are below key_count.
std::vector<DiffRun> AlignKeys(std::span<const std::uint32_t> old_keys,
                               std::span<const std::uint32_t> new_keys, std::uint32_t key_count);

}  // namespace terravex
