// The files a run reads and writes, by identity, so that no output of the run leads to another
// of its files: a scenery file, another FILE's listing or map, or standard output. The FILEs of
// a batch decoded at once claim and ask from their own threads.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace terravex {

class OutputClaims {
 public:
  // Who a claim belongs to: a FILE of the batch by its place, or the run as a whole.
  using Owner = int;
  static constexpr Owner kWholeRun = -1;

  // `what` names the file in the refusal: "the scenery file b.scn", "standard output".
  void Claim(const std::optional<FileIdentity>& file, Owner owner, std::string what) {
    if (!file) return;
    std::lock_guard<std::mutex> held(mutex_);
    claims_.emplace(*file, Claimant{owner, std::move(what)});
  }

  // What another owner holds the file as; none when the file is free for `owner`.
  std::optional<std::string> HeldAgainst(const std::optional<FileIdentity>& file,
                                         Owner owner) const {
    if (!file) return std::nullopt;
    std::lock_guard<std::mutex> held(mutex_);
    auto [first, last] = claims_.equal_range(*file);
    for (auto it = first; it != last; ++it) {
      if (it->second.owner != owner) return it->second.what;
    }
    return std::nullopt;
  }

 private:
  struct Claimant {
    Owner owner;
    std::string what;
  };
  mutable std::mutex mutex_;
  std::multimap<FileIdentity, Claimant> claims_;
};

}  // namespace terravex
