// The console, file system and clock held in memory: scripted answers with a captured
// transcript, files in a map, a fixed clock. Whole decode runs are driven with these in the
// tests and in the fuzzer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace terravex::testkit {

// Answers given in turn; everything shown, the echoed answers included, lands in transcript().
class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(std::vector<std::string> answers) : answers_(std::move(answers)) {}

  // What is shown goes by the terminal rule as the system's console does, at a terminal.
  void Write(const char* data, std::size_t size) override {
    TextForDisplay(std::string_view(data, size), OutputShows(), transcript_);
  }
  bool ReadAnswer(std::string& answer) override;
  void ClearScreen() override { ++clears_; }
  void WriteError(std::string_view message) override;
  bool OutputIsTerminal() const override { return output_is_terminal_; }
  // Makes the console act as a terminal (by default it is a pipe).
  void set_output_is_terminal(bool terminal) { output_is_terminal_ = terminal; }
  CharacterSet TerminalCharacterSet() const override { return character_set_; }
  void set_character_set(CharacterSet set) { character_set_ = set; }
  void WriteErrorBytes(std::string_view bytes) override {
    if (!silenced_) TextForDisplay(bytes, ErrorShows(), errors_);
  }
  void DrawStatusLine(std::string_view text) override {
    if (silenced_) return;
    errors_ += kReturnToLineStart;
    WriteErrorBytes(text);
    errors_ += kClearToLineEnd;
  }
  void ClearStatusLine() override {
    if (silenced_) return;
    errors_ += kReturnToLineStart;
    errors_ += kClearToLineEnd;
  }
  bool ErrorsLost() const override { return false; }
  void SilenceErrors() override { silenced_ = true; }
  bool silenced() const { return silenced_; }
  bool ErrorIsTerminal() const override { return error_is_terminal_; }
  int ErrorWidth() override { return error_width_; }
  // Makes standard error act as a terminal of this width.
  void set_error_terminal(int width) {
    error_is_terminal_ = true;
    error_width_ = width;
  }

  ShownBytes OutputShows() const { return ShownBytesFor(output_is_terminal_, character_set_); }
  ShownBytes ErrorShows() const { return ShownBytesFor(error_is_terminal_, character_set_); }

  const std::string& transcript() const { return transcript_; }
  const std::string& errors() const { return errors_; }
  int clears() const { return clears_; }
  std::size_t answers_left() const { return answers_.size() - next_; }

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
  std::string transcript_;
  std::string errors_;
  int clears_ = 0;
  bool error_is_terminal_ = false;
  int error_width_ = kWidth;
  bool output_is_terminal_ = false;
  bool silenced_ = false;
  CharacterSet character_set_ = CharacterSet::Utf8;
};

// A flat folder of files and subfolders. Names are exact (case-sensitive); the listing gives
// the entries in the order they were added. A link is a name that leads to another entry.
class MemoryFileSystem : public FileSystem {
 public:
  explicit MemoryFileSystem(std::string current_directory = "/scenery",
                            std::uint64_t free_bytes = 1'000'000)
      : current_directory_(std::move(current_directory)), free_bytes_(free_bytes) {}

  void AddFile(const std::string& name, std::string bytes);
  void AddFolder(const std::string& name);
  void AddLink(const std::string& name, const std::string& target);
  // Cuts a file short to `length` bytes, as another program would while a run reads it (from a
  // turn observer, say); a scenery file already open then reads what is left.
  void CutShort(const std::string& name, std::size_t length);

  bool Exists(const std::string& name) const { return Resolve(name) != nullptr; }
  // The bytes of a file (empty when there is none).
  std::string Contents(const std::string& name) const;
  // The names, in the order they were added.
  const std::vector<std::string>& names() const { return order_; }

  std::string CurrentDirectory() override { return current_directory_; }
  std::vector<DirectoryEntry> ListCurrentDirectory() override;
  std::uint64_t FreeBytes() override { return free_bytes_; }
  SceneryOpening OpenScenery(const std::string& name) override;
  std::unique_ptr<OutputFile> CreateOutput(const std::string& name,
                                           const FileIdentity& keep) override;
  // Standard output is kept in standard_output(); it is a device of its own.
  std::unique_ptr<OutputFile> StandardOutput(const FileIdentity& keep) override;
  const std::string& standard_output() const { return standard_output_; }
  std::optional<FileIdentity> StandardOutputIdentity() override;
  std::optional<FileIdentity> StandardInputIdentity() override;
  // Standard error is a device of its own: no file.
  std::optional<FileIdentity> StandardErrorIdentity() override { return std::nullopt; }
  std::optional<FileIdentity> Identify(const std::string& name) override;
  void CreateFolder(const std::string& name) override;

  // Makes the file a name leads to held by another run, as its lock would be.
  void HoldForAnotherRun(const std::string& name);
  // Standard input, read whole by the first ReadStandardInput; a terminal is refused there.
  void set_standard_input(std::string bytes, bool terminal = false) {
    standard_input_ = std::move(bytes);
    standard_input_is_terminal_ = terminal;
  }
  SceneryOpening ReadStandardInput(std::int64_t most_bytes) override;
  SceneryOpening OpenInput(const std::string& name) override;
  std::unique_ptr<ReplacementFile> CreateReplacement(const std::string& name) override;

 private:
  class OutputInMemory;
  class Replacement;
  static constexpr FileIdentity kStandardOutputIdentity{1, 0};

  struct Entry {
    std::string bytes;
    bool is_directory = false;
    std::string link_target;  // not empty: this name leads to that entry
    std::uint64_t inode = 0;
  };

  void Add(const std::string& name, Entry entry);
  const Entry* Resolve(const std::string& name) const;
  Entry* Resolve(const std::string& name);

  std::string current_directory_;
  std::uint64_t free_bytes_;
  std::map<std::string, Entry> entries_;  // stable addresses: open files refer to their entry
  std::vector<std::string> order_;
  std::uint64_t next_inode_ = 1;
  std::string standard_output_;
  std::set<std::uint64_t> held_;  // the inodes of the files held by a lock
  void Remove(const std::string& name);
  std::string standard_input_;
  bool standard_input_is_terminal_ = false;
};

// Always the same date and time; the steady time moves on by a set step at each reading.
class FixedClock : public Clock {
 public:
  explicit FixedClock(ClockReading reading) : reading_(reading) {}
  ClockReading Now() override { return reading_; }
  std::int64_t SteadyNanoseconds() override { return steady_ += steady_step_; }
  void set_steady_step(std::int64_t nanoseconds) { steady_step_ = nanoseconds; }

 private:
  ClockReading reading_;
  std::int64_t steady_ = 0;
  std::int64_t steady_step_ = 0;
};

}  // namespace terravex::testkit
