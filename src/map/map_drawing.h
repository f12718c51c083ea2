// The marks of a map with their section's time of day, line colour and record title, kept once
// their record has ended (one cut short by a failure leaves none). Beyond kMarkLimit, one mark per
// type and cell is kept, the cells grown a side at a time until those fit (doc/map.md).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/geometry_sink.h"

namespace terravex {

// A colour of the map's fixed palette, for a colour name of the listing.
struct PaletteColour {
  std::string_view name;  // as the listing writes it
  std::string_view svg;   // the SVG colour
};

// The palette: the listing's colour names, then the grey of any other name, then the colour of
// the lines and points before the first line colour record.
std::span<const PaletteColour> MapPalette();
std::uint8_t PaletteIndex(std::string_view colour_name);
constexpr std::uint8_t kOtherColour = 15;
constexpr std::uint8_t kNoLineColour = 16;

// What a comparison of two files says of a mark's record; None on the map of one file. A record
// changed in place is drawn twice: as it was (ChangedFrom, from the old file) and as it is.
enum class MarkChange : std::uint8_t { None, Same, Added, Removed, ChangedFrom, ChangedTo, Moved };
constexpr std::size_t kMarkChanges = 7;

// The change of the record at a position of the file being walked; nullopt leaves its marks out.
using ChangeOfRecord = std::function<std::optional<MarkChange>(double position)>;

// Where a text of a drawing lies in its arena (MapDrawing::text).
struct TextSpan {
  std::uint32_t from = 0;
  std::uint32_t size = 0;
};

// Texts kept in blocks that never move, so that adding one copies no other.
class TextArena {
 public:
  TextSpan Add(std::string_view text);
  // Room for n bytes at the end (n at most a block), to be kept by Added.
  char* Room(std::size_t n);
  TextSpan Added(std::size_t n);
  std::string_view View(TextSpan span) const {
    return {blocks_[span.from / kBlock].get() + span.from % kBlock, span.size};
  }
  void Clear() {
    blocks_.clear();
    used_ = kBlock;
  }
  // Keeps only the texts that `visit` hands to the mover it is given, which must see them in the
  // order they were added and gives each one's new place: they move down over the others in
  // place, so that no second copy is ever held.
  template <typename Visit>
  void Compact(Visit&& visit) {
    std::size_t block = 0, used = 0, moved_any = 0;
    auto move = [&](TextSpan span) {
      if (kBlock - used < span.size) {
        ++block;
        used = 0;
      }
      // Packed without the others, a text never lands after where it was.
      std::memmove(blocks_[block].get() + used, View(span).data(), span.size);
      TextSpan moved{static_cast<std::uint32_t>(block * kBlock + used), span.size};
      used += span.size;
      moved_any = 1;
      return moved;
    };
    visit(move);
    blocks_.resize(moved_any != 0 ? block + 1 : 0);
    used_ = moved_any != 0 ? used : kBlock;
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = kBlock;  // of the last block
};

// A kept mark, a plain value: its texts are in the drawing's arena.
struct DrawnMark {
  Mark mark;            // its label is empty: the text is kept in label below
  TextSpan label;       // the mark's label: a frequency or a marker's name
  SectionTime section;  // the layer it is drawn in
  std::uint8_t colour;  // in the palette
  // "Position <position> $<hexadecimal position>", a line end and the record's description.
  TextSpan title;
  double position = 0;  // of the record
  MarkChange change = MarkChange::None;
};

// Points and lines are drawn in the line colour in force; the other marks in their own.
constexpr bool TakesLineColour(MarkKind kind) {
  return kind == MarkKind::Point || kind == MarkKind::Line || kind == MarkKind::OffsetPoint;
}

constexpr std::size_t kMarkKinds = 10;
constexpr std::size_t kSectionTimes = 3;
constexpr std::size_t kPaletteColours = 17;

// How many marks of the whole range there are of each type, section and line colour (kept or
// thinned out alike).
struct MarkTally {
  std::int64_t all = 0;
  std::array<std::int64_t, kMarkKinds> per_kind{};
  std::array<std::int64_t, kSectionTimes> per_section{};
  std::array<std::int64_t, kPaletteColours> per_colour{};  // of marks that take the line colour
  std::array<std::int64_t, kMarkChanges> per_change{};
};

// Each cell's kept mark and count, by key: an open-addressing table small enough to stay in cache,
// as every mark looks it up. A slot keeps 32 hash bits: cells whose hashes agree thin together.
class CellIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  explicit CellIndex(std::size_t marks);
  // The count of the cell's kept mark, or null when no mark is kept for it.
  std::uint32_t* Find(std::uint64_t key) {
    const Slot& slot = slots_[SlotOf(key)];
    return slot.mark == kNone ? nullptr : &counts_[slot.mark];
  }
  const std::uint32_t* Find(std::uint64_t key) const {
    return const_cast<CellIndex*>(this)->Find(key);
  }
  void Prefetch(std::uint64_t key) const {
    __builtin_prefetch(&slots_[static_cast<std::size_t>(Hash(key) >> (64 - kSlotBits))]);
  }
  static constexpr int kSlotBits = 14;  // 16,384 slots: room for the limit at a load of 0.62
  void Add(std::uint64_t key, std::uint32_t mark, std::uint32_t count) {
    slots_[SlotOf(key)] = {Fingerprint(key), mark};
    counts_[mark] = count;
  }
  void Clear();

 private:
  struct Slot {
    std::uint32_t fingerprint = 0;
    std::uint32_t mark = kNone;
  };
  static std::uint64_t Hash(std::uint64_t key);
  static std::uint32_t Fingerprint(std::uint64_t key) {
    return static_cast<std::uint32_t>(Hash(key));
  }
  // The slot that holds the key, or the empty slot where it goes.
  std::size_t SlotOf(std::uint64_t key) const;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> counts_;  // by kept mark
};

class MapDrawing : public GeometrySink {
 public:
  static constexpr std::size_t kMarkLimit = 10000;
  // The room of every mark kept, taken once: a vector grown by doubling would hold two copies
  // of the marks while it moves them, and room for a third more than the limit after.
  MapDrawing() { marks_.reserve(kMarkLimit); }

  void AddMark(const Mark& mark) override;
  void SetLineColour(std::string_view colour_name) override;
  void SetSectionTime(SectionTime time) override;
  // Keeps the record's marks, titled with its position and description.
  void RecordEnds(const DecodeContext& ctx, double from, RecordOutcome outcome) override;
  // From now on, each record's marks carry the change `change_of` gives for its position (the
  // walk of one of two compared files starts here, in the day, before any line colour).
  void DrawChanges(ChangeOfRecord change_of);
  // Whether the marks carry changes: the map of a comparison.
  bool compares() const { return static_cast<bool>(change_of_); }

  // The marks to draw: all of them, or the thinned ones.
  const std::vector<DrawnMark>& marks() const { return marks_; }
  // A kept mark's label and title.
  std::string_view label(const DrawnMark& drawn) const { return texts_.View(drawn.label); }
  std::string_view title(const DrawnMark& drawn) const { return texts_.View(drawn.title); }
  const MarkTally& tally() const { return tally_; }
  // How many marks of its type the i-th mark stands for in its cell, itself included.
  std::int64_t stands_for(std::size_t i) const;
  bool thinned() const { return grid_.has_value(); }
  // The first position decoded and the last byte of the last record, once a record has ended.
  std::optional<double> first_position() const { return first_position_; }
  double last_position() const { return last_position_; }

 private:
  void Tally(const DrawnMark& drawn);
  // While thinning, the slot of the mark's cell when a mark is kept for it.
  std::uint32_t* KeptCellOf(const DrawnMark& drawn);
  std::uint32_t* KeptCell(std::uint64_t key);
  // Counts the mark in the drawn mark of its cell, if there is one yet.
  bool CountInItsCell(const DrawnMark& drawn);
  void Keep(DrawnMark&& drawn);
  // Grows the cells (or, the first time, cuts the plane into cells) until at most
  // kThinnedShare of the limit is kept.
  void Coarsen();
  // Doubles one side of the cells, in turn, or sets the first cells.
  void GrowCells();
  std::uint64_t CellOf(const Mark& mark, MarkChange change) const;
  // The kept marks' texts into a new arena, leaving those of the marks thinned out behind.
  void CompactTexts();
  // The record's title, in the arena.
  TextSpan AddTitle(const DecodeContext& ctx, double position);

  std::vector<DrawnMark> marks_;
  TextArena texts_;                          // the titles and labels of the kept marks
  std::vector<DrawnMark> record_marks_;      // of the record being decoded, still without a title
  std::string record_labels_;                // their labels, each mark's label span in it
  bool texts_to_compact_ = false;            // marks were thinned out, their texts left behind
  std::vector<std::uint64_t> record_cells_;  // while thinning: the cell of each of them
  MarkTally tally_;
  // Once thinning: the cells, a power of two units to each side, and the kept mark of each
  // cell and type.
  struct Grid {
    double east_per_unit;
    double north_per_unit;
    bool grow_east_next;
  };
  std::optional<Grid> grid_;
  CellIndex cells_{kMarkLimit};
  // The cell found last: the marks of a run of records often share one.
  std::uint64_t last_key_ = 0;
  std::uint32_t* last_cell_ = nullptr;
  SectionTime section_ = SectionTime::Day;
  std::uint8_t colour_ = kNoLineColour;
  std::optional<double> first_position_;
  double last_position_ = 0;
  ChangeOfRecord change_of_;
};

}  // namespace terravex
