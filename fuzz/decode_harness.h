// One whole decode run held in memory, driven by a byte string: the fuzzer's target and the
// replay of its findings in the tests share it. How the bytes become answers and a scenery file,
// and the rules every run keeps: doc/fuzzing.md.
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

// Whether the case is decoded again with an SVG map: all its answers, the type answer ending in a
// blank or a tab (one byte chooses it, as the map run costs about twice the dialogue's).
bool DrawsMap(const HarnessCase& decode_case);

// The map run's scenery file name without extension: BASE and the last kNameBytesFromScenery
// bytes of the scenery (all when shorter), whatever they are but a folder separator, made '_'.
constexpr std::size_t kNameBytesFromScenery = 8;
std::string MapRunBaseName(const HarnessCase& decode_case);

// The most bytes an SVG map may take: kSvgFixedBytes for the frame, grid, key and heading, and
// kSvgBytesPerMark for each mark drawn with its title (at most MapDrawing::kMarkLimit): ~41 MB.
constexpr std::size_t kSvgFixedBytes = 64 * 1024;
constexpr std::size_t kSvgBytesPerMark = 4 * 1024;

// What a scan without a parser finds wrong in a map writer's document, by the SVG rules of
// doc/fuzzing.md and the bound above; empty when all holds.
std::vector<std::string> SvgFaults(std::string_view svg);

// What is wrong with a run's JSON Lines for these scenery bytes, by the JSON Lines rules of
// doc/fuzzing.md; empty when all holds.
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

// Runs the case through the dialogue, then, while no rule is broken, with a map and as JSON Lines
// when it DrawsMap and cut short at its middle turn when it takes two, by doc/fuzzing.md's rules.
// The outcome is the first run's with all faults; an internal error is left for the fuzzer.
HarnessOutcome RunHarnessCase(const HarnessCase& decode_case);

}  // namespace terravex::fuzz
