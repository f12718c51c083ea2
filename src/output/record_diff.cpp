/*
 * Turns two sequences of integer keys into removed, added and equal runs that cover both from
 * start to end. A range first loses its common head and tail, then is split at keys found once on
 * each side, and the gaps between them go through the same steps. A range with no such key, or
 * nested too deep, goes to an edit script search with capped rounds. The steps append to one
 * shared list, so each must emit its runs left to right.
 */
#include "output/record_diff.h"

#include <algorithm>

namespace terravex {
namespace {

// Anchors found within anchors this deep are left to the edit script.
constexpr int kDeepestAnchors = 48;

class Aligner {
 public:
  // Keys index the three tables directly, so each must be below `key_count`.
  Aligner(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
          std::uint32_t key_count)
      : a_(a), b_(b), count_a_(key_count), count_b_(key_count), where_b_(key_count) {}

  // Moves the runs out, so an Aligner serves one alignment.
  std::vector<DiffRun> Run() {
    Align(0, a_.size(), 0, b_.size(), 0);
    return std::move(runs_);
  }

 private:
  // Extends the last run when the new one has the same op and starts where it ends on both sides.
  // An Added run takes up no old keys and a Removed one no new keys: Removed 1 at (4, 7) ends at
  // (5, 7), so a Removed run at (5, 7) joins it.
  void Emit(DiffOp op, std::size_t old_at, std::size_t new_at, std::size_t count) {
    if (count == 0) return;
    if (!runs_.empty()) {
      DiffRun& last = runs_.back();
      std::size_t old_end = last.old_at + (last.op == DiffOp::Added ? 0 : last.count);
      std::size_t new_end = last.new_at + (last.op == DiffOp::Removed ? 0 : last.count);
      if (last.op == op && old_end == old_at && new_end == new_at) {
        last.count += count;
        return;
      }
    }
    runs_.push_back({op, old_at, new_at, count});
  }

  void Align(std::size_t alo, std::size_t ahi, std::size_t blo, std::size_t bhi, int depth) {
    std::size_t head = 0;
    while (alo + head < ahi && blo + head < bhi && a_[alo + head] == b_[blo + head]) ++head;
    Emit(DiffOp::Equal, alo, blo, head);
    alo += head;
    blo += head;
    // The tail stops at the trimmed start, so no key is matched twice: for 1 1 against 1 the head
    // takes the only new key, the tail is 0, and one old key is left as Removed.
    std::size_t tail = 0;
    while (ahi - tail > alo && bhi - tail > blo && a_[ahi - tail - 1] == b_[bhi - tail - 1]) ++tail;
    ahi -= tail;
    bhi -= tail;
    if (alo == ahi) {
      Emit(DiffOp::Added, alo, blo, bhi - blo);
    } else if (blo == bhi) {
      Emit(DiffOp::Removed, alo, blo, ahi - alo);
    } else if (!AlignByAnchors(alo, ahi, blo, bhi, depth)) {
      AlignByEditScript(alo, ahi, blo, bhi);
    }
    Emit(DiffOp::Equal, ahi, bhi, tail);
  }

  // The keys once on each side, in the longest order both agree on; false when there are none.
  bool AlignByAnchors(std::size_t alo, std::size_t ahi, std::size_t blo, std::size_t bhi,
                      int depth) {
    if (depth >= kDeepestAnchors) return false;
    for (std::size_t i = alo; i < ahi; ++i) ++count_a_[a_[i]];
    for (std::size_t j = blo; j < bhi; ++j) {
      ++count_b_[b_[j]];
      where_b_[b_[j]] = static_cast<std::uint32_t>(j);
    }
    struct Pair {
      std::size_t i, j;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = alo; i < ahi; ++i) {
      std::uint32_t key = a_[i];
      // `where_b_` is never cleared; the count of 1 proves that its entry was written for this
      // range.
      if (count_a_[key] == 1 && count_b_[key] == 1) pairs.push_back({i, where_b_[key]});
    }
    // Only the keys touched are zeroed, which keeps the cost to the range's size, and it must come
    // before the recursion below, which counts in the same tables.
    for (std::size_t i = alo; i < ahi; ++i) count_a_[a_[i]] = 0;
    for (std::size_t j = blo; j < bhi; ++j) count_b_[b_[j]] = 0;
    if (pairs.empty()) return false;

    // The longest run of pairs rising in j (patience sorting), each pair with its predecessor.
    std::vector<std::size_t> tails;  // per length, the pair ending the best run of it
    std::vector<std::size_t> before(pairs.size());
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // Pairs already rise in i. With j of 3, 1, 2, the 1 replaces the 3 in `tails`, the 2 follows
    // it, and the way back gives 1, 2.
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      auto at = std::lower_bound(tails.begin(), tails.end(), pairs[p].j,
                                 [&](std::size_t t, std::size_t j) { return pairs[t].j < j; });
      before[p] = at == tails.begin() ? kNone : *(at - 1);
      if (at == tails.end()) {
        tails.push_back(p);
      } else {
        *at = p;
      }
    }
    std::vector<Pair> anchors;
    for (std::size_t p = tails.back(); p != kNone; p = before[p]) anchors.push_back(pairs[p]);
    std::reverse(anchors.begin(), anchors.end());

    std::size_t i = alo;
    std::size_t j = blo;
    for (const Pair& anchor : anchors) {
      Align(i, anchor.i, j, anchor.j, depth + 1);
      Emit(DiffOp::Equal, anchor.i, anchor.j, 1);
      i = anchor.i + 1;
      j = anchor.j + 1;
    }
    Align(i, ahi, j, bhi, depth + 1);
    return true;
  }

  // The shortest edit script (greedy, by diagonals), kept round by round for the way back.
  void AlignByEditScript(std::size_t alo, std::size_t ahi, std::size_t blo, std::size_t bhi) {
    const auto n = static_cast<std::ptrdiff_t>(ahi - alo);
    const auto m = static_cast<std::ptrdiff_t>(bhi - blo);
    const auto size = static_cast<std::size_t>(n + m);
    // Both ranges hold a key here, so `size` is at least 2 and the division is defined.
    const std::size_t most_rounds = std::min({size, kMostEdits, kMostAlignmentWork / size});
    // The extra diagonal on each side lets round 0 read diagonal 1, still 0, even when no further
    // round is allowed.
    const auto reach = static_cast<std::ptrdiff_t>(most_rounds) + 1;
    std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * reach + 1), 0);
    auto at = [&](std::ptrdiff_t k) -> std::ptrdiff_t& {
      return v[static_cast<std::size_t>(k + reach)];
    };
    std::vector<std::vector<std::ptrdiff_t>> rounds;
    std::ptrdiff_t found = -1;
    for (std::ptrdiff_t d = 0; d <= static_cast<std::ptrdiff_t>(most_rounds) && found < 0; ++d) {
      for (std::ptrdiff_t k = -d; k <= d; k += 2) {
        std::ptrdiff_t x =
            (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
        std::ptrdiff_t y = x - k;
        while (x < n && y < m &&
               a_[alo + static_cast<std::size_t>(x)] == b_[blo + static_cast<std::size_t>(y)]) {
          ++x;
          ++y;
        }
        at(k) = x;
        if (x >= n && y >= m) found = d;
      }
      // Keeps diagonals -d to d, so diagonal k of round d is at index k + d.
      rounds.emplace_back(v.begin() + (reach - d), v.begin() + (reach + d + 1));
    }
    // Out of rounds: the whole old range is removed, then the new one added, from where the old
    // ends.
    if (found < 0) {
      Emit(DiffOp::Removed, alo, blo, ahi - alo);
      Emit(DiffOp::Added, ahi, blo, bhi - blo);
      return;
    }
    // Back from the end: each round's step and the equal run after it.
    struct Step {
      DiffOp op;
      std::ptrdiff_t x, y, equal;  // where the step leaves, and the equal keys after it
    };
    std::vector<Step> steps;
    std::ptrdiff_t x = n;
    std::ptrdiff_t y = m;
    for (std::ptrdiff_t d = found; d > 0; --d) {
      const std::vector<std::ptrdiff_t>& prev = rounds[static_cast<std::size_t>(d - 1)];
      auto prev_at = [&](std::ptrdiff_t k) { return prev[static_cast<std::size_t>(k + d - 1)]; };
      std::ptrdiff_t k = x - y;
      // The same choice as on the way forward: round d wrote only diagonals of its own parity, so
      // the neighbours read then are those kept from round d - 1.
      bool down = k == -d || (k != d && prev_at(k - 1) < prev_at(k + 1));
      std::ptrdiff_t prev_k = down ? k + 1 : k - 1;
      std::ptrdiff_t prev_x = prev_at(prev_k);
      std::ptrdiff_t prev_y = prev_x - prev_k;
      std::ptrdiff_t mid_x = down ? prev_x : prev_x + 1;
      steps.push_back({down ? DiffOp::Added : DiffOp::Removed, prev_x, prev_y, x - mid_x});
      x = prev_x;
      y = prev_y;
    }
    auto old_at = [&](std::ptrdiff_t p) { return alo + static_cast<std::size_t>(p); };
    auto new_at = [&](std::ptrdiff_t p) { return blo + static_cast<std::size_t>(p); };
    Emit(DiffOp::Equal, alo, blo, static_cast<std::size_t>(x));  // the first round's run
    // The steps were gathered from the end, hence the reverse. For 1 2 1 2 against 2 1 2 1, two
    // rounds give Removed 1, Equal 3, Added 1.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
      if (step->op == DiffOp::Added) {
        Emit(DiffOp::Added, old_at(step->x), new_at(step->y), 1);
        Emit(DiffOp::Equal, old_at(step->x), new_at(step->y + 1),
             static_cast<std::size_t>(step->equal));
      } else {
        Emit(DiffOp::Removed, old_at(step->x), new_at(step->y), 1);
        Emit(DiffOp::Equal, old_at(step->x + 1), new_at(step->y),
             static_cast<std::size_t>(step->equal));
      }
    }
  }

  std::span<const std::uint32_t> a_;
  std::span<const std::uint32_t> b_;
  std::vector<std::uint32_t> count_a_;
  std::vector<std::uint32_t> count_b_;
  std::vector<std::uint32_t> where_b_;  // a key's last place in the new range
  std::vector<DiffRun> runs_;
};

}  // namespace

std::vector<DiffRun> AlignKeys(std::span<const std::uint32_t> old_keys,
                               std::span<const std::uint32_t> new_keys, std::uint32_t key_count) {
  return Aligner(old_keys, new_keys, key_count).Run();
}

}  // namespace terravex
