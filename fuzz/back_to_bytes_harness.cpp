#include "fuzz/back_to_bytes_harness.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "app/batch.h"
#include "output/patch.h"
#include "output/rebuild.h"
#include "platform/run_failure.h"
#include "testkit/memory_file.h"
#include "testkit/memory_run.h"
#include "testkit/string_sink.h"

namespace terravex::fuzz {
namespace {

constexpr std::size_t kHeadBytes = 4;  // the kind byte and three bytes of length
constexpr int kByteBits = 8;
const std::string kSceneryName = "case.scn";
const std::string kListingName = "case.cod";
const std::string kRecordsName = "case.jsonl";

// The text as editors may save it without changing it: LF line ends, no trailing blanks, no
// line ends at the end.
std::string Saved(std::string_view text) {
  std::string saved;
  std::size_t line_start = 0;
  for (char c : text) {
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
  while (!saved.empty() && (saved.back() == '\n' || saved.back() == ' ')) saved.pop_back();
  return saved;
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
  // What an editor's save leaves unchanged gives the file back unchanged.
  std::string own = ListingOf(back_case, false);
  if (!own.empty() &&
      Saved(own.substr(own.find('\n') + 1)) ==
          Saved(back_case.text.substr(back_case.text.find('\n') + 1)) &&
      out.bytes != back_case.scenery) {
    faults.push_back("an unedited listing changed the file");
  }
  // Each changed byte is one whose two digits differ: never more bytes than changed digits.
  std::size_t changed = 0;
  for (std::size_t i = 0; i < out.bytes.size(); ++i)
    changed += out.bytes[i] != back_case.scenery[i];
  std::string saved_own = Saved(own);
  std::string saved_text = Saved(back_case.text);
  std::size_t digits = 0;
  for (std::size_t i = 0; i < std::min(saved_own.size(), saved_text.size()); ++i) {
    digits += saved_own[i] != saved_text[i];
  }
  digits +=
      std::max(saved_own.size(), saved_text.size()) - std::min(saved_own.size(), saved_text.size());
  if (changed > digits) faults.push_back("more bytes changed than digits were edited");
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
