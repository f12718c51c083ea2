#include "app/back_to_bytes.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/position_text.h"
#include "app/run_outcome.h"
#include "output/field_edit.h"
#include "output/json_record.h"
#include "output/line_reader.h"
#include "output/output_set.h"
#include "output/patch.h"
#include "output/rebuild.h"
#include "output/sha256.h"
#include "platform/interruption.h"
#include "platform/run_failure.h"
#include "text/ascii.h"
#include "text/hex_digits.h"

namespace terravex {
namespace {

constexpr std::string_view kProgram = "terravex: ";
constexpr std::string_view kSc1Extension = ".SC1";

// An input, opened read-only and held shared.
struct Input {
  std::string name;
  SceneryOpening opening;
};

// What these modes say of `-` among their inputs: they read named files, held while they read.
constexpr std::string_view kNoStandardInput =
    "-: --rebuild, --patch and --set read named files, not standard input: save it to a file "
    "first";

Input OpenInput(FileSystem& file_system, const std::string& name) {
  if (name == "-") throw RunFailure(std::string(kNoStandardInput));
  Input input{name, file_system.OpenInput(name)};
  if (input.opening.file == nullptr) {
    throw RunFailure(name + ": not found, or not a regular file");
  }
  return input;
}

// The scenery file a decode's JSON Lines were made from, as their file object names it, when it
// is still there with the bytes the object's digest gives: rebuilt over, a range of it would
// lose the rest. A JSON from elsewhere may name any file, a device included: only a name that
// leads to one of the files `guarded` (OUT's, standard error's) is opened.
std::optional<Input> RecordsSource(FileSystem& file_system, const Input& records,
                                   const std::vector<std::optional<FileIdentity>>& guarded) {
  LineReader lines(*records.opening.file, records.name);
  std::string_view line;
  JsonRecord object;
  if (!lines.Next(line) || ReadJsonRecord(line, object) || object.kind != "file" || !object.file ||
      !object.sha256 || !object.length) {
    return std::nullopt;
  }
  std::string name = *object.file;
  if (object.file_bytes) {
    std::optional<std::string> bytes = HexBytes(*object.file_bytes);
    if (!bytes) return std::nullopt;
    name = *bytes;
  }
  std::optional<FileIdentity> named = file_system.Identify(name);
  if (!named || std::find(guarded.begin(), guarded.end(), named) == guarded.end()) {
    return std::nullopt;
  }
  Input source{name, file_system.OpenScenery(name)};
  RandomAccessFile* file = source.opening.file.get();
  if (!file || WholeNumber(*object.length, 0, file->Size()) != file->Size() ||
      FileSha256(*file, file->Size()) != *object.sha256) {
    return std::nullopt;
  }
  return source;
}

// Where the bytes go: standard output, or a file that takes OUT's place when complete, as the
// one output of an OutputSet. The bytes come a record at a time; they go to the system in large
// blocks, and a stop signal ends the run between two.
class Destination : public ByteSink {
 public:
  Destination(FileSystem& file_system, Console& console, OutputClaims& claims,
              const std::string& name, const FileIdentity& keep)
      : outputs_(file_system, claims, 0, keep) {
    if (name == kStandardOutputFile) {
      if (console.OutputIsTerminal()) {
        throw RunFailure("the bytes are not written to a terminal; redirect standard output");
      }
      sink_ = &outputs_.OpenStandardOutput();
    } else {
      sink_ = &outputs_.OpenReplacement(name);
    }
    outputs_.Hold();
    outputs_.Empty();
    buffer_.reserve(kBlock);
  }
  ~Destination() override {
    if (!committed_) outputs_.Withdraw();
  }
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  void Write(const char* data, std::size_t size) override {
    if (buffer_.size() + size > kBlock) Flush();
    if (size >= kBlock) {
      StopIfAsked();
      sink_->Write(data, size);
      return;
    }
    buffer_.append(data, size);
  }
  void Commit() {
    Flush();
    StopIfAsked();
    outputs_.Commit();
    committed_ = true;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 18;

  void Flush() {
    StopIfAsked();
    if (buffer_.empty()) return;
    sink_->Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

  OutputSet outputs_;
  ByteSink* sink_ = nullptr;
  std::string buffer_;
  bool committed_ = false;
};

std::string Summary(const BatchOptions& options, std::int64_t bytes, std::string_view how) {
  const std::string& out = options.files.back();
  std::string shown = out == kStandardOutputFile ? std::string(kStandardOutputName) : out;
  return shown + ": " + std::to_string(bytes) + " bytes " + std::string(how);
}

// "2 records", "1 record and 1 header item", "1 header item": what an edit changed.
std::string ChangedCount(std::int64_t records, std::int64_t header_items) {
  auto count = [](std::int64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
  };
  std::string changed = count(records, "record", "records");
  if (header_items == 0) return changed;
  std::string items = count(header_items, "header item", "header items");
  return records > 0 ? changed + " and " + items : items;
}

// --rebuild, and the summary of what it wrote.
std::string Rebuilt(const BatchOptions& options, std::vector<Input>& inputs, ByteSink& out) {
  Input& records = inputs[0];
  std::optional<RebuildBase> base;
  if (!options.base.empty())
    base.emplace(RebuildBase{*inputs.back().opening.file, inputs.back().name});
  RebuildOutcome outcome =
      RebuildFromRecords(*records.opening.file, records.name, base ? &*base : nullptr, out);
  std::string how = "rebuilt from " + records.name;
  if (base) {
    how = "of " + base->name + ", positions " + std::to_string(outcome.first) + " to " +
          std::to_string(outcome.last) + " " + how;
  }
  if (outcome.changed > 0 || outcome.header_items > 0) {
    how += ", " + ChangedCount(outcome.changed, outcome.header_items) + " changed";
    std::vector<std::string> why;
    if (!outcome.bytes_edited.empty()) {
      std::string at = "bytes edited at";
      for (std::size_t i = 0; i < outcome.bytes_edited.size(); ++i) {
        at += (i > 0 ? ", " : " ") + std::to_string(outcome.bytes_edited[i]);
      }
      why.push_back(at);
    }
    if (!outcome.fields_edited.empty()) {
      std::string set = "fields set: ";
      for (std::size_t i = 0; i < outcome.fields_edited.size(); ++i) {
        set += (i > 0 ? ", " : "") + outcome.fields_edited[i];
      }
      why.push_back(set);
    }
    for (std::size_t i = 0; i < why.size(); ++i) how += (i > 0 ? "; " : " (") + why[i];
    if (!why.empty()) how += ")";
    if (!outcome.edits_proven) {
      how +=
          "; the SHA-256 of the file object is not that of the file these records' words give "
          "back, so others may have changed too (with --base ORIGINAL each record is checked)";
    }
  }
  return Summary(options, outcome.bytes, how);
}

// The kind of a scenery file: -t's, or that of its extension.
SceneryKind KindOf(const BatchOptions& options, const std::string& name) {
  return options.kind.value_or(EndsWithIgnoringCase(name, kSc1Extension) ? SceneryKind::Sc1
                                                                         : SceneryKind::Scn);
}

// --set, and the summary of the records and fields it changed.
std::string FieldsSet(const BatchOptions& options, Input& input, ByteSink& out) {
  std::vector<FieldSetting> settings;
  for (const std::string& given : options.sets) {
    std::size_t colon = given.find(':');
    std::size_t equals = given.find('=', colon);
    settings.push_back({ParsePositionText(given.substr(0, colon)).value_or(0),
                        given.substr(colon + 1, equals - colon - 1), given.substr(equals + 1),
                        given});
  }
  FieldEditOutcome outcome =
      SetFields(*input.opening.file, input.name, KindOf(options, input.name), settings, out);
  std::string how = "from " + input.name + ", " +
                    ChangedCount(outcome.records, outcome.header_items) + " changed";
  if (!outcome.edited.empty()) {
    how += " (";
    for (std::size_t i = 0; i < outcome.edited.size(); ++i) {
      how += (i > 0 ? ", " : "") + outcome.edited[i];
    }
    how += ")";
  }
  return Summary(options, outcome.bytes, how);
}

std::string RunOne(const BatchOptions& options, Console& console, FileSystem& file_system) {
  const std::vector<std::string>& files = options.files;
  // From here a stop signal ends the run at the next block, its temporary file removed.
  CatchStopSignals();
  // OUT replaces what its name leads to: never one of the files being read, nor the scenery
  // file the records came from.
  OutputClaims claims;
  claims.ClaimStandardError(file_system.StandardErrorIdentity());
  std::vector<Input> inputs;
  for (std::size_t i = 0; i + 1 < files.size(); ++i) {
    inputs.push_back(OpenInput(file_system, files[i]));
    claims.ClaimInput(inputs.back().opening.identity, OutputClaims::kWholeRun,
                      files[i] + ", which is read");
  }
  if (!options.base.empty()) {
    inputs.push_back(OpenInput(file_system, options.base));
    claims.ClaimInput(inputs.back().opening.identity, OutputClaims::kWholeRun,
                      options.base + ", which is read");
  }
  if (options.back_to_bytes == BackToBytes::Rebuild) {
    const std::string& out = files.back();
    std::vector<std::optional<FileIdentity>> guarded = {out == kStandardOutputFile
                                                            ? file_system.StandardOutputIdentity()
                                                            : file_system.Identify(out),
                                                        file_system.StandardErrorIdentity()};
    if (std::optional<Input> source = RecordsSource(file_system, inputs[0], guarded)) {
      claims.ClaimInput(source->opening.identity, OutputClaims::kWholeRun,
                        source->name + ", the scenery file " + inputs[0].name + " was made from");
    }
  }
  RefuseStandardErrorOnItsFiles(claims, console);
  Destination out(file_system, console, claims, files.back(), inputs.front().opening.identity);
  std::string summary;
  if (options.back_to_bytes == BackToBytes::Rebuild) {
    summary = Rebuilt(options, inputs, out);
  } else if (options.back_to_bytes == BackToBytes::Set) {
    summary = FieldsSet(options, inputs[0], out);
  } else {
    const Input& original = inputs[0];
    SceneryKind kind = KindOf(options, original.name);
    PatchOutcome outcome = PatchFromListing(*original.opening.file, original.name, kind,
                                            *inputs[1].opening.file, inputs[1].name, out);
    summary =
        Summary(options, outcome.bytes,
                "from " + original.name + ", " + std::to_string(outcome.changed) +
                    (outcome.changed == 1 ? " byte" : " bytes") + " changed by " + inputs[1].name);
  }
  out.Commit();
  return summary;
}

}  // namespace

int RunBackToBytes(const BatchOptions& options, Console& console, FileSystem& file_system) {
  try {
    std::string summary = RunOne(options, console, file_system);
    // Standard error, because standard output may be carrying the bytes; quiet drops this line but
    // not a failure's message.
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
