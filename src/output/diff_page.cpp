/*
 * Builds the comparison page in memory and writes it to the sink in one piece. AddHunkRows turns
 * the report's hunks into rows, PageRows gathers them as JSON and packs them block by block, and
 * WriteDiffPage puts those blocks, the packed map and the counts into one JSON object inside the
 * page. Rows name their marks on the map by keys made of a side letter and a record's position. A
 * line limit cuts the rows short, and the page is given both the total and the shown number of
 * changes so that the cut can be seen.
 */
#include "output/diff_page.h"

#include <algorithm>
#include <string>

#include "map/svg_map.h"
#include "map/svg_map_parts.h"
#include "output/text_packer.h"
#include "output/viewer_page.h"
#include "text/json_writer.h"

namespace terravex {
namespace {

// The rows go into the page packed in blocks of this many, so that no more than a block's JSON
// is held at once.
constexpr std::size_t kRowsPerBlock = 4096;

// The page's skeleton around its data; the script fills it. Nothing from the files is in it.
constexpr std::string_view kBody = R"(<body>
<header>
<h1 id="heading">Comparison</h1>
<form id="controls" autocomplete="off">
<button type="button" id="previous" aria-keyshortcuts="p">Previous change</button>
<button type="button" id="next" aria-keyshortcuts="n">Next change</button>
<label>Bytes <select id="bytes"><option value="all">All</option><option value="narrow" selected>First four</option><option value="none">Hidden</option></select></label>
<span id="status" role="status"></span>
<span id="key"><span class="row removed"><span class="sign">-</span> removed</span> <span class="row added"><span class="sign">+</span> added</span> <span class="row changed"><span class="sign">~</span> changed</span> <span class="row moved-away"><span class="sign">&lt;</span> moved away</span> <span class="row moved-in"><span class="sign">&gt;</span> moved in</span></span>
<span id="message" role="alert"></span>
</form>
</header>
<main>
<section id="map-pane" aria-label="Map" tabindex="0"><div id="mark-name" hidden></div><div id="pick-list" role="dialog" aria-label="Marks at this spot" hidden></div></section>
<section id="diff-pane" aria-label="The two files side by side" tabindex="0"><div id="side-heads"><div class="side-head" id="old-head"></div><div class="side-head" id="new-head"></div></div><div id="rows"></div></section>
</main>
)";

// What a row of the page shows; the script draws each kind with its colour and sign.
enum class RowKind : std::uint8_t { Hunk, Same, Removed, Added, Changed, Note, MovedAway, MovedIn };
// Indexed by RowKind's value, so the two lists must keep the same order; the names reach the page
// as each row's k.
constexpr std::string_view kRowKindNames[] = {"hunk",    "same", "removed",    "added",
                                              "changed", "note", "moved-away", "moved-in"};

// Which side of the map a record's marks are drawn from, as the mark keys name it.
enum class MapSide : char { Old = 'o', New = 'n' };

// A key such as o1201 for the old file's record at position 1201. The position goes through an
// integer because to_string on the double would give 1201.000000.
std::string MarkKey(MapSide side, double position) {
  return static_cast<char>(side) + std::to_string(static_cast<std::int64_t>(position));
}

// A text without a newline is one line, and so is an empty one.
std::int64_t LinesOf(std::string_view text) {
  return 1 + static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n'));
}

// The rows as JSON in packed blocks, and the lines they take.
class PageRows {
 public:
  // The first block's array is opened here and each later one in EndBlock, so Add finds an array
  // open to write its row into.
  explicit PageRows(std::int64_t most_lines)
      : json_(JsonWriter::Use::HtmlScript), most_lines_(most_lines) {
    json_.BeginArray();
  }

  // Add does not test this itself: callers ask between rows, so the last row may take the count
  // past the limit.
  bool full() const { return lines_ >= most_lines_; }
  std::int64_t lines() const { return lines_; }

  // A row; `change` is the index of its change, or none for context and headings.
  void Add(RowKind kind, std::optional<std::size_t> change, const StoredRecord* old_record,
           const StoredRecord* new_record, std::string_view note,
           std::initializer_list<std::string> marks) {
    json_.BeginObject();
    json_.Member("k", kRowKindNames[static_cast<std::size_t>(kind)]);
    if (change) json_.Member("c", static_cast<std::int64_t>(*change));
    // The two sides stand next to each other, so a row is as tall as its taller side: 2 lines
    // against 5 count as 5. A heading or a note counts as 1.
    std::int64_t lines = 1;
    for (auto [key, record] : {std::pair{"o", old_record}, std::pair{"n", new_record}}) {
      if (record == nullptr) continue;
      std::string text = RecordListingText(*record);
      lines = std::max(lines, LinesOf(text));
      json_.Key(key);
      json_.BeginArray();
      json_.Integer(static_cast<std::int64_t>(record->position));
      json_.String(text);
      json_.EndArray();
    }
    if (!note.empty()) json_.Member("t", note);
    if (marks.size() > 0) {
      json_.Key("m");
      json_.BeginArray();
      for (const std::string& mark : marks) json_.String(mark);
      json_.EndArray();
    }
    json_.EndObject();
    lines_ += lines;
    if (++in_block_ == kRowsPerBlock) EndBlock();
  }

  // The blocks, each a packed JSON array of rows.
  std::vector<std::string> Finish() {
    if (in_block_ > 0) EndBlock();
    return std::move(blocks_);
  }

 private:
  void EndBlock() {
    json_.EndArray();
    blocks_.emplace_back();
    packer_.Pack(json_.text(), blocks_.back());
    json_.Clear();
    json_.BeginArray();
    // Add tests for equality, so without this reset the count would run past the block size and no
    // later block would be closed by Add.
    in_block_ = 0;
  }

  JsonWriter json_;
  TextPacker packer_;
  std::vector<std::string> blocks_;
  std::size_t in_block_ = 0;
  std::int64_t lines_ = 0;
  std::int64_t most_lines_;
};

// The rows of the hunks, up to the page's most lines; gives the changes shown.
std::size_t AddHunkRows(const DiffFiles& files, const std::vector<DiffEntry>& entries,
                        std::size_t context, PageRows& rows) {
  const RecordStore& a = files.old_records;
  const RecordStore& b = files.new_records;
  std::size_t changes = 0;
  // Context rows read both stores, and their mark is on the new side, where unchanged records are
  // drawn.
  auto same = [&](std::size_t i, std::size_t j) {
    StoredRecord was = a.record(i);
    StoredRecord now = b.record(j);
    rows.Add(RowKind::Same, std::nullopt, &was, &now, {}, {MarkKey(MapSide::New, now.position)});
  };
  for (const DiffHunk& hunk : HunksOf(entries, context)) {
    if (rows.full()) break;
    rows.Add(RowKind::Hunk, std::nullopt, nullptr, nullptr, HunkHeading(files, hunk), {});
    for (std::size_t k = 0; k < hunk.lead; ++k) same(hunk.old_from + k, hunk.new_from + k);
    // The limit is tested before each entry, so an entry that is counted has room for at least its
    // first row.
    for (std::size_t e = hunk.first; e <= hunk.last && !rows.full(); ++e) {
      const DiffEntry& entry = entries[e];
      // Changes are numbered by entry, not by record: a removed run of 10 records shares one
      // index, and a move gets one where it left and another where it arrived. The number is taken
      // before counting up, so the first change is 0.
      const std::size_t change = changes;
      if (entry.kind != EntryKind::Equal) ++changes;
      switch (entry.kind) {
        case EntryKind::Equal:
          for (std::size_t j = 0; j < entry.new_count; ++j)
            same(entry.old_at + j, entry.new_at + j);
          break;
        case EntryKind::Removed:
          for (std::size_t i = 0; i < entry.old_count && !rows.full(); ++i) {
            StoredRecord was = a.record(entry.old_at + i);
            rows.Add(RowKind::Removed, change, &was, nullptr, {},
                     {MarkKey(MapSide::Old, was.position)});
          }
          break;
        case EntryKind::Added:
          for (std::size_t j = 0; j < entry.new_count && !rows.full(); ++j) {
            StoredRecord now = b.record(entry.new_at + j);
            rows.Add(RowKind::Added, change, nullptr, &now, {},
                     {MarkKey(MapSide::New, now.position)});
          }
          break;
        case EntryKind::Changed: {
          StoredRecord was = a.record(entry.old_at);
          StoredRecord now = b.record(entry.new_at);
          // Named so that both rows can use it: the array behind an initializer list lives as long
          // as the list it was declared with.
          std::initializer_list<std::string> marks = {MarkKey(MapSide::Old, was.position),
                                                      MarkKey(MapSide::New, now.position)};
          rows.Add(RowKind::Changed, change, &was, &now, {}, marks);
          rows.Add(RowKind::Note, change, nullptr, nullptr, EntryChangeText(files, entry), marks);
          break;
        }
        case EntryKind::MovedAway:
          // Moved records are drawn once, where they are now.
          rows.Add(RowKind::Note, change, nullptr, nullptr, MovedText(files, entry), {});
          for (std::size_t i = 0; i < entry.old_count && !rows.full(); ++i) {
            // The row shows the record as it was in the old file, but its mark is that of the same
            // record in the new file, at other + i.
            StoredRecord was = a.record(entry.old_at + i);
            rows.Add(RowKind::MovedAway, change, &was, nullptr, {},
                     {MarkKey(MapSide::New, b.record(entry.other + i).position)});
          }
          break;
        case EntryKind::MovedIn:
          rows.Add(RowKind::Note, change, nullptr, nullptr, MovedText(files, entry), {});
          for (std::size_t j = 0; j < entry.new_count && !rows.full(); ++j) {
            StoredRecord now = b.record(entry.new_at + j);
            rows.Add(RowKind::MovedIn, change, nullptr, &now, {},
                     {MarkKey(MapSide::New, now.position)});
          }
          break;
      }
    }
    const DiffEntry& end = entries[hunk.last];
    // After a cut in the entries above, the page is full and this adds nothing, so no trailing
    // context follows a change that was left out.
    for (std::size_t k = 0; k < hunk.trail && !rows.full(); ++k) {
      same(end.old_at + end.old_count + k, end.new_at + end.new_count + k);
    }
  }
  return changes;
}

void WriteSide(JsonWriter& json, std::string_view key, std::string_view name,
               const RecordStore& records) {
  json.Key(key);
  json.BeginObject();
  json.Member("name", name);
  json.Member("records", static_cast<std::int64_t>(records.size()));
  json.EndObject();
}

// A record kind of the map that occurs, for the names the map gives its marks.
void WriteKinds(JsonWriter& json, const MapDrawing& drawing) {
  json.Key("kinds");
  json.BeginArray();
  for (const svg_map::KindStyle& kind : svg_map::kKinds) {
    if (drawing.tally().per_kind[static_cast<std::size_t>(kind.kind)] == 0) continue;
    json.BeginObject();
    json.Member("class", kind.css_class);
    json.Member("name", kind.key_text);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

void WriteDiffPage(const DiffFiles& files, const std::vector<DiffEntry>& entries,
                   std::size_t context, const MapDrawing& drawing, ByteSink& out,
                   std::int64_t most_lines) {
  PageRows rows(most_lines);
  std::size_t shown = AddHunkRows(files, entries, context, rows);
  std::int64_t lines = rows.lines();
  std::vector<std::string> blocks = rows.Finish();
  // Counted over all entries, while shown stops where the page filled up: 12 and 8 mean that the
  // last 4 changes are not on the page.
  std::size_t changes = static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(),
                    [](const DiffEntry& e) { return e.kind != EntryKind::Equal; }));

  StringSink svg;
  WriteSvgChangeMap(drawing, files.old_name, files.new_name, svg);
  // This JSON is set inside a script element, which an HTML parser ends at the first closing
  // script tag it meets, hence the HtmlScript form.
  JsonWriter json(JsonWriter::Use::HtmlScript);
  json.BeginObject();
  WriteSide(json, "old", files.old_name, files.old_records);
  WriteSide(json, "new", files.new_name, files.new_records);
  json.Member("changes", static_cast<std::int64_t>(changes));
  json.Member("shownChanges", static_cast<std::int64_t>(shown));
  json.Member("lines", lines);
  json.Member("mostLines", most_lines);
  // Where the records' descriptions start, for the page to narrow the byte column before it.
  json.Member("descriptionColumn", static_cast<std::int64_t>(kReportDescriptionColumn));
  WriteKinds(json, drawing);
  // The map, packed like the rows: its markup would double in JSON's escapes.
  std::string packed_svg;
  TextPacker().Pack(svg.text, packed_svg);
  json.Member("svg", packed_svg);
  json.Key("blocks");
  json.BeginArray();
  for (const std::string& block : blocks) json.String(block);
  json.EndArray();
  json.EndObject();

  // The script text given to the head and the one added below must be the same, as the page's
  // policy admits no other. The data element comes before the script, so it is already parsed when
  // the script runs.
  std::string page =
      PageHead("Comparison", DiffPageScript(), DiffPageStyle(), SvgChangeMapStyleSheet());
  page += kBody;
  page += "<script type=\"application/json\" id=\"diff-data\">";
  page += json.text();
  page += "</script>\n<script>";
  page += DiffPageScript();
  page += "</script>\n</body>\n</html>\n";
  out.Write(page.data(), page.size());
}

}  // namespace terravex
