/*
 * Keeps a table of the files a run reads and writes, so that an output can be checked against the
 * claims of others before it is written. The Claim functions add entries under a file's identity,
 * and ClaimOutput by name adds one under its folder and last name part too. HeldAgainst looks up
 * both kinds of key and gives the name of a claimant that stands in the way, or none. One mutex
 * guards the table, and a check sees only the claims made before it.
 */
#include "output/output_claims.h"

#include <utility>

#include "platform/run_failure.h"

namespace terravex {

void OutputClaims::ClaimInput(const std::optional<FileIdentity>& file, Owner owner,
                              std::string what) {
  if (file) Add({*file, {}}, {owner, std::move(what), Role::Input});
}

void OutputClaims::ClaimStandardOutput(const std::optional<FileIdentity>& file) {
  if (file) Add({*file, {}}, {kWholeRun, std::string(kStandardOutputName), Role::StandardOutput});
}

void OutputClaims::ClaimStandardError(const std::optional<FileIdentity>& file) {
  if (!file) return;
  {
    // The inner block releases the mutex before Add locks it again; holding it across that call
    // would deadlock, as std::mutex is not recursive.
    std::lock_guard<std::mutex> held(mutex_);
    standard_error_ = file;
  }
  Add({*file, {}}, {kWholeRun, std::string(kStandardErrorFileName), Role::StandardError});
}

void OutputClaims::ClaimOutput(FileSystem& file_system, const std::string& name, Owner owner) {
  ClaimOutput(file_system.Identify(name), owner, name);
  // The second key does not depend on Identify giving an identity, so two owners that name the
  // same place still meet.
  if (std::optional<FilePlace> place = PlaceOf(file_system, name)) {
    Add({place->folder, std::move(place->last_part)}, {owner, name, Role::Output});
  }
}

void OutputClaims::ClaimOutput(const std::optional<FileIdentity>& file, Owner owner,
                               const std::string& name) {
  if (file) Add({*file, {}}, {owner, name, Role::Output});
}

std::optional<std::string> OutputClaims::HeldAgainst(FileSystem& file_system,
                                                     const std::string& name, Owner owner) const {
  if (std::optional<std::string> held = HeldAgainst(file_system.Identify(name), owner)) return held;
  std::optional<FilePlace> place = PlaceOf(file_system, name);
  if (!place) return std::nullopt;
  return Held({place->folder, std::move(place->last_part)}, owner, false);
}

std::optional<std::string> OutputClaims::HeldAgainst(const std::optional<FileIdentity>& file,
                                                     Owner owner, bool to_standard_output) const {
  if (!file) return std::nullopt;
  return Held({*file, {}}, owner, to_standard_output);
}

void OutputClaims::Add(Key key, Claimant claimant) {
  std::lock_guard<std::mutex> held(mutex_);
  claims_.emplace(std::move(key), std::move(claimant));
}

std::optional<std::string> OutputClaims::Held(const Key& key, Owner owner,
                                              bool to_standard_output) const {
  std::lock_guard<std::mutex> held(mutex_);
  auto [first, last] = claims_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    const Claimant& claimant = it->second;
    const bool standard_stream =
        claimant.role == Role::StandardOutput || claimant.role == Role::StandardError;
    // An owner does not stand in its own way, and output meant for standard output may share a
    // file with the standard streams. Other claims under the key are still looked at.
    if (claimant.owner == owner || (to_standard_output && standard_stream)) continue;
    return claimant.what;
  }
  return std::nullopt;
}

std::optional<std::string> OutputClaims::StandardErrorFile() const {
  std::lock_guard<std::mutex> held(mutex_);
  if (!standard_error_) return std::nullopt;
  auto [first, last] = claims_.equal_range(Key{*standard_error_, {}});
  for (auto it = first; it != last; ++it) {
    const Claimant& claimant = it->second;
    if (claimant.role == Role::Input) return claimant.what;
    if (claimant.role == Role::Output) return claimant.what + ", which this run writes";
  }
  // Standard error's own claim lies under this same key, and standard output's may too; neither
  // counts as a conflict.
  return std::nullopt;
}

void RefuseStandardErrorOnItsFiles(const OutputClaims& claims, Console& console) {
  // Call this once the inputs and outputs are claimed, since a file claimed later goes unnoticed.
  std::optional<std::string> file = claims.StandardErrorFile();
  if (!file) return;
  // The user's file keeps its bytes; the status alone tells of the refusal.
  console.SilenceErrors();
  throw RunFailure("standard error leads to " + *file +
                   ": send it to another file or to the terminal");
}

}  // namespace terravex
