#include "app/decode_outputs.h"

#include <algorithm>
#include <utility>

#include "map/map_drawing.h"
#include "map/svg_map.h"
#include "output/json_lines.h"
#include "output/listing_chunks.h"
#include "output/sha256.h"
#include "output/viewer_page.h"
#include "platform/run_failure.h"
#include "records/listing_opening.h"
#include "records/record_framing.h"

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

ListingHead HeadOf(const DecodeHead& head, std::string_view title) {
  return {head.date, head.time, title, head.request.header_name, head.length};
}

// The text listing (NAME.cod, or standard output): the records' text, after its header.
class TextListing : public DecodeOutput {
 public:
  TextListing(OutputSet& files, OutputFile& file)
      : file_(file),
        counter_(file),
        tee_(counter_),
        channel_(tee_, kListingWidth, TextChannel::kFileLineEnd) {
    files.WhenCommitted(file, [this] { channel_.Flush(); });
  }
  void WriteHead(const DecodeHead& head) override {
    // On standard output after another listing: a line end first (not counted), so that the
    // header starts a line.
    if (head.request.after_another_listing) {
      file_.Write(TextChannel::kFileLineEnd.data(), TextChannel::kFileLineEnd.size());
    }
    WriteListingHead(channel_, HeadOf(head, kDecodeFor));
    WriteStartLine(channel_, head.request.start);
  }
  TextChannel* records_text() override { return &channel_; }
  std::optional<std::int64_t> listing_bytes() const override { return counter_.bytes(); }
  // The listing's bytes also go to `also` (the viewer page's chunks).
  void AlsoTo(ByteSink& also) { tee_.AlsoTo(also); }
  const TextChannel& channel() const { return channel_; }

 private:
  OutputFile& file_;
  CountingSink counter_;
  TeeSink tee_;
  TextChannel channel_;
};

// The records for programs (NAME.jsonl, or standard output): the file object, a line per
// record, and the end object that says how the decode ended.
class JsonListing : public DecodeOutput {
 public:
  JsonListing(OutputFile& file, std::int64_t length) : counter_(file), json_(counter_, length) {}
  void WriteHead(const DecodeHead& head) override {
    const DecodeRequest& request = head.request;
    std::string sha256 = FileSha256(head.scenery, head.length);
    json_.WriteFileObject({request.scenery_name, request.kind, head.length, sha256, request.start,
                           request.stop, request.tool, head.date, head.time});
    begun_ = true;
  }
  void Join(DecodeContext& ctx) override { ctx.fields = &json_; }
  void End(bool done, std::string_view message, std::int64_t records) override {
    if (begun_) json_.WriteEndObject(done, message, records);
  }
  std::optional<std::int64_t> listing_bytes() const override { return counter_.bytes(); }
  const RecordSummary* summary() const override { return &json_.summary(); }

 private:
  CountingSink counter_;
  JsonLines json_;
  bool begun_ = false;  // the file object is written: the end object must follow
};

// The map file (NAME.map): its header alone, on disk before the decode, whatever ends it.
class MapHeader : public DecodeOutput {
 public:
  MapHeader(OutputSet& files, OutputFile& file)
      : channel_(file, kListingWidth, TextChannel::kFileLineEnd) {
    files.WhenCommitted(file, [this] { channel_.Flush(); });
  }
  void WriteHead(const DecodeHead& head) override {
    channel_.EndLine();
    WriteListingHead(channel_, HeadOf(head, kMapFor));
    channel_.Flush();
  }

 private:
  TextChannel channel_;
};

// The records met by type, for a summary without JSON Lines (which count them themselves).
class SummaryCount : public DecodeOutput {
 public:
  explicit SummaryCount(std::int64_t length) : summary_(length) {}
  void Join(DecodeContext& ctx) override { ctx.fields = &summary_; }
  const RecordSummary* summary() const override { return &summary_; }

 private:
  RecordSummary summary_;
};

// The SVG map: the drawing the decoders feed, written when committed.
class SvgMapOutput : public DecodeOutput {
 public:
  SvgMapOutput(OutputSet& files, OutputFile& file, std::string scenery_name)
      : scenery_name_(std::move(scenery_name)) {
    files.WhenCommitted(file, [this, &file] { WriteSvgMap(drawing_, scenery_name_, file); });
  }
  void Join(DecodeContext& ctx) override { ctx.map = &drawing_; }
  MapDrawing& drawing() { return drawing_; }

 private:
  std::string scenery_name_;
  MapDrawing drawing_;
};

// The viewer page: the listing in chunks beside the drawing it shows (the SVG map's, when there
// is one), written when committed.
class ViewerOutput : public DecodeOutput {
 public:
  ViewerOutput(OutputSet& files, OutputFile& file, std::string scenery_name, TextListing& listing,
               MapDrawing* svg_drawing)
      : page_(file),
        chunks_(page_),
        scenery_name_(std::move(scenery_name)),
        drawing_(svg_drawing ? svg_drawing : &own_drawing_),
        sink_(*drawing_, listing.channel(), chunks_) {
    listing.AlsoTo(chunks_);
    files.WhenCommitted(file, [this] {
      chunks_.Finish();
      page_.End(*drawing_, chunks_.lines(), scenery_name_);
    });
  }
  void Begin() override { page_.Begin(); }
  // After the SVG map's: the page's sink draws into that map's drawing too.
  void Join(DecodeContext& ctx) override { ctx.map = &sink_; }

 private:
  ViewerPageWriter page_;
  ListingChunks chunks_;
  std::string scenery_name_;
  MapDrawing own_drawing_;
  MapDrawing* drawing_;
  ViewerSink sink_;
};

// A map or a page named - goes to standard output, which then carries nothing else.
OutputFile& OpenNamed(OutputSet& files, const std::string& name, std::string role) {
  return name == kStandardOutputFile ? files.OpenStandardOutput()
                                     : files.Open(name, std::move(role));
}

}  // namespace

std::vector<std::unique_ptr<DecodeOutput>> OpenDecodeOutputs(const DecodeRequest& request,
                                                             std::int64_t length,
                                                             OutputSet& files) {
  const bool json = request.form == ListingForm::JsonLines;
  const bool viewer = !request.viewer_page_name.empty() && !request.no_listing;
  if (viewer) {
    // The page of a long stretch would be slow to open: it asks for a range.
    double stretch = std::min(request.stop, static_cast<double>(length)) - request.start + 1;
    if (stretch > static_cast<double>(kViewerMaxSceneryBytes)) {
      throw RunFailure("--html shows at most " + std::to_string(kViewerMaxSceneryBytes >> 20) +
                       " MiB of scenery, not " +
                       std::to_string(static_cast<std::int64_t>(stretch)) +
                       " bytes: choose a stretch with -s and -e");
    }
  }
  std::vector<std::unique_ptr<DecodeOutput>> outputs;
  TextListing* text_listing = nullptr;
  if (!request.no_listing) {
    const bool kept = request.keep_created_listing;
    OutputFile& file =
        request.listing_to_stdout
            ? files.OpenStandardOutput()
            : files.Open(request.base_name + std::string(ListingExtension(request.form)),
                         "the listing file", kept);
    if (json) {
      outputs.push_back(std::make_unique<JsonListing>(file, length));
    } else {
      auto listing = std::make_unique<TextListing>(files, file);
      text_listing = listing.get();
      outputs.push_back(std::move(listing));
    }
    // A listing to standard output has no map file.
    if (!request.listing_to_stdout) {
      OutputFile& map = files.Open(request.base_name + ".map", "the map file", kept);
      outputs.push_back(std::make_unique<MapHeader>(files, map));
    }
  }
  if (!json && (request.summary || request.no_listing)) {
    outputs.push_back(std::make_unique<SummaryCount>(length));
  }
  MapDrawing* svg_drawing = nullptr;
  if (!request.svg_map_name.empty()) {
    OutputFile& file = OpenNamed(files, request.svg_map_name, "the SVG map");
    auto svg = std::make_unique<SvgMapOutput>(files, file, request.scenery_name);
    svg_drawing = &svg->drawing();
    outputs.push_back(std::move(svg));
  }
  if (viewer && text_listing) {
    OutputFile& file = OpenNamed(files, request.viewer_page_name, "the viewer page");
    outputs.push_back(std::make_unique<ViewerOutput>(files, file, request.scenery_name,
                                                     *text_listing, svg_drawing));
  }
  return outputs;
}

}  // namespace terravex
