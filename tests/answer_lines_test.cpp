// Answer lines cut from input that arrives in pieces of any size: line ends of either form, a
// last line without its end, and the bound on an answer's length, also on endless input.
#include "platform/answer_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace terravex {
namespace {

using Lines = AnswerLines;

// Reads `input` at most `piece` characters at a time, counting what it hands out.
class PieceReader {
 public:
  PieceReader(std::string input, std::size_t piece) : input_(std::move(input)), piece_(piece) {}
  std::size_t operator()(char* buffer, std::size_t count) {
    // At the end of the input the last term is 0, so the reader then hands out 0 characters, again
    // and again if asked.
    std::size_t got = std::min({count, piece_, input_.size() - at_});
    input_.copy(buffer, got, at_);
    at_ += got;
    return got;
  }
  std::size_t handed_out() const { return at_; }

 private:
  std::string input_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// Collects the answers until Next returns false. The reader goes in through std::ref and not as a
// copy, so its place in the input carries over from one call to the next.
std::vector<std::string> AllAnswers(const std::string& input, std::size_t piece) {
  Lines lines;
  PieceReader reader(input, piece);
  std::vector<std::string> answers;
  std::string answer;
  while (lines.Next(answer, std::ref(reader))) answers.push_back(answer);
  return answers;
}

TEST(AnswerLines, LinesInPiecesOfEverySize) {
  struct Case {
    std::string input;
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {"", {}},
      {"SCN\nlake\n1\n", {"SCN", "lake", "1"}},
      {"SCN\r\nlake\r\n", {"SCN", "lake"}},
      {"\n\n", {"", ""}},
      {"last without its end", {"last without its end"}},
      {"a\rb\n\r\n", {"a\rb", ""}},
      {"x\n" + std::string(5000, 'y') + "\nz", {"x", std::string(5000, 'y'), "z"}},
  };
  for (const Case& c : cases) {
    // Pieces of one character put the CR and the LF of a line end into separate reads, so the cut
    // may not depend on seeing both at once.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, Lines::kChunk}) {
      SCOPED_TRACE(c.input.substr(0, 20) + " in pieces of " + std::to_string(piece));
      EXPECT_EQ(AllAnswers(c.input, piece), c.answers);
    }
  }
}

TEST(AnswerLines, TheLongestAnswerIsTakenAndOneMoreCharacterEndsTheRun) {
  const std::string longest(Lines::kLongestAnswer, 'x');
  // The CR LF does not count towards the length: an answer of exactly kLongestAnswer characters is
  // taken with a line end here and without one below.
  EXPECT_EQ(AllAnswers(longest + "\r\nnext\n", Lines::kChunk),
            (std::vector<std::string>{longest, "next"}));
  EXPECT_EQ(AllAnswers(longest, 1000), std::vector<std::string>{longest});
  for (const std::string& too_long : {longest + "x\n", longest + "x", longest + "xx\r\n"}) {
    // Caught by hand so that the message can be compared as well as the type; ADD_FAILURE is
    // reached when nothing was thrown.
    try {
      AllAnswers("SCN\n" + too_long, 1000);
      ADD_FAILURE() << "an answer of " << too_long.size() << " characters was taken";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), kAnswerTooLong);
    }
  }
}

// Input without an end and without a line end, as /dev/zero gives it.
TEST(AnswerLines, EndlessInputEndsTheRunAfterTheLongestAnswer) {
  Lines lines;
  std::size_t handed_out = 0;
  // Reports whatever buffer it gets as full, so the input never ends by itself and Next has to
  // stop at its own bound.
  auto zeros = [&](char* buffer, std::size_t count) {
    std::fill(buffer, buffer + count, '\0');
    handed_out += count;
    return count;
  };
  std::string answer;
  EXPECT_THROW(lines.Next(answer, zeros), RunFailure);
  EXPECT_LE(handed_out, Lines::kLongestAnswer + 2 * Lines::kChunk);
}

TEST(AnswerLines, ConsoleCharactersAreCutTheSameWay) {
  BasicAnswerLines<wchar_t> lines;
  std::wstring input = L"S\u00c4NTIS\r\n1\n";
  std::size_t at = 0;
  auto read = [&](wchar_t* buffer, std::size_t count) {
    // With room for three characters a read, the ten characters arrive as 3, 3, 3 and 1: the third
    // read holds CR, LF and the 1 of the next answer, which must be kept for the second call.
    std::size_t got = std::min<std::size_t>({count, 3, input.size() - at});
    input.copy(buffer, got, at);
    at += got;
    return got;
  };
  std::wstring answer;
  ASSERT_TRUE(lines.Next(answer, read));
  EXPECT_EQ(answer, L"S\u00c4NTIS");
  ASSERT_TRUE(lines.Next(answer, read));
  EXPECT_EQ(answer, L"1");
  EXPECT_FALSE(lines.Next(answer, read));
}

}  // namespace
}  // namespace terravex
