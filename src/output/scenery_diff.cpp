#include "output/scenery_diff.h"

#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "output/record_diff.h"

namespace terravex {
namespace {

// What makes two spans the same record: for the SC1 header's spans, their place too.
struct RecordKey {
  SpanKind kind;
  std::int64_t place;
  std::string_view bytes;
  bool operator==(const RecordKey&) const = default;
};

std::uint64_t HashOf(const RecordKey& key) {
  constexpr std::uint64_t kOffsetBasis = 0xCBF29CE484222325ull;  // FNV-1a's
  constexpr std::uint64_t kPrime = 0x100000001B3ull;             // FNV-1a's
  std::uint64_t hash = kOffsetBasis ^ (static_cast<std::uint64_t>(key.kind) << 40) ^
                       static_cast<std::uint64_t>(key.place);
  for (char byte : key.bytes) hash = (hash ^ static_cast<std::uint8_t>(byte)) * kPrime;
  return hash ^ (hash >> 29);
}

RecordKey KeyOf(const StoredRecord& record) {
  bool placed = record.kind != SpanKind::Record;
  return {record.kind, placed ? static_cast<std::int64_t>(record.position) : 0, record.bytes};
}

// Each distinct record key as a number, in an open-addressed table of at least twice the records'
// slots. A slot holds the key's number and the high half of its hash, so that a probe reads a
// record only when the hashes agree; a key is kept as the record it was first met in (the old
// file's records numbered first, then the new file's).
class KeyTable {
 public:
  KeyTable(const RecordStore& a, const RecordStore& b, std::size_t records) : a_(a), b_(b) {
    std::size_t slots = 16;
    while (slots < 2 * records) slots *= 2;
    slots_.assign(slots, kEmpty);
    first_met_.reserve(records);
  }
  // The number of the key of record `index` (counted over both files).
  std::uint32_t Intern(std::size_t index) {
    const RecordKey key = KeyAt(index);
    const std::uint64_t hash = HashOf(key);
    const std::uint64_t tag = hash & kTagBits;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const std::uint64_t slot = slots_[at];
      if (slot == kEmpty) {
        auto id = static_cast<std::uint32_t>(first_met_.size());
        slots_[at] = tag | id;
        first_met_.push_back(index);
        return id;
      }
      auto id = static_cast<std::uint32_t>(slot);
      if ((slot & kTagBits) == tag && KeyAt(first_met_[id]) == key) return id;
    }
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(first_met_.size()); }

 private:
  static constexpr std::uint64_t kTagBits = 0xFFFFFFFF00000000ull;
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  RecordKey KeyAt(std::size_t index) const {
    return KeyOf(index < a_.size() ? a_.span(index) : b_.span(index - a_.size()));
  }
  const RecordStore& a_;
  const RecordStore& b_;
  std::vector<std::uint64_t> slots_;
  std::vector<std::size_t> first_met_;
};

// The records of a type that may pair as a change: a record type, or an SC1 header span's place.
std::int64_t PairingKey(const StoredRecord& record) {
  constexpr std::int64_t kPlaces = 1 << 8;
  return record.kind == SpanKind::Record ? record.code()
                                         : kPlaces + static_cast<std::int64_t>(record.position);
}

// A stretch between equal runs: old_count removed records and new_count added ones.
struct Region {
  std::size_t old_at, old_count, new_at, new_count;
  bool moved_away = false;
  bool moved_in = false;
  std::size_t away_to = 0;  // the new file's index its removed run went to
  std::size_t in_from = 0;  // the old file's index its added run came from
};

// One piece of the comparison in order: an equal run, or a region (region >= 0).
struct Piece {
  std::size_t old_at, new_at, count;
  std::ptrdiff_t region;
};

class Comparison {
 public:
  Comparison(const RecordStore& a, const RecordStore& b) : a_(a), b_(b) {}

  std::vector<DiffEntry> Run() {
    const std::size_t n = a_.size();
    const std::size_t m = b_.size();
    std::size_t head = 0;
    while (head < n && head < m && SameRecord(a_.span(head), b_.span(head))) ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head &&
           SameRecord(a_.span(n - 1 - tail), b_.span(m - 1 - tail))) {
      ++tail;
    }
    head_ = head;
    {
      // The table goes before the alignment needs its memory.
      KeyTable keys(a_, b_, (n - tail - head) + (m - tail - head));
      keys_a_.reserve(n - tail - head);
      keys_b_.reserve(m - tail - head);
      for (std::size_t i = head; i < n - tail; ++i) keys_a_.push_back(keys.Intern(i));
      for (std::size_t j = head; j < m - tail; ++j) keys_b_.push_back(keys.Intern(n + j));
      key_count_ = keys.size();
    }

    pieces_.push_back({0, 0, head, -1});
    std::size_t old_at = head;
    std::size_t new_at = head;
    for (const DiffRun& run : AlignKeys(keys_a_, keys_b_, key_count_)) {
      if (run.op == DiffOp::Equal) {
        pieces_.push_back({old_at, new_at, run.count, -1});
        old_at += run.count;
        new_at += run.count;
        continue;
      }
      if (pieces_.back().region < 0) {
        regions_.push_back({old_at, 0, new_at, 0});
        pieces_.push_back({old_at, new_at, 0, static_cast<std::ptrdiff_t>(regions_.size() - 1)});
      }
      Region& region = regions_.back();
      if (run.op == DiffOp::Removed) {
        region.old_count += run.count;
        old_at += run.count;
      } else {
        region.new_count += run.count;
        new_at += run.count;
      }
    }
    pieces_.push_back({old_at, new_at, tail, -1});
    FindMoves();
    return Entries();
  }

 private:
  std::span<const std::uint32_t> OldKeys(const Region& r) const {
    return std::span(keys_a_).subspan(r.old_at - head_, r.old_count);
  }
  std::span<const std::uint32_t> NewKeys(const Region& r) const {
    return std::span(keys_b_).subspan(r.new_at - head_, r.new_count);
  }
  static std::size_t HashOf(std::span<const std::uint32_t> keys) {
    std::size_t hash = keys.size();
    for (std::uint32_t key : keys) hash = hash * 1'000'003 + key;
    return hash;
  }

  // A removed run found whole as an added run of another region moved there.
  void FindMoves() {
    std::unordered_multimap<std::size_t, std::size_t> added_runs;
    for (std::size_t q = 0; q < regions_.size(); ++q) {
      if (regions_[q].new_count >= kFewestMovedRecords) {
        added_runs.emplace(HashOf(NewKeys(regions_[q])), q);
      }
    }
    for (std::size_t p = 0; p < regions_.size(); ++p) {
      Region& away = regions_[p];
      if (away.old_count < kFewestMovedRecords) continue;
      std::span<const std::uint32_t> keys = OldKeys(away);
      auto [first, last] = added_runs.equal_range(HashOf(keys));
      for (auto it = first; it != last; ++it) {
        Region& in = regions_[it->second];
        if (it->second == p || in.moved_in) continue;
        std::span<const std::uint32_t> other = NewKeys(in);
        if (!std::equal(keys.begin(), keys.end(), other.begin(), other.end())) continue;
        away.moved_away = true;
        away.away_to = in.new_at;
        in.moved_in = true;
        in.in_from = away.old_at;
        break;
      }
    }
  }

  void Add(DiffEntry entry) {
    if (entry.old_count == 0 && entry.new_count == 0) return;
    if (!entries_.empty() && entry.kind != EntryKind::Changed &&
        entry.kind != EntryKind::MovedAway && entry.kind != EntryKind::MovedIn) {
      DiffEntry& last = entries_.back();
      if (last.kind == entry.kind && last.old_at + last.old_count == entry.old_at &&
          last.new_at + last.new_count == entry.new_at) {
        last.old_count += entry.old_count;
        last.new_count += entry.new_count;
        return;
      }
    }
    entries_.push_back(entry);
  }

  // The unmoved records of a region: pairs of one type in order are changes.
  void PairRegion(const Region& r) {
    const std::size_t old_count = r.old_count;
    const std::size_t new_count = r.new_count;
    std::unordered_map<std::int64_t, std::uint32_t> types;
    auto type_of = [&](const StoredRecord& record) {
      return types.try_emplace(PairingKey(record), static_cast<std::uint32_t>(types.size()))
          .first->second;
    };
    std::vector<std::uint32_t> old_types;
    std::vector<std::uint32_t> new_types;
    for (std::size_t i = 0; i < old_count; ++i) old_types.push_back(type_of(a_.span(r.old_at + i)));
    for (std::size_t j = 0; j < new_count; ++j) new_types.push_back(type_of(b_.span(r.new_at + j)));
    std::size_t new_base = r.new_at;
    std::size_t old_base = r.old_at;
    for (const DiffRun& run :
         AlignKeys(old_types, new_types, static_cast<std::uint32_t>(types.size()))) {
      std::size_t i = old_base + run.old_at;
      std::size_t j = new_base + run.new_at;
      switch (run.op) {
        case DiffOp::Equal:
          for (std::size_t k = 0; k < run.count; ++k) {
            Add({EntryKind::Changed, i + k, j + k, 1, 1});
          }
          break;
        case DiffOp::Removed:
          Add({EntryKind::Removed, i, j, run.count, 0});
          break;
        case DiffOp::Added:
          Add({EntryKind::Added, i, j, 0, run.count});
          break;
      }
    }
  }

  std::vector<DiffEntry> Entries() {
    for (const Piece& piece : pieces_) {
      if (piece.region < 0) {
        Add({EntryKind::Equal, piece.old_at, piece.new_at, piece.count, piece.count});
        continue;
      }
      const Region& r = regions_[static_cast<std::size_t>(piece.region)];
      if (!r.moved_away && !r.moved_in) {
        PairRegion(r);
        continue;
      }
      if (r.moved_away) {
        Add({EntryKind::MovedAway, r.old_at, r.new_at, r.old_count, 0, r.away_to});
      } else {
        Add({EntryKind::Removed, r.old_at, r.new_at, r.old_count, 0});
      }
      std::size_t old_end = r.old_at + r.old_count;
      if (r.moved_in) {
        Add({EntryKind::MovedIn, old_end, r.new_at, 0, r.new_count, r.in_from});
      } else {
        Add({EntryKind::Added, old_end, r.new_at, 0, r.new_count});
      }
    }
    return std::move(entries_);
  }

  const RecordStore& a_;
  const RecordStore& b_;
  std::size_t head_ = 0;
  std::uint32_t key_count_ = 0;
  std::vector<std::uint32_t> keys_a_;
  std::vector<std::uint32_t> keys_b_;
  std::vector<Region> regions_;
  std::vector<Piece> pieces_;
  std::vector<DiffEntry> entries_;
};

}  // namespace

bool SameRecord(const StoredRecord& a, const StoredRecord& b) {
  return KeyOf(a) == KeyOf(b);
}

std::vector<DiffEntry> CompareRecords(const RecordStore& old_records,
                                      const RecordStore& new_records) {
  return Comparison(old_records, new_records).Run();
}

}  // namespace terravex
