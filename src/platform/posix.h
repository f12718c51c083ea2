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

// The real console on standard input and output.
class PosixConsole : public Console {
 public:
  PosixConsole();
  void Write(const char* data, std::size_t size) override;
  bool ReadAnswer(std::string& answer) override;
  void ClearScreen() override;
  void WriteError(std::string_view message) override;
  bool OutputIsTerminal() const override { return output_is_terminal_; }

 private:
  bool input_is_terminal_;
  bool output_is_terminal_;
  AnswerLines lines_;
};

class PosixFileSystem : public FileSystem {
 public:
  std::string CurrentDirectory() override;
  std::vector<DirectoryEntry> ListCurrentDirectory() override;
  std::uint64_t FreeBytes() override;
  SceneryOpening OpenScenery(const std::string& name) override;
  std::unique_ptr<OutputFile> CreateOutput(const std::string& name,
                                           const FileIdentity& keep) override;
  std::unique_ptr<OutputFile> StandardOutput(const FileIdentity& keep) override;
};

class PosixClock : public Clock {
 public:
  ClockReading Now() override;
};

}  // namespace terravex
