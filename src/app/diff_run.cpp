#include "app/diff_run.h"

#include <memory>

#include "app/run_outcome.h"
#include "map/map_drawing.h"
#include "map/svg_map.h"
#include "output/compared_walk.h"
#include "output/diff_json.h"
#include "output/diff_map.h"
#include "output/diff_page.h"
#include "output/diff_report.h"
#include "output/output_set.h"
#include "output/record_lines.h"
#include "output/record_store.h"
#include "output/scenery_diff.h"
#include "platform/interruption.h"
#include "platform/run_failure.h"
#include "records/listing_opening.h"
#include "records/record_framing.h"
#include "records/record_walk.h"
#include "records/scenery_reader.h"
#include "text/ascii.h"
#include "text/byte_sink.h"
#include "text/text_channel.h"

namespace terravex {
namespace {

constexpr std::string_view kSc1Extension = ".SC1";
// The one owner of the run's one output.
constexpr OutputClaims::Owner kReportOwner = 0;

// One side of the comparison: the file opened and its records as the walk ended them.
struct Side {
  std::string name;
  SceneryOpening opening;
  std::unique_ptr<RecordStore> records;
};

Side Open(FileSystem& file_system, const std::string& name) {
  Side side{name, {}, nullptr};
  if (name == kStandardInputFile) {
    side.opening = file_system.ReadStandardInput(kLastWholePosition);
  } else {
    // Held shared, as every file a run reads: one that another run is writing is refused.
    side.opening = file_system.OpenInput(name);
    // A pipe (as from <(...)) is not opened by its name: the comparison reads one as -.
    if (side.opening.file == nullptr) {
      throw RunFailure(name +
                       ": not found, or not a regular file (a pipe is read as -, standard input)");
    }
  }
  return side;
}

// The file's length, which must end within the 32-bit positions.
std::int64_t LengthOf(const Side& side) {
  const std::int64_t length = side.opening.file->Size();
  if (length > kLastWholePosition) {
    throw RunFailure(side.name + ": the file is " + std::to_string(length) +
                     " bytes long, beyond the last position " + std::to_string(kLastWholePosition));
  }
  return length;
}

// Walks the whole file as a decode does, each record's end told to `fields` and its marks to
// `map` (either may be null).
void Walk(Side& side, SceneryKind kind, FieldSink* fields, GeometrySink* map) {
  const std::int64_t length = LengthOf(side);
  if (length == 0) return;
  SceneryReader reader(*side.opening.file, length);
  DiscardSink discard;
  TextChannel listing(discard, kListingWidth, TextChannel::kFileLineEnd);
  TextChannel console(discard, kListingWidth, TextChannel::kConsoleLineEnd);
  DecodeContext ctx(reader, listing, kind);
  ctx.position = 1;
  ctx.stop_position = static_cast<double>(length);
  ctx.fields = fields;
  ctx.map = map;
  WriteRecordsOpening(ctx, listing, console);
  WalkRecords(ctx);
  if (std::optional<std::int64_t> shrunk = reader.shrunk_to()) {
    throw RunFailure(side.name + ": the file shrank to " + std::to_string(*shrunk) +
                     " bytes while it was read");
  }
}

// The version line without its line end, as the JSON names the tool.
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

SceneryKind KindOf(const BatchOptions& options, const std::string& name) {
  return options.kind.value_or(EndsWithIgnoringCase(name, kSc1Extension) ? SceneryKind::Sc1
                                                                         : SceneryKind::Scn);
}

// The comparison on standard output: as JSON Lines, as the counts, or as the report.
void WriteReport(const BatchOptions& options, const DiffFiles& files,
                 const std::vector<DiffEntry>& entries, ByteSink& report) {
  if (options.form == ListingForm::JsonLines) {
    DiffFileKinds kinds{KindOf(options, std::string(files.old_name)),
                        KindOf(options, std::string(files.new_name)), Trimmed(VersionText())};
    WriteDiffJsonLines(files, kinds, entries, report);
  } else if (options.diff_stat) {
    WriteDiffStat(files, entries, report);
  } else {
    WriteDiffReport(files, entries, options.diff_context, report);
  }
}

int Compare(const BatchOptions& options, FileSystem& file_system) {
  // From here a stop signal ends the comparison at the next record of a walk or between its
  // steps: before the outputs are emptied, the files it created are removed.
  CatchStopSignals();
  Side old_side = Open(file_system, options.files[0]);
  Side new_side = Open(file_system, options.files[1]);
  // The report is the run's one output, on standard output, which must lead to neither file.
  OutputClaims claims;
  claims.ClaimStandardError(file_system.StandardErrorIdentity());
  for (const Side* side : {&old_side, &new_side}) {
    claims.ClaimInput(side->opening.identity, OutputClaims::kWholeRun,
                      "the scenery file " + side->name);
  }
  OutputSet outputs(file_system, claims, kReportOwner, old_side.opening.identity);
  MapDrawing drawing;
  // --html=-: the page goes to standard output in place of the report.
  const bool page_is_report = options.viewer_page.to_standard_output();
  const bool drawn = options.svg_map.wanted() || options.viewer_page.wanted();
  std::vector<DiffEntry> entries;
  try {
    OutputFile& report = outputs.OpenStandardOutput();
    if (options.svg_map.wanted()) {
      OutputFile& map = outputs.Open(options.svg_map.name, "the SVG map");
      outputs.WhenCommitted(map,
                            [&] { WriteSvgChangeMap(drawing, old_side.name, new_side.name, map); });
    }
    OutputFile* page = page_is_report ? &report : nullptr;
    if (options.viewer_page.wanted() && !page_is_report) {
      page = &outputs.Open(options.viewer_page.name, "the comparison's page");
    }
    if (page != nullptr) {
      outputs.WhenCommitted(*page, [&, page] {
        DiffFiles files{old_side.name, new_side.name, *old_side.records, *new_side.records};
        WriteDiffPage(files, entries, options.diff_context, drawing, *page);
      });
    }
    outputs.Hold();
    for (Side* side : {&old_side, &new_side}) {
      LengthOf(*side);
      side->records = std::make_unique<RecordStore>(FirstWalk(
          ReadWholeScenery(*side->opening.file, side->name), KindOf(options, side->name)));
    }
    StopIfAsked();
    entries = CompareRecords(*old_side.records, *new_side.records);
    StopIfAsked();
    bool same = std::all_of(entries.begin(), entries.end(),
                            [](const DiffEntry& e) { return e.kind == EntryKind::Equal; });
    if (!same && (!options.diff_stat || options.viewer_page.wanted())) {
      // The JSON Lines show the changed records alone, the report its context too, and the page
      // its context on both sides.
      ShownContext context{options.diff_context, options.viewer_page.wanted()};
      if (options.form == ListingForm::JsonLines && !options.viewer_page.wanted()) {
        context.records = 0;
      }
      ShownRecords shown =
          RecordsShown(entries, old_side.records->size(), new_side.records->size(), context);
      DescribeRecords(*old_side.records, KindOf(options, old_side.name), shown.old_side);
      DescribeRecords(*new_side.records, KindOf(options, new_side.name), shown.new_side);
    }
    if (drawn) {
      // Every mark of the new file, then the old file's that are not drawn from the new one.
      MapChanges changes =
          MapChangesOf(entries, old_side.records->size(), new_side.records->size());
      drawing.DrawChanges(ChangeAtPosition(*new_side.records, changes.new_side));
      Walk(new_side, KindOf(options, new_side.name), nullptr, &drawing);
      drawing.DrawChanges(ChangeAtPosition(*old_side.records, changes.old_side));
      Walk(old_side, KindOf(options, old_side.name), nullptr, &drawing);
    }
    DiffFiles files{old_side.name, new_side.name, *old_side.records, *new_side.records};
    StopIfAsked();
    outputs.Empty();
    // A page on standard output is written when committed, as every other output.
    if (!page_is_report) WriteReport(options, files, entries, report);
    outputs.Commit();
    return same ? kStatusSame : kStatusDiffer;
  } catch (...) {
    outputs.Withdraw();
    throw;
  }
}

// Writes the file's records as lines without positions to standard output.
void WriteLines(const BatchOptions& options, FileSystem& file_system) {
  Side side = Open(file_system, options.files[0]);
  OutputClaims claims;
  claims.ClaimStandardError(file_system.StandardErrorIdentity());
  claims.ClaimInput(side.opening.identity, OutputClaims::kWholeRun,
                    "the scenery file " + side.name);
  OutputSet outputs(file_system, claims, kReportOwner, side.opening.identity);
  try {
    OutputFile& out = outputs.OpenStandardOutput();
    outputs.Hold();
    outputs.Empty();
    RecordLines lines(out, LengthOf(side));
    Walk(side, KindOf(options, side.name), &lines, nullptr);
    lines.Flush();
    outputs.Commit();
  } catch (...) {
    outputs.Withdraw();
    throw;
  }
}

}  // namespace

int RunRecordLines(const BatchOptions& options, Console& console, FileSystem& file_system) {
  return ReportingRunFailures(console, kStatusRunFailure, [&] {
    WriteLines(options, file_system);
    return kStatusDone;
  });
}

int RunDiff(const BatchOptions& options, Console& console, FileSystem& file_system) {
  return ReportingRunFailures(console, kStatusTrouble,
                              [&] { return Compare(options, file_system); });
}

}  // namespace terravex
