/*
 * Writes a comparison as JSON Lines: a head object naming the files, one object for each record
 * change, and a closing object with the counts. A line is built in one JSON writer, added to a
 * shared buffer when its object closes, and passed to the sink once the buffer is large enough.
 * Head has to come first and End last, since End also flushes what is still buffered. The entries
 * give indexes into the two record stores, from which the records' bytes, text and fields are read
 * as each line is written.
 */
#include "output/diff_json.h"

#include "output/record_summary.h"
#include "records/record_framing.h"
#include "text/hex_digits.h"
#include "text/json_writer.h"

namespace terravex {
namespace {

// The lines go to the sink in writes of about this size.
constexpr std::size_t kFlushSize = 64 * 1024;

const std::uint8_t* BytesOf(std::string_view bytes) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

class DiffLines {
 public:
  DiffLines(const DiffFiles& files, ByteSink& out) : files_(files), out_(out) {}

  void Head(const DiffFileKinds& kinds) {
    json_.BeginObject();
    json_.Member("kind", "diff");
    FileFacts("old", files_.old_name, kinds.old_kind, files_.old_records);
    FileFacts("new", files_.new_name, kinds.new_kind, files_.new_records);
    json_.Member("tool", kinds.tool);
    json_.Member("schema", kDiffSchemaVersion);
    json_.EndObject();
    EndLine();
  }

  // Turns an entry into lines, one for each record it covers. For a removed or added record the
  // other side is only a place: all records of a run point to the same spot in the other file,
  // because new_at (or old_at) does not move along with the run.
  void Entry(const DiffEntry& entry) {
    switch (entry.kind) {
      case EntryKind::Equal:
        return;
      case EntryKind::Removed:
        for (std::size_t i = 0; i < entry.old_count; ++i) {
          Change("removed", Record(files_.old_records, entry.old_at + i),
                 Place(files_.new_records, entry.new_at));
        }
        return;
      case EntryKind::Added:
        for (std::size_t j = 0; j < entry.new_count; ++j) {
          Change("added", Place(files_.old_records, entry.old_at),
                 Record(files_.new_records, entry.new_at + j));
        }
        return;
      // A changed entry pairs one record with one, and only here is the entry passed on, so that
      // its field changes are written too.
      case EntryKind::Changed:
        Change("changed", Record(files_.old_records, entry.old_at),
               Record(files_.new_records, entry.new_at), &entry);
        return;
      // The run keeps its order in the new file, where other is the index of its first record:
      // with old_at 5, other 20 and a count of 3, old record 7 is paired with new record 22.
      case EntryKind::MovedAway:
        for (std::size_t i = 0; i < entry.old_count; ++i) {
          Change("moved", Record(files_.old_records, entry.old_at + i),
                 Record(files_.new_records, entry.other + i));
        }
        return;
      case EntryKind::MovedIn:
        return;  // each moved record is told once, where it went from
    }
  }

  // Counts records, not entries: one removed entry of 4 records adds 4. Moves are counted from
  // MovedAway alone, as MovedIn is the same move seen from the new file.
  void End(const std::vector<DiffEntry>& entries) {
    std::int64_t removed = 0, added = 0, changed = 0, moved = 0;
    for (const DiffEntry& entry : entries) {
      auto old_count = static_cast<std::int64_t>(entry.old_count);
      auto new_count = static_cast<std::int64_t>(entry.new_count);
      if (entry.kind == EntryKind::Removed) removed += old_count;
      if (entry.kind == EntryKind::Added) added += new_count;
      if (entry.kind == EntryKind::Changed) changed += old_count;
      if (entry.kind == EntryKind::MovedAway) moved += old_count;
    }
    json_.BeginObject();
    json_.Member("kind", "end");
    json_.Key("same");
    json_.Bool(removed + added + changed + moved == 0);
    json_.Member("removed", removed);
    json_.Member("added", added);
    json_.Member("changed", changed);
    json_.Member("moved", moved);
    json_.EndObject();
    EndLine();
    Flush();
  }

 private:
  // One side of a change: the record there, or where it would stand (a record's index past the
  // file's last names the position after it).
  struct Side {
    const RecordStore& records;
    std::size_t index;
    bool whole;
  };
  Side Record(const RecordStore& records, std::size_t index) { return {records, index, true}; }
  Side Place(const RecordStore& records, std::size_t index) { return {records, index, false}; }

  void FileFacts(std::string_view key, std::string_view name, SceneryKind kind,
                 const RecordStore& records) {
    json_.Key(key);
    json_.BeginObject();
    json_.Member("file", name);
    json_.Member("type", kind == SceneryKind::Sc1 ? "sc1" : "scn");
    json_.Member("length", records.file_length());
    json_.Member("records", static_cast<std::int64_t>(records.size()));
    json_.EndObject();
  }

  void Position(double position) {
    json_.Member("pos", Number::real(position));
    json_.Member("hex", PositionHex(position).text());
  }

  // The record as the records' JSON Lines write it.
  void WriteSide(std::string_view key, const Side& side) {
    json_.Key(key);
    json_.BeginObject();
    // The index here may equal the store's size, where there is no record to ask for; PositionAt
    // handles that case.
    if (!side.whole) {
      Position(PositionAt(side.records, side.index));
      json_.EndObject();
      return;
    }
    StoredRecord record = side.records.record(side.index);
    json_.Member("kind", SpanKindName(record.kind));
    Position(record.position);
    if (record.kind == SpanKind::Record) {
      char code[2];
      HexByteDigits(record.code(), code);
      json_.Member("type", std::string_view(code, 2));
      json_.Member("name", RecordTypeName(record.code()));
    }
    json_.Member("length", static_cast<std::int64_t>(record.bytes.size()));
    json_.Key("bytes");
    json_.HexString(BytesOf(record.bytes), record.bytes.size());
    json_.Key("listed");
    json_.Bool(record.listed);
    // Written only when true, so a reader has to take a missing key as false.
    if (record.cut) {
      json_.Key("cut");
      json_.Bool(true);
    }
    // A gap is given by its bytes alone, so it gets neither text nor fields.
    if (record.kind != SpanKind::Gap) {
      json_.Key("text");
      json_.Cp437String(record.text);
      json_.Key("fields");
      json_.BeginObject();
      for (const StoredField& field : side.records.fields(side.index)) {
        json_.Key(field.name);
        FieldValue(&field);
      }
      json_.EndObject();
    }
    json_.EndObject();
  }

  // A null pointer stands for a field that one side of a pair lacks, and becomes JSON null.
  void FieldValue(const StoredField* field) {
    if (field == nullptr) {
      json_.Null();
    } else if (field->is_text) {
      json_.Cp437String(field->text);
    } else {
      json_.Value(field->number);
    }
  }

  // What changed in a pair: its fields, or when none tells, each byte that differs.
  void Changes(const DiffEntry& entry) {
    const RecordStore& a = files_.old_records;
    const RecordStore& b = files_.new_records;
    // The changes hold pointers into these two vectors, so both must live until the loop below has
    // written them.
    std::vector<StoredField> old_fields = a.fields(entry.old_at);
    std::vector<StoredField> new_fields = b.fields(entry.new_at);
    json_.Key("changes");
    json_.BeginArray();
    std::vector<FieldChange> changes = ChangedFields(old_fields, new_fields);
    for (const FieldChange& change : changes) {
      json_.BeginObject();
      json_.Member("field", change.name);
      json_.Key("old");
      FieldValue(change.old_field);
      json_.Key("new");
      FieldValue(change.new_field);
      json_.EndObject();
    }
    if (changes.empty()) {
      std::string_view was = a.record(entry.old_at).bytes;
      std::string_view now = b.record(entry.new_at).bytes;
      // Runs to the longer length so that added or lost tail bytes are told too: with 3 bytes
      // before and 5 now, bytes 4 and 5 come out with a null old value. The numbers written count
      // from 1.
      for (std::size_t k = 0; k < std::max(was.size(), now.size()); ++k) {
        if (k < was.size() && k < now.size() && was[k] == now[k]) continue;
        json_.BeginObject();
        json_.Member("byte", static_cast<std::int64_t>(k + 1));
        for (auto [key, bytes] : {std::pair{"old", was}, std::pair{"new", now}}) {
          json_.Key(key);
          if (k < bytes.size()) {
            json_.HexString(BytesOf(bytes.substr(k, 1)), 1);
          } else {
            json_.Null();
          }
        }
        json_.EndObject();
      }
    }
    json_.EndArray();
  }

  void Change(std::string_view kind, const Side& old_side, const Side& new_side,
              const DiffEntry* pair = nullptr) {
    json_.BeginObject();
    json_.Member("kind", kind);
    WriteSide("old", old_side);
    WriteSide("new", new_side);
    if (pair) Changes(*pair);
    json_.EndObject();
    EndLine();
  }

  // Each object ends here: the writer is cleared so that the next one starts a document of its
  // own, and the newline keeps to one object a line.
  void EndLine() {
    buffer_ += json_.text();
    buffer_ += '\n';
    json_.Clear();
    if (buffer_.size() >= kFlushSize) Flush();
  }
  void Flush() {
    out_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

  const DiffFiles& files_;
  ByteSink& out_;
  JsonWriter json_;
  std::string buffer_;
};

}  // namespace

void WriteDiffJsonLines(const DiffFiles& files, const DiffFileKinds& kinds,
                        const std::vector<DiffEntry>& entries, ByteSink& out) {
  DiffLines lines(files, out);
  lines.Head(kinds);
  for (const DiffEntry& entry : entries) lines.Entry(entry);
  lines.End(entries);
}

}  // namespace terravex
