#include "app/decode_job.h"

#include <utility>

#include "app/clock_text.h"
#include "app/decode_outputs.h"
#include "platform/interruption.h"
#include "platform/run_failure.h"
#include "records/listing_opening.h"
#include "records/record_walk.h"

namespace terravex {
namespace {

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
  // Held shared while it is decoded: one that another run is writing is refused, never read
  // half written.
  scenery_ = file_system_.OpenInput(scenery_name);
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
  files_ = std::make_unique<OutputSet>(file_system_, claims, owner, scenery_.identity);
  outputs_ = OpenDecodeOutputs(request, length_, *files_);
  files_->Hold();
}

void DecodeJob::Decode(const DecodeRequest& request, RecordObserver* progress) {
  // From here on a stop signal ends the decode at a record, with the outputs complete; one that
  // came earlier ends the run before anything is emptied.
  CatchStopSignals();
  StopIfAsked();
  // Only now is what the outputs held before lost: a dialogue that ends earlier leaves it.
  files_->Empty();
  for (const auto& output : outputs_) output->Begin();
  if (!(request.start > 0)) return;  // an early end: the listing and map stay empty

  // One reading of the clock for every header.
  ClockReading now = clock_.Now();
  std::string date = DateText(now);
  std::string time = TimeText(now);
  DecodeHead head{request, date, time, length_, *scenery_.file};
  for (const auto& output : outputs_) output->WriteHead(head);

  SceneryReader reader(*scenery_.file, length_, read_block_size_);
  // The text of JSON Lines and of a summary alone is made as the listing's, and not kept.
  TextChannel* listing = &unkept_;
  for (const auto& output : outputs_) {
    if (TextChannel* text = output->records_text()) {
      listing = text;
      break;
    }
  }
  DecodeContext ctx(reader, *listing, request.kind);
  ctx.position = request.start;
  ctx.stop_position = request.stop;
  ctx.only = request.only;
  ctx.muted = &muted_;
  for (const auto& output : outputs_) output->Join(ctx);
  WriteRecordsOpening(ctx, *listing, console_);
  WalkedRecords counted(ctx, records_walked_);
  WalkRecords(ctx, {progress, observer_});
  cut_by_the_end_ = reader.read_past_end();
  // The listing stops at the file's new end, but it is not the listing of the file as opened.
  if (std::optional<std::int64_t> length = reader.shrunk_to()) {
    throw RunFailure("The file shrank to " + std::to_string(*length) + " bytes during the decode");
  }
}

std::int64_t DecodeJob::listing_bytes() const {
  for (const auto& output : outputs_) {
    if (std::optional<std::int64_t> bytes = output->listing_bytes()) return *bytes;
  }
  return 0;
}

const RecordSummary* DecodeJob::summary() const {
  for (const auto& output : outputs_) {
    if (const RecordSummary* summary = output->summary()) return summary;
  }
  return nullptr;
}

void DecodeJob::Finish() {
  for (const auto& output : outputs_) output->End(true, {}, records_walked_);
  files_->Commit();
}

void DecodeJob::KeepOutputsAfterFailure(std::string_view message) {
  if (!files_) return;  // nothing was opened
  if (files_->emptied()) {
    for (const auto& output : outputs_) {
      AfterFailure([&] { output->End(false, message, records_walked_); });
    }
  }
  files_->Withdraw();
}

}  // namespace terravex
