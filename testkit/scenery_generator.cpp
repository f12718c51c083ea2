#include "testkit/scenery_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string_view>

#include "records/decode_context.h"
#include "records/field_declaration.h"
#include "records/registry.h"

namespace terravex::testkit {
namespace {

using Rng = SplitMix64;
using Record = std::string;  // the bytes of one record, type byte first

// Two bytes, low first.
void PutWord(Record& r, int word) {
  r += static_cast<char>(word & 0xFF);
  r += static_cast<char>((word >> 8) & 0xFF);
}

void PutRandom(Record& r, Rng& rng, int count) {
  for (int i = 0; i < count; ++i) r += static_cast<char>(rng.Byte());
}

// ---------------------------------------------------------------------------------------------
// A plausible record of a known type, made from its declared fields: each stored field takes a
// value from the range its declaration gives, a colour or a table value by its name, and any
// other field random bytes.

// A value from 0 (included) to 1 (not included).
double Unit(Rng& rng) {
  constexpr int kFractionBits = 53;
  return static_cast<double>(rng.Next() >> (64 - kFractionBits)) * 0x1p-53;
}

// Snaps a value drawn in decimal steps to the nearest millionth, so that 108 + 1 × 0.05 is the
// 108.05 a frequency's digits read back as.
double Decimal(double v) {
  constexpr double kMillionths = 1e6;
  return std::round(v * kMillionths) / kMillionths;
}

double Draw(Rng& rng, const ValueRange& range) {
  if (range.step == 0) return range.low + Unit(rng) * (range.high - range.low);
  auto steps = static_cast<int>(std::round((range.high - range.low) / range.step));
  return Decimal(range.low + range.step * rng.Between(0, steps));
}

// A colour byte of the colour table, and now and then one outside it.
std::uint8_t ColourByte(Rng& rng) {
  constexpr int kOutsideTableOneIn = 20, kFirstOutside = 0x10, kOutsideBytes = 14;
  if (rng.Below(kOutsideTableOneIn) == 0) {
    return static_cast<std::uint8_t>(kFirstOutside + rng.Below(kOutsideBytes));
  }
  int colour = rng.Between(0, 15);
  return static_cast<std::uint8_t>(rng.Below(2) == 0 ? colour : colour * 0x11);
}

// One of the table's bytes, or as often as each of them a byte the table does not name.
std::uint8_t TableByte(Rng& rng, std::span<const TableEntry> table) {
  std::uint32_t pick = rng.Below(static_cast<std::uint32_t>(table.size() + 1));
  if (pick < table.size()) return table[pick].byte;
  for (;;) {
    std::uint8_t byte = rng.Byte();
    if (std::none_of(table.begin(), table.end(),
                     [&](const TableEntry& entry) { return entry.byte == byte; })) {
      return byte;
    }
  }
}

// The field's bytes in the record (numbered from 1), with a plausible value.
void FillField(const FieldDecl& field, std::uint8_t* bytes, int length, SceneryKind kind,
               Rng& rng) {
  if (field.plausible.given()) {
    // A range may hold values the encoding cannot (small negative line offsets): another is
    // drawn then, and a range that gives none is a fault of its declaration.
    constexpr int kDraws = 16;
    for (int draw = 0; draw < kDraws; ++draw) {
      if (!EncodeNearest(field, Draw(rng, field.plausible), bytes, kind)) return;
    }
    throw std::logic_error("the plausible values of field " + std::string(field.name) +
                           " are none its encoding holds");
  }
  switch (field.encoding) {
    case Encoding::Colour:
      bytes[field.offset] = ColourByte(rng);
      return;
    case Encoding::Table:
      bytes[field.offset] = TableByte(rng, field.table);
      return;
    default: {
      int width = field.width > 0 ? field.width : length - field.offset + 1;
      for (int k = 0; k < width; ++k) bytes[field.offset + k] = rng.Byte();
    }
  }
}

// A record of the type and length: its type byte, then its stored fields in the order they
// are declared (the byte that chooses a variant before the variant's fields).
Record PlausibleRecord(const RecordType& type, int length, SceneryKind kind, Rng& rng) {
  std::uint8_t bytes[DecodeContext::kRecordBytes + 1] = {};
  bytes[1] = type.code;
  FieldInput in{bytes, length, kind, 0, 0};
  ForEachField(type.fields, in, [&](const FieldDecl& field) {
    if (field.stored()) FillField(field, bytes, length, kind, rng);
  });
  return Record(reinterpret_cast<const char*>(bytes + 1), static_cast<std::size_t>(length));
}

// ---------------------------------------------------------------------------------------------
// The part each type plays in a stream, from its registry row: its length rule and what it does
// to the records after it. Relative, block and terminated records are written only by the group
// writers below.

enum class Role : std::uint8_t {
  Single,       // written alone
  PointSetter,  // sets the current point; written alone or opening a point group
  Relative,     // only inside a point group
  BlockOpen,
  BlockClose,
  Counted,     // a count byte gives the length
  Terminated,  // runs to the next byte 0x19
  EndOfData,
};

Role RoleOf(const RecordType& type) {
  if (type.length.kind == LengthKind::CountByte) return Role::Counted;
  if (type.length.kind == LengthKind::Terminated) return Role::Terminated;
  switch (type.effect) {
    case StreamEffect::None:
      return Role::Single;
    case StreamEffect::SetsCurrentPoint:
      return Role::PointSetter;
    case StreamEffect::ReadsCurrentPoint:
      return Role::Relative;
    case StreamEffect::OpensBlock:
      return Role::BlockOpen;
    case StreamEffect::ClosesBlock:
      return Role::BlockClose;
    case StreamEffect::EndOfData:
      return Role::EndOfData;
  }
  return Role::Single;
}

constexpr std::uint8_t kTerminator = 0x19;
constexpr int kMaxTerminatedLength = 59;  // the 0x19 must lie among the record's first 60 bytes
constexpr int kMinCount = 2, kMaxCount = 255;  // a count covers the type and count bytes
constexpr int kMaxBlockDepth = 3;

// The known types by role, and the codes no decoder knows, gathered once from the registry.
struct TypeIndex {
  std::vector<const RecordType*> single, setters, relatives, openers, closers, counted;
  const RecordType* terminated = nullptr;
  const RecordType* end_of_data = nullptr;
  std::vector<std::uint8_t> unknown_codes;

  TypeIndex() {
    std::array<bool, 256> known{};
    for (const RecordType& type : RecordTypes()) {
      known[type.code] = true;
      switch (RoleOf(type)) {
        case Role::Single:
          single.push_back(&type);
          break;
        case Role::PointSetter:
          setters.push_back(&type);
          single.push_back(&type);
          break;
        case Role::Relative:
          relatives.push_back(&type);
          break;
        case Role::BlockOpen:
          openers.push_back(&type);
          break;
        case Role::BlockClose:
          closers.push_back(&type);
          break;
        case Role::Counted:
          counted.push_back(&type);
          break;
        case Role::Terminated:
          terminated = &type;
          break;
        case Role::EndOfData:
          end_of_data = &type;
          break;
      }
    }
    if (setters.empty() || relatives.empty() || openers.empty() || closers.empty() ||
        counted.empty() || terminated == nullptr || end_of_data == nullptr) {
      throw std::logic_error("the registry lacks a type of a part the scenery generator writes");
    }
    for (int code = 0; code < 256; ++code) {
      if (!known[static_cast<std::size_t>(code)]) {
        unknown_codes.push_back(static_cast<std::uint8_t>(code));
      }
    }
  }
};

const TypeIndex& Types() {
  static const TypeIndex index;
  return index;
}

template <typename T>
const T& Pick(Rng& rng, const std::vector<T>& items) {
  return items[rng.Below(static_cast<std::uint32_t>(items.size()))];
}

// ---------------------------------------------------------------------------------------------
// A group of records written together: a single record, a point with its relative records, a
// block with its inner groups, a terminated record with the 0x19 record that ends it.

class GroupWriter {
 public:
  GroupWriter(Rng& rng, SceneryKind kind, std::string& bytes, std::vector<PlannedRecord>& plan)
      : rng_(rng), kind_(kind), bytes_(bytes), plan_(plan) {}

  void Fixed(const RecordType& type) {
    record_ = PlausibleRecord(type, type.length.length, kind_, rng_);
    End();
  }

  // A record whose count byte gives its length.
  void Counted(const RecordType& type, int count) {
    record_ = PlausibleRecord(type, count, kind_, rng_);
    record_[1] = static_cast<char>(count);
    End();
  }

  // A record that runs to the next byte 0x19, and the section marker 19 where the scan stops.
  void Terminated() {
    int length = rng_.Between(1, kMaxTerminatedLength);
    record_ = PlausibleRecord(*Types().terminated, length, kind_, rng_);
    for (std::size_t i = 1; i < record_.size(); ++i) {
      if (record_[i] == static_cast<char>(kTerminator)) record_[i] = kTerminator + 1;
    }
    End();
    Begin(kTerminator);
    End();
  }

  void PointGroup() {
    Fixed(*Pick(rng_, Types().setters));
    int relatives = rng_.Between(1, 8);
    for (int i = 0; i < relatives; ++i) Fixed(*Pick(rng_, Types().relatives));
  }

  void Block(int depth) {
    Fixed(*Pick(rng_, Types().openers));
    int inner = rng_.Between(1, 4);
    for (int i = 0; i < inner; ++i) Any(depth + 1);
    Fixed(*Pick(rng_, Types().closers));
  }

  // One group chosen by weight; blocks only up to the deepest nesting.
  void Any(int depth = 0) {
    constexpr std::uint32_t kSingle = 64, kPoint = 14, kBlock = 8, kCounted = 8, kTerminated = 5,
                            kEndOfData = 1;
    std::uint32_t roll =
        rng_.Below(kSingle + kPoint + kBlock + kCounted + kTerminated + kEndOfData);
    if (roll < kSingle) return Fixed(*Pick(rng_, Types().single));
    roll -= kSingle;
    if (roll < kPoint) return PointGroup();
    roll -= kPoint;
    if (roll < kBlock) {
      if (depth < kMaxBlockDepth) return Block(depth);
      return Fixed(*Pick(rng_, Types().single));
    }
    roll -= kBlock;
    if (roll < kCounted) {
      // The count is drawn before the type, one after the other, as in every build.
      int count = rng_.Between(kMinCount, 40);
      return Counted(*Pick(rng_, Types().counted), count);
    }
    roll -= kCounted;
    if (roll < kTerminated) return Terminated();
    Fixed(*Types().end_of_data);
  }

  void Unknown() {
    Begin(Pick(rng_, Types().unknown_codes));
    End(true);
  }

 private:
  Record& Begin(std::uint8_t code) {
    record_.clear();
    record_ += static_cast<char>(code);
    return record_;
  }
  void End(bool unknown = false) {
    plan_.push_back({static_cast<std::uint64_t>(bytes_.size()),
                     static_cast<std::uint16_t>(record_.size()), unknown});
    bytes_ += record_;
  }

  Rng& rng_;
  SceneryKind kind_;
  std::string& bytes_;
  std::vector<PlannedRecord>& plan_;
  Record record_;
};

// Appends records to out until it holds `size` bytes. A group that would overrun is dropped and
// the rest is filled with counted records (and an end-of-data byte for a last single byte).
void AppendValidStream(std::string& out, std::size_t size, Rng& rng, SceneryKind kind,
                       int records_per_unknown, std::vector<PlannedRecord>* plan) {
  std::string group;
  std::vector<PlannedRecord> group_plan;
  while (out.size() < size) {
    group.clear();
    group_plan.clear();
    GroupWriter writer(rng, kind, group, group_plan);
    writer.Any();
    int records = static_cast<int>(group_plan.size());
    if (records_per_unknown > 0) {
      for (int i = 0; i < records; ++i) {
        if (rng.Below(static_cast<std::uint32_t>(records_per_unknown)) == 0) {
          writer.Unknown();
          break;
        }
      }
    }
    if (group.size() > size - out.size()) {
      group.clear();
      group_plan.clear();
      for (std::size_t left = size - out.size(); left > 0;) {
        if (left == 1) {
          writer.Fixed(*Types().end_of_data);
          break;
        }
        int count = static_cast<int>(std::min<std::size_t>(left, kMaxCount));
        if (left - static_cast<std::size_t>(count) == 1) --count;  // leave 2, not 1
        writer.Counted(*Types().counted.front(), count);
        left -= static_cast<std::size_t>(count);
      }
    }
    std::size_t base = out.size();
    if (plan != nullptr) {
      for (PlannedRecord record : group_plan) {
        record.offset += base;
        plan->push_back(record);
      }
    }
    out += group;
  }
}

// The SC1 header (see kSc1HeaderBytes), its index entries spread over the file and its
// description padded with blanks.
void AppendSc1Header(std::string& out, std::size_t size, Rng& rng) {
  constexpr int kIndexEntries = 12, kBlockBytes = 14, kUnreadBytes = 2, kWordLimit = 65535;
  constexpr std::string_view kDescription = "Synthetic valley";
  PutWord(out, static_cast<int>(std::min<std::size_t>(size, kWordLimit)));
  PutWord(out, kIndexEntries);
  PutWord(out, 0);
  std::size_t records = size - kSc1HeaderBytes;
  for (int entry = 3; entry <= kIndexEntries; ++entry) {
    std::size_t at = kSc1HeaderBytes + 1 + records * static_cast<std::size_t>(entry - 3) / 10;
    PutWord(out, static_cast<int>(std::min<std::size_t>(at, kWordLimit)));
  }
  PutRandom(out, rng, kUnreadBytes + kBlockBytes);
  out += kDescription;
  out.append(kSc1DescriptionBytes - kDescription.size(), ' ');
}

}  // namespace

std::string GenerateScenery(SceneryFileKind kind, std::size_t size, std::uint64_t seed,
                            std::vector<PlannedRecord>* plan) {
  return GenerateScenery({.kind = kind, .size = size, .seed = seed}, plan);
}

std::string GenerateScenery(const SceneryOptions& options, std::vector<PlannedRecord>* plan) {
  Rng rng(options.seed);
  std::string out;
  out.reserve(options.size);
  switch (options.kind) {
    case SceneryFileKind::Random:
      while (out.size() < options.size) out += static_cast<char>(rng.Byte());
      break;
    case SceneryFileKind::Valid:
      AppendValidStream(out, options.size, rng, SceneryKind::Scn, options.records_per_unknown_byte,
                        plan);
      break;
    case SceneryFileKind::Sc1:
      if (options.size < kSc1HeaderBytes) {
        throw std::invalid_argument("an SC1 file needs at least 73 bytes for its header");
      }
      AppendSc1Header(out, options.size, rng);
      AppendValidStream(out, options.size, rng, SceneryKind::Sc1, options.records_per_unknown_byte,
                        plan);
      break;
  }
  return out;
}

}  // namespace terravex::testkit
