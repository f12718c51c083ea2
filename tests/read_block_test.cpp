// The scenery file is read in blocks; where their edges fall changes nothing. Whole runs over
// generated files read 7 bytes at a time give the bytes of runs read in the normal blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/memory_run.h"
#include "testkit/scenery_generator.h"

namespace terravex {
namespace {

using testkit::GenerateScenery;
using testkit::SceneryFileKind;
using testkit::SceneryOptions;

constexpr std::size_t kTinyBlock = 7;

struct RunBytes {
  int status = -1;
  std::string console, listing, map;
};

RunBytes RunInMemory(const std::string& type, const std::string& name, const std::string& bytes,
                     const std::string& start, std::size_t block_size) {
  testkit::MemoryRun run({type, "gen", start, "99999999"});
  run.fs.AddFile(name, bytes);
  RunBytes outcome;
  outcome.status = run.Go(nullptr, block_size);
  outcome.console = run.transcript();
  outcome.listing = run.fs.Contents("gen.cod");
  outcome.map = run.fs.Contents("gen.map");
  return outcome;
}

TEST(ReadBlocks, TinyBlocksGiveTheSameRunAsTheNormalOnes) {
  struct Case {
    SceneryFileKind kind;
    std::string type, name;
  };
  const Case cases[] = {
      {SceneryFileKind::Valid, "SCN", "gen.SCN"},
      {SceneryFileKind::Random, "SCN", "gen.SCN"},
      {SceneryFileKind::Sc1, "SC1", "gen.SC1"},
  };
  for (const Case& c : cases) {
    SceneryOptions options;
    options.kind = c.kind;
    options.size = 20000;
    options.seed = 12;
    const std::string bytes = GenerateScenery(options);
    // A whole start, and a fractional one whose records are read byte by byte.
    for (const std::string start : {"1", "2.5"}) {
      SCOPED_TRACE(c.type + " " + std::to_string(static_cast<int>(c.kind)) + " from " + start);
      RunBytes normal = RunInMemory(c.type, c.name, bytes, start, SceneryReader::kBlockSize);
      RunBytes tiny = RunInMemory(c.type, c.name, bytes, start, kTinyBlock);
      ASSERT_EQ(normal.status, 0) << normal.console.substr(normal.console.size() - 200);
      EXPECT_GT(normal.listing.size(), bytes.size());
      EXPECT_EQ(tiny.status, normal.status);
      EXPECT_TRUE(tiny.listing == normal.listing) << "the listings differ";
      EXPECT_TRUE(tiny.map == normal.map) << "the maps differ";
      EXPECT_TRUE(tiny.console == normal.console) << "the consoles differ";
    }
  }
}

}  // namespace
}  // namespace terravex
