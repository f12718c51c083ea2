// The files a run reads and writes, claimed before any output is opened, so that no output
// leads to an input of the run (a scenery file, the file behind standard input), to standard
// output's or standard error's file, or to an output of another FILE of the batch. A file is
// claimed by its identity and, since an output may not be there yet, by its place too (its folder
// and last part): two names of one new file are then told apart before either is created. The FILEs
// of a batch decoded at once ask from their own threads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace terravex {

class OutputClaims {
 public:
  // Who a claim belongs to: a FILE of the batch by its place, or the run as a whole.
  using Owner = int;
  static constexpr Owner kWholeRun = -1;

  // A file the run reads, or one every output keeps off; `what` names it in the refusal ("the
  // scenery file b.scn", "standard input").
  void ClaimInput(const std::optional<FileIdentity>& file, Owner owner, std::string what);
  // Standard output's file: refused to every output but the listing sent there.
  void ClaimStandardOutput(const std::optional<FileIdentity>& file);
  // Standard error's file, on the same terms: an output sent to standard output may share it,
  // as the user joined the two (2>&1).
  void ClaimStandardError(const std::optional<FileIdentity>& file);
  // An output by its name: the file it leads to, if any, and its place. Two owners that claim
  // one file are both refused it when they ask, so neither empties it.
  void ClaimOutput(FileSystem& file_system, const std::string& name, Owner owner);
  // An opened output by its identity, on the same terms.
  void ClaimOutput(const std::optional<FileIdentity>& file, Owner owner, const std::string& name);

  // What another owner holds the name's file or place as; none when it is free for `owner`.
  std::optional<std::string> HeldAgainst(FileSystem& file_system, const std::string& name,
                                         Owner owner) const;
  // What another owner holds the file as; standard output's own claim is passed over for the
  // listing sent there (`to_standard_output`).
  std::optional<std::string> HeldAgainst(const std::optional<FileIdentity>& file, Owner owner,
                                         bool to_standard_output = false) const;

  // The input or output claimed so far that standard error leads to, as its claim names it;
  // none when it leads to none of them (or to no file).
  std::optional<std::string> StandardErrorFile() const;

 private:
  // A file by its identity (empty last part), or a place by its folder and last part.
  struct Key {
    FileIdentity file;
    std::string last_part;
    auto operator<=>(const Key&) const = default;
  };
  enum class Role : std::uint8_t { Input, Output, StandardOutput, StandardError };
  struct Claimant {
    Owner owner;
    std::string what;
    Role role;
  };
  void Add(Key key, Claimant claimant);
  std::optional<std::string> Held(const Key& key, Owner owner, bool to_standard_output) const;

  mutable std::mutex mutex_;
  std::optional<FileIdentity> standard_error_;
  std::multimap<Key, Claimant> claims_;
};

// Refuses the run (RunFailure) when standard error leads to a file it claims, before anything is
// written there; not even the refusal is written there: standard error is silenced.
void RefuseStandardErrorOnItsFiles(const OutputClaims& claims, Console& console);

}  // namespace terravex
