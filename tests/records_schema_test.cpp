// The checked-in schema of the JSON Lines is the one the registry and the decoders make now, so
// that no record type or field is missing from it.
#include "testkit/records_schema.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(RecordsSchema, TheCheckedInSchemaIsFreshlyMade) {
  const std::string path = std::string(TERRAVEX_SOURCE_DIR) + "/doc/records.schema.json";
  std::ifstream in(path, std::ios::binary);
  std::stringstream checked_in;
  checked_in << in.rdbuf();
  std::string fresh = terravex::testkit::RecordsSchema();
  EXPECT_EQ(checked_in.str(), fresh)
      << path << " differs from the schema made now; make it again with "
      << "build/tests/records_schema_test --write-schema";
}

}  // namespace

// With --write-schema, writes the schema made now in place of the checked-in one.
int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--write-schema") {
    std::ofstream(std::string(TERRAVEX_SOURCE_DIR) + "/doc/records.schema.json", std::ios::binary)
        << terravex::testkit::RecordsSchema();
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
