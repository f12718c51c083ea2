#include "output/output_set.h"

#include <utility>

#include "platform/run_failure.h"

namespace terravex {

namespace {

// A replacement as an output of the set: written under its temporary name, committed by its
// rename when closed, and withdrawn with its temporary file. Held from its creation.
class ReplacingOutput : public OutputFile {
 public:
  explicit ReplacingOutput(std::unique_ptr<ReplacementFile> file) : file_(std::move(file)) {}
  std::optional<FileIdentity> identity() const override { return std::nullopt; }
  bool created() const override { return false; }
  void Lock() override {}
  void CloseAndRemoveIfCreated() override { file_.reset(); }
  void Empty() override {}
  void Write(const char* data, std::size_t size) override { file_->Write(data, size); }
  void Close() override {
    if (committed_ || !file_) return;
    file_->Commit();
    committed_ = true;
  }

 private:
  std::unique_ptr<ReplacementFile> file_;
  bool committed_ = false;
};

}  // namespace

void AfterFailure(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    // The run already ends with the first failure's message.
  }
}

OutputSet::OutputSet(FileSystem& file_system, OutputClaims& claims, OutputClaims::Owner owner,
                     FileIdentity keep)
    : file_system_(file_system), claims_(claims), owner_(owner), keep_(keep) {}

OutputSet::~OutputSet() = default;

OutputFile& OutputSet::Open(const std::string& name, std::string role, bool kept_if_created) {
  // Before opening: a name another FILE of the batch claimed is never created, so a refused job
  // cannot remove what another holds.
  if (std::optional<std::string> held = claims_.HeldAgainst(file_system_, name, owner_)) {
    throw RunFailure("Cannot create " + name + ": it leads to " + *held);
  }
  // Asked before opening too: Windows refuses a second writer of a file already open.
  if (std::optional<std::string> earlier = EarlierOutputAt(file_system_.Identify(name))) {
    throw RunFailure("Cannot create " + name + ": it leads to " + *earlier);
  }
  return Add({name,
              std::move(role),
              file_system_.CreateOutput(name, keep_),
              false,
              kept_if_created,
              false,
              {}});
}

OutputFile& OutputSet::OpenStandardOutput() {
  std::string name(kStandardOutputName);
  if (std::optional<std::string> held =
          claims_.HeldAgainst(file_system_.StandardOutputIdentity(), owner_, true)) {
    throw RunFailure("Cannot create " + name + ": it leads to " + *held);
  }
  return Add({name, name, file_system_.StandardOutput(keep_), true, false, false, {}});
}

ByteSink& OutputSet::OpenReplacement(const std::string& name) {
  if (std::optional<std::string> held = claims_.HeldAgainst(file_system_, name, owner_)) {
    throw RunFailure("Cannot create " + name + ": it leads to " + *held);
  }
  return Add({name,
              name,
              std::make_unique<ReplacingOutput>(file_system_.CreateReplacement(name)),
              false,
              false,
              true,
              {}});
}

std::optional<std::string> OutputSet::EarlierOutputAt(
    const std::optional<FileIdentity>& file) const {
  if (!file) return std::nullopt;
  for (const Output& earlier : outputs_) {
    if (file == earlier.file->identity()) return earlier.role;
  }
  return std::nullopt;
}

OutputFile& OutputSet::Add(Output output) {
  std::optional<FileIdentity> file = output.file->identity();
  // Two outputs that lead to one file would mix their texts in it.
  if (std::optional<std::string> earlier = EarlierOutputAt(file)) {
    output.file->CloseAndRemoveIfCreated();
    throw RunFailure("Cannot create " + output.name + ": it leads to " + *earlier);
  }
  // Asked again by identity: a link made since the claims, or a name no place told.
  if (std::optional<std::string> held =
          claims_.HeldAgainst(file, owner_, output.to_standard_output)) {
    output.file->CloseAndRemoveIfCreated();
    throw RunFailure("Cannot create " + output.name + ": it leads to " + *held);
  }
  outputs_.push_back(std::move(output));
  return *outputs_.back().file;
}

void OutputSet::WhenCommitted(OutputFile& file, std::function<void()> commit) {
  for (Output& output : outputs_) {
    if (output.file.get() == &file) output.commit = std::move(commit);
  }
}

void OutputSet::Hold() {
  for (Output& output : outputs_) output.file->Lock();
  for (Output& output : outputs_) {
    if (!output.to_standard_output)
      claims_.ClaimOutput(output.file->identity(), owner_, output.name);
  }
}

void OutputSet::Empty() {
  emptied_ = true;
  for (Output& output : outputs_) output.file->Empty();
}

void OutputSet::Commit() {
  for (Output& output : outputs_) {
    if (output.commit) output.commit();
    output.file->Close();
  }
}

void OutputSet::Withdraw() {
  for (Output& output : outputs_) {
    OutputFile& file = *output.file;
    if (output.replaces) {
      file.CloseAndRemoveIfCreated();
    } else if (emptied_) {
      AfterFailure([&] {
        if (output.commit) output.commit();
      });
      AfterFailure([&] { file.Close(); });
    } else if (output.kept_if_created) {
      AfterFailure([&] { file.Close(); });
    } else {
      file.CloseAndRemoveIfCreated();
    }
  }
}

}  // namespace terravex
