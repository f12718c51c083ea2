// Every option of the table is in --help, the manual page and the bash completion, in the form
// --help shows it, and nothing else is offered there as an option.
#include "app/option_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/option_words.h"

namespace terravex {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = TERRAVEX_SOURCE_DIR;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// A tag line of the manual page (".BR \-t ", " \-\-type=scn | sc1") as it reads: the macro's
// words joined (with spaces for .B and .I, alternating fonts without), the escapes undone.
std::string ManualTag(const std::string& line) {
  std::size_t space = line.find(' ');
  std::string macro = line.substr(0, space);
  std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  std::string text;
  if (macro == ".B" || macro == ".I") {
    text = rest;
    std::erase(text, '"');
  } else {
    bool quoted = false;
    for (char c : rest) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c != ' ' || quoted) {
        text += c;
      }
    }
  }
  std::string shown;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\\' && k + 1 < text.size()) {
      char code = text[k + 1];
      if (code == 'f' && k + 2 < text.size()) {  // a font change: \fB, \fI, \fR
        k += 2;
        continue;
      }
      shown += code;  // \- and "\ " stand for the character itself
      ++k;
      continue;
    }
    shown += text[k];
  }
  return shown;
}

// The tags of the manual's entries that name an option ("-t, --type=scn|sc1", "--parents").
std::vector<std::string> ManualOptionTags() {
  std::vector<std::string> lines = Lines(ReadText(kSourceDir / "doc" / "terravex.1"));
  std::vector<std::string> tags;
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k] != ".TP") continue;
    std::string tag = ManualTag(lines[k + 1]);
    if (tag.starts_with('-') && tag != "--") tags.push_back(tag);
  }
  return tags;
}

// True when text starts with the option column and ends there or goes on after a space.
bool StartsWithColumn(std::string_view text, std::string_view column) {
  return text.starts_with(column) && (text.size() == column.size() || text[column.size()] == ' ');
}

TEST(OptionTableTest, EveryOptionIsInTheHelpAndTheManualAsTheHelpNamesIt) {
  std::vector<std::string> help = Lines(std::string(HelpText()));
  std::vector<std::string> tags = ManualOptionTags();
  for (const OptionRow& row : OptionRows()) {
    std::string column = HelpColumn(row);
    bool in_help = std::ranges::any_of(
        help, [&](const std::string& line) { return StartsWithColumn(line, column); });
    EXPECT_TRUE(in_help) << column;
    bool in_manual = std::ranges::any_of(
        tags, [&](const std::string& tag) { return StartsWithColumn(tag, Trimmed(column)); });
    EXPECT_TRUE(in_manual) << "doc/terravex.1 has no .TP entry for " << Trimmed(column);
  }
  // And the manual names no option the program does not have.
  for (const std::string& tag : tags) {
    std::size_t long_start = tag.find("--");
    ASSERT_NE(long_start, std::string::npos) << tag;
    std::string name =
        tag.substr(long_start + 2, tag.find_first_of("=[ ", long_start) - long_start - 2);
    EXPECT_NE(FindLongOption(name), nullptr) << "doc/terravex.1 names --" << name;
  }
}

// The completion file's list of options and the options of its `case $prev` arms.
struct CompletionParts {
  std::set<std::string> words;
  std::set<std::string> value_arms;  // "-t", "--type": the options after which it offers values
};

CompletionParts ReadCompletion() {
  std::string text = ReadText(kSourceDir / "completion" / "terravex");
  CompletionParts parts;
  const std::string list_start = "compgen -W '--";
  std::size_t at = text.find(list_start);
  EXPECT_NE(at, std::string::npos) << "no list of options in the completion";
  if (at == std::string::npos) return parts;
  std::size_t first = at + list_start.size() - 2;
  std::istringstream words(text.substr(first, text.find('\'', first) - first));
  for (std::string word; words >> word;) parts.words.insert(word);
  std::size_t arms_start = text.find("case $prev in");
  std::size_t arms_end = text.find("esac", arms_start);
  EXPECT_NE(arms_start, std::string::npos);
  for (const std::string& line : Lines(text.substr(arms_start, arms_end - arms_start))) {
    std::string arm = Trimmed(line);
    if (arm.empty() || arm.back() != ')' || arm.find('(') != std::string::npos) continue;
    std::istringstream names(arm.substr(0, arm.size() - 1));
    for (std::string name; names >> name;) {
      if (name != "|") parts.value_arms.insert(name);
    }
  }
  return parts;
}

TEST(OptionTableTest, TheCompletionOffersEveryOptionAndTheValuesOfEveryOneThatTakesOne) {
  CompletionParts completion = ReadCompletion();
  std::set<std::string> words;
  std::set<std::string> value_names;
  for (const OptionRow& row : OptionRows()) {
    words.insert(testkit::CompletionWord(row));
    if (!row.takes_value()) continue;
    value_names.insert("--" + std::string(row.long_name));
    if (row.short_name != kNoShortName) value_names.insert(std::string("-") + row.short_name);
  }
  std::string list;
  for (const OptionRow& row : OptionRows()) list += " " + testkit::CompletionWord(row);
  EXPECT_EQ(completion.words, words)
      << "the options of completion/terravex, in the order of --help:\n"
      << list;
  // An option that takes a value has an arm saying what to offer after it (or that nothing is).
  EXPECT_EQ(completion.value_arms, value_names);
}

}  // namespace
}  // namespace terravex
