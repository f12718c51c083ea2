// The platform of POSIX systems: the console on standard input and output, the file system and
// the clock through POSIX calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/answer_lines.h"
#include "platform/platform.h"

namespace terravex {

class LineEditor;

// The real console on standard input and output. With both terminals and a line editor, the
// open line of output (the prompt) is held back for the editor, which shows and redraws it.
class PosixConsole : public Console {
 public:
  PosixConsole();
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void Write(const char* data, std::size_t size) override;
  bool ReadAnswer(std::string& answer) override;
  void ClearScreen() override;
  void WriteError(std::string_view message) override;
  bool OutputIsTerminal() const override { return output_is_terminal_; }
  CharacterSet TerminalCharacterSet() const override { return character_set_; }
  void WriteErrorBytes(std::string_view bytes) override;
  void DrawStatusLine(std::string_view text) override;
  void ClearStatusLine() override;
  bool ErrorIsTerminal() const override { return error_is_terminal_; }
  int ErrorWidth() override;
  bool ErrorsLost() const override;
  void SilenceErrors() override;

 private:
  void WriteOut(const char* data, std::size_t size);
  void ShowPrompt();  // writes the held-back open line

  bool input_is_terminal_;
  bool output_is_terminal_;
  bool error_is_terminal_;
  CharacterSet character_set_;
  AnswerLines lines_;
  std::unique_ptr<LineEditor> editor_;  // null: answers are read as they come
  std::string prompt_;                  // the open line held back for the editor
};

class PosixFileSystem : public FileSystem {
 public:
  // A standard stream the run was started without is taken by /dev/null, opened so that it
  // still fails as a closed one, and no file the run opens becomes it.
  PosixFileSystem();
  std::string CurrentDirectory() override;
  std::vector<DirectoryEntry> ListCurrentDirectory() override;
  std::uint64_t FreeBytes() override;
  SceneryOpening OpenScenery(const std::string& name) override;
  std::unique_ptr<OutputFile> CreateOutput(const std::string& name,
                                           const FileIdentity& keep) override;
  std::unique_ptr<OutputFile> StandardOutput(const FileIdentity& keep) override;
  std::optional<FileIdentity> StandardOutputIdentity() override;
  std::optional<FileIdentity> StandardInputIdentity() override;
  std::optional<FileIdentity> StandardErrorIdentity() override;
  std::optional<FileIdentity> Identify(const std::string& name) override;
  void CreateFolder(const std::string& name) override;
  SceneryOpening ReadStandardInput(std::int64_t most_bytes) override;
  SceneryOpening OpenInput(const std::string& name) override;
  std::unique_ptr<ReplacementFile> CreateReplacement(const std::string& name) override;

 private:
  // A regular file opened read-only, held shared when `held`.
  SceneryOpening OpenReadOnly(const std::string& name, bool held);

  bool standard_input_closed_ = false;
};

class PosixClock : public Clock {
 public:
  ClockReading Now() override;
};

}  // namespace terravex
