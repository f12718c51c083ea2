/*
 * A file system is kept as entries by name, a list of names in the order they were added, and a
 * set of inode numbers that are locked. Opening a name follows its links to an entry, and the
 * scenery or output file then works on that entry's bytes directly, so a write is visible to a
 * reader already open. Locks go by inode, so they hold whichever name or link leads to the file. A
 * replacement instead gathers its bytes apart and touches the entries only on Commit.
 */
#include "testkit/memory_platform.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/run_failure.h"
#include "testkit/memory_file.h"

namespace terravex::testkit {
namespace {

// Links followed before a name is taken to lead nowhere (a loop of links).
constexpr int kMaxLinkDepth = 8;

// A scenery file that reads its entry's bytes as they are now, so a file that grows or shrinks
// during a run is seen as it is.
class MemorySceneryFile : public RandomAccessFile {
 public:
  // Only a reference is kept, so the entry must stay in the file system while this file is in use.
  explicit MemorySceneryFile(const std::string& bytes) : bytes_(bytes) {}
  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    return ReadHeldBytes(bytes_, offset, buffer, size);
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }

 private:
  const std::string& bytes_;
};

}  // namespace

// A file's bytes in its entry, or standard output's; a lock and a removal go through the file
// system.
class MemoryFileSystem::OutputInMemory : public OutputFile {
 public:
  OutputInMemory(MemoryFileSystem* file_system, std::string name, std::string& bytes,
                 FileIdentity identity, bool created)
      : file_system_(file_system),
        name_(std::move(name)),
        bytes_(bytes),
        identity_(identity),
        created_(created) {}
  // Gives the lock back when an exception ends the run; after an earlier Close it does nothing.
  ~OutputInMemory() override { Close(); }
  void Write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  std::optional<FileIdentity> identity() const override { return identity_; }
  bool created() const override { return created_; }
  // The check comes before the insertion because a set accepts a number it already has without
  // complaint, and Close would then release a lock that belongs to another holder. A second Lock
  // through the same object throws as well.
  void Lock() override {
    if (file_system_ == nullptr) return;
    if (file_system_->held_.contains(identity_.inode)) {
      throw RunFailure(OutputIsLockedFailure(name_));
    }
    file_system_->held_.insert(identity_.inode);
    holding_ = true;
  }
  // As on disk: a new file another run holds is theirs now, and stays.
  void CloseAndRemoveIfCreated() override {
    // Worked out before Close, which clears holding_ and gives up the number in held_; afterwards
    // the holder could no longer be told.
    bool ours =
        holding_ || (file_system_ != nullptr && !file_system_->held_.contains(identity_.inode));
    Close();
    if (created_ && ours && file_system_ != nullptr) file_system_->Remove(name_);
  }
  // Standard output cannot take back what was written, so its bytes stay.
  void Empty() override {
    if (file_system_ != nullptr) bytes_.clear();
  }
  void Close() override {
    // Only the object that took the lock releases it, so closing an output that was never locked
    // leaves another run's lock in place.
    if (holding_) file_system_->held_.erase(identity_.inode);
    holding_ = false;
  }

 private:
  MemoryFileSystem* file_system_;  // null for standard output
  std::string name_;
  std::string& bytes_;
  FileIdentity identity_;
  bool created_;
  bool holding_ = false;
};

// False once the answers are used up, as at the end of input, with `answer` left as it was.
bool MemoryConsole::ReadAnswer(std::string& answer) {
  if (next_ == answers_.size()) return false;
  answer = answers_[next_++];
  // Echoed as a piped answer is.
  TextForDisplay(answer + '\n', OutputShows(), transcript_);
  return true;
}

void MemoryConsole::WriteError(std::string_view message) {
  std::string line(message);
  line += '\n';
  WriteErrorBytes(line);
}

// Every addition gets a new inode, replacing the 0 the callers pass, so a name added again counts
// as a different file. Its place in order_ is kept, and the name is not listed twice.
void MemoryFileSystem::Add(const std::string& name, Entry entry) {
  entry.inode = next_inode_++;
  auto [it, added] = entries_.insert_or_assign(name, std::move(entry));
  if (added) order_.push_back(name);
}

void MemoryFileSystem::AddFile(const std::string& name, std::string bytes) {
  Add(name, Entry{std::move(bytes), false, {}, 0});
}

void MemoryFileSystem::AddFolder(const std::string& name) {
  Add(name, Entry{{}, true, {}, 0});
}

void MemoryFileSystem::AddLink(const std::string& name, const std::string& target) {
  Add(name, Entry{{}, false, target, 0});
}

// Only ever shortens: 10 bytes cut to 4 become 4, while 4 bytes cut to 10 stay 4, where a plain
// resize would pad them with zeros.
void MemoryFileSystem::CutShort(const std::string& name, std::size_t length) {
  Entry* entry = Resolve(name);
  if (entry != nullptr && entry->bytes.size() > length) entry->bytes.resize(length);
}

// The loop makes up to nine lookups, which is eight links and the entry they lead to; a ninth link
// gives null, as a missing target does. Link targets are looked up as full names, not relative to
// the link.
const MemoryFileSystem::Entry* MemoryFileSystem::Resolve(const std::string& name) const {
  const std::string* current = &name;
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    auto it = entries_.find(*current);
    if (it == entries_.end()) return nullptr;
    if (it->second.link_target.empty()) return &it->second;
    current = &it->second.link_target;
  }
  return nullptr;
}

// The cast only restores what as_const added, since this object is not const here.
MemoryFileSystem::Entry* MemoryFileSystem::Resolve(const std::string& name) {
  return const_cast<Entry*>(std::as_const(*this).Resolve(name));
}

// A missing file and an empty one both give an empty string.
std::string MemoryFileSystem::Contents(const std::string& name) const {
  const Entry* entry = Resolve(name);
  return entry ? entry->bytes : std::string();
}

std::vector<DirectoryEntry> MemoryFileSystem::ListCurrentDirectory() {
  std::vector<DirectoryEntry> listing;
  for (const std::string& name : order_) {
    // A link that leads nowhere is still listed, as something other than a folder.
    const Entry* entry = Resolve(name);
    listing.push_back({name, entry != nullptr && entry->is_directory});
  }
  return listing;
}

SceneryOpening MemoryFileSystem::OpenScenery(const std::string& name) {
  SceneryOpening opening;
  std::string opened_name = name;  // after the case fallback, the name found
  // The exact name wins over one that differs in case. A link counts as found even when its target
  // is missing, so no other name is tried for it.
  if (entries_.find(name) == entries_.end()) {
    opened_name = FirstNameIgnoringCase(order_, name);
    if (opened_name.empty()) return opening;
  }
  const Entry* entry = Resolve(opened_name);
  // Folders and dead links give an opening without a file; the caller must test `file`.
  if (entry == nullptr || entry->is_directory) return opening;
  opening.identity = {0, entry->inode};
  opening.file = std::make_unique<MemorySceneryFile>(entry->bytes);
  return opening;
}

SceneryOpening MemoryFileSystem::OpenInput(const std::string& name) {
  SceneryOpening opening = OpenScenery(name);
  if (opening.file && held_.contains(opening.identity.inode)) {
    throw RunFailure(OutputIsLockedFailure(name));
  }
  return opening;
}

// An existing file keeps its bytes here; clearing them is left to Empty, so a refusal below costs
// no contents.
std::unique_ptr<OutputFile> MemoryFileSystem::CreateOutput(const std::string& name,
                                                           const FileIdentity& keep) {
  Entry* entry = Resolve(name);
  bool created = entry == nullptr;
  if (entry == nullptr) {
    auto link = entries_.find(name);
    // Writing through a link whose target is missing creates the target and keeps the link, as
    // opening a file for writing does on disk.
    std::string target = link == entries_.end() ? name : link->second.link_target;
    AddFile(target, {});
    entry = Resolve(target);
  }
  if (entry->is_directory) throw RunFailure(FileFailure("Cannot create", name, EISDIR));
  FileIdentity identity{0, entry->inode};
  // Compared by identity, not by name, so a link to the scenery is refused too.
  if (identity == keep) throw RunFailure(OutputIsSceneryFailure(name));
  return std::make_unique<OutputInMemory>(this, name, entry->bytes, identity, created);
}

std::unique_ptr<OutputFile> MemoryFileSystem::StandardOutput(const FileIdentity&) {
  // Without a file system, locking, emptying and removal do nothing; writes append to
  // standard_output_.
  return std::make_unique<OutputInMemory>(nullptr, std::string(kStandardOutputName),
                                          standard_output_, kStandardOutputIdentity, false);
}

std::optional<FileIdentity> MemoryFileSystem::StandardOutputIdentity() {
  return kStandardOutputIdentity;
}

// Standard input in memory is bytes, no file of the file system.
std::optional<FileIdentity> MemoryFileSystem::StandardInputIdentity() {
  return std::nullopt;
}

// Links are followed, so a link and its target give the same identity.
std::optional<FileIdentity> MemoryFileSystem::Identify(const std::string& name) {
  const Entry* entry = Resolve(name);
  if (entry == nullptr) return std::nullopt;
  return FileIdentity{0, entry->inode};
}

void MemoryFileSystem::CreateFolder(const std::string& name) {
  const Entry* entry = Resolve(name);
  if (entry == nullptr) {
    AddFolder(name);
  } else if (!entry->is_directory) {
    throw RunFailure(FileFailure("Cannot create", name, EEXIST));
  }
}

// No output object owns this lock, so no Close releases it: a later Lock or OpenInput on the file
// throws. A name that leads nowhere is ignored.
void MemoryFileSystem::HoldForAnotherRun(const std::string& name) {
  const Entry* entry = Resolve(name);
  if (entry != nullptr) held_.insert(entry->inode);
}

// Takes away the name itself, leaving a link's target alone. Both collections change together,
// because Add keeps each name in both and the search in order_ counts on finding it.
void MemoryFileSystem::Remove(const std::string& name) {
  if (entries_.erase(name) == 0) return;
  order_.erase(std::find(order_.begin(), order_.end(), name));
}

// Bytes held until Commit puts them in the entry of their name.
class MemoryFileSystem::Replacement : public ReplacementFile {
 public:
  // Dropping the object without Commit leaves the old contents as they were.
  Replacement(MemoryFileSystem& file_system, std::string name)
      : file_system_(file_system), name_(std::move(name)) {}
  void Write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  void Commit() override {
    // Looked up directly, not through Resolve, so that a link is itself replaced and its target
    // stays untouched.
    auto entry = file_system_.entries_.find(name_);
    if (entry != file_system_.entries_.end() && entry->second.link_target.empty()) {
      // The entry keeps its inode and its place in the listing; only the bytes change.
      entry->second.bytes = std::move(bytes_);
    } else {
      // A new file, or a link replaced by a file of its own, as a rename does.
      if (entry != file_system_.entries_.end()) file_system_.Remove(name_);
      file_system_.AddFile(name_, std::move(bytes_));
    }
  }

 private:
  MemoryFileSystem& file_system_;
  std::string name_;
  std::string bytes_;
};

std::unique_ptr<ReplacementFile> MemoryFileSystem::CreateReplacement(const std::string& name) {
  return std::make_unique<Replacement>(*this, name);
}

SceneryOpening MemoryFileSystem::ReadStandardInput(std::int64_t most_bytes) {
  if (standard_input_is_terminal_) {
    throw RunFailure(FileFailure("Cannot read", kStandardInputName, kStandardInputIsATerminal));
  }
  // A length of exactly most_bytes is still accepted.
  if (static_cast<std::int64_t>(standard_input_.size()) > most_bytes) {
    throw RunFailure(
        FileFailure("Cannot read", kStandardInputName, StandardInputTooLong(most_bytes)));
  }
  SceneryOpening opening;
  // Numbered from the same counter as the entries, so the input's identity matches no file in the
  // file system.
  opening.identity = {0, next_inode_++};
  // The file owns these bytes, unlike a scenery file, which refers to its entry's; a second call
  // finds an empty input.
  opening.file = std::make_unique<MemoryFile>(std::move(standard_input_));
  standard_input_.clear();  // read once, as a pipe is
  return opening;
}

}  // namespace terravex::testkit
