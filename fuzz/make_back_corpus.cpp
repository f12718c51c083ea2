// Writes the seeds of the patch and rebuild fuzzers into the two folders given: the listing and
// the JSON Lines of each sample file named after them, and of generated files of every kind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/back_to_bytes_harness.h"
#include "testkit/scenery_generator.h"

namespace {

using terravex::fuzz::BackCase;

// Closes before testing the stream, since buffered bytes may reach the disk only then; a failed
// open, write or flush all end in false.
bool Write(const std::filesystem::path& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
  out.close();
  if (!out) std::fprintf(stderr, "make_back_corpus: cannot write %s\n", name.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // Samples are optional: with just the two folders, the generated files are the only seeds.
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_back_corpus <patch folder> <rebuild folder> [SAMPLE...]\n");
    return 2;
  }
  std::vector<std::pair<std::string, BackCase>> files;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = std::filesystem::path(argv[i]).filename().string();
    // The extension alone picks the kind; any other name is taken as SCN.
    bool sc1 = name.ends_with(".sc1") || name.ends_with(".SC1");
    // The prefix keeps a sample called "valid" from overwriting the generated seed of that name.
    // The text stays empty until the loop below fills it.
    files.push_back({"sample-" + name, {sc1, bytes, ""}});
  }
  using terravex::testkit::SceneryFileKind;
  files.push_back(
      {"valid", {false, terravex::testkit::GenerateScenery(SceneryFileKind::Valid, 1500, 11), ""}});
  files.push_back(
      {"random",
       {false, terravex::testkit::GenerateScenery(SceneryFileKind::Random, 600, 12), ""}});
  files.push_back(
      {"sc1", {true, terravex::testkit::GenerateScenery(SceneryFileKind::Sc1, 1200, 13), ""}});
  const std::filesystem::path folders[] = {argv[1], argv[2]};
  for (const auto& folder : folders) std::filesystem::create_directories(folder);
  for (auto& [name, back_case] : files) {
    // Each pass replaces the text and keeps the scenery. Both seeds of a file share one name, so
    // the form must also pick the folder: listing to the first, JSON Lines to the second.
    for (bool json_lines : {false, true}) {
      back_case.text = terravex::fuzz::ListingOf(back_case, json_lines);
      // Stops at the first failure; seeds already written stay in the folders.
      if (back_case.text.empty()) {
        std::fprintf(stderr, "make_back_corpus: no listing of %s\n", name.c_str());
        return 1;
      }
      if (!Write(folders[json_lines ? 1 : 0] / name, terravex::fuzz::WriteBackCase(back_case))) {
        return 1;
      }
    }
  }
  // Two samples, for example, give 2 + 3 = 5 seeds in each folder.
  std::printf("%zu seeds each in %s and %s\n", files.size(), argv[1], argv[2]);
  return 0;
}
