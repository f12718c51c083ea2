// Writes the fuzzer's seed corpus into the folder given: a walk over every record family, the
// dialogue's edge cases, file ends that cut a record short, and generated files if built in.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/decode_harness.h"
#include "records/registry.h"
#include "testkit/decode_fixture.h"
#include "testkit/scenery_generator.h"

namespace {

using terravex::fuzz::HarnessInput;

constexpr int kFillerBytes = 300;
constexpr int kFillerCount = 10;      // read as the count byte of a counted record
constexpr int kFillerTerminator = 8;  // a byte 0x19 here ends a terminated record
constexpr char kTerminator = 0x19;
constexpr std::size_t kSc1HeaderBytes = 73;
constexpr const char* kWholeFile = "99999";
constexpr const char* kScnWithMap = "SCN ";  // the blank asks the harness for an SVG map too

// The bytes after a type byte that the family walks use: a count byte of 10, a terminator
// byte, and varied values.
std::string Filler() {
  std::string filler(kFillerBytes, '\0');
  for (int i = 0; i < kFillerBytes; ++i) filler[i] = static_cast<char>((i * 37 + 11) & 0x7F);
  filler[0] = kFillerCount;
  filler[kFillerTerminator - 1] = kTerminator;
  return filler;
}

// The record a type byte begins when the filler follows it, as long as its decoder takes it.
std::string RecordOf(std::uint8_t code) {
  terravex::testkit::DecodeFixture fixture(static_cast<char>(code) + Filler());
  fixture.Walk(1, 1);
  return fixture.file.bytes().substr(0, static_cast<std::size_t>(fixture.ctx.position - 1));
}

// One record of each type of the family, in code order.
std::string FamilyWalk(std::string_view family) {
  std::string walk;
  for (const terravex::RecordType& type : terravex::RecordTypes()) {
    if (type.family.name == family) walk += RecordOf(type.code);
  }
  return walk;
}

std::string Sc1Header() {
  std::string header(kSc1HeaderBytes, '\0');
  for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<char>(0x41 + i % 26);
  return header;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus <folder>\n");
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::vector<std::pair<std::string, std::string>> seeds;

  std::string every_record;
  for (std::string_view family : terravex::RecordFamilyNames()) {
    std::string walk = FamilyWalk(family);
    every_record += walk;
    seeds.emplace_back("walk-" + std::string(family), HarnessInput("SCN", "1", kWholeFile, walk));
    seeds.emplace_back("map-walk-" + std::string(family),
                       HarnessInput(kScnWithMap, "1", kWholeFile, walk));
  }
  std::string some = every_record.substr(0, 200);
  seeds.emplace_back("walk-every-record", HarnessInput("SCN", "1", kWholeFile, every_record));
  seeds.emplace_back("sc1-header",
                     HarnessInput("sc1", "1", kWholeFile, Sc1Header() + every_record));
  seeds.emplace_back("map-sc1-header",
                     HarnessInput("SC1 ", "1", kWholeFile, Sc1Header() + every_record));
  seeds.emplace_back("map-start-zero", HarnessInput(kScnWithMap, "0", "100", some));
  seeds.emplace_back("map-empty-file", HarnessInput(kScnWithMap, "1", "9", ""));
  seeds.emplace_back("sc1-from-two", HarnessInput("SC1", "2", "120", Sc1Header() + some));
  seeds.emplace_back("start-fraction", HarnessInput("SCN", "2.5", "", some));
  seeds.emplace_back("start-zero", HarnessInput("SCN", "0", "100", some));
  seeds.emplace_back("start-negative", HarnessInput("scn", "-5", "100", some));
  seeds.emplace_back("start-beyond-end", HarnessInput("SCN", "500", "600", some));
  seeds.emplace_back("stop-below-start", HarnessInput("SCN", "9", "2", some));
  seeds.emplace_back("exponents", HarnessInput(" SCN ", " 1E0 ", "1.5d2", some));
  seeds.emplace_back("redo-from-start", HarnessInput("SCN", "abc", "3", some));
  seeds.emplace_back("bad-record-number", HarnessInput("SCN", "0.3", "9", some));
  seeds.emplace_back("overflow", HarnessInput("SCN", "3e9", "4e9", some));
  seeds.emplace_back("empty-file", HarnessInput("SCN", "1", "9", ""));
  seeds.emplace_back("no-stop-answer", std::string("SCN\n1"));
  seeds.emplace_back("count-255-at-end", HarnessInput("SCN", "1", kWholeFile, some + "\x0E\xFF"));
  seeds.emplace_back("count-zero",
                     HarnessInput("SCN", "1", kWholeFile, "\x8E" + std::string(1, '\0') + some));
  seeds.emplace_back("terminator-missing-at-end",
                     HarnessInput("SCN", "1", kWholeFile, some + "\x53\x01\x02"));

  using terravex::testkit::SceneryFileKind;
  struct Generated {
    const char* name;
    const char* type;
    terravex::testkit::SceneryOptions options;
  };
  const Generated generated[] = {
      {"generated-valid-1", "SCN", {SceneryFileKind::Valid, 1024, 1, 400}},
      {"generated-valid-2", "SCN", {SceneryFileKind::Valid, 4096, 2, 40}},
      {"generated-valid-3", "SCN", {SceneryFileKind::Valid, 2048, 3, 0}},
      {"generated-random-1", "SCN", {SceneryFileKind::Random, 512, 4, 0}},
      {"generated-random-2", "SC1", {SceneryFileKind::Random, 2048, 5, 0}},
      {"generated-sc1-1", "SC1", {SceneryFileKind::Sc1, 1024, 6, 400}},
      {"generated-sc1-2", "SC1", {SceneryFileKind::Sc1, 4096, 7, 40}},
      {"map-generated-valid", "SCN ", {SceneryFileKind::Valid, 4096, 8, 40}},
      {"map-generated-random", "SCN ", {SceneryFileKind::Random, 2048, 9, 0}},
  };
  for (const Generated& g : generated) {
    seeds.emplace_back(g.name, HarnessInput(g.type, "1", kWholeFile,
                                            terravex::testkit::GenerateScenery(g.options)));
  }

  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(folder / name, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_corpus: cannot write %s\n", (folder / name).c_str());
      return 1;
    }
  }
  std::printf("%zu seeds in %s\n", seeds.size(), folder.c_str());
  return 0;
}
