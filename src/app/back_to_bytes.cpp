#include "app/back_to_bytes.h"

#include <memory>
#include <optional>
#include <vector>

#include "app/run_outcome.h"
#include "output/patch.h"
#include "output/rebuild.h"
#include "platform/run_failure.h"
#include "text/ascii.h"

namespace terravex {
namespace {

constexpr std::string_view kProgram = "terravex: ";
constexpr std::string_view kStandardOutputFile = "-";
constexpr std::string_view kSc1Extension = ".SC1";

// An input, opened read-only.
struct Input {
  std::string name;
  SceneryOpening opening;
};

Input OpenInput(FileSystem& file_system, const std::string& name) {
  Input input{name, file_system.OpenScenery(name)};
  if (input.opening.file == nullptr) {
    throw RunFailure(name + ": not found, or not a regular file");
  }
  return input;
}

// Where the bytes go: standard output, or a file that takes OUT's place when complete. The bytes
// come a record at a time; they go to the system in large blocks.
class Destination : public ByteSink {
 public:
  Destination(FileSystem& file_system, Console& console, const std::string& name,
              const std::vector<Input>& inputs) {
    if (name == kStandardOutputFile) {
      if (console.OutputIsTerminal()) {
        throw RunFailure("the bytes are not written to a terminal; redirect standard output");
      }
      stdout_ = file_system.StandardOutput(inputs.front().opening.identity);
      return;
    }
    // OUT replaces what its name leads to: never one of the files being read.
    std::optional<FileIdentity> existing = file_system.Identify(name);
    for (const Input& input : inputs) {
      if (existing && *existing == input.opening.identity) {
        throw RunFailure("Cannot create " + name + ": it leads to " + input.name +
                         ", which is read");
      }
    }
    replacement_ = file_system.CreateReplacement(name);
    buffer_.reserve(kBlock);
  }
  void Write(const char* data, std::size_t size) override {
    if (buffer_.size() + size > kBlock) Flush();
    if (size >= kBlock) {
      Sink().Write(data, size);
      return;
    }
    buffer_.append(data, size);
  }
  void Commit() {
    Flush();
    if (stdout_) {
      stdout_->Close();
    } else {
      replacement_->Commit();
    }
  }

 private:
  static constexpr std::size_t kBlock = 1 << 18;

  ByteSink& Sink() { return stdout_ ? static_cast<ByteSink&>(*stdout_) : *replacement_; }
  void Flush() {
    if (buffer_.empty()) return;
    Sink().Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

  std::unique_ptr<OutputFile> stdout_;
  std::unique_ptr<ReplacementFile> replacement_;
  std::string buffer_;
};

std::string Summary(const BatchOptions& options, std::int64_t bytes, std::string_view how) {
  const std::string& out = options.files.back();
  std::string shown = out == kStandardOutputFile ? std::string(kStandardOutputName) : out;
  return shown + ": " + std::to_string(bytes) + " bytes " + std::string(how);
}

std::string RunOne(const BatchOptions& options, Console& console, FileSystem& file_system) {
  const std::vector<std::string>& files = options.files;
  std::vector<Input> inputs;
  for (std::size_t i = 0; i + 1 < files.size(); ++i) {
    inputs.push_back(OpenInput(file_system, files[i]));
  }
  Destination out(file_system, console, files.back(), inputs);
  std::string summary;
  if (options.back_to_bytes == BackToBytes::Rebuild) {
    std::int64_t bytes = RebuildFromRecords(*inputs[0].opening.file, inputs[0].name, out);
    summary = Summary(options, bytes, "rebuilt from " + inputs[0].name);
  } else {
    const Input& original = inputs[0];
    SceneryKind kind = options.kind.value_or(
        EndsWithIgnoringCase(original.name, kSc1Extension) ? SceneryKind::Sc1 : SceneryKind::Scn);
    PatchOutcome outcome =
        PatchFromListing(*original.opening.file, kind, *inputs[1].opening.file, inputs[1].name, out);
    summary = Summary(options, outcome.bytes,
                      "from " + original.name + ", " + std::to_string(outcome.changed) +
                          (outcome.changed == 1 ? " byte" : " bytes") + " changed by " +
                          inputs[1].name);
  }
  out.Commit();
  return summary;
}

}  // namespace

int RunBackToBytes(const BatchOptions& options, Console& console, FileSystem& file_system) {
  try {
    std::string summary = RunOne(options, console, file_system);
    if (!options.quiet) console.WriteError(summary);
    return kStatusDone;
  } catch (...) {
    std::optional<std::string> message = RunFailureMessage(std::current_exception());
    if (!message) throw;  // an internal error, for main to report
    console.WriteError(std::string(kProgram) + *message);
    return kStatusRunFailure;
  }
}

}  // namespace terravex
