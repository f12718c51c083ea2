// The platform of Windows, through the Win32 API: the console (typed answers with
// ReadConsoleW, text shown with WriteConsoleW), the file system and the clock. Names are UTF-8
// inside the program and wide characters at every system call.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/answer_lines.h"
#include "platform/platform.h"

namespace terravex {

// The real console on the standard handles: a console gets UTF-16 from the UTF-8 written, a pipe
// or a file the bytes. The mode set at start (escapes on standard error) is put back at the end,
// on Ctrl+C and Ctrl+Break, and when the window is closed.
class WindowsConsole : public Console {
 public:
  WindowsConsole();
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;
  void Write(const char* data, std::size_t size) override;
  bool ReadAnswer(std::string& answer) override;
  void ClearScreen() override;
  void WriteError(std::string_view message) override;
  bool OutputIsTerminal() const override { return output_is_console_; }
  CharacterSet TerminalCharacterSet() const override { return CharacterSet::Utf8; }
  void WriteErrorBytes(std::string_view bytes) override;
  void DrawStatusLine(std::string_view text) override;
  void ClearStatusLine() override;
  // A console that takes the terminal's escape sequences (a status line is redrawn with them).
  bool ErrorIsTerminal() const override { return error_takes_escapes_; }
  int ErrorWidth() override;
  bool ErrorsLost() const override { return errors_lost_; }
  void SilenceErrors() override;

 private:
  bool ReadTypedAnswer(std::string& answer);

  void* input_;  // the standard handles (HANDLE)
  void* output_;
  void* error_;
  bool input_is_console_;
  bool output_is_console_;
  bool error_is_console_;
  bool error_takes_escapes_;
  std::atomic<bool> errors_lost_{false};  // a write to standard error failed
  std::atomic<bool> silenced_{false};     // nothing more goes to standard error
  AnswerLines lines_;                     // answers from a pipe or a file
  BasicAnswerLines<wchar_t> typed_;       // answers typed at the console
  bool typing_ended_ = false;             // Ctrl+Z has ended the typing
  // What the console is shown, by the terminal rule; a UTF-8 character that the end of one write
  // cuts waits there for the next.
  TerminalText shown_{ShownBytes::Utf8Terminal};
};

class WindowsFileSystem : public FileSystem {
 public:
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
};

class WindowsClock : public Clock {
 public:
  ClockReading Now() override;
};

// The arguments after the program's name in UTF-8, from the wide command line (the narrow argv
// loses letters beyond the ANSI code page). Windows shells leave wildcards to the program: a last
// part with * or ? stands for its matches in Windows' order, and one matching nothing stays.
std::vector<std::string> WindowsArguments();

// The system's text for an error code of GetLastError, without its closing period and line end.
std::string WindowsErrorText(unsigned long error_code);

// Conversions between the program's UTF-8 and the system's UTF-16. A byte that is no part of
// a UTF-8 character, and a lone surrogate, become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace terravex
