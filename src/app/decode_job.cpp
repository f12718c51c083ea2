#include "app/decode_job.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/clock_text.h"
#include "map/map_drawing.h"
#include "map/svg_map.h"
#include "output/json_lines.h"
#include "output/listing_chunks.h"
#include "output/sha256.h"
#include "output/viewer_page.h"
#include "platform/interruption.h"
#include "platform/run_failure.h"
#include "records/listing_opening.h"
#include "records/record_framing.h"
#include "records/record_walk.h"

namespace terravex {
namespace {

// Passes the bytes on and counts them.
class CountingSink : public ByteSink {
 public:
  explicit CountingSink(ByteSink& sink) : sink_(sink) {}
  void Write(const char* data, std::size_t size) override {
    sink_.Write(data, size);
    bytes_ += static_cast<std::int64_t>(size);
  }
  std::int64_t bytes() const { return bytes_; }

 private:
  ByteSink& sink_;
  std::int64_t bytes_ = 0;
};

// Passes the bytes on, and to a second sink when there is one.
class TeeSink : public ByteSink {
 public:
  explicit TeeSink(ByteSink& sink) : sink_(sink) {}
  void Write(const char* data, std::size_t size) override {
    if (also_) also_->Write(data, size);
    sink_.Write(data, size);
  }
  void AlsoTo(ByteSink& also) { also_ = &also; }

 private:
  ByteSink& sink_;
  ByteSink* also_ = nullptr;
};

// Adds the records a walk decoded to the job's count, also when a failure or a stop ends it.
class WalkedRecords {
 public:
  WalkedRecords(const DecodeContext& ctx, std::int64_t& records)
      : ctx_(ctx), records_(records), before_(records) {}
  ~WalkedRecords() { records_ = before_ + ctx_.records_walked; }
  WalkedRecords(const WalkedRecords&) = delete;
  WalkedRecords& operator=(const WalkedRecords&) = delete;

 private:
  const DecodeContext& ctx_;
  std::int64_t& records_;
  std::int64_t before_;
};

}  // namespace

// An output file with the channel that writes to it.
struct DecodeJob::Output {
  explicit Output(OutputFile& output)
      : file(output),
        counter(file),
        tee(counter),
        channel(tee, kListingWidth, TextChannel::kFileLineEnd) {}
  OutputFile& file;
  CountingSink counter;
  TeeSink tee;  // the listing's bytes go to the viewer's chunks too
  TextChannel channel;
};

// The SVG map's file, the drawing the decoders feed and the scenery's name for its title.
struct DecodeJob::SvgOutput {
  OutputFile& file;
  std::string scenery_name;
  MapDrawing drawing;
};

// What the walk writes beside the text listing or in its place: the text of a listing that is
// not kept and that of the records not listed (both to nowhere), the JSON Lines, the summary.
struct DecodeJob::WalkSinks {
  DiscardSink discard;
  TextChannel unkept{discard, kListingWidth, TextChannel::kFileLineEnd};
  TextChannel muted{discard, kListingWidth, TextChannel::kFileLineEnd};
  std::optional<JsonLines> json;
  std::optional<RecordSummary> summary;
  bool json_begun = false;  // the file object is written: the last object must follow

  FieldSink* sink() {
    if (json) return &*json;
    return summary ? &*summary : nullptr;
  }
};

// The viewer page's file, its listing chunks and the drawing it shows (the SVG map's, when
// there is one).
struct DecodeJob::ViewerOutput {
  explicit ViewerOutput(OutputFile& output) : file(output), page(file), chunks(page) {}
  OutputFile& file;
  ViewerPageWriter page;
  ListingChunks chunks;
  std::string scenery_name;
  MapDrawing own_drawing;
  MapDrawing* drawing = &own_drawing;
  std::unique_ptr<ViewerSink> sink;

  void Write() {
    chunks.Finish();
    page.End(*drawing, chunks.lines(), scenery_name);
  }
};

std::string_view ListingExtension(ListingForm form) {
  return form == ListingForm::JsonLines ? ".jsonl" : ".cod";
}

DecodeJob::DecodeJob(FileSystem& file_system, Clock& clock, TextChannel& console,
                     RecordObserver* observer, std::size_t read_block_size)
    : file_system_(file_system),
      clock_(clock),
      console_(console),
      observer_(observer),
      read_block_size_(read_block_size) {}

DecodeJob::~DecodeJob() = default;

SceneryFound DecodeJob::OpenScenery(const std::string& scenery_name) {
  scenery_ = file_system_.OpenScenery(scenery_name);
  if (scenery_.file == nullptr) return SceneryFound::NoFile;
  length_ = scenery_.file->Size();
  return length_ == 0 ? SceneryFound::Empty : SceneryFound::Opened;
}

SceneryFound DecodeJob::ReadStandardInput() {
  scenery_ = file_system_.ReadStandardInput(kLastWholePosition);
  length_ = scenery_.file->Size();
  return length_ == 0 ? SceneryFound::Empty : SceneryFound::Opened;
}

void DecodeJob::CreateOutputs(const DecodeRequest& request, OutputClaims& claims,
                              OutputClaims::Owner owner) {
  const bool json = request.form == ListingForm::JsonLines;
  const bool viewer = !request.viewer_page_name.empty() && !request.no_listing;
  if (viewer) {
    // The page of a long stretch would be slow to open: it asks for a range.
    double stretch = std::min(request.stop, static_cast<double>(length_)) - request.start + 1;
    if (stretch > static_cast<double>(kViewerMaxSceneryBytes)) {
      throw RunFailure("--html shows at most " + std::to_string(kViewerMaxSceneryBytes >> 20) +
                       " MiB of scenery, not " +
                       std::to_string(static_cast<std::int64_t>(stretch)) +
                       " bytes: choose a stretch with -s and -e");
    }
  }
  outputs_ = std::make_unique<OutputSet>(file_system_, claims, owner, scenery_.identity);
  OutputSet& outputs = *outputs_;
  if (json || request.no_listing || request.summary || request.only) {
    walk_sinks_ = std::make_unique<WalkSinks>();
  }
  if (request.no_listing) {
    // Nothing but the summary.
  } else if (request.listing_to_stdout) {
    listing_ = std::make_unique<Output>(outputs.OpenStandardOutput());
  } else {
    std::string name = request.base_name + std::string(ListingExtension(request.form));
    const bool kept = request.keep_created_listing;
    listing_ = std::make_unique<Output>(outputs.Open(name, "the listing file", kept));
    map_ = std::make_unique<Output>(outputs.Open(request.base_name + ".map", "the map file", kept));
  }
  if (listing_) outputs.WhenCommitted(listing_->file, [this] { listing_->channel.Flush(); });
  if (map_) outputs.WhenCommitted(map_->file, [this] { map_->channel.Flush(); });
  if (json) {
    walk_sinks_->json.emplace(
        listing_ ? static_cast<ByteSink&>(listing_->counter) : walk_sinks_->discard, length_);
  }
  if (walk_sinks_ && !json && (request.summary || request.no_listing)) {
    walk_sinks_->summary.emplace(length_);
  }
  // An SVG map or a page named - goes to standard output, which then carries nothing else.
  auto open = [&](const std::string& name, std::string role) -> OutputFile& {
    return name == kStandardOutputFile ? outputs.OpenStandardOutput()
                                       : outputs.Open(name, std::move(role));
  };
  if (!request.svg_map_name.empty()) {
    svg_map_ = std::make_unique<SvgOutput>(
        SvgOutput{open(request.svg_map_name, "the SVG map"), request.scenery_name, {}});
    outputs.WhenCommitted(svg_map_->file, [this] {
      WriteSvgMap(svg_map_->drawing, svg_map_->scenery_name, svg_map_->file);
    });
  }
  if (viewer) {
    viewer_ = std::make_unique<ViewerOutput>(open(request.viewer_page_name, "the viewer page"));
    viewer_->scenery_name = request.scenery_name;
    if (svg_map_) viewer_->drawing = &svg_map_->drawing;
    listing_->tee.AlsoTo(viewer_->chunks);
    viewer_->sink =
        std::make_unique<ViewerSink>(*viewer_->drawing, listing_->channel, viewer_->chunks);
    outputs.WhenCommitted(viewer_->file, [this] { viewer_->Write(); });
  }
  outputs.Hold();
}

void DecodeJob::Decode(const DecodeRequest& request, RecordObserver* progress) {
  // From here on a stop signal ends the decode at a record, with the outputs complete; one that
  // came earlier ends the run before anything is emptied.
  CatchStopSignals();
  StopIfAsked();
  // Only now is what the outputs held before lost: a dialogue that ends earlier leaves it.
  outputs_->Empty();
  if (viewer_) viewer_->page.Begin();
  if (!(request.start > 0)) return;  // an early end: the listing and map stay empty

  WalkSinks* sinks = walk_sinks_.get();
  JsonLines* json = sinks && sinks->json ? &*sinks->json : nullptr;
  // Not counted: the listing's own bytes are those of the summary.
  if (request.after_another_listing && listing_ && !json) {
    listing_->file.Write(TextChannel::kFileLineEnd.data(), TextChannel::kFileLineEnd.size());
  }
  WriteHeaders(request);
  SceneryReader reader(*scenery_.file, length_, read_block_size_);
  // The text of JSON Lines and of a summary alone is made as the listing's, and not kept.
  TextChannel& listing = json || !listing_ ? sinks->unkept : listing_->channel;
  DecodeContext ctx(reader, listing, request.kind);
  ctx.position = request.start;
  ctx.stop_position = request.stop;
  if (sinks) {
    ctx.fields = sinks->sink();
    ctx.only = request.only;
    ctx.muted = &sinks->muted;
  }
  WriteRecordsOpening(ctx, listing, console_);
  if (svg_map_) ctx.map = &svg_map_->drawing;
  if (viewer_) ctx.map = viewer_->sink.get();
  WalkedRecords counted(ctx, records_walked_);
  WalkRecords(ctx, {progress, observer_});
  cut_by_the_end_ = reader.read_past_end();
  // The listing stops at the file's new end, but it is not the listing of the file as opened.
  if (std::optional<std::int64_t> length = reader.shrunk_to()) {
    throw RunFailure("The file shrank to " + std::to_string(*length) + " bytes during the decode");
  }
}

void DecodeJob::WriteHeaders(const DecodeRequest& request) {
  // One reading of the clock for both headers.
  ClockReading now = clock_.Now();
  std::string date = DateText(now);
  std::string time = TimeText(now);
  auto write_head = [&](TextChannel& channel, std::string_view title) {
    WriteListingHead(channel, {date, time, title, request.header_name, length_});
  };

  WalkSinks* sinks = walk_sinks_.get();
  if (sinks && sinks->json) {
    std::string name = request.scenery_name;
    sinks->json->WriteFileObject({name, request.kind, length_, ScenerySha256(), request.start,
                                  request.stop, request.tool, date, time});
    sinks->json_begun = true;
  } else if (listing_) {
    TextChannel& listing = listing_->channel;
    write_head(listing, kDecodeFor);
    WriteStartLine(listing, request.start);
  }

  // The map is its header alone: on disk before the decode, whatever ends the decode.
  if (map_) {
    map_->channel.EndLine();
    write_head(map_->channel, kMapFor);
    map_->channel.Flush();
  }
}

std::int64_t DecodeJob::listing_bytes() const {
  return listing_ ? listing_->counter.bytes() : 0;
}

std::string DecodeJob::ScenerySha256() {
  return FileSha256(*scenery_.file, length_);
}

const RecordSummary* DecodeJob::summary() const {
  if (!walk_sinks_) return nullptr;
  if (walk_sinks_->json) return &walk_sinks_->json->summary();
  return walk_sinks_->summary ? &*walk_sinks_->summary : nullptr;
}

void DecodeJob::Finish() {
  if (walk_sinks_ && walk_sinks_->json_begun) {
    walk_sinks_->json->WriteEndObject(true, {}, records_walked_);
  }
  outputs_->Commit();
}

void DecodeJob::KeepOutputsAfterFailure(std::string_view message) {
  if (!outputs_) return;  // nothing was opened
  if (outputs_->emptied() && walk_sinks_ && walk_sinks_->json_begun) {
    AfterFailure([&] { walk_sinks_->json->WriteEndObject(false, message, records_walked_); });
  }
  outputs_->Withdraw();
}

}  // namespace terravex
