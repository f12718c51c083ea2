// One decode of a scenery file, shared by the dialogue and the command line: it opens the
// scenery file, creates the listing and the map, writes their headers and decodes one record per
// turn from the start position until the stop position or the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/output_claims.h"
#include "output/output_set.h"
#include "output/record_summary.h"
#include "platform/platform.h"
#include "records/decode_context.h"
#include "records/listing_opening.h"
#include "records/record_walk.h"
#include "records/scenery_reader.h"
#include "text/byte_sink.h"
#include "text/text_channel.h"

namespace terravex {

// What the listing file holds: the text listing (NAME.cod), or the records for programs as
// JSON Lines (NAME.jsonl).
enum class ListingForm : std::uint8_t { Text, JsonLines };

// The extension of a listing of the form.
std::string_view ListingExtension(ListingForm form);

// What one decode of an opened scenery file is asked to do: the dialogue's answers, or the
// command line's options for one file.
struct DecodeRequest {
  SceneryKind kind = SceneryKind::Scn;
  std::string scenery_name;  // the scenery file, as the SVG map's title names it
  // The listing and the map are this name with ".cod" and ".map".
  std::string base_name;
  // The name both headers show: the scenery file as given (typed, or FILE), without its
  // extension, wherever the outputs go.
  std::string header_name;
  // As typed (see ParseNumberAnswer); from there every advance is exact.
  double start = 1;
  double stop = 0;
  // The listing goes to standard output, and no map is written.
  bool listing_to_stdout = false;
  // On standard output after another listing: a line end first, so that the header starts a line.
  bool after_another_listing = false;
  // The file of the SVG map of the decoded stretch; none when empty.
  std::string svg_map_name;
  // The file of the viewer page (the map beside the listing); none when empty.
  std::string viewer_page_name;
  // A listing and map this run created stay, empty, when it ends before the decode (as the
  // dialogue's do); otherwise they are removed again, as an SVG map always is.
  bool keep_created_listing = false;
  ListingForm form = ListingForm::Text;
  // No listing and no map at all: the walk is made for its summary alone.
  bool no_listing = false;
  // Count the records met for a summary (summary()).
  bool summary = false;
  // The record types listed, or null for all.
  const TypeSelection* only = nullptr;
  // The tool and its version, as the JSON Lines' file object names them.
  std::string tool = {};
};

class DecodeOutput;

// What opening the scenery file found.
enum class SceneryFound { Opened, NoFile, Empty };

// The steps of one decode, in order: OpenScenery, CreateOutputs, Decode, then Finish, or after a
// RunFailure KeepOutputsAfterFailure. Each step may throw RunFailure with the message to show.
class DecodeJob {
 public:
  // console takes the SC1 header's line ends (the dialogue's, or one that shows nothing). The
  // fuzzer's: an observer of every record, and small read blocks so records cross their edges.
  DecodeJob(FileSystem& file_system, Clock& clock, TextChannel& console,
            RecordObserver* observer = nullptr,
            std::size_t read_block_size = SceneryReader::kBlockSize);
  ~DecodeJob();

  // Opens the scenery file, held shared (RunFailure while another run writes it); there is
  // nothing to decode when the name leads to no regular file, or to an empty one.
  SceneryFound OpenScenery(const std::string& scenery_name);
  // Reads standard input whole as the scenery file (see FileSystem::ReadStandardInput), up to
  // the last position's byte.
  SceneryFound ReadStandardInput();
  // The scenery file's length when it was opened.
  std::int64_t length() const { return length_; }
  // The scenery file opened, as the file system identifies it.
  const FileIdentity& scenery_identity() const { return scenery_.identity; }
  // Opens the listing, the map (unless the listing goes to standard output), any SVG map and
  // viewer page as one OutputSet, none emptied yet: each refused when it leads to the scenery
  // file, to an output opened before it or to a file `claims` holds for another owner. Then
  // holds each against other runs and claims it.
  void CreateOutputs(const DecodeRequest& request, OutputClaims& claims,
                     OutputClaims::Owner owner = 0);
  // Empties the outputs, writes the headers and decodes; a start of 0 or below leaves them empty.
  // A file found shrunk is walked to its new end, then RunFailure names its length. `progress`
  // (null when nothing shows it) sees every record.
  void Decode(const DecodeRequest& request, RecordObserver* progress);
  // Ends the decode normally: the outputs get everything written and are closed; the SVG map
  // is written now, from what the decode drew.
  void Finish();
  // After a failure, keeps what was written as far as it still can; before the decode began, an
  // output this run created is removed (see keep_created_listing) and the others keep what they
  // held. JSON Lines end with an object that gives the message.
  void KeepOutputsAfterFailure(std::string_view message = {});

  // The records decoded, and the listing's bytes that have reached its file (all of them once
  // Finish has been called).
  std::int64_t records() const { return records_walked_; }
  std::int64_t listing_bytes() const;
  // The file ended within the last record: a byte beyond its end was read (as 0).
  bool cut_by_the_end() const { return cut_by_the_end_; }
  // The records met by type, when the request asked for a summary or for JSON Lines.
  const RecordSummary* summary() const;

 private:
  FileSystem& file_system_;
  Clock& clock_;
  TextChannel& console_;
  RecordObserver* observer_;  // null: none
  std::size_t read_block_size_;
  SceneryOpening scenery_;
  std::int64_t length_ = 0;
  std::int64_t records_walked_ = 0;
  bool cut_by_the_end_ = false;
  std::unique_ptr<OutputSet> files_;  // every file the decode writes, claimed and held
  // Every output the request asks for, each of its kind, in the order written and committed.
  std::vector<std::unique_ptr<DecodeOutput>> outputs_;
  // Where the records' text goes when no output keeps it (JSON Lines, a summary alone), and the
  // text of the records --only leaves out.
  DiscardSink discard_;
  TextChannel unkept_{discard_, kListingWidth, TextChannel::kFileLineEnd};
  TextChannel muted_{discard_, kListingWidth, TextChannel::kFileLineEnd};
};

}  // namespace terravex
