// The line editor on libedit, in its emacs key map, with the keys a shell user expects bound
// explicitly so that they work whatever the terminal's description says.
#include <histedit.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "platform/line_editor.h"
#include "platform/platform.h"
#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr int kHistorySize = 100;

// Keys and the editor functions they run.
constexpr const char* kBindings[][2] = {
    {"\033[H", "ed-move-to-beg"},
    {"\033OH", "ed-move-to-beg"},
    {"\033[1~", "ed-move-to-beg"},
    {"\033[F", "ed-move-to-end"},
    {"\033OF", "ed-move-to-end"},
    {"\033[4~", "ed-move-to-end"},
    {"\033[3~", "ed-delete-next-char"},
    // As in a shell: Ctrl-U removes what stands before the cursor, not the whole line.
    {"^U", "vi-kill-line-prev"},
};

class LibeditLineEditor : public LineEditor {
 public:
  LibeditLineEditor() {
    // Typed characters beyond ASCII are read in the terminal's own encoding. Only the character
    // handling follows the environment; numbers are still read in the one fixed form.
    std::setlocale(LC_CTYPE, "");
    history_ = history_init();
    HistEvent event;
    history(history_, &event, H_SETSIZE, kHistorySize);
    editor_ = el_init("terravex", stdin, stdout, stderr);
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_SIGNAL, 1);  // the terminal is restored when a signal ends the run
    el_set(editor_, EL_PROMPT, &LibeditLineEditor::Prompt);
    el_set(editor_, EL_HIST, history, history_);
    for (const auto& binding : kBindings) {
      el_set(editor_, EL_BIND, binding[0], binding[1], nullptr);
    }
  }
  ~LibeditLineEditor() override {
    el_end(editor_);
    history_end(history_);
  }
  LibeditLineEditor(const LibeditLineEditor&) = delete;
  LibeditLineEditor& operator=(const LibeditLineEditor&) = delete;

  bool ReadLine(std::string_view prompt, std::string& line) override {
    prompt_.assign(prompt);
    int count = 0;
    errno = 0;
    const char* text = el_gets(editor_, &count);
    if (text == nullptr || count <= 0) {
      if (count < 0) {
        throw RunFailure(std::string(kConsoleReadFailure) + std::strerror(errno));
      }
      return false;  // the cursor stays after the prompt; a message starts a line of its own
    }
    line.assign(text, static_cast<std::size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) {
      HistEvent event;
      history(history_, &event, H_ENTER, line.c_str());
    }
    return true;
  }

 private:
  static const char* Prompt(EditLine* editor) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return static_cast<LibeditLineEditor*>(self)->prompt_.c_str();
  }

  EditLine* editor_;
  History* history_;
  std::string prompt_;
};

}  // namespace

std::unique_ptr<LineEditor> MakeTerminalLineEditor() {
  return std::make_unique<LibeditLineEditor>();
}

}  // namespace terravex
