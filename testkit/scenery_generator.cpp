#include "testkit/scenery_generator.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "records/registry.h"

namespace terravex::testkit {
namespace {

using Rng = SplitMix64;
using Record = std::string;  // the bytes of one record, type byte first

// ---------------------------------------------------------------------------------------------
// Value encodings of the scenery format, inverted so that records carry chosen values.

// The two bytes (low first) that a coordinate of 0 to 65534 is read back from: words 1 to 49151
// hold 16384 to 65534, words 49152 to 65535 hold 0 to 16383.
void PutCoordinate(Record& r, int coordinate) {
  constexpr int kLowCoordinates = 16384, kHighWordsStart = 49152, kWordOffset = 16383;
  int word = coordinate < kLowCoordinates ? coordinate + kHighWordsStart : coordinate - kWordOffset;
  r += static_cast<char>(word & 0xFF);
  r += static_cast<char>(word >> 8);
}

void PutWord(Record& r, int word) {
  r += static_cast<char>(word & 0xFF);
  r += static_cast<char>((word >> 8) & 0xFF);
}

// A 16-bit offset word read as ones' complement: -32767 to 32767.
void PutOffsetWord(Record& r, int value) {
  constexpr int kOnesComplementBase = 65535;
  PutWord(r, value >= 0 ? value : value + kOnesComplementBase);
}

// A value in sixteenths as the line records keep it, low byte first: the 1/256 byte in steps of
// 16, then the integer byte in steps of 16 with its sign rule. Below 16 in magnitude it cannot
// carry a sign and is written positive; magnitudes stay below 128 x 16.
void PutLineOffset(Record& r, int sixteenths) {
  constexpr int kSixteenthsPerStep = 256;
  int magnitude = sixteenths < 0 ? -sixteenths : sixteenths;
  int steps = magnitude / kSixteenthsPerStep;
  int integer_byte = sixteenths < 0 && steps > 0 ? 256 - steps : steps;
  r += static_cast<char>(magnitude % kSixteenthsPerStep);
  r += static_cast<char>(integer_byte);
}

// Two decimal digits in one byte, one per half-byte.
char Bcd(int value) {
  return static_cast<char>((value / 10) << 4 | (value % 10));
}

void PutRandom(Record& r, Rng& rng, int count) {
  for (int i = 0; i < count; ++i) r += static_cast<char>(rng.Byte());
}

// ---------------------------------------------------------------------------------------------
// Plausible values: a scenery area around one centre, stations with real frequency bands.

constexpr int kAreaCentre = 17000;
constexpr int kAreaRadius = 2500;

int AreaCoordinate(Rng& rng) {
  return rng.Between(kAreaCentre - kAreaRadius, kAreaCentre + kAreaRadius);
}

// Colour bytes of the colour table, and now and then one outside it.
char ColourByte(Rng& rng) {
  constexpr int kOutsideTableOneIn = 20;
  if (rng.Below(kOutsideTableOneIn) == 0) return static_cast<char>(0x10 + rng.Below(14));
  int colour = rng.Between(0, 15);
  return static_cast<char>(rng.Below(2) == 0 ? colour : colour * 0x11);
}

// A station frequency, 108.00 to 117.95: the digits after the point, then those before it.
void PutStationFrequency(Record& r, Rng& rng) {
  constexpr int kStep = 5;
  r += Bcd(rng.Between(0, 19) * kStep);
  r += Bcd(rng.Between(8, 17));
}

// Fraction words of a station's position; an ILS has all four bytes non-zero.
void PutFraction(Record& r, Rng& rng, bool non_zero) {
  if (non_zero) {
    r += static_cast<char>(rng.Between(1, 255));
    r += static_cast<char>(rng.Between(1, 255));
  } else {
    r += '\0';
    r += static_cast<char>(rng.Byte());
  }
}

void PutStationPosition(Record& r, Rng& rng, bool ils) {
  PutFraction(r, rng, ils);
  PutCoordinate(r, AreaCoordinate(rng));
  PutFraction(r, rng, ils);
  PutCoordinate(r, AreaCoordinate(rng));
}

// ---------------------------------------------------------------------------------------------
// One writer per record type with content; the bytes after the type byte.

using ContentWriter = void (*)(Record&, Rng&, std::uint8_t code, int length);

void RandomContent(Record& r, Rng& rng, std::uint8_t, int length) {
  PutRandom(r, rng, length - 1);
}

void AreaRange(Record& r, Rng& rng, std::uint8_t, int) {
  r += static_cast<char>(rng.Byte());
  int from = AreaCoordinate(rng);
  PutCoordinate(r, from);
  PutCoordinate(r, std::min(from + rng.Between(0, 2000), 65534));
}

void SignedTriple(Record& r, Rng& rng, std::uint8_t, int) {
  for (int i = 0; i < 3; ++i) PutWord(r, rng.Between(-3000, 3000) & 0xFFFF);
}

void SubTypedRange(Record& r, Rng& rng, std::uint8_t, int) {
  constexpr char kRangeSubType = 0x02;
  r += kRangeSubType;
  int from = AreaCoordinate(rng);
  int to = AreaCoordinate(rng);
  PutCoordinate(r, from);
  PutCoordinate(r, to);
}

void Runway(Record& r, Rng& rng, std::uint8_t, int) {
  constexpr int kDirectionUnitsPerNumber = 7;
  // Drawn one after the other: the operands of one expression may be drawn in either order,
  // and the generated file would then depend on the compiler.
  int number = rng.Between(1, 36);
  int back = rng.Between(0, 6);
  r += static_cast<char>(number * kDirectionUnitsPerNumber - back);
  r += static_cast<char>(rng.Byte());
  r += static_cast<char>(rng.Between(2, 12));   // thousands of feet
  r += static_cast<char>(rng.Between(22, 60));  // width: 75 to 200 feet in units of 3/10 ft
  r += static_cast<char>(rng.Byte());
}

void Beacon(Record& r, Rng& rng, std::uint8_t, int) {
  r += Bcd(rng.Between(0, 99));  // last two digits of 0200 to 1799
  r += Bcd(rng.Between(2, 17));
  PutRandom(r, rng, 2);
  PutCoordinate(r, AreaCoordinate(rng));
  PutRandom(r, rng, 2);
  PutCoordinate(r, AreaCoordinate(rng));
}

void Station(Record& r, Rng& rng, std::uint8_t, int) {
  PutStationFrequency(r, rng);
  PutStationPosition(r, rng, rng.Below(3) == 0);
}

// Record 25: the sub-type in byte 2 chooses what bytes 4 and 5 hold.
void ApproachItem(Record& r, Rng& rng, std::uint8_t, int) {
  constexpr std::array<std::uint8_t, 10> kSubTypes = {0xF2, 0xF8, 0xFA, 0xF6, 0xE2,
                                                      0xFC, 0xEF, 0xFE, 0x24, 0x00};
  std::uint8_t sub_type = kSubTypes[rng.Below(kSubTypes.size())];
  r += static_cast<char>(sub_type);
  r += static_cast<char>(rng.Byte());
  switch (sub_type) {
    case 0xE2:  // two colours
      r += ColourByte(rng);
      r += ColourByte(rng);
      break;
    case 0xFC:  // glide-slope angle, 2.5 to 3.5 degrees in units of 1/9157
      PutWord(r, rng.Between(22893, 32050));
      break;
    case 0xEF:  // altitude in metres
      PutWord(r, rng.Between(0, 3000));
      break;
    case 0xFE:  // approach course in thirds of a degree
      PutWord(r, rng.Between(0, 1079));
      break;
    case 0x24:  // a frequency: the digits after the point, then before it
      PutStationFrequency(r, rng);
      break;
    default:
      PutRandom(r, rng, 2);
  }
}

void Location(Record& r, Rng& rng, std::uint8_t, int) {
  PutRandom(r, rng, 2);
  PutCoordinate(r, AreaCoordinate(rng));
  PutCoordinate(r, AreaCoordinate(rng));
  PutWord(r, rng.Between(50, 4000));  // range in coordinate units
}

void Ils(Record& r, Rng& rng, std::uint8_t, int) {
  constexpr int kCourseUnitsPerDegree = 3, kGlideSlopeUnitsPerDegree = 9100;
  PutStationFrequency(r, rng);
  PutStationPosition(r, rng, true);
  PutWord(r, rng.Between(0, 359) * kCourseUnitsPerDegree);
  PutWord(r, rng.Between(25, 35) * kGlideSlopeUnitsPerDegree / 10);
}

void Point(Record& r, Rng& rng, std::uint8_t, int) {
  PutRandom(r, rng, 3);
  PutCoordinate(r, AreaCoordinate(rng));
  PutRandom(r, rng, 6);
  PutCoordinate(r, AreaCoordinate(rng));
}

void Line(Record& r, Rng& rng, std::uint8_t, int) {
  constexpr int kOffsetSixteenths = 100 * 16, kHeightSixteenths = 50 * 16;
  for (int point = 0; point < 2; ++point) {
    PutLineOffset(r, rng.Between(-kOffsetSixteenths, kOffsetSixteenths));  // east
    PutLineOffset(r, rng.Between(0, kHeightSixteenths));                   // Z
    PutLineOffset(r, rng.Between(-kOffsetSixteenths, kOffsetSixteenths));  // north
  }
  r += static_cast<char>(rng.Between(1, 20));  // dot spacing
}

constexpr int kPointOffsetLimit = 1600;

void OffsetPoint(Record& r, Rng& rng, std::uint8_t, int) {
  r += static_cast<char>(rng.Byte());
  PutOffsetWord(r, rng.Between(-kPointOffsetLimit, kPointOffsetLimit));
  PutOffsetWord(r, rng.Between(0, 2000));  // the A word
  PutOffsetWord(r, rng.Between(-kPointOffsetLimit, kPointOffsetLimit));
}

void PlainOffset(Record& r, Rng& rng, std::uint8_t, int) {
  PutOffsetWord(r, rng.Between(-kPointOffsetLimit, kPointOffsetLimit));
  PutOffsetWord(r, rng.Between(-kPointOffsetLimit, kPointOffsetLimit));
}

// Night, dusk, or neither, in the byte values of each record.
char TimeOfDay(Rng& rng, char night, char dusk) {
  switch (rng.Below(3)) {
    case 0:
      return night;
    case 1:
      return dusk;
    default:
      return static_cast<char>(rng.Between(0x30, 0x3F));
  }
}

void NightOrDusk(Record& r, Rng& rng, std::uint8_t, int) {
  r += TimeOfDay(rng, 0x11, 0x05);
  r += static_cast<char>(rng.Byte());
}

void SectionNightOrDusk(Record& r, Rng& rng, std::uint8_t, int) {
  PutRandom(r, rng, 4);
  r += TimeOfDay(rng, 0x04, 0x02);
  r += static_cast<char>(rng.Byte());
}

void LineColour(Record& r, Rng& rng, std::uint8_t, int) {
  r += ColourByte(rng);
}

void Colour(Record& r, Rng& rng, std::uint8_t, int) {
  constexpr char kColourForm = static_cast<char>(0xE2);
  r += rng.Below(4) == 0 ? static_cast<char>(0xE1) : kColourForm;
  PutRandom(r, rng, 2);
  r += ColourByte(rng);
}

// ---------------------------------------------------------------------------------------------
// The part each fixed-length type plays in a stream; lengths and the counted and terminated
// types' rules come from the registry. Relative, block and terminated records are written only
// by the group writers below.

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

struct TypeRole {
  std::uint8_t code;
  Role role;
  ContentWriter content;
};

constexpr TypeRole kRoles[] = {
    {0x00, Role::Single, AreaRange},     {0x01, Role::Single, SignedTriple},
    {0x02, Role::Single, SignedTriple},  {0x03, Role::Single, Runway},
    {0x05, Role::Single, Beacon},        {0x06, Role::Single, RandomContent},
    {0x0B, Role::Single, NightOrDusk},   {0x0C, Role::Single, RandomContent},
    {0x0F, Role::Single, RandomContent}, {0x10, Role::Single, RandomContent},
    {0x12, Role::Single, LineColour},    {0x13, Role::Single, RandomContent},
    {0x14, Role::Single, RandomContent}, {0x16, Role::Single, RandomContent},
    {0x18, Role::Single, RandomContent}, {0x19, Role::Single, nullptr},
    {0x1A, Role::Single, Colour},        {0x1B, Role::BlockOpen, nullptr},
    {0x1C, Role::BlockClose, nullptr},   {0x1D, Role::Single, Station},
    {0x1E, Role::Single, RandomContent}, {0x1F, Role::Single, RandomContent},
    {0x20, Role::Single, RandomContent}, {0x21, Role::Single, RandomContent},
    {0x22, Role::Single, RandomContent}, {0x23, Role::Single, SectionNightOrDusk},
    {0x24, Role::PointSetter, Point},    {0x25, Role::Single, ApproachItem},
    {0x26, Role::Single, RandomContent}, {0x27, Role::Single, RandomContent},
    {0x28, Role::Single, RandomContent}, {0x29, Role::BlockClose, nullptr},
    {0x2A, Role::Relative, Line},        {0x2B, Role::Single, RandomContent},
    {0x2E, Role::Single, RandomContent}, {0x2F, Role::BlockOpen, nullptr},
    {0x31, Role::Relative, OffsetPoint}, {0x32, Role::Single, RandomContent},
    {0x33, Role::Single, RandomContent}, {0x35, Role::Single, RandomContent},
    {0x3B, Role::Single, RandomContent}, {0x3D, Role::Single, RandomContent},
    {0x3E, Role::PointSetter, Location}, {0x40, Role::Relative, PlainOffset},
    {0x41, Role::Relative, PlainOffset}, {0x42, Role::Single, RandomContent},
    {0x43, Role::Single, RandomContent}, {0x47, Role::Single, RandomContent},
    {0x49, Role::Single, RandomContent}, {0x4B, Role::Single, RandomContent},
    {0x4F, Role::Single, Ils},           {0x50, Role::Single, RandomContent},
    {0x51, Role::Single, nullptr},       {0x5A, Role::Single, RandomContent},
    {0x5B, Role::Single, RandomContent}, {0x64, Role::Single, RandomContent},
    {0x75, Role::Single, RandomContent}, {0x79, Role::Single, nullptr},
    {0x82, Role::Single, RandomContent}, {0x84, Role::Single, RandomContent},
    {0x86, Role::Single, RandomContent}, {0x8C, Role::Single, RandomContent},
    {0x91, Role::Single, SubTypedRange}, {0x92, Role::Single, SubTypedRange},
    {0x95, Role::Single, SubTypedRange}, {0x96, Role::Single, SubTypedRange},
    {0x99, Role::Single, SubTypedRange}, {0x9A, Role::Single, SubTypedRange},
    {0x9C, Role::Single, SubTypedRange}, {0x9E, Role::Single, SubTypedRange},
    {0xA0, Role::Single, SubTypedRange}, {0xAC, Role::Single, RandomContent},
    {0xC0, Role::Single, RandomContent}, {0xC4, Role::Single, RandomContent},
    {0xD0, Role::Single, RandomContent}, {0xD6, Role::Single, RandomContent},
    {0xF4, Role::Single, RandomContent}, {0xFF, Role::EndOfData, nullptr},
};

constexpr std::uint8_t kTerminator = 0x19;
constexpr int kMaxTerminatedLength = 59;  // the 0x19 must lie among the record's first 60 bytes
constexpr int kMinCount = 2, kMaxCount = 255;  // a count covers the type and count bytes
constexpr int kMaxBlockDepth = 3;

// A known type as the generator writes it: the registry's code and fixed length with its role.
struct TypeRow {
  std::uint8_t code;
  int length;  // fixed lengths only; counted and terminated records choose theirs
  Role role;
  ContentWriter content;
};

// The rows of one role, and the codes no decoder knows, gathered once. Every fixed-length type of
// the registry needs a role here, and every role a type there.
struct TypeIndex {
  std::vector<TypeRow> rows;
  std::vector<const TypeRow*> single, setters, relatives, openers, closers, counted;
  const TypeRow* terminated = nullptr;
  const TypeRow* end_of_data = nullptr;
  std::vector<std::uint8_t> unknown_codes;
  std::array<bool, 256> known{};

  TypeIndex() {
    for (const RecordType& type : RecordTypes()) {
      known[type.code] = true;
      if (type.length.kind == LengthKind::CountByte) {
        rows.push_back({type.code, 0, Role::Counted, nullptr});
        continue;
      }
      if (type.length.kind == LengthKind::Terminated) {
        rows.push_back({type.code, 0, Role::Terminated, nullptr});
        continue;
      }
      const TypeRole* role = std::find_if(std::begin(kRoles), std::end(kRoles),
                                          [&](const TypeRole& r) { return r.code == type.code; });
      if (role == std::end(kRoles)) {
        throw std::logic_error("the scenery generator has no role for type " +
                               std::string(type.name));
      }
      rows.push_back({type.code, type.length.length, role->role, role->content});
    }
    for (const TypeRole& role : kRoles) {
      const RecordType* type = FindRecordType(role.code);
      if (type == nullptr || type->length.kind != LengthKind::Fixed) {
        throw std::logic_error("the scenery generator has a role for no fixed-length type");
      }
    }
    for (const TypeRow& row : rows) {
      switch (row.role) {
        case Role::Single:
          single.push_back(&row);
          break;
        case Role::PointSetter:
          setters.push_back(&row);
          single.push_back(&row);
          break;
        case Role::Relative:
          relatives.push_back(&row);
          break;
        case Role::BlockOpen:
          openers.push_back(&row);
          break;
        case Role::BlockClose:
          closers.push_back(&row);
          break;
        case Role::Counted:
          counted.push_back(&row);
          break;
        case Role::Terminated:
          terminated = &row;
          break;
        case Role::EndOfData:
          end_of_data = &row;
          break;
      }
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
  GroupWriter(Rng& rng, std::string& bytes, std::vector<PlannedRecord>& plan)
      : rng_(rng), bytes_(bytes), plan_(plan) {}

  void Fixed(const TypeRow& row) {
    Record& r = Begin(row.code);
    if (row.content != nullptr) row.content(r, rng_, row.code, row.length);
    End();
  }

  void Counted(const TypeRow& row, int count) {
    Record& r = Begin(row.code);
    r += static_cast<char>(count);
    PutRandom(r, rng_, count - 2);
    End();
  }

  void Terminated() {
    Record& r = Begin(Types().terminated->code);
    int length = rng_.Between(1, kMaxTerminatedLength);
    for (int i = 1; i < length; ++i) {
      std::uint8_t byte = rng_.Byte();
      r += static_cast<char>(byte == kTerminator ? byte + 1 : byte);
    }
    End();
    Begin(kTerminator);  // the section marker 19, where the scan stops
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
  std::string& bytes_;
  std::vector<PlannedRecord>& plan_;
  Record record_;
};

// Appends records to out until it holds `size` bytes. A group that would overrun is dropped and
// the rest is filled with counted records (and an end-of-data byte for a last single byte).
void AppendValidStream(std::string& out, std::size_t size, Rng& rng, int records_per_unknown,
                       std::vector<PlannedRecord>* plan) {
  std::string group;
  std::vector<PlannedRecord> group_plan;
  while (out.size() < size) {
    group.clear();
    group_plan.clear();
    GroupWriter writer(rng, group, group_plan);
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
      AppendValidStream(out, options.size, rng, options.records_per_unknown_byte, plan);
      break;
    case SceneryFileKind::Sc1:
      if (options.size < kSc1HeaderBytes) {
        throw std::invalid_argument("an SC1 file needs at least 73 bytes for its header");
      }
      AppendSc1Header(out, options.size, rng);
      AppendValidStream(out, options.size, rng, options.records_per_unknown_byte, plan);
      break;
  }
  return out;
}

}  // namespace terravex::testkit
