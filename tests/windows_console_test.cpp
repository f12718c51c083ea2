// The Windows console is left in the mode the tool found it in: the escape sequences it turns on
// for standard error are turned off again when the console goes, and when Ctrl+C ends the
// program. The test needs a console of its own (under wine, a pseudo-terminal gives it one).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/windows/system.h"

namespace {

// The mode the console is given before each run: no escape sequences.
constexpr DWORD kModeFound = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
constexpr int kWaitSteps = 500;
constexpr DWORD kWaitStepMilliseconds = 10;

class WindowsConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::AllocConsole();  // fails when the test has a console already, which serves as well
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    screen_ =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherit, OPEN_EXISTING, 0, nullptr);
    if (screen_ == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console to test with";
    ASSERT_TRUE(::SetConsoleMode(screen_, kModeFound));
    error_before_ = ::GetStdHandle(STD_ERROR_HANDLE);
    ::SetStdHandle(STD_ERROR_HANDLE, screen_);
  }
  void TearDown() override {
    if (screen_ == INVALID_HANDLE_VALUE) return;
    ::SetStdHandle(STD_ERROR_HANDLE, error_before_);
    ::CloseHandle(screen_);
  }

  DWORD Mode() const {
    DWORD mode = 0;
    ::GetConsoleMode(screen_, &mode);
    return mode;
  }
  bool TakesEscapes() const { return (Mode() & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0; }

  HANDLE screen_ = INVALID_HANDLE_VALUE;
  HANDLE error_before_ = nullptr;
};

TEST_F(WindowsConsoleTest, TheModeIsPutBackWhenTheConsoleGoes) {
  {
    terravex::WindowsConsole console;
    if (!console.ErrorIsTerminal()) GTEST_SKIP() << "this console takes no escape sequences";
    EXPECT_TRUE(TakesEscapes());
  }
  EXPECT_EQ(Mode(), kModeFound);
}

// The tool waits at its first question, reading the console, when Ctrl+C reaches it (and the
// test, which ignores it meanwhile).
TEST_F(WindowsConsoleTest, TheModeIsPutBackWhenCtrlCEndsTheProgram) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE keys =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(keys, INVALID_HANDLE_VALUE);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = keys;
  start.hStdOutput = screen_;
  start.hStdError = screen_;
  std::wstring command = terravex::WideFromUtf8(std::string("\"") + TERRAVEX_BINARY + "\"");
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &start, &process));
  int steps = 0;
  while (!TakesEscapes() && ++steps < kWaitSteps) ::Sleep(kWaitStepMilliseconds);
  if (!TakesEscapes()) {
    ::TerminateProcess(process.hProcess, 1);
  } else {
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  }
  EXPECT_EQ(::WaitForSingleObject(process.hProcess, 10'000), WAIT_OBJECT_0);
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(keys);
  if (steps == kWaitSteps) GTEST_SKIP() << "this console takes no escape sequences";
  EXPECT_EQ(Mode(), kModeFound);
}

}  // namespace
