// One whole decode run held in memory, driven by a byte string: the fuzzer's target and the
// replay of its findings in the tests share it. The bytes are read as
//
//   <type answer> LF <start answer> LF <stop answer> LF <scenery file bytes...>
//
// The name answer is always BASE, and the scenery bytes stand as both BASE.SCN and BASE.SC1,
// so that either type answer finds them. Fewer than three line ends leave the missing answers
// unanswered and the scenery file empty. The run gets an in-memory console and file system and
// a fixed clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// What one run did and every rule it broke.
struct HarnessOutcome {
  int status = -1;
  std::int64_t turns = 0;           // turns of the record loop
  std::int64_t turn_limit = 0;      // the most turns the answers and the file allow
  std::size_t read_block_size = 0;  // the bytes the scenery file was read in at a time
  std::vector<std::string> faults;  // empty when every rule held
  std::string transcript;           // the console as the user saw it
  std::string listing;              // BASE.cod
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
HarnessOutcome RunHarnessCase(const HarnessCase& decode_case);

}  // namespace terravex::fuzz
