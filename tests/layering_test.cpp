// The folders under src/ are layers, each using only those below it: text, platform, records,
// map, output, app. A source that includes from a higher layer, or from outside src/ (the
// test kit, testkit/), fails here with the file and the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers, lowest first.
const std::vector<std::string> kLayers = {"text", "platform", "records", "map", "output", "app"};

int LayerOf(std::string_view folder) {
  for (std::size_t i = 0; i < kLayers.size(); ++i) {
    if (kLayers[i] == folder) return static_cast<int>(i);
  }
  return -1;
}

// The first folder of a path relative to src/ ("records" for "records/decoders/counted.h").
std::string FirstFolder(std::string_view path) {
  return std::string(path.substr(0, path.find('/')));
}

TEST(Layering, EverySourceIncludesOnlyItsOwnLayerAndThoseBelow) {
  const fs::path src = fs::path(TERRAVEX_SOURCE_DIR) / "src";
  int sources = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::string relative = fs::relative(entry.path(), src).generic_string();
    int layer = LayerOf(FirstFolder(relative));
    ASSERT_GE(layer, 0) << relative << " stands in no layer folder";
    ++sources;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      constexpr std::string_view kInclude = "#include \"";
      if (line.rfind(kInclude, 0) != 0) continue;
      std::string included =
          line.substr(kInclude.size(), line.find('"', kInclude.size()) - kInclude.size());
      int included_layer = LayerOf(FirstFolder(included));
      EXPECT_GE(included_layer, 0) << relative << ":" << number << " includes " << included
                                   << ", which is outside the layers";
      EXPECT_LE(included_layer, layer)
          << relative << ":" << number << " includes " << included << " from a higher layer";
    }
  }
  EXPECT_GT(sources, 0) << "no sources found under " << src;
}

}  // namespace
