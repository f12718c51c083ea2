// The text channel: the column it keeps, the fit, zone and tab rules, templates and buffering.
#include "text/text_channel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "testkit/string_sink.h"

namespace terravex {
namespace {

using testkit::StringSink;

constexpr int kFileWidth = 200;
constexpr int kConsoleWidth = 80;

// A file channel of width 200, with helpers to bring it to a column.
class FileChannelTest : public ::testing::Test {
 protected:
  // Starts a line and fills it with c characters, then forgets what was written.
  void MoveTo(int c) {
    channel.WriteText(std::string(static_cast<std::size_t>(c), 'x'));
    ASSERT_EQ(channel.column(), c);
    channel.Flush();
    sink.bytes.clear();
  }
  // The bytes written since the last call (or since MoveTo).
  std::string Written() {
    channel.Flush();
    std::string bytes = sink.bytes;
    sink.bytes.clear();
    return bytes;
  }

  StringSink sink;
  TextChannel channel{sink, kFileWidth, TextChannel::kFileLineEnd};
};

std::string Spaces(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

TEST_F(FileChannelTest, ColumnCountsPrintableCodesOnly) {
  channel.WriteText("ab\x01\t\nc");
  EXPECT_EQ(channel.column(), 3);
  channel.WriteText("def\rgh");  // a carriage return goes back to the line's start
  EXPECT_EQ(channel.column(), 2);
  channel.WriteText("\xC4\xFF");  // codes above 127 take a column each
  EXPECT_EQ(channel.column(), 4);
  channel.EndLine();
  EXPECT_EQ(channel.column(), 0);
  EXPECT_EQ(Written(), "ab\x01\t\ncdef\rgh\xC4\xFF\r\n");
}

TEST_F(FileChannelTest, FitRule) {
  struct Case {
    int column;
    std::string text;
    bool new_line;
  };
  const Case cases[] = {
      {199, "ab", true},
      {199, "a", false},
      {198, "ab", false},
      {198, "a", false},
      {200, "", false},
      {200, "a", true},
      {0, std::string(250, 'y'), false},
      {1, std::string(200, 'y'), true},
      // Short texts take a faster way than long ones; the rule is the same for both.
      {168, std::string(32, 'y'), false},
      {169, std::string(32, 'y'), true},
      {167, std::string(33, 'y'), false},
      {168, std::string(33, 'y'), true},
  };
  for (const Case& c : cases) {
    MoveTo(c.column);
    channel.WriteText(c.text);
    EXPECT_EQ(Written(), (c.new_line ? "\r\n" : "") + c.text) << "column " << c.column;
    channel.EndLine();
  }
}

TEST_F(FileChannelTest, EmptyTextBreaksOnlyBeyondTheWidth) {
  channel.WriteTemplate(PrintTemplate("\\" + std::string(199, ' ') + "\\"), {"x"});
  ASSERT_EQ(channel.column(), 201);
  channel.Flush();
  sink.bytes.clear();
  channel.WriteText("");
  EXPECT_EQ(Written(), "\r\n");
  EXPECT_EQ(channel.column(), 0);
}

TEST_F(FileChannelTest, NumbersCarryTheirTrailingSpace) {
  channel.WriteNumber(Number::whole(1234));
  channel.WriteNumber(Number::single(-2.5f));
  channel.EndLine();
  EXPECT_EQ(Written(), " 1234 -2.5 \r\n");

  // The trailing space counts in the fit: " 1234 " is 6 long and 5 columns remain.
  MoveTo(195);
  channel.WriteNumber(Number::whole(1234));
  EXPECT_EQ(Written(), "\r\n 1234 ");
  channel.EndLine();
  MoveTo(194);
  channel.WriteNumber(Number::whole(1234));
  EXPECT_EQ(Written(), " 1234 ");
}

TEST_F(FileChannelTest, Zones) {
  struct Case {
    int column;
    std::string written;
  };
  const Case cases[] = {
      {0, Spaces(14)},  {10, Spaces(4)},   {13, Spaces(1)}, {14, Spaces(14)},
      {181, Spaces(1)}, {168, Spaces(14)}, {182, "\r\n"},   {190, "\r\n"},
  };
  for (const Case& c : cases) {
    MoveTo(c.column);
    channel.NextZone();
    EXPECT_EQ(Written(), c.written) << "column " << c.column;
    channel.EndLine();
  }
}

TEST(ConsoleChannelTest, ZonesOnTheConsoleAndItsLineEnd) {
  struct Case {
    int column;
    std::string written;
  };
  const Case cases[] = {{0, Spaces(14)}, {42, Spaces(14)}, {55, Spaces(1)}, {56, "\n"}, {79, "\n"}};
  for (const Case& c : cases) {
    StringSink sink;
    TextChannel console(sink, kConsoleWidth, TextChannel::kConsoleLineEnd);
    console.WriteText(Spaces(c.column));
    console.NextZone();
    console.Flush();
    EXPECT_EQ(sink.bytes.substr(static_cast<std::size_t>(c.column)), c.written)
        << "column " << c.column;
  }
  // A bare line feed ends a console line: the column starts again at 0.
  StringSink sink;
  TextChannel console(sink, kConsoleWidth, TextChannel::kConsoleLineEnd);
  console.WriteText("abc");
  console.EndLine();
  EXPECT_EQ(console.column(), 0);
  console.WriteText("d");
  console.Flush();
  EXPECT_EQ(sink.bytes, "abc\nd");
}

TEST(NarrowChannelTest, ZoneAtColumnZeroWithNoRoomWritesNothing) {
  StringSink sink;
  TextChannel narrow(sink, 20, TextChannel::kFileLineEnd);
  narrow.NextZone();  // the zone at 14 would end past the width, and the line is empty
  narrow.Flush();
  EXPECT_EQ(sink.bytes, "");
}

TEST_F(FileChannelTest, Tabs) {
  struct Case {
    int column;
    std::int64_t n;
    std::string written;
  };
  const Case cases[] = {
      {0, 62, Spaces(61)},
      {61, 62, ""},
      {70, 62, "\r\n" + Spaces(61)},
      {5, 0, "\r\n"},  // column 0 lies behind
      {0, 0, ""},
      {0, 1, ""},
      {0, -5, ""},  // negative counts as 0
      {3, -5, "\r\n"},
      {0, 200, Spaces(199)},   // the width itself is not reduced
      {0, 262, Spaces(61)},    // 262 mod 200 = 62
      {0, 400, ""},            // 400 mod 200 = 0
      {0, 32829, Spaces(28)},  // beyond 16 bits: 32829 mod 200 = 29
      // Up to 64 blanks go out in one move, more in a run: the same blanks either way.
      {10, 75, Spaces(64)},
      {10, 76, Spaces(65)},
      {199, 200, ""},
      {136, 200, Spaces(63)},
      {150, 201, "\r\n"},  // 201 mod 200 = 1, behind the column
  };
  for (const Case& c : cases) {
    MoveTo(c.column);
    channel.TabTo(c.n);
    EXPECT_EQ(Written(), c.written) << "column " << c.column << " tab " << c.n;
    channel.EndLine();
  }
}

TEST_F(FileChannelTest, TemplateColumnsFollowTheCharacterRules) {
  // A control code in a string field's text takes no column, a carriage return goes back to
  // the line's start, and the digit fields and literal text take one column a character.
  PrintTemplate tpl("[\\    \\] #####.#");
  channel.WriteTemplate(tpl, {"a\x01"
                              "b",
                              Number::single(2.5f)});
  EXPECT_EQ(Written(),
            "[a\x01"
            "b   ]     2.5");
  EXPECT_EQ(channel.column(), 15);
  // The carriage return puts the column back to 0: "y", 3 blanks, "]", " " and "    1.0".
  channel.WriteTemplate(tpl, {"x\ry", Number::single(1)});
  EXPECT_EQ(Written(), "[x\ry   ]     1.0");
  EXPECT_EQ(channel.column(), 13);
}

TEST_F(FileChannelTest, TemplatesAreNeverBroken) {
  PrintTemplate prefix("###,### \\      \\ | ");
  MoveTo(190);
  channel.WriteTemplate(prefix, {Number::single(1234), " $4D2"});
  EXPECT_EQ(Written(), "  1,234  $4D2    | ");
  EXPECT_EQ(channel.column(), 209);
  // The next plain item finds the line past its width.
  channel.WriteText("x");
  EXPECT_EQ(Written(), "\r\nx");
  channel.EndLine();
  EXPECT_EQ(Written(), "\r\n");

  channel.WriteTemplate(prefix, {Number::single(999), " $3E7"}, /*line_end=*/true);
  EXPECT_EQ(Written(), "    999  $3E7    | \r\n");
  EXPECT_EQ(channel.column(), 0);
}

TEST_F(FileChannelTest, ListingLineOfTheStandardLayout) {
  // The prefix, two record bytes, the tab to column 62 and the separator.
  PrintTemplate prefix("###,### \\      \\ | ");
  channel.WriteTemplate(prefix, {Number::single(100), " $64"});
  channel.WriteText("12");
  channel.WriteText(" ");
  channel.WriteText("05");
  channel.WriteText(" ");
  channel.TabTo(62);
  channel.WriteText("| ");
  channel.WriteText("L I N E  Color = ");
  channel.EndLine();
  std::string expected = "    100  $64     | 12 05 ";
  expected += Spaces(61 - static_cast<int>(expected.size()));
  expected += "| L I N E  Color = \r\n";
  EXPECT_EQ(Written(), expected);
}

// Counts the writes the channel makes.
class CountingSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override {
    sizes.push_back(size);
    aligned.push_back(reinterpret_cast<std::uintptr_t>(data) % TextChannel::kBufferAlignment == 0);
    bytes.append(data, size);
  }
  std::vector<std::size_t> sizes;
  std::vector<bool> aligned;  // whether each write started on a page
  std::string bytes;
};

TEST(ChannelBufferTest, HandsBytesOnInLargeChunks) {
  CountingSink sink;
  TextChannel channel(sink, kFileWidth, TextChannel::kFileLineEnd);
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    channel.WriteText("ab");
    channel.EndLine();
    expected += "ab\r\n";
  }
  EXPECT_TRUE(sink.sizes.empty());  // nothing handed on per item
  channel.Flush();
  EXPECT_EQ(sink.sizes.size(), 1u);

  constexpr std::size_t kChunk = TextChannel::kFlushThreshold;
  for (int i = 0; expected.size() < 4 * kChunk; ++i) {
    channel.WriteNumber(Number::whole(i));
    channel.EndLine();
    expected += " " + std::to_string(i) + " \r\n";
  }
  channel.Flush();
  EXPECT_EQ(sink.bytes, expected);
  ASSERT_GT(sink.sizes.size(), 2u);
  for (std::size_t i = 1; i + 1 < sink.sizes.size(); ++i) EXPECT_GE(sink.sizes[i], kChunk);
  EXPECT_LE(sink.sizes.size(), 2 + expected.size() / kChunk);
}

TEST(ChannelBufferTest, EveryWriteButTheLastIsOneWholePageAlignedBlock) {
  // Short items, a text larger than an item's room, a template longer than the buffer, and a
  // copy open across them: every write before the final flush is one block of the threshold.
  constexpr std::size_t kBlock = TextChannel::kFlushThreshold;
  const std::string long_text(300000, 'y');
  PrintTemplate long_template(std::string(70000, 'x') + "##");
  CountingSink sink;
  TextChannel channel(sink, kFileWidth, TextChannel::kFileLineEnd);
  std::string expected;
  channel.StartCopy();
  for (int i = 0; expected.size() < 3 * kBlock; ++i) {
    channel.WriteNumber(Number::whole(i));
    channel.EndLine();
    expected += " " + std::to_string(i) + " \r\n";
  }
  channel.WriteUnbroken(long_text);
  channel.EndLine();
  expected += long_text + "\r\n";
  channel.WriteTemplate(long_template, {Number::int16(1), Number::int16(2), Number::int16(3)});
  for (int k = 1; k <= 3; ++k) expected += std::string(70000, 'x') + " " + std::to_string(k);
  const std::string_view copied = channel.StopCopy();
  EXPECT_TRUE(copied == expected);  // compared as booleans: these texts are too long to read
  channel.Flush();
  EXPECT_TRUE(sink.bytes == expected);
  ASSERT_GT(sink.sizes.size(), 4u);
  for (std::size_t i = 0; i + 1 < sink.sizes.size(); ++i) {
    EXPECT_EQ(sink.sizes[i], kBlock) << "write " << i;
    EXPECT_TRUE(sink.aligned[i]) << "write " << i;
  }
}

TEST(ChannelBufferTest, AFailedBlockIsNotWrittenAgain) {
  // The block the sink refused is dropped; the bytes after it are handed on by the next flush.
  class FailingOnce : public ByteSink {
   public:
    void Write(const char* data, std::size_t size) override {
      if (calls++ == 0) throw std::runtime_error("full");
      bytes.append(data, size);
    }
    int calls = 0;
    std::string bytes;
  } sink;
  TextChannel channel(sink, kFileWidth, TextChannel::kFileLineEnd);
  const std::string first(TextChannel::kFlushThreshold - 1, 'a');
  channel.WriteUnbroken(first);
  EXPECT_THROW(channel.WriteUnbroken("bc"), std::runtime_error);
  channel.WriteUnbroken("d");
  channel.Flush();
  EXPECT_EQ(sink.bytes, "cd");
}

TEST(ChannelBufferTest, ATemplateLongerThanTheBufferIsWrittenWhole) {
  // 70,000 characters of text and a field, filled twice: more than the buffer holds at once.
  const std::string text(70000, 'x');
  PrintTemplate tpl(text + "##");
  StringSink sink;
  TextChannel channel(sink, kFileWidth, TextChannel::kFileLineEnd);
  channel.WriteText("a");
  channel.WriteTemplate(tpl, {Number::int16(1), Number::int16(2)});
  EXPECT_EQ(channel.column(), 1 + 2 * (70000 + 2));
  channel.Flush();
  EXPECT_EQ(sink.bytes, "a" + text + " 1" + text + " 2");
}

struct DiskFull {};

class FailingSink : public ByteSink {
 public:
  void Write(const char*, std::size_t) override { throw DiskFull{}; }
};

TEST(ChannelBufferTest, WriteFailureReachesTheCaller) {
  FailingSink sink;
  TextChannel channel(sink, kFileWidth, TextChannel::kFileLineEnd);
  channel.WriteText("x");
  EXPECT_THROW(channel.Flush(), DiskFull);
}

TEST(ChannelCopyTest, CopiesWhatIsWrittenAcrossFlushesAndTextsLargerThanTheBuffer) {
  // Stretches that stay in the buffer, that span one or many flushes, and that hold a text
  // larger than the buffer (which goes to the sink without it).
  for (std::size_t size : {std::size_t{10}, std::size_t{100000}, std::size_t{700000}}) {
    SCOPED_TRACE(size);
    StringSink sink;
    TextChannel channel(sink, kFileWidth, TextChannel::kFileLineEnd);
    channel.WriteText("before ");
    channel.StartCopy();
    std::string expected;
    for (std::size_t i = 0; expected.size() < size; ++i) {
      channel.WriteNumber(Number::whole(static_cast<std::int32_t>(i)));
      channel.EndLine();
      expected += " " + std::to_string(i) + " \r\n";
    }
    std::string large(200000, 'x');
    channel.WriteUnbroken(large);
    expected += large;
    // Compared as booleans: a difference in texts this long is no help to read.
    EXPECT_TRUE(channel.StopCopy() == expected);
    channel.WriteUnbroken("after");
    channel.Flush();
    EXPECT_TRUE(sink.bytes == "before " + expected + "after");
  }
}

TEST(ChannelCopyTest, EachCopyHoldsOnlyItsOwnStretch) {
  StringSink sink;
  TextChannel channel(sink, kFileWidth, TextChannel::kFileLineEnd);
  channel.StartCopy();
  channel.WriteUnbroken(std::string(150000, 'a'));
  EXPECT_EQ(channel.StopCopy().size(), 150000u);
  channel.WriteText("between");
  channel.StartCopy();
  channel.WriteText("second");
  EXPECT_EQ(channel.StopCopy(), "second");
}

}  // namespace
}  // namespace terravex
