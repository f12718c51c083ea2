// The checked-in schema of the JSON Lines and the field tables of doc/records.md are the ones
// the registry's declarations make now, so that no record type or field is missing from them.
#include "testkit/records_schema.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testkit/field_table.h"

namespace {

const std::string kSchemaPath = std::string(TERRAVEX_SOURCE_DIR) + "/doc/records.schema.json";
const std::string kRecordsPage = std::string(TERRAVEX_SOURCE_DIR) + "/doc/records.md";

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The page with its field tables made now; empty when it lacks the marks.
std::string WithFreshTables(const std::string& page) {
  using terravex::testkit::kFieldTableEnd;
  using terravex::testkit::kFieldTableStart;
  std::size_t start = page.find(kFieldTableStart);
  std::size_t end = page.find(kFieldTableEnd);
  if (start == std::string::npos || end == std::string::npos || end < start) return "";
  start += std::string(kFieldTableStart).size();
  return page.substr(0, start) + terravex::testkit::FieldTable() + page.substr(end);
}

TEST(RecordsSchema, TheCheckedInSchemaIsFreshlyMade) {
  EXPECT_EQ(ReadWhole(kSchemaPath), terravex::testkit::RecordsSchema())
      << kSchemaPath << " differs from the schema made now; make it again with "
      << "build/tests/records_schema_test --write-schema";
}

TEST(RecordsSchema, TheRecordsPageHasTheFieldTablesMadeNow) {
  std::string page = ReadWhole(kRecordsPage);
  std::string fresh = WithFreshTables(page);
  ASSERT_FALSE(fresh.empty()) << kRecordsPage << " lacks the field tables' marks";
  EXPECT_EQ(page, fresh) << kRecordsPage << "'s field tables differ from those made now; make "
                         << "them again with build/tests/records_schema_test --write-schema";
}

}  // namespace

// With --write-schema, writes the schema and the field tables made now in place of the
// checked-in ones.
int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--write-schema") {
    std::ofstream(kSchemaPath, std::ios::binary) << terravex::testkit::RecordsSchema();
    std::string page = WithFreshTables(ReadWhole(kRecordsPage));
    if (page.empty()) return 1;
    std::ofstream(kRecordsPage, std::ios::binary) << page;
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
