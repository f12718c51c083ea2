// Windows alone: a name that leads to a device (NUL, CON, COM1 ..., with any extension, in any
// letter case and in any folder) is no scenery file. The run says the file is not found and
// opens nothing, so that no device is read or waited on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::EndsWith;
using Names = std::vector<std::string>;

class WindowsDevicesTest : public terravex::testkit::ScriptedRunTest {
 protected:
  WindowsDevicesTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

TEST_F(WindowsDevicesTest, DeviceNamesAreNoSceneryFile) {
  AddScenery("real.scn", "\x12\x05");
  fs::create_directory(work_ / "sub");
  for (const std::string name : {"NUL", "nul", "CON", "AUX", "PRN", "COM1", "LPT1", "sub/nul"}) {
    SCOPED_TRACE(name);
    terravex::testkit::ScriptedOutcome out = Run("SCN\n" + name + "\n1\n9\n");
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(EndsWith(out.console, name + "\n *** File name not found ***\n"));
  }
  EXPECT_EQ(FolderNames(), (Names{"real.scn", "sub"}));
}

}  // namespace
