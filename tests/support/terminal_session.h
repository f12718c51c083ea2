// Runs the built tool with some of its standard streams on a pseudo-terminal, as a user at a
// terminal would, types keys into it and keeps everything the terminal showed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace terravex::testkit {

// Which standard streams are the terminal; off it, input and output are /dev/null and standard
// error is a file.
struct TerminalStreams {
  bool input = true;
  bool output = true;
  bool error = true;
};

// More of a run's surroundings: the file standard input reads off the terminal (in place of
// /dev/null), and the locale it is given as LC_ALL; each only when not empty.
struct TerminalSurroundings {
  std::filesystem::path input_file;
  std::string locale;
};

class TerminalSession {
 public:
  // Starts `binary` with `arguments` in `folder`, on a terminal of 80 columns; standard error
  // off the terminal goes to `folder`/../err.
  TerminalSession(const std::string& binary, const std::filesystem::path& folder,
                  const std::vector<std::string>& arguments, TerminalStreams streams,
                  const TerminalSurroundings& surroundings = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Reads what the terminal shows until `text` has appeared since the last wait; false when it
  // does not within a few seconds.
  bool WaitFor(std::string_view text);
  // WaitFor, then until the terminal reads key by key (a line editor has taken it over), so that
  // keys typed next reach the editor and not the terminal's own line editing.
  bool WaitForPrompt(std::string_view text);
  // Types keys at the terminal.
  void Type(std::string_view keys);
  // Reads the terminal until the tool has ended; its exit status (-1 when it did not end).
  int Finish();

  // Everything the terminal showed so far.
  const std::string& shown() const { return shown_; }

 private:
  bool ReadSome(int timeout_ms);

  int terminal_ = -1;
  pid_t child_ = -1;
  std::string shown_;
  std::size_t seen_ = 0;
};

}  // namespace terravex::testkit
