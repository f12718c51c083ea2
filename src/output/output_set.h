// The outputs of one job as one list, each made through the same steps: claimed (refused when
// another owner claims its name or file, when it leads to the scenery file or to an output of
// the list opened before it), opened without being emptied, held against other runs, emptied
// when the job begins to write, then committed (its writer finishes and it is closed) or
// withdrawn after a failure. A new kind of output is one more Open and one WhenCommitted.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/output_claims.h"
#include "platform/platform.h"

namespace terravex {

// Runs a step of the clean-up after a failure: whatever it throws is dropped, so that the run
// ends with the first failure's message. Standard output's reader gone or a second signal are
// dropped too: the other outputs still close.
void AfterFailure(const std::function<void()>& step);

class OutputSet {
 public:
  // `keep` is the scenery file no output may lead to.
  OutputSet(FileSystem& file_system, OutputClaims& claims, OutputClaims::Owner owner,
            FileIdentity keep);
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Opens the output `name`; `role` names it in the refusal of a later output of this list that
  // leads to the same file ("the listing file", "the map file"). One `kept_if_created` stays,
  // empty, when the job ends before it begins to write.
  OutputFile& Open(const std::string& name, std::string role, bool kept_if_created = false);
  // Standard output as the listing's output.
  OutputFile& OpenStandardOutput();
  // A file that replaces `name` when committed (FileSystem::CreateReplacement); withdrawn, it
  // leaves the name as it was and no temporary file.
  ByteSink& OpenReplacement(const std::string& name);
  // How an output is committed: its writer's last bytes, then its close. Without one, an
  // output is closed.
  void WhenCommitted(OutputFile& file, std::function<void()> commit);

  // Holds every output against other runs, then claims it for this owner. Only once every name
  // is checked: two names of one file would hold it against itself.
  void Hold();
  // Empties what the outputs held before: the job begins to write.
  void Empty();
  // Commits each output in the order opened; the first failure is thrown.
  void Commit();
  // After a failure. Before Empty, an output this run created (and holds) is removed unless it
  // is kept if created, and the others keep what they held; after it, each is committed as far
  // as it can be, keeping what was written.
  void Withdraw();

  bool emptied() const { return emptied_; }

 private:
  struct Output {
    std::string name;  // as messages name it
    std::string role;
    std::unique_ptr<OutputFile> file;
    bool to_standard_output = false;
    bool kept_if_created = false;
    bool replaces = false;  // a replacement: withdrawn whole, whatever was written
    std::function<void()> commit;
  };
  OutputFile& Add(Output output);
  // The role of the earlier output that `file` is; none when it is no output of the list.
  std::optional<std::string> EarlierOutputAt(const std::optional<FileIdentity>& file) const;

  FileSystem& file_system_;
  OutputClaims& claims_;
  OutputClaims::Owner owner_;
  FileIdentity keep_;
  std::vector<Output> outputs_;
  bool emptied_ = false;
};

}  // namespace terravex
