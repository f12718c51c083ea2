// The harness's check of a run's JSON Lines (JsonLinesFaults in decode_harness.h): the objects'
// bytes, written at their positions, give the scenery file back, and so does the rebuild.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/decode_harness.h"
#include "output/rebuild.h"
#include "platform/run_failure.h"
#include "testkit/memory_file.h"
#include "testkit/string_sink.h"

namespace terravex::fuzz {
namespace {

// The text of a member's value in a line: after `"name":`, which no escaped string can hold.
std::string_view MemberValue(std::string_view line, std::string_view name) {
  std::string key = "\"" + std::string(name) + "\":";
  std::size_t at = line.find(key);
  if (at == std::string_view::npos) return {};
  return line.substr(at + key.size());
}

int HexValue(char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

}  // namespace

std::vector<std::string> JsonLinesFaults(std::string_view json_lines, std::string_view scenery) {
  std::vector<std::string> faults;
  if (json_lines.empty()) return faults;  // a start of 0 or below decodes nothing
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < json_lines.size();) {
    std::size_t end = json_lines.find('\n', start);
    if (end == std::string_view::npos) {
      faults.push_back("the last line has no line end");
      return faults;
    }
    lines.push_back(json_lines.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 2 || !lines.front().starts_with(R"({"kind":"file")") ||
      !lines.back().starts_with(R"({"kind":"end")")) {
    faults.push_back("the lines do not open with the file object and end with the end object");
    return faults;
  }
  double next = 0;   // the position the next object must start at; 0 before the first
  double first = 0;  // the position of the first object
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    std::string_view line = lines[i];
    std::string_view pos_text = MemberValue(line, "pos");
    double pos = 0;
    auto [pos_end, error] =
        std::from_chars(pos_text.data(), pos_text.data() + pos_text.size(), pos);
    std::string_view bytes = MemberValue(line, "bytes");
    if (error != std::errc() || !bytes.starts_with('"')) {
      faults.push_back("line " + std::to_string(i + 1) + " has no position or bytes");
      return faults;
    }
    bytes = bytes.substr(1, bytes.find('"', 1) - 1);
    if (next != 0 && pos != next) {
      faults.push_back("the object at " + std::string(pos_text.substr(0, 12)) +
                       " does not follow the one before it");
      return faults;
    }
    // A whole position addresses the file's bytes; beyond its end they read as 0.
    if (pos == static_cast<double>(static_cast<std::int64_t>(pos))) {
      for (std::size_t k = 0; 2 * k + 1 < bytes.size(); ++k) {
        auto byte = static_cast<char>(HexValue(bytes[2 * k]) * 16 + HexValue(bytes[2 * k + 1]));
        auto offset = static_cast<std::int64_t>(pos) - 1 + static_cast<std::int64_t>(k);
        char expected = offset < static_cast<std::int64_t>(scenery.size())
                            ? scenery[static_cast<std::size_t>(offset)]
                            : '\0';
        if (byte != expected) {
          faults.push_back("the bytes of the object at " + std::to_string(pos) +
                           " are not the file's");
          return faults;
        }
      }
    }
    next = pos + static_cast<double>(bytes.size() / 2);
    if (first == 0) first = pos;
  }
  // Back to the bytes: the JSON of the stretch, written over a copy of the file, gives the file
  // back, its records' words checked against their bytes. A fractional start addresses no
  // whole bytes, and is left out.
  if (first == 0 || first != static_cast<double>(static_cast<std::int64_t>(first))) return faults;
  testkit::MemoryFile records{std::string(json_lines)};
  testkit::MemoryFile original{std::string(scenery)};
  const std::string original_name = "case.scn";
  RebuildBase base{original, original_name};
  testkit::StringSink rebuilt;
  try {
    RebuildFromRecords(records, "case.jsonl", &base, rebuilt);
  } catch (const RunFailure& failure) {
    faults.push_back(std::string("the rebuild failed: ") + failure.what());
    return faults;
  }
  if (rebuilt.bytes != scenery) faults.push_back("the rebuilt bytes are not the file's");
  return faults;
}

}  // namespace terravex::fuzz
