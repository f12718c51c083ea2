// One whole decode run held in memory, driven by a byte string: the fuzzer's target and the
// replay of its findings in the tests share it. The bytes are read as
//
//   <type answer> LF <start answer> LF <stop answer> LF <scenery file bytes...>
//
// The name answer is always BASE, and the scenery bytes stand as both BASE.SCN and BASE.SC1,
// so that either type answer finds them. Fewer than three line ends leave the missing answers
// unanswered and the scenery file empty. The run gets an in-memory console and file system and
// a fixed clock. A type answer that ends in a blank (which the dialogue trims away) also asks
// for the decode through the command line with an SVG map (see DrawsMap and RunHarnessCase),
// whose scenery file is named with bytes of the case (MapRunBaseName), so that any bytes of a
// name reach the map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terravex::fuzz {

// The answers and the scenery file a byte string stands for.
struct HarnessCase {
  std::vector<std::string> answers;  // type, name, start, stop (fewer at an early end)
  std::string scenery;
};

// The rules every turn of the record loop keeps: it starts where the turn before ended, moves
// the position forward, and is not past the run's limit of turns.
class TurnRules {
 public:
  explicit TurnRules(std::int64_t limit) : limit_(limit) {}
  // Checks the next turn; false when it broke a rule (faults() says which).
  bool Check(double from, double to);
  std::int64_t turns() const { return turns_; }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  std::int64_t limit_;
  std::int64_t turns_ = 0;
  std::optional<double> next_from_;
  std::vector<std::string> faults_;
};

// The scenery file is read in blocks of 1 to kLargestFuzzBlock bytes, chosen by the length of
// the scenery bytes, so that the records of fuzz inputs cross the blocks' edges.
constexpr std::size_t kLargestFuzzBlock = 16;
std::size_t ReadBlockSize(const HarnessCase& decode_case);

// Whether the case is decoded a second time with an SVG map: when it has all its answers and
// its type answer ends in a blank or a tab. The map run costs about twice the dialogue's, so
// the fuzzer chooses it by one byte and the cases without it keep their speed.
bool DrawsMap(const HarnessCase& decode_case);

// The name of the map run's scenery file without its extension: BASE followed by the last
// kNameBytesFromScenery bytes of the scenery (all of them when it is shorter), whatever they
// are but a folder separator, which becomes '_'.
constexpr std::size_t kNameBytesFromScenery = 8;
std::string MapRunBaseName(const HarnessCase& decode_case);

// The most bytes an SVG map may take: the frame, grid, key and heading in at most
// kSvgFixedBytes, and each mark drawn (a <g class="..."> whose first child is its <title>; at
// most MapDrawing::kMarkLimit of them) with its title in at most kSvgBytesPerMark. So no map is
// longer than kSvgFixedBytes + 10000 * kSvgBytesPerMark, about 41 MB.
constexpr std::size_t kSvgFixedBytes = 64 * 1024;
constexpr std::size_t kSvgBytesPerMark = 4 * 1024;

// What the map writer's documents must be, as far as a scan can tell without a parser: an XML
// declaration and one root element whose tags are balanced, attributes quoted, entities the
// five of XML, valid UTF-8 without control characters but line ends (C0, DEL and C1) and
// without U+FFFE and U+FFFF, no "nan" or "inf" among the numbers (in attributes and in texts
// but the marks' titles, which are listing text), and no longer than the bound above. Empty when all holds; otherwise what did not.
std::vector<std::string> SvgFaults(std::string_view svg);

// What the JSON Lines of a run must be: nothing for a run that decodes nothing, otherwise the
// file object first and the end object last, and
// between them objects each starting where the one before ended, whose bytes are the scenery
// file's at their positions (0 past its end). Empty when all holds; otherwise what did not.
std::vector<std::string> JsonLinesFaults(std::string_view json_lines, std::string_view scenery);

// What one run did and every rule it broke.
struct HarnessOutcome {
  int status = -1;
  std::int64_t turns = 0;           // turns of the record loop
  std::int64_t turn_limit = 0;      // the most turns the answers and the file allow
  std::size_t read_block_size = 0;  // the bytes the scenery file was read in at a time
  std::vector<std::string> faults;  // empty when every rule held
  std::string transcript;           // the console as the user saw it
  std::string listing;              // BASE.cod
  bool drew_map = false;            // the case was decoded again with an SVG map
  int map_status = -1;              // the exit status of that run
  std::string svg;                  // the SVG map it wrote
};

HarnessCase ReadHarnessCase(std::span<const std::uint8_t> input);

// The byte string of a case with all three answers (the inverse of ReadHarnessCase).
std::string HarnessInput(const std::string& type, const std::string& start, const std::string& stop,
                         const std::string& scenery);

// Runs the decode and checks what must hold for any bytes and answers:
// - the exit status is 0 or 1, and a run that ends with 1 ends with a message; an internal error
//   (an exception that is no run failure) is not caught here, so that the fuzzer records it;
// - the record loop ends after at most one turn per byte of the range plus one, where the range
//   runs from the start position to the smaller of the stop position and the file's length,
//   and a run that gets past a start above 0 on a file that is not empty decodes a record;
// - every turn moves the position forward, and the next turn goes on from there;
// - the scenery files keep their bytes, and no file but the listing and the map is created;
// - a run names a shrunk scenery file only when it was cut, and then with its new length.
// A run is stopped at the first turn that breaks one of these rules. A case whose walk takes
// two turns or more is run a second time with the scenery file cut to half its length at the
// middle turn (the in-memory file system's CutShort), under the same rules; the outcome is that
// of the first run, with the faults of both.
// A case that DrawsMap, whose first run keeps every rule and gets its start and stop as
// numbers, is decoded once more by the command line's batch (`--map=BASE.svg` over the same
// bytes named MapRunBaseName and .SCN or .SC1 as the type answer chooses, with the same start
// and stop, read in whole blocks),
// under the turn rules, and then:
// - its status is 0 or 1, the same as the dialogue's, and a 1 comes with a message;
// - its listing is byte for byte the dialogue's after the head that names the file, its
//   scenery file keeps its bytes, and it
//   creates no file but the listing, the map and the SVG map;
// - a run with status 0 writes an SVG map, and any SVG map it writes keeps SvgFaults' rules;
// and then once more as JSON Lines (--format=jsonl), whose status is the same and whose lines
// keep JsonLinesFaults' rules.
HarnessOutcome RunHarnessCase(const HarnessCase& decode_case);

}  // namespace terravex::fuzz
