// The record writer, all a decoder writes through (the decoder contract: CONTRIBUTING.md): it
// writes the record's lines, starting the first on the first write (ending an unlisted record's
// open line) and ending the last with the next prefix, passes fields to the field sink and gives
// the record's outcome back to the walk.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "records/byte_cell_sink.h"
#include "records/decode_context.h"
#include "records/field_sink.h"
#include "records/record_framing.h"
#include "records/record_observer.h"
#include "text/text_channel.h"

namespace terravex {

// With ctx.only every record is still decoded; one of another type writes to the muted channel
// and reports nothing, and each listed record has a line of its own with its own prefix.
class RecordWriter {
 public:
  // The line of the record at ctx.position (its type byte read), or of an SC1 header item.
  explicit RecordWriter(DecodeContext& ctx, SpanKind kind = SpanKind::Record)
      : ctx_(ctx),
        selected_(ctx.only == nullptr || (kind == SpanKind::Record && ctx.only->test(ctx.byte(1)))),
        out_(selected_ ? ctx.listing_ : *ctx.muted),
        fields_(selected_ ? ctx.fields : nullptr),
        keeps_text_(fields_ || ctx.map) {
    ctx_.record_selected = selected_;
    // A map takes each record's title, and a field sink its text, from the listing text the
    // record writes.
    if (KeepsText()) {
      out_.StartCopy();
      ctx_.record_text_.Start();
    }
  }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // For the walks (records, SC1 header items), never a decoder: reads the n bytes at the position
  // into record bytes 1..n; the record spans n (0 for n below 1), of which its line shows `shown`.
  void Read(int n, int shown) {
    ReadRecordTail(ctx_, n);
    length_ = n < 0 ? 0 : n;
    shown_length_ = shown;
    read_ = true;
  }
  void Read(int n) { Read(n, n); }
  int length() const { return length_; }
  // How many of the record's bytes its line shows: all of them but for record 49.
  int shown_length() const { return shown_length_; }

  // The record is passed over: nothing of it is written and the open line stays open.
  void PassOver() { listed_ = false; }
  // The record spans n bytes that are not listed; they are read only for a field sink, whose
  // record end carries every byte.
  void SkipUnread(int n) {
    length_ = n;
    if (fields_) ReadRecordTail(ctx_, n);
  }

  // A text, a number as a plain item, a line end and a move to the next zone on the record's
  // line; the decoder's own texts, which no field sink receives.
  void WriteText(std::string_view text) { listing().WriteText(text); }
  void WriteNumber(Number value) { listing().WriteNumber(value); }
  void EndLine() { listing().EndLine(); }
  void NextZone() { listing().NextZone(); }
  // Writes the values through the template, never broken, then a line end if asked. The
  // template's field names say which declared field each value shows.
  void WriteTemplate(const PrintTemplate& tpl, std::initializer_list<TemplateValue> values,
                     bool line_end = false) {
    listing().WriteTemplate(tpl, values, line_end);
  }
  void WriteTemplate(const PrintTemplate& tpl, std::initializer_list<Number> values,
                     bool line_end = false) {
    listing().WriteTemplate(tpl, values, line_end);
  }
  // A declared field's number as a plain item (its text and one blank).
  void WriteField(const PlainField&, Number value) { listing().WriteNumber(value); }
  // A declared field's text as a plain item.
  void WriteField(const PlainField&, std::string_view text) { listing().WriteText(text); }
  // The declared fields of an SC1 header item, which the field sink receives at its end (a
  // record's come from its type's row).
  void DeclareFields(const TypeFields& fields) { declared_ = &fields; }

  // Bytes first..last (1-based) of the record, each as two hexadecimal digits and a blank, both
  // plain items.
  void Bytes(int first, int last) {
    Start();
    WriteBytes(first, last);
  }
  // Moves to the description column.
  void TabToDescription() { listing().TabTo(ctx_.description_column); }
  // The opening every standard line shares: all the record's bytes, then "| " at the
  // description column.
  void BytesAndSeparator() {
    Bytes(1, length_);
    Separator();
  }
  // "| " at the description column.
  void Separator() {
    TabToDescription();
    out_.WriteText(kSeparator);
  }
  // A line of its own that opens with the prefix of the record's position (the SC1 header's
  // items, and the line a separator line opens).
  void Prefix() {
    TextChannel& out = listing();
    std::size_t from = CutFrom();
    ctx_.prefix_.Write(out, ctx_.position);
    CutTo(from);
  }

  // A byte of a type no decoder knows: a record of its own, byte 1 alone, written bare after
  // whatever the line holds (on a line of its own when only some types are listed).
  void UnknownByte() {
    length_ = 1;
    listed_ = false;
    if (ctx_.only) Start();
    WriteBytes(1, 1);
  }

  // UnknownByte and Finish for a decode that writes the listing alone (no map, sinks or list of
  // types): the byte's items after whatever the line holds, its line left open.
  static RecordOutcome PlainUnknownByte(DecodeContext& ctx) {
    ctx.listing_.WriteByteItems(&ctx.record_bytes[1], 1);
    ctx.position += 1;
    ctx.previous_record_listed = false;
    return {1, false};
  }
  // PlainUnknownByte for the run of bytes of unknown types from ctx.position on that lie in the
  // reader's block, each a record of its own, as far as the walk would go on past each: written
  // straight from the block. Returns how many; 0 when none is there to take so.
  static std::int64_t PlainUnknownRun(DecodeContext& ctx);
  // Whether the listing is all a decode writes, so that PlainUnknownByte holds.
  static bool PlainListing(const DecodeContext& ctx) {
    return !ctx.map && !ctx.fields && !ctx.only && !ctx.byte_cells;
  }

  RecordOutcome outcome() const { return {length_, listed_}; }

  // Ends the record: moves the position past it and ends a listed record's line with the next
  // prefix. Inline, as the walk ends every record here; a map's or sink's work is out of line.
  void Finish() {
    if (KeepsText()) ReportRecordEnd();
    ctx_.position += length_ > 0 ? length_ : 1;
    if (ctx_.only) {
      // Each listed record's line is its own; the next one opens with its own prefix.
      if (started_) out_.EndLine();
      return;
    }
    if (listed_) {
      out_.EndLine();
      ctx_.prefix_.Write(out_, ctx_.position);
    }
    ctx_.previous_record_listed = listed_;
  }
  // Ends an item of the SC1 header, whose line ends are its own: the position moves past it.
  void FinishItem();

  // The prefix of the first line of a walk, at ctx.position (none when only some types are
  // listed: each listed record writes its own).
  static void OpenFirstLine(DecodeContext& ctx) {
    if (!ctx.only) ctx.prefix_.Write(ctx.listing_, ctx.position);
  }

  static constexpr std::string_view kSeparator = "| ";

 private:
  // Every declared field of the record or item, read from its bytes, to the field sink.
  void ReportDeclaredFields(const TypeFields& fields);
  // The listing, with the record's line started.
  TextChannel& listing() {
    Start();
    return out_;
  }
  void Start() {
    if (started_) return;
    started_ = true;
    if (ctx_.only) {
      if (selected_) Prefix();
      return;
    }
    if (!ctx_.previous_record_listed) out_.EndLine();
  }
  void WriteBytes(int first, int last) {
    if (last < first) return;
    shown_ += last - first + 1;
    std::size_t from = CutFrom();
    if (ctx_.byte_cells) {
      // One at a time, so that the reader of the cells knows where each one ends.
      for (int k = first; k <= last; ++k) {
        out_.WriteByteItems(&ctx_.record_bytes[static_cast<std::size_t>(k)], 1);
        ctx_.byte_cells->Cell(ctx_.position + (k - 1));
      }
    } else {
      out_.WriteByteItems(&ctx_.record_bytes[static_cast<std::size_t>(first)],
                          static_cast<std::size_t>(last - first + 1));
    }
    CutTo(from);
  }
  // The record's text is kept for a field sink or a map, whose description of it leaves out the
  // bytes and prefixes: where one starts in the record's text, and its end.
  bool KeepsText() const { return keeps_text_; }
  std::size_t CutFrom() const { return KeepsText() ? out_.copy_length() : 0; }
  void CutTo(std::size_t from) {
    if (KeepsText()) ctx_.record_text_.Cut(from, out_.copy_length());
  }
  // Reports the end of the record or item to the field sink.
  void ReportEnd(SpanKind kind);
  // The end of a record for the map and the field sink.
  void ReportRecordEnd();

  DecodeContext& ctx_;
  bool selected_;
  TextChannel& out_;
  FieldSink* fields_;
  const bool keeps_text_;
  int length_ = 0;
  int shown_length_ = 0;
  int shown_ = 0;
  bool listed_ = true;
  bool started_ = false;
  bool read_ = false;  // the record's bytes were read (an item of unread bytes is a gap)
  const TypeFields* declared_ = nullptr;  // an SC1 header item's fields
};

// Decodes the record at ctx.position, whose bytes the walk has read: looks at them through the
// context and writes its line through the writer.
using RecordDecoder = void (*)(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex
