// Micro-benchmarks of the hot pieces of a decode: the number text of a position, the position
// prefix, a template of four reals, a whole record line, and a walk over a mixed stream.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "records/decode_context.h"
#include "records/record_framing.h"
#include "records/record_walk.h"
#include "testkit/decode_fixture.h"
#include "testkit/scenery_generator.h"
#include "text/number_text.h"
#include "text/print_template.h"
#include "text/text_channel.h"

namespace {

using namespace terravex;

// A sink that drops the bytes, so only the formatting is timed.
class DiscardSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override {
    benchmark::DoNotOptimize(data);
    bytes += size;
  }
  std::size_t bytes = 0;
};

constexpr int kListingWidth = 200;
// Positions cycle through the first 16 MiB, the size of the benchmark's files.
constexpr std::uint32_t kPositionMask = (1u << 24) - 1;
// An odd step, so consecutive positions differ in many digits.
constexpr std::uint32_t kPositionStep = 7919;

void BM_PositionNumberText(benchmark::State& state) {
  char text[kNumberTextMax];
  std::uint32_t position = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NumberText(Number::single(static_cast<float>(position)), text));
    position = ((position + kPositionStep) & kPositionMask) + 1;
  }
}
BENCHMARK(BM_PositionNumberText);

void BM_PositionPrefix(benchmark::State& state) {
  DiscardSink sink;
  TextChannel listing(sink, kListingWidth, TextChannel::kFileLineEnd);
  std::uint32_t position = 1;
  for (auto _ : state) {
    WritePositionPrefix(listing, position);
    listing.EndLine();
    position = ((position + kPositionStep) & kPositionMask) + 1;
  }
  listing.Flush();
}
BENCHMARK(BM_PositionPrefix);

void BM_TemplateFourReals(benchmark::State& state) {
  const PrintTemplate tpl("#####.####N #####.####E   ####.####N ####.####E");
  DiscardSink sink;
  TextChannel listing(sink, kListingWidth, TextChannel::kFileLineEnd);
  float north = 16384.5f, east = 1000.25f;
  for (auto _ : state) {
    listing.WriteTemplate(tpl, {Number::single(north), Number::single(east),
                                Number::single(-12.0625f), Number::single(0.5f)});
    listing.EndLine();
    north += 0.0625f;
    east -= 0.125f;
  }
  listing.Flush();
}
BENCHMARK(BM_TemplateFourReals);

// Walks all the bytes record by record as the decode run does, once per iteration, and reports
// the scenery bytes decoded per second and the time per record.
void WalkStream(benchmark::State& state, std::string bytes) {
  DiscardSink listing_sink;
  testkit::DecodeFixture fixture(std::move(bytes), SceneryKind::Scn, &listing_sink);
  const std::int64_t length = fixture.file.Size();
  std::int64_t records = 0;
  for (auto _ : state) {
    fixture.ctx.position = 1;
    fixture.ctx.stop_position = static_cast<float>(length);
    records += WalkRecords(fixture.ctx);
  }
  fixture.listing.Flush();
  state.SetBytesProcessed(length * state.iterations());
  state.counters["ns_per_record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One record line: a point record 24, its bytes, the separator and the point template.
void BM_PointRecordLine(benchmark::State& state) {
  const std::string point = "\x24\x01\x02\x03\x00\xC0\x04\x05\x06\x07\x08\x09\x01\x00";
  std::string bytes;
  for (int i = 0; i < 1024; ++i) bytes += point;
  WalkStream(state, bytes);
}
BENCHMARK(BM_PointRecordLine);

// The mix of the benchmark's valid stream: every type, groups, blocks and a few unknown bytes.
void BM_MixedStream(benchmark::State& state) {
  constexpr std::size_t kStreamBytes = 1 << 20;
  testkit::SceneryOptions options;
  options.size = kStreamBytes;
  options.seed = 16;
  WalkStream(state, testkit::GenerateScenery(options));
}
BENCHMARK(BM_MixedStream);

// Random bytes: mostly unrecognised bytes and short lines.
void BM_RandomBytes(benchmark::State& state) {
  constexpr std::size_t kStreamBytes = 1 << 20;
  testkit::SceneryOptions options;
  options.kind = testkit::SceneryFileKind::Random;
  options.size = kStreamBytes;
  options.seed = 17;
  WalkStream(state, testkit::GenerateScenery(options));
}
BENCHMARK(BM_RandomBytes);

}  // namespace

BENCHMARK_MAIN();
