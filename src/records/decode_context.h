// The state of one decode: the file, the position, the record's bytes and what earlier records
// set. Decoders see it through RecordContext and write only through RecordWriter (record_writer.h).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "records/field_declaration.h"
#include "records/position_prefix.h"
#include "records/record_text.h"
#include "records/scenery_reader.h"
#include "text/text_channel.h"

namespace terravex {

class ByteCellSink;
class FieldSink;
class GeometrySink;

enum class SceneryKind : std::uint8_t { Scn, Sc1 };

struct Point {
  float north = 0;
  float east = 0;
};

class RecordWriter;
struct RecordType;

// A set of record types, by type byte.
using TypeSelection = std::bitset<256>;

struct DecodeContext {
  // Room for the bytes of the longest record, with room to spare: a count byte gives at most
  // 255 bytes, and the terminator scan clears 300.
  static constexpr int kRecordBytes = 800;
  static constexpr std::int64_t kDefaultDescriptionColumn = 62;

  DecodeContext(SceneryReader& scenery_reader, TextChannel& listing_channel,
                SceneryKind scenery_kind)
      : scenery(scenery_reader), kind(scenery_kind), listing_(listing_channel) {}

  SceneryReader& scenery;
  SceneryKind kind;

  // The 1-based position of the record being decoded. Held exactly (a float would stop moving
  // at 16,777,216); where it is written as a single-precision number it is rounded to float.
  double position = 1;
  double stop_position = 0;

  // Bytes of the current record, numbered from 1 (index 0 unused). Bytes a record does not read
  // keep their earlier values.
  std::array<std::uint8_t, kRecordBytes + 1> record_bytes{};

  // False after a record that was not listed (an unknown byte, or a record passed over): its
  // line is still open, and the next record that writes ends it first.
  bool previous_record_listed = true;

  // Column of the "| " separator, counted from 1. Block records move it without limit.
  std::int64_t description_column = kDefaultDescriptionColumn;

  Point current_point;

  // The records the walks over this context have decoded, the one at hand not counted.
  std::int64_t records_walked = 0;

  // The map being drawn beside the listing (geometry_sink.h); null when none is asked for.
  GeometrySink* map = nullptr;
  // What reads each record's fields and ends (field_sink.h); null when none is asked for.
  FieldSink* fields = nullptr;
  // What is told where each listed byte stands (byte_cell_sink.h); null when none is asked for.
  ByteCellSink* byte_cells = nullptr;

  // The record types listed, or null for all; the others write to `muted`, which is then set.
  const TypeSelection* only = nullptr;
  TextChannel* muted = nullptr;
  // False while a record of a type not listed is decoded: it reports no mark.
  bool record_selected = true;

  std::uint8_t byte(int k) const { return record_bytes[static_cast<std::size_t>(k)]; }
  // The text of the record that ended last, while a map or a field sink is asked for.
  const RecordText& last_record_text() const { return record_text_; }

 private:
  friend class RecordWriter;
  TextChannel& listing_;
  RecordText record_text_;
  // The prefix of the listing's record lines, each from the one before it.
  PositionPrefix prefix_;
};

// All a decoder may use besides its record line: its bytes, position and file kind, the values it
// sets for later records (current point, description column) and the map; not the file or outputs.
class RecordContext {
 public:
  static constexpr std::int64_t kDefaultDescriptionColumn =
      DecodeContext::kDefaultDescriptionColumn;

  RecordContext(DecodeContext& ctx, const RecordType& type)
      : type(type),
        kind(ctx.kind),
        position(ctx.position),
        current_point(ctx.current_point),
        description_column(ctx.description_column),
        map(ctx.map),
        record_selected(ctx.record_selected),
        bytes_(ctx.record_bytes) {}

  std::uint8_t byte(int k) const { return bytes_[static_cast<std::size_t>(k)]; }
  // The record's bytes, kind and current point, as its declared fields read them.
  FieldInput fields() const {
    return {bytes_.data(), 0, kind, current_point.north, current_point.east};
  }
  // A declared numeric field of the record.
  Number Read(const FieldDecl& field) const { return ReadNumber(field, fields()); }

  const RecordType& type;  // the registry's row of the record's type
  const SceneryKind kind;
  const double position;
  Point& current_point;
  std::int64_t& description_column;
  GeometrySink* const map;     // null when no map is drawn
  const bool record_selected;  // false: a record of a type not listed, which draws nothing

 private:
  const std::array<std::uint8_t, DecodeContext::kRecordBytes + 1>& bytes_;
};

}  // namespace terravex
