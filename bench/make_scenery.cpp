// make_scenery: writes a synthetic scenery file, or one with known edits to compare it with.
//   make_scenery --kind valid|random|sc1 --size BYTES --seed N [--edit insert|change] --out FILE
// --edit insert: a copy of a record put in after the middle record; --edit change: the last byte
// of one record in a hundred changed (of those whose type and length stay).
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/scenery_edits.h"
#include "testkit/scenery_generator.h"

namespace {

using terravex::testkit::SceneryFileKind;
using terravex::testkit::SceneryOptions;

constexpr std::string_view kUsage =
    "usage: make_scenery --kind valid|random|sc1 --size BYTES --seed N [--edit insert|change] "
    "--out FILE\n";
// --edit change changes one record in this many.
constexpr std::size_t kRecordsPerChange = 100;

// Returns 2 so that main can report and leave in one statement. The usage text follows every
// message, a failed open or write included; its length is passed because a string_view need not
// end in a null.
int Fail(const std::string& message) {
  std::fprintf(stderr, "make_scenery: %s\n%.*s", message.c_str(), static_cast<int>(kUsage.size()),
               kUsage.data());
  return 2;
}

// Succeeds only if from_chars reads a number that fits T and stops at the very end of the text:
// "12" passes, while "12k", " 12", "+12" and an empty text fail. "12k" still leaves 12 in value,
// so a caller must not use value after false.
template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The match is exact and case-sensitive; on false, kind keeps what it held.
bool ParseKind(std::string_view text, SceneryFileKind& kind) {
  struct Name {
    std::string_view name;
    SceneryFileKind kind;
  };
  constexpr Name kNames[] = {{"valid", SceneryFileKind::Valid},
                             {"random", SceneryFileKind::Random},
                             {"sc1", SceneryFileKind::Sc1}};
  for (const Name& n : kNames) {
    if (text == n.name) {
      kind = n.kind;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  SceneryOptions options;
  std::string out;
  std::string edit;
  bool have_kind = false, have_size = false, have_seed = false;
  // Options come as flag and value pairs, hence the step of two; if a flag is repeated, its last
  // value counts.
  for (int i = 1; i < argc; i += 2) {
    std::string_view flag = argv[i];
    if (i + 1 >= argc) return Fail("missing value after " + std::string(flag));
    std::string_view value = argv[i + 1];
    if (flag == "--kind") {
      have_kind = ParseKind(value, options.kind);
      if (!have_kind) return Fail("unknown kind " + std::string(value));
    } else if (flag == "--size") {
      have_size = ParseWhole(value, options.size);
      if (!have_size) return Fail("size is not a whole number: " + std::string(value));
    } else if (flag == "--seed") {
      have_seed = ParseWhole(value, options.seed);
      if (!have_seed) return Fail("seed is not a whole number: " + std::string(value));
    } else if (flag == "--edit") {
      edit = value;
      if (edit != "insert" && edit != "change") return Fail("unknown edit " + edit);
    } else if (flag == "--out") {
      out = value;
    } else {
      return Fail("unknown option " + std::string(flag));
    }
  }
  if (!have_kind || !have_size || !have_seed || out.empty())
    return Fail("all four options are needed");
  // Checked after the loop because --kind and --size may come in either order.
  if (options.kind == SceneryFileKind::Sc1 && options.size < terravex::testkit::kSc1HeaderBytes) {
    return Fail("an SC1 file needs at least 73 bytes");
  }

  std::vector<terravex::testkit::PlannedRecord> plan;
  std::string bytes = terravex::testkit::GenerateScenery(options, &plan);
  // With no planned records there is nothing to edit, and the bytes are written as generated.
  if (!edit.empty() && !plan.empty()) {
    terravex::testkit::SceneryEdits edits;
    if (edit == "insert") {
      edits.copied.emplace_back(plan.size() / 4, plan.size() / 2);
    } else {
      // The inner loop moves k itself, so the next step counts from the record chosen: if record
      // 100 can't be changed but 101 can, the next one tried is 201. Running off the end adds
      // nothing.
      for (std::size_t k = 0; k < plan.size(); k += kRecordsPerChange) {
        while (k < plan.size() && !terravex::testkit::ChangeableRecord(bytes, plan, k)) ++k;
        if (k < plan.size()) edits.changed.push_back(k);
      }
    }
    bytes = terravex::testkit::EditedScenery(bytes, plan, edits);
  }
  std::FILE* file = std::fopen(out.c_str(), "wb");
  if (file == nullptr) return Fail(out + ": " + std::strerror(errno));
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Kept now because fclose may overwrite errno.
  int write_error = errno;
  // fclose writes out what is still buffered, so a full disk may show only here. It runs even
  // after a short write, whose error is then the one reported.
  if (std::fclose(file) != 0 && written) {
    written = false;
    write_error = errno;
  }
  if (!written) return Fail(out + ": " + std::strerror(write_error));
  return 0;
}
