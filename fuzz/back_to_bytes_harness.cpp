#include "fuzz/back_to_bytes_harness.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "app/batch.h"
#include "output/patch.h"
#include "output/rebuild.h"
#include "platform/run_failure.h"
#include "records/byte_cell_sink.h"
#include "records/listing_opening.h"
#include "records/record_framing.h"
#include "records/record_walk.h"
#include "records/scenery_reader.h"
#include "testkit/memory_file.h"
#include "testkit/memory_run.h"
#include "testkit/string_sink.h"
#include "text/hex_digits.h"
#include "text/text_channel.h"

namespace terravex::fuzz {
namespace {

constexpr std::size_t kHeadBytes = 4;  // the kind byte and three bytes of length
constexpr int kByteBits = 8;
const std::string kSceneryName = "case.scn";
const std::string kListingName = "case.cod";
const std::string kRecordsName = "case.jsonl";

// The text as editors may save it without changing it: LF line ends, no trailing blanks, no
// line ends at the end. `from` gives, for each byte of `text`, the place in the saved text it
// stands at (where it is kept).
std::string Saved(std::string_view text, std::vector<std::size_t>* from = nullptr) {
  std::string saved;
  std::size_t line_start = 0;
  if (from) from->assign(text.size(), 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (from) (*from)[i] = saved.size();
    if (c == '\r') continue;
    if (c == '\n') {
      while (saved.size() > line_start && (saved.back() == ' ' || saved.back() == '\t')) {
        saved.pop_back();
      }
      saved += c;
      line_start = saved.size();
      continue;
    }
    saved += c;
  }
  while (!saved.empty() && (saved.back() == '\n' || saved.back() == ' ' || saved.back() == '\t')) {
    saved.pop_back();
  }
  return saved;
}

// The text after its first line (a listing's head, which holds the date and the time).
std::string_view AfterFirstLine(std::string_view text) {
  const std::size_t end = text.find('\n');
  return end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
}

// A listing as the patch makes it afresh, from its second line, with the place of each listed
// byte's first digit in it.
struct Listed {
  struct Cell {
    std::size_t offset;
    std::int64_t position;
  };
  std::string text;
  std::vector<Cell> cells;
  std::vector<std::int64_t> starts;  // of the records, in their order
};

class ListedSink : public ByteSink, public ByteCellSink, public RecordObserver {
 public:
  explicit ListedSink(Listed& listed) : listed_(listed) {}
  void set_channel(const TextChannel& channel) { channel_ = &channel; }
  void Write(const char* data, std::size_t size) override { listed_.text.append(data, size); }
  // As the patch places it: "XX " just written, a line end before it or inside it.
  void Cell(double position) override {
    constexpr std::size_t kItem = 3;
    const std::size_t end = listed_.text.size() + channel_->pending();
    const std::size_t digits = channel_->column() >= static_cast<std::int64_t>(kItem)
                                   ? end - kItem
                                   : end - kItem - TextChannel::kFileLineEnd.size();
    listed_.cells.push_back({digits, WholePosition(position)});
  }
  void RecordStarts(const DecodeContext& ctx) override {
    listed_.starts.push_back(WholePosition(ctx.position));
  }

 private:
  Listed& listed_;
  const TextChannel* channel_ = nullptr;
};

Listed ListedOf(const std::string& scenery, SceneryKind kind, std::int64_t start) {
  Listed listed;
  ListedSink sink(listed);
  TextChannel channel(sink, kListingWidth, TextChannel::kFileLineEnd);
  sink.set_channel(channel);
  DiscardSink discard;
  TextChannel screen(discard, kListingWidth, TextChannel::kConsoleLineEnd);
  testkit::MemoryFile file(scenery);
  SceneryReader reader(file, static_cast<std::int64_t>(scenery.size()));
  DecodeContext ctx(reader, channel, kind);
  ctx.position = static_cast<double>(start);
  ctx.stop_position = static_cast<double>(scenery.size());
  ctx.byte_cells = &sink;
  try {
    WriteStartLine(channel, static_cast<double>(start));
    WriteRecordsOpening(ctx, channel, screen);
    WalkRecords(ctx, {&sink});
  } catch (const RunFailure&) {
    // What the walk listed before its fault.
  }
  channel.Flush();
  return listed;
}

// The start a listing's second line gives in plain digits ("Starting @  1 "); none otherwise.
std::optional<std::int64_t> PlainStart(std::string_view listing) {
  std::string_view line = AfterFirstLine(listing);
  line = line.substr(0, line.find('\n'));
  std::size_t at = line.find(kStartingAt);
  if (at == std::string_view::npos) return std::nullopt;
  at = line.find_first_not_of(' ', at + kStartingAt.size());
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t end = line.find_first_of(" \r", at);
  std::string_view digits = line.substr(at, end == std::string_view::npos ? end : end - at);
  std::int64_t start = 0;
  auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), start);
  if (error != std::errc() || stop != digits.data() + digits.size() || start < 1) {
    return std::nullopt;
  }
  return start;
}

bool NamesItsFile(const std::string& message, const std::string& text_name) {
  return message.starts_with(text_name + ":") || message.starts_with(text_name + " ") ||
         message.starts_with(kSceneryName + " ");
}

// The value after `"name":` in a line of JSON Lines as the tool writes them, or empty.
std::string_view Member(std::string_view line, std::string_view name) {
  std::string key = "\"" + std::string(name) + "\":";
  std::size_t at = line.find(key);
  if (at == std::string_view::npos) return {};
  return line.substr(at + key.size());
}

}  // namespace

BackCase ReadBackCase(std::string_view bytes) {
  BackCase back_case;
  if (bytes.size() < kHeadBytes) return back_case;
  back_case.sc1 = bytes[0] == '1';
  std::size_t length = 0;
  for (std::size_t i = 1; i < kHeadBytes; ++i) {
    length = (length << kByteBits) | static_cast<unsigned char>(bytes[i]);
  }
  length = std::min(length, bytes.size() - kHeadBytes);
  back_case.scenery = bytes.substr(kHeadBytes, length);
  back_case.text = bytes.substr(kHeadBytes + length);
  return back_case;
}

std::string WriteBackCase(const BackCase& back_case) {
  std::string bytes(1, back_case.sc1 ? '1' : 'S');
  std::size_t length = back_case.scenery.size();
  for (int shift = 2 * kByteBits; shift >= 0; shift -= kByteBits) {
    bytes += static_cast<char>((length >> shift) & 0xFF);
  }
  return bytes + back_case.scenery + back_case.text;
}

std::string ListingOf(const BackCase& back_case, bool json_lines) {
  testkit::MemoryFileSystem fs;
  testkit::MemoryConsole console(std::vector<std::string>{});
  testkit::FixedClock clock(testkit::kMemoryRunClock);
  fs.AddFile(kSceneryName, back_case.scenery);
  BatchOptions options;
  options.kind = back_case.sc1 ? SceneryKind::Sc1 : SceneryKind::Scn;
  options.quiet = true;
  options.form = json_lines ? ListingForm::JsonLines : ListingForm::Text;
  options.files = {kSceneryName};
  if (RunBatch(options, console, fs, clock, nullptr) != 0) return {};
  return fs.Contents(json_lines ? "case.jsonl" : "case.cod");
}

std::vector<std::string> PatchFaults(const BackCase& back_case) {
  std::vector<std::string> faults;
  testkit::MemoryFile original(back_case.scenery);
  testkit::MemoryFile listing(back_case.text);
  testkit::StringSink out;
  try {
    PatchFromListing(original, kSceneryName, back_case.sc1 ? SceneryKind::Sc1 : SceneryKind::Scn,
                     listing, kListingName, out);
  } catch (const RunFailure& failure) {
    if (!NamesItsFile(failure.what(), kListingName)) {
      faults.push_back(std::string("a fault that names no file: ") + failure.what());
    }
    return faults;
  }
  if (out.bytes.size() != back_case.scenery.size()) {
    faults.push_back("the patched file has another length");
    return faults;
  }
  // The edited listing against the original's made afresh from the same start, both as an
  // editor saves them: the same text but for the digits of the listed bytes, which give the
  // patched file's bytes there, every other byte being the original's.
  std::optional<std::int64_t> start = PlainStart(back_case.text);
  if (!start) return faults;  // a start the header rounds: read from a record line
  const SceneryKind kind = back_case.sc1 ? SceneryKind::Sc1 : SceneryKind::Scn;
  const Listed listed = ListedOf(back_case.scenery, kind, *start);
  std::vector<std::size_t> saved_at;
  const std::string own = Saved(listed.text, &saved_at);
  const std::string edited = Saved(AfterFirstLine(back_case.text));
  if (edited.size() > own.size()) faults.push_back("a listing longer than the file's was taken");
  std::vector<bool> digit(own.size(), false);
  std::string expected = back_case.scenery;
  std::vector<std::int64_t> shown;  // the positions the edited listing lists, in order
  for (const Listed::Cell& cell : listed.cells) {
    const std::size_t at = saved_at[cell.offset];
    if (at + 1 >= edited.size()) break;
    digit[at] = digit[at + 1] = true;
    shown.push_back(cell.position);
    std::optional<char> byte = HexByteValue(edited[at], edited[at + 1]);
    if (!byte) {
      faults.push_back("digits that are no byte were taken at position " +
                       std::to_string(cell.position));
    } else if (cell.position <= static_cast<std::int64_t>(expected.size())) {
      expected[static_cast<std::size_t>(cell.position - 1)] = *byte;
    }
  }
  for (std::size_t i = 0; i < std::min(own.size(), edited.size()); ++i) {
    if (!digit[i] && own[i] != edited[i]) {
      faults.push_back("a listing that differs elsewhere than in a byte's digits was taken, at " +
                       std::to_string(i));
      break;
    }
  }
  if (out.bytes != expected) {
    faults.push_back("the patched file is not the original with the bytes the listing shows");
  }
  // The patched file's own listing lists its bytes where the edited one does.
  const Listed patched = ListedOf(out.bytes, kind, *start);
  bool same = patched.cells.size() >= shown.size();
  for (std::size_t i = 0; same && i < shown.size(); ++i)
    same = patched.cells[i].position == shown[i];
  const bool whole = edited.size() == own.size();
  if (whole) same = same && patched.cells.size() == shown.size();
  if (!same) faults.push_back("the patched file's listing lists its bytes otherwise");
  // In records that start where the edited listing's do (those of a stretch up to its last byte).
  auto starts_of = [&](const Listed& of) {
    std::vector<std::int64_t> starts = of.starts;
    if (!whole)
      std::erase_if(starts, [&](std::int64_t at) { return shown.empty() || at > shown.back(); });
    return starts;
  };
  if (starts_of(patched) != starts_of(listed)) {
    faults.push_back("the patched file's records start elsewhere than the listing's");
  }
  return faults;
}

std::vector<std::string> RebuildFaults(const BackCase& back_case) {
  std::vector<std::string> faults;
  testkit::MemoryFile records(back_case.text);
  testkit::MemoryFile original(back_case.scenery);
  RebuildBase base{original, kSceneryName};
  testkit::StringSink out;
  RebuildOutcome outcome;
  try {
    outcome = RebuildFromRecords(records, kRecordsName, &base, out);
  } catch (const RunFailure& failure) {
    if (!NamesItsFile(failure.what(), kRecordsName)) {
      faults.push_back(std::string("a fault that names no file: ") + failure.what());
    }
    return faults;
  }
  // Exactly what the objects hold at their positions, the copy of the file elsewhere, but for
  // the records of the lines whose fields were set by their encoding ("line N: field").
  std::set<std::int64_t> edited_lines;
  for (const std::string& edit : outcome.fields_edited) {
    edited_lines.insert(std::stoll(edit.substr(edit.find(' ') + 1)));
  }
  std::vector<bool> edited(back_case.scenery.size(), false);
  std::string expected = back_case.scenery;
  std::size_t start = 0;
  bool first = true;
  std::int64_t line_number = 0;
  while (start < back_case.text.size()) {
    std::size_t end = std::min(back_case.text.find('\n', start), back_case.text.size());
    std::string_view line(back_case.text.data() + start, end - start);
    start = end + 1;
    ++line_number;
    if (first) {
      first = false;
      continue;
    }
    std::string_view pos_text = Member(line, "pos");
    std::string_view bytes = Member(line, "bytes");
    std::int64_t pos = 0;
    auto [stop, error] = std::from_chars(pos_text.data(), pos_text.data() + pos_text.size(), pos);
    if (bytes.empty() || bytes[0] != '"' || error != std::errc() || pos < 1) continue;
    bytes = bytes.substr(1, bytes.find('"', 1) - 1);
    for (std::size_t k = 0; 2 * k + 1 < bytes.size(); ++k) {
      auto at = static_cast<std::size_t>(pos - 1) + k;
      if (at >= expected.size()) break;
      expected[at] = static_cast<char>(std::stoi(std::string(bytes.substr(2 * k, 2)), nullptr, 16));
      if (edited_lines.contains(line_number)) edited[at] = true;
    }
  }
  bool same = out.bytes.size() == expected.size();
  for (std::size_t i = 0; same && i < expected.size(); ++i) {
    same = out.bytes[i] == expected[i] || edited[i];
  }
  if (!same) faults.push_back("the rebuilt file is not what the objects hold");
  return faults;
}

std::size_t MutateBackCase(std::uint8_t* data, std::size_t size, std::size_t max_size,
                           unsigned seed) {
  BackCase back_case = ReadBackCase({reinterpret_cast<const char*>(data), size});
  std::mt19937 random(seed);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= back_case.text.size();) {
    std::size_t end = std::min(back_case.text.find('\n', start), back_case.text.size());
    lines.push_back(back_case.text.substr(start, end - start));
    start = end + 1;
  }
  auto pick = [&](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  constexpr int kEdits = 8;
  std::size_t line = pick(lines.size());
  std::string& text = lines[line];
  static constexpr std::string_view kHex = "0123456789ABCDEFabcdef";
  switch (pick(kEdits)) {
    case 0:  // a line deleted
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
      break;
    case 1:  // a line doubled
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(line), text);
      break;
    case 2:  // two lines swapped
      std::swap(lines[line], lines[pick(lines.size())]);
      break;
    case 3: {  // a hexadecimal digit changed
      std::vector<std::size_t> at;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (kHex.find(text[i]) != std::string_view::npos) at.push_back(i);
      }
      if (!at.empty()) text[at[pick(at.size())]] = kHex[pick(kHex.size())];
      break;
    }
    case 4:  // trailing blanks removed
      while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
      break;
    case 5:  // trailing blanks added
      text.insert(text.empty() || text.back() != '\r' ? text.size() : text.size() - 1, "  ");
      break;
    case 6:  // a CR LF made LF, or the other way
      if (!text.empty() && text.back() == '\r') {
        text.pop_back();
      } else {
        text += '\r';
      }
      break;
    default:  // a final line end added or removed
      if (lines.back().empty()) {
        lines.pop_back();
      } else {
        lines.emplace_back();
      }
      break;
  }
  std::string edited;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) edited += '\n';
    edited += lines[i];
  }
  back_case.text = edited;
  std::string bytes = WriteBackCase(back_case);
  if (bytes.size() > max_size) return size;
  std::memcpy(data, bytes.data(), bytes.size());
  return bytes.size();
}

}  // namespace terravex::fuzz
