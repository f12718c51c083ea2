#include "map/map_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "records/record_framing.h"
#include "text/number_text.h"

namespace terravex {
namespace {

// One colour per name of the listing's colour table, chosen to read on the map's light ground.
constexpr std::array<PaletteColour, 17> kPalette = {{
    {"Black", "#000000"},
    {"Dark Green", "#1b6e2a"},
    {"Dark Blue", "#1a2f8f"},
    {"Light Blue", "#4aa3df"},
    {"Dark Yellow (Gold?)", "#b8860b"},
    {"Light Grey", "#b4b4b4"},
    {"Blue", "#1f4fff"},
    {"77777", "#777777"},
    {"Brown", "#8b4513"},
    {"Bright Yellow", "#f2c200"},
    {"Dark Grey", "#555555"},
    {"Light Green", "#4cc94c"},
    {"Red", "#d62828"},
    {"Dark Wellow (Gold)", "#a67c00"},
    {"White", "#ffffff"},
    {"other colour names", "#9a9a9a"},
    {"before any line colour", "#2b3a46"},
}};

static_assert(kPalette.size() == kPaletteColours);

// The first cells are about this many to the side of the marks' extent.
constexpr double kFirstCellsAcross = 1024;
// After thinning, at most this share of the limit is kept, leaving room for new cells.
constexpr double kThinnedShare = 0.75;

}  // namespace

std::span<const PaletteColour> MapPalette() {
  return kPalette;
}

std::uint8_t PaletteIndex(std::string_view colour_name) {
  for (std::uint8_t i = 0; i < kOtherColour; ++i) {
    if (kPalette[i].name == colour_name) return i;
  }
  return kOtherColour;
}

void MapDrawing::AddMark(const Mark& mark) {
  // While thinning, the mark's cell is looked up only at the record's end; asked for now, the
  // table's slot has come into the cache by then.
  if (grid_) {
    record_cells_.push_back(CellOf(mark, MarkChange::None));
    cells_.Prefetch(record_cells_.back());
  }
  const TextSpan label{static_cast<std::uint32_t>(record_labels_.size()),
                       static_cast<std::uint32_t>(mark.label.size())};
  record_labels_ += mark.label;
  DrawnMark& drawn = record_marks_.emplace_back(DrawnMark{mark, label, section_, colour_, {}});
  drawn.mark.label = {};
}

TextSpan TextArena::Add(std::string_view text) {
  std::memcpy(Room(text.size()), text.data(), text.size());
  return Added(text.size());
}

char* TextArena::Room(std::size_t n) {
  if (n > kBlock) throw std::length_error("a map text longer than a block");
  if (kBlock - used_ < n) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
    used_ = 0;
  }
  return blocks_.back().get() + used_;
}

TextSpan TextArena::Added(std::size_t n) {
  TextSpan span{static_cast<std::uint32_t>((blocks_.size() - 1) * kBlock + used_),
                static_cast<std::uint32_t>(n)};
  used_ += n;
  return span;
}

constexpr int kSlotBits = CellIndex::kSlotBits;
constexpr std::size_t kCellSlots = std::size_t{1} << kSlotBits;
static_assert(kCellSlots * 62 / 100 >= MapDrawing::kMarkLimit);

CellIndex::CellIndex(std::size_t marks) : slots_(kCellSlots), counts_(marks) {}

void CellIndex::Clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
}

std::uint64_t CellIndex::Hash(std::uint64_t key) {
  // Fibonacci hashing spreads the cells' neighbouring keys over the table.
  constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15u;
  return key * kSpread;
}

std::size_t CellIndex::SlotOf(std::uint64_t key) const {
  std::uint64_t hash = Hash(key);
  auto fingerprint = static_cast<std::uint32_t>(hash);
  auto slot = static_cast<std::size_t>(hash >> (64 - kSlotBits));
  while (slots_[slot].mark != kNone && slots_[slot].fingerprint != fingerprint) {
    slot = (slot + 1) & (kCellSlots - 1);
  }
  return slot;
}

std::uint64_t MapDrawing::CellOf(const Mark& mark, MarkChange change) const {
  // 28 bits of each cell number and the type: cells that far apart share a key, which only
  // thins them together.
  constexpr std::uint64_t kCellBits = 28, kCellMask = (std::uint64_t{1} << kCellBits) - 1;
  constexpr double kFarthest = 0x1p62;  // beyond what an int64 cell number holds
  auto cell = [&](double units, double per_unit) {
    double number = std::clamp(std::floor(units * per_unit), -kFarthest, kFarthest);
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(number)) & kCellMask;
  };
  // A change thins only with marks of its own change: the kind takes four bits, the change three.
  return (static_cast<std::uint64_t>(change) << (2 * kCellBits + 4)) |
         (static_cast<std::uint64_t>(mark.kind) << (2 * kCellBits)) |
         (cell(mark.at.east, grid_->east_per_unit) << kCellBits) |
         cell(mark.at.north, grid_->north_per_unit);
}

void MapDrawing::Coarsen() {
  last_cell_ = nullptr;
  for (;;) {
    // How many marks each kept one stands for, under the cells as they are.
    std::vector<std::uint32_t> counts(marks_.size(), 1);
    if (grid_) {
      for (std::size_t i = 0; i < marks_.size(); ++i)
        counts[i] = *cells_.Find(CellOf(marks_[i].mark, marks_[i].change));
    }
    GrowCells();
    cells_.Clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < marks_.size(); ++i) {
      std::uint64_t key = CellOf(marks_[i].mark, marks_[i].change);
      if (std::uint32_t* cell = cells_.Find(key)) {
        *cell += counts[i];
        continue;
      }
      cells_.Add(key, static_cast<std::uint32_t>(kept), counts[i]);
      if (kept != i) marks_[kept] = std::move(marks_[i]);
      ++kept;
    }
    marks_.resize(kept);
    if (static_cast<double>(kept) <= kThinnedShare * kMarkLimit) {
      // Once the record at hand is kept: its marks still hold texts of the arena as it is.
      texts_to_compact_ = true;
      return;
    }
  }
}

void MapDrawing::CompactTexts() {
  texts_.Compact([&](auto&& move) {
    // A record's title, then its marks' labels, as RecordEnds added them; its marks lie next to
    // each other and share the title.
    std::optional<std::uint32_t> last_title;
    TextSpan moved_title{};
    for (DrawnMark& drawn : marks_) {
      if (drawn.title.from != last_title) {
        last_title = drawn.title.from;
        moved_title = move(drawn.title);
      }
      drawn.title = moved_title;
      if (drawn.label.size > 0) drawn.label = move(drawn.label);
    }
  });
}

void MapDrawing::GrowCells() {
  if (grid_) {
    // One side at a time, so that each step about halves the marks kept.
    (grid_->grow_east_next ? grid_->east_per_unit : grid_->north_per_unit) /= 2;
    grid_->grow_east_next = !grid_->grow_east_next;
    return;
  }
  double low_east = std::numeric_limits<double>::infinity(), high_east = -low_east;
  double low_north = low_east, high_north = -low_east;
  for (const DrawnMark& drawn : marks_) {
    low_east = std::min(low_east, drawn.mark.at.east);
    high_east = std::max(high_east, drawn.mark.at.east);
    low_north = std::min(low_north, drawn.mark.at.north);
    high_north = std::max(high_north, drawn.mark.at.north);
  }
  double extent = std::max({high_east - low_east, high_north - low_north, 1.0});
  // A power of two, so that halving it merges cells exactly.
  double per_unit = std::exp2(-std::floor(std::log2(extent / kFirstCellsAcross)));
  grid_ = Grid{per_unit, per_unit, true};
}

std::int64_t MapDrawing::stands_for(std::size_t i) const {
  if (!grid_) return 1;
  return *cells_.Find(CellOf(marks_[i].mark, marks_[i].change));
}

void MapDrawing::Tally(const DrawnMark& drawn) {
  ++tally_.all;
  ++tally_.per_kind[static_cast<std::size_t>(drawn.mark.kind)];
  ++tally_.per_section[static_cast<std::size_t>(drawn.section)];
  if (TakesLineColour(drawn.mark.kind)) ++tally_.per_colour[drawn.colour];
  ++tally_.per_change[static_cast<std::size_t>(drawn.change)];
}

std::uint32_t* MapDrawing::KeptCellOf(const DrawnMark& drawn) {
  return grid_ ? KeptCell(CellOf(drawn.mark, drawn.change)) : nullptr;
}

std::uint32_t* MapDrawing::KeptCell(std::uint64_t key) {
  if (last_cell_ && key == last_key_) return last_cell_;
  std::uint32_t* cell = cells_.Find(key);
  if (cell) {
    last_key_ = key;
    last_cell_ = cell;
  }
  return cell;
}

bool MapDrawing::CountInItsCell(const DrawnMark& drawn) {
  std::uint32_t* cell = KeptCellOf(drawn);
  if (cell == nullptr) return false;
  Tally(drawn);
  ++*cell;
  return true;
}

void MapDrawing::Keep(DrawnMark&& drawn) {
  if (CountInItsCell(drawn)) return;
  Tally(drawn);
  if (!grid_) {
    if (marks_.size() < kMarkLimit) {
      marks_.push_back(std::move(drawn));
      return;
    }
    Coarsen();
  }
  for (;;) {
    std::uint64_t key = CellOf(drawn.mark, drawn.change);
    if (std::uint32_t* cell = cells_.Find(key)) {
      ++*cell;
      return;
    }
    if (marks_.size() < kMarkLimit) {
      cells_.Add(key, static_cast<std::uint32_t>(marks_.size()), 1);
      marks_.push_back(std::move(drawn));
      return;
    }
    Coarsen();
  }
}

void MapDrawing::SetLineColour(std::string_view colour_name) {
  colour_ = PaletteIndex(colour_name);
}

void MapDrawing::DrawChanges(ChangeOfRecord change_of) {
  change_of_ = std::move(change_of);
  section_ = SectionTime::Day;
  colour_ = kNoLineColour;
}

void MapDrawing::SetSectionTime(SectionTime time) {
  section_ = time;
}

void MapDrawing::RecordEnds(const DecodeContext& ctx, double from, RecordOutcome outcome) {
  const double position = from;
  if (change_of_ && !record_marks_.empty()) {
    std::optional<MarkChange> change = change_of_(position);
    if (!change) {
      record_marks_.clear();
      record_cells_.clear();
      record_labels_.clear();
      return;
    }
    for (std::size_t i = 0; i < record_marks_.size(); ++i) {
      record_marks_[i].change = *change;
      if (grid_) record_cells_[i] = CellOf(record_marks_[i].mark, *change);
    }
  }
  if (!first_position_) first_position_ = position;
  last_position_ = position + (outcome.length > 0 ? outcome.length : 1) - 1;
  // While thinning, marks in a cell already drawn are only counted (a record of only such needs no
  // title); the cells found at AddMark still hold, as only keeping a mark merges cells.
  std::size_t left = 0;
  for (std::size_t i = 0; i < record_marks_.size(); ++i) {
    DrawnMark& drawn = record_marks_[i];
    if (std::uint32_t* cell = grid_ ? KeptCell(record_cells_[i]) : nullptr) {
      Tally(drawn);
      ++*cell;
      continue;
    }
    if (left != i) record_marks_[left] = std::move(drawn);
    ++left;
  }
  record_marks_.resize(left);
  record_cells_.clear();
  if (record_marks_.empty()) {
    record_labels_.clear();
    return;
  }
  const TextSpan title = AddTitle(ctx, position);
  for (DrawnMark& drawn : record_marks_) {
    drawn.title = title;
    drawn.position = position;
    if (drawn.label.size > 0) {
      drawn.label =
          texts_.Add(std::string_view(record_labels_).substr(drawn.label.from, drawn.label.size));
    }
    Keep(std::move(drawn));
  }
  record_marks_.clear();
  record_labels_.clear();
  if (texts_to_compact_) {
    CompactTexts();
    texts_to_compact_ = false;
  }
}

TextSpan MapDrawing::AddTitle(const DecodeContext& ctx, double position) {
  constexpr std::string_view kOpening = "Position ";
  char number[kNumberTextMax];
  std::string_view decimal(number, NumberText(PositionNumber(position), number));
  decimal.remove_prefix(decimal.find_first_not_of(' '));
  const PositionHex hex(position);
  const std::string_view description = ctx.last_record_text().Description();
  const std::string_view parts[] = {kOpening, decimal, " $", hex.text(), "\n", description};
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  char* out = texts_.Room(size);
  for (std::string_view part : parts) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  }
  return texts_.Added(size);
}

}  // namespace terravex
