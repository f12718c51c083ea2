// The SVG map: a scenery with one record of each drawn kind gives each mark at its place, in
// its layer and colour, with its record's title (the document is parsed, not compared as text);
// a map of no geometry, and one of more marks than the limit, are still valid and bounded; and
// drawing a map changes no byte of the listing.
#include "map/svg_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/decode_job.h"
#include "map/map_drawing.h"
#include "map/svg_map_parts.h"
#include "records/geometry_sink.h"
#include "support/listing_text.h"
#include "support/svg_document.h"
#include "testkit/decode_fixture.h"
#include "testkit/memory_platform.h"
#include "testkit/scenery_generator.h"
#include "testkit/string_sink.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::FixedClock;
using testkit::HexBytes;
using testkit::MemoryFileSystem;
using testkit::StringSink;
using testkit::SvgDocument;
using testkit::XmllintAccepts;

// One record of each drawn kind, with the records that set their colour and layer:
//   1 point at 17000 N 16500 E (before any line colour), 15 line colour Red, 17 line and 31, 39,
//   44 offset points from that point (red), 49 dusk: 52 beacon, 63 night: 70 VOR, 81 section
//   marker (day again): 84 ILS approach, 99 location (the current point from here on), 108
//   outer marker, 113 east range, 119 north range, 125 end of data.
const std::string kEveryKind = HexBytes(
    "24 00 00 00 75 00 00 00 00 00 00 00 69 02 "
    "12 0C "
    "2A 00 01 00 00 00 02 00 FD 00 00 80 00 05 "
    "31 07 20 00 00 00 F0 FF "
    "40 40 00 10 00 "
    "41 00 FF 00 01 "
    "0B 05 00 "
    "05 45 03 00 00 D9 00 00 00 CD 02 "
    "23 00 00 00 00 04 00 "
    "1D 50 13 00 80 11 00 00 40 05 02 "
    "22 00 00 "
    "4F 10 11 01 01 A1 01 01 01 3D 01 2A 03 A4 6A "
    "3E 00 00 31 03 AC FF 64 00 "
    "25 F8 00 00 00 "
    "92 02 DE FF 43 00 "
    "9A 02 37 02 9B 02 "
    "FF");

constexpr const char* kRed = "#d62828";
constexpr const char* kBeforeAnyColour = "#2b3a46";

// A map of the bytes, drawn by a walk of all their records.
struct DrawnMap {
  explicit DrawnMap(const std::string& bytes) : fixture(bytes) {
    fixture.ctx.map = &drawing;
    fixture.Walk();
    StringSink svg;
    WriteSvgMap(drawing, "kinds.scn", svg);
    text = std::move(svg.bytes);
  }
  DecodeFixture fixture;
  MapDrawing drawing;
  std::string text;
};

// An attribute of the n-th (from 1) element of a kind inside a mark, and its value.
struct Expected {
  const char* element;
  int nth;
  const char* attribute;
  std::variant<double, const char*> value;
};

struct ExpectedMark {
  const char* kind;     // the mark's class
  const char* outline;  // the layer that draws its section's outline under it, or none by day
  const char* title;
  std::vector<Expected> attributes;
  const char* label = nullptr;  // the text beside a navigation aid
};

// The VOR's and ILS's fractions: 32768 / 65535 and 16384 / 65535, and 257 / 65535 in both
// axes, each held in single precision.
const double kVorEast = 16400 + static_cast<double>(static_cast<float>(32768.0 / 65535));
const double kVorNorth = 16900 + static_cast<double>(static_cast<float>(16384.0 / 65535));
const double kIlsEast = 16800 + static_cast<double>(static_cast<float>(257.0 / 65535));
const double kIlsNorth = 16700 + static_cast<double>(static_cast<float>(257.0 / 65535));

const std::vector<ExpectedMark> kExpectedMarks = {
    {"point",
     nullptr,
     "Position 1 $1\n............. Point @ 17000 N 16500 E "
     ".....................................",
     {{"circle", 1, "cx", 16500.0},
      {"circle", 1, "cy", -17000.0},
      {"circle", 1, "fill", kBeforeAnyColour}}},
    {"line",
     nullptr,
     "Position 17 $11\nLine,  Dot Spacing =  5\n"
     "17032.0000N 16516.0000E     32.0000N   16.0000E    0.0000Z\n"
     "17008.0000N 16452.0000E      8.0000N  -48.0000E    0.0000Z",
     {{"line", 1, "x1", 16516.0},
      {"line", 1, "y1", -17032.0},
      {"line", 1, "x2", 16452.0},
      {"line", 1, "y2", -17008.0},
      {"line", 1, "stroke", kRed}}},
    {"offset-point",
     nullptr,
     "Position 31 $1F\n7o 16999.0625N 16502.0000E     -0.9375N    2.0000E   839.3A",
     {{"circle", 1, "cx", 16502.0}, {"circle", 1, "cy", -16999.0625}, {"circle", 1, "fill", kRed}}},
    {"ndb",
     "dusk-outline",
     "Position 52 $34\nNDB Freq = 0345 @  17100 N 16600 E",
     {{"use", 1, "x", 16600.0}, {"use", 1, "y", -17100.0}, {"use", 1, "xlink:href", "#plot-ndb"}},
     "NDB 0345"},
    {"vor",
     "night-outline",
     "Position 70 $46\nVOR     Freq 0113.5 at 16900.2500 N  16400.5000 E",
     {{"use", 1, "x", kVorEast},
      {"use", 1, "y", -kVorNorth},
      {"use", 1, "xlink:href", "#plot-vor"}},
     "VOR 0113.5"},
    {"ils",
     nullptr,
     "Position 84 $54\nILS     Freq 0111.1 at 16700.0039 N  16800.0039 E        P =  84  $54\n"
     "Approach Course =  270\nGlide Slope     =  3",
     {{"use", 1, "x", kIlsEast},
      {"use", 1, "y", -kIlsNorth},
      {"use", 1, "xlink:href", "#plot-ils"},
      {"line", 1, "x1", kIlsEast},
      {"line", 1, "y1", -kIlsNorth},
      {"line", 1, "class", "course"}},
     "ILS 0111.1"},
    {"location",
     nullptr,
     "Position 99 $63\n+++++++++++++++  Loc = 17200 N 16300 E  Range   100u   13.0miles "
     "++++++++++++++",
     {{"use", 1, "x", 16300.0}, {"use", 1, "y", -17200.0}}},
    {"marker",
     nullptr,
     "Position 108 $6C\nOuter Marker",
     {{"use", 1, "x", 16300.0},
      {"use", 1, "y", -17200.0},
      {"use", 1, "xlink:href", "#plot-marker"}},
     "Outer Marker"},
    {"east-range",
     nullptr,
     "Position 113 $71\nRange = 16350 E to 16450 E  Delta =   100  13.0",
     {{"rect", 1, "x", 16350.0},
      {"rect", 1, "width", 100.0},
      {"line", 1, "x1", 16350.0},
      {"line", 1, "x2", 16350.0},
      {"line", 2, "x1", 16450.0},
      {"line", 2, "x2", 16450.0}}},
    {"north-range",
     nullptr,
     "Position 119 $77\nRange = 16950 N to 17050 N  Delta =   100  13.0",
     {{"rect", 1, "y", -17050.0},
      {"rect", 1, "height", 100.0},
      {"line", 1, "y1", -16950.0},
      {"line", 1, "y2", -16950.0},
      {"line", 2, "y1", -17050.0},
      {"line", 2, "y2", -17050.0}}},
};

// The four decimals the map writes.
constexpr double kWritten = 0.00005;

bool IsRangeKind(std::string_view kind) {
  return kind == "east-range" || kind == "north-range";
}

TEST(SvgMap, EveryDrawnKindAtItsPlaceInItsLayerAndColourWithItsTitle) {
  DrawnMap map(kEveryKind);
  ASSERT_TRUE(XmllintAccepts(map.text));
  SvgDocument svg(map.text);
  for (const ExpectedMark& expected : kExpectedMarks) {
    SCOPED_TRACE(expected.kind);
    // The first mark of its kind (the only one but for the offset points), in the plot's layer
    // of ranges or of marks.
    xmlNodePtr mark = svg.One(std::string("(//s:g[@class='") + expected.kind + "'])[1]");
    EXPECT_EQ(SvgDocument::Attribute(mark->parent, "id"),
              IsRangeKind(expected.kind) ? "ranges" : "marks");
    EXPECT_EQ(SvgDocument::Attribute(mark->parent->parent, "id"), "plot");
    // A mark of the dusk or night has its shape again in its section's outline layer, and only
    // there; one of the day in none.
    std::vector<xmlNodePtr> outlined = svg.Find(
        std::string("//s:g[substring(@id, string-length(@id) - 7) = '-outline']/*[contains("
                    "concat(' ', @class, ' '), ' ") +
        expected.kind + " ')]");
    if (expected.outline) {
      ASSERT_FALSE(outlined.empty());
      for (xmlNodePtr shape : outlined) {
        EXPECT_EQ(SvgDocument::Attribute(shape->parent, "id"), expected.outline);
      }
    } else {
      EXPECT_TRUE(outlined.empty()) << outlined.size();
    }
    EXPECT_EQ(SvgDocument::Text(svg.One("s:title", mark)), expected.title);
    for (const Expected& e : expected.attributes) {
      SCOPED_TRACE(std::string(e.element) + " " + e.attribute);
      xmlNodePtr element =
          svg.One("s:" + std::string(e.element) + "[" + std::to_string(e.nth) + "]", mark);
      if (const double* number = std::get_if<double>(&e.value)) {
        EXPECT_NEAR(SvgDocument::Number(element, e.attribute), *number, kWritten);
      } else {
        EXPECT_EQ(SvgDocument::Attribute(element, e.attribute), std::get<const char*>(e.value));
      }
    }
    if (expected.label) {
      // The label stands at its mark and is moved beside it by dx and dy.
      xmlNodePtr label_element =
          svg.One(std::string("//s:g[@id='labels']/s:text[@class='label ") + expected.kind + "']");
      xmlNodePtr shape = svg.One("s:use", mark);
      EXPECT_EQ(SvgDocument::Attribute(label_element, "x"), SvgDocument::Attribute(shape, "x"));
      EXPECT_EQ(SvgDocument::Attribute(label_element, "y"), SvgDocument::Attribute(shape, "y"));
      std::string label = SvgDocument::Text(label_element);
      EXPECT_EQ(label, expected.label);
      // A frequency has the listing's own digits: its title, the record's listed text, has
      // them too.
      std::string digits = label.substr(label.find(' ') + 1);
      EXPECT_NE(std::string(expected.title).find(digits), std::string::npos) << digits;
    }
  }
  // The location's range circle, under the marks with the other ranges.
  xmlNodePtr range = svg.One("//s:g[@id='ranges']/s:circle[@class='range location']");
  EXPECT_NEAR(SvgDocument::Number(range, "cx"), 16300.0, kWritten);
  EXPECT_NEAR(SvgDocument::Number(range, "cy"), -17200.0, kWritten);
  EXPECT_NEAR(SvgDocument::Number(range, "r"), 100.0, kWritten);
  // One mark per drawn record: the twelve above and the two more offset points.
  EXPECT_EQ(svg.Find("//s:svg[@id='plot']/s:g/s:g").size(), kExpectedMarks.size() + 2);
}

// Range circles, bands and section outlines are painted first, then every mark, then every
// label: read as the elements' order in the document, which is the order they are painted in.
TEST(SvgMap, RangesAndOutlinesLieUnderEveryMarkAndLabelsOverEveryMark) {
  DrawnMap map(kEveryKind);
  SvgDocument svg(map.text);
  enum class Paint { Under, Mark, Label };
  std::vector<Paint> order;
  for (xmlNodePtr element : svg.Find("//s:svg[@id='plot']//*[not(ancestor-or-self::s:defs)]")) {
    std::string classes = " " + SvgDocument::Attribute(element, "class") + " ";
    std::string layer = SvgDocument::Attribute(element->parent, "id");
    bool in_mark =
        element->parent != nullptr && SvgDocument::Attribute(element->parent, "data-at") != "";
    if (classes.find(" range ") != std::string::npos ||
        classes.find(" band ") != std::string::npos ||
        classes.find(" limit ") != std::string::npos || layer.ends_with("-outline")) {
      order.push_back(Paint::Under);
    } else if (classes.find(" label ") != std::string::npos) {
      order.push_back(Paint::Label);
    } else if (in_mark &&
               std::string_view(reinterpret_cast<const char*>(element->name)) != "title") {
      order.push_back(Paint::Mark);
    }
  }
  // Every kind of paint occurs: a location's range, bands, dusk and night outlines, labels.
  for (Paint paint : {Paint::Under, Paint::Mark, Paint::Label}) {
    EXPECT_NE(std::find(order.begin(), order.end(), paint), order.end());
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(SvgMap, ShortPointsAreOffsetPointsInTheLineColour) {
  DrawnMap map(kEveryKind);
  SvgDocument svg(map.text);
  std::vector<xmlNodePtr> dots = svg.Find("//s:g[@class='offset-point']/s:circle");
  // 31 (checked above), then 40 and 41.
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_NEAR(SvgDocument::Number(dots[1], "cx"), 16504, kWritten);
  EXPECT_NEAR(SvgDocument::Number(dots[1], "cy"), -17001, kWritten);
  EXPECT_NEAR(SvgDocument::Number(dots[2], "cx"), 16484.0625, kWritten);
  EXPECT_NEAR(SvgDocument::Number(dots[2], "cy"), -17016, kWritten);
  for (xmlNodePtr dot : dots) EXPECT_EQ(SvgDocument::Attribute(dot, "fill"), kRed);
  EXPECT_EQ(SvgDocument::Text(svg.Find("//s:g[@class='offset-point']/s:title")[2]),
            "Position 44 $2C\n17016.0000N 16484.0625E     16.0000N  -15.9375E");
}

TEST(SvgMap, TheFrameHoldsEveryMarkAndTheTitleTheStretch) {
  DrawnMap map(kEveryKind);
  SvgDocument svg(map.text);
  std::string view = SvgDocument::Attribute(svg.One("//s:svg[@id='plot']"), "viewBox");
  double west, top, width, height;
  ASSERT_EQ(std::sscanf(view.c_str(), "%lf %lf %lf %lf", &west, &top, &width, &height), 4);
  EXPECT_EQ(width, height);
  // The location's range circle reaches furthest: 16300 +- 100 east, 17200 + 100 north.
  EXPECT_LT(west, 16200);
  EXPECT_GT(west + width, 16600);
  EXPECT_LT(top, -17300);
  EXPECT_GT(top + height, -16700);
  EXPECT_EQ(SvgDocument::Text(svg.One("/s:svg/s:text[@class='heading']")), "Map of kinds.scn");
  EXPECT_EQ(SvgDocument::Text(svg.One("/s:svg/s:text[@class='subheading']")),
            "Positions 1 to 125: 12 marks");
}

TEST(SvgMap, NothingToDrawStillGivesAValidMapThatSaysSo) {
  // A label-only record and the end of data: no geometry.
  DrawnMap map(HexBytes("0F 01 02 03 04 05 FF"));
  ASSERT_TRUE(XmllintAccepts(map.text));
  SvgDocument svg(map.text);
  EXPECT_TRUE(svg.Find("//s:svg[@id='plot']").empty());
  EXPECT_EQ(SvgDocument::Text(svg.One("//s:text[@class='empty']")),
            "Nothing to draw: the decoded stretch holds no geometry.");
}

TEST(SvgMap, MarksBeyondTheLimitAreThinnedEvenlyOverTheWholeRange) {
  // A location with the largest range, then points spread over the plane, more of them than
  // the limit, the last quarter of them in a stretch of the plane of their own (east of 40000).
  const int records = static_cast<int>(MapDrawing::kMarkLimit) * 2;
  std::string bytes = HexBytes("3E 00 00 FF FF FF FF FF FF");
  for (int i = 0; i < records; ++i) {
    int north = i * 7919 % 30000, east = i * 104729 % 30000 + (i >= records * 3 / 4 ? 40000 : 0);
    auto byte = [](int value, int shift) { return static_cast<char>((value >> shift) & 0xFF); };
    bytes += HexBytes("24 00 00 00") + std::string{byte(north, 0), byte(north, 8)} +
             std::string(6, '\0') + std::string{byte(east, 0), byte(east, 8)};
  }
  DrawnMap map(bytes);
  const std::vector<DrawnMark>& marks = map.drawing.marks();
  EXPECT_TRUE(map.drawing.thinned());
  EXPECT_LE(marks.size(), MapDrawing::kMarkLimit);
  EXPECT_GT(marks.size(), MapDrawing::kMarkLimit / 4);
  // Every mark is drawn or counted in the mark drawn for its cell.
  std::int64_t stood_for = 0;
  bool late_stretch_drawn = false;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const DrawnMark& drawn = marks[i];
    stood_for += map.drawing.stands_for(i);
    late_stretch_drawn = late_stretch_drawn || drawn.mark.at.east >= 40000;
  }
  EXPECT_EQ(stood_for, records + 1);
  EXPECT_EQ(map.drawing.tally().all, records + 1);
  EXPECT_TRUE(late_stretch_drawn);
  // The bound the manual states: 64 KiB and 60 bytes per byte decoded.
  EXPECT_LT(map.text.size(), (64u << 10) + 60 * bytes.size());
  ASSERT_TRUE(XmllintAccepts(map.text));
  SvgDocument svg(map.text);
  EXPECT_EQ(SvgDocument::Text(svg.One("/s:svg/s:text[@class='subheading']")),
            "Positions 1 to " + std::to_string(bytes.size()) + ": 20,001 marks, " +
                std::to_string(marks.size() / 1000) + "," +
                std::to_string(marks.size() % 1000 + 1000).substr(1) +
                " drawn: one per cell where they crowd");
  // A mark that stands for others says how many.
  std::vector<xmlNodePtr> titles = svg.Find("//s:g[@class='point']/s:title");
  ASSERT_EQ(titles.size(), marks.size() - 1);
  bool counted = false;
  for (xmlNodePtr title : titles) {
    counted = counted ||
              SvgDocument::Text(title).find(" marks of its type in its cell") != std::string::npos;
  }
  EXPECT_TRUE(counted);
}

TEST(SvgMap, TheKeyShowsOnlyWhatOccursAndThePageFitsItsWindow) {
  // A beacon and a VOR in daylight, no line colour and no point.
  DrawnMap map(
      HexBytes("05 45 03 00 00 D9 00 00 00 CD 02 "
               "1D 50 13 00 80 11 00 00 40 05 02 FF"));
  SvgDocument svg(map.text);
  xmlNodePtr root = svg.One("/s:svg");
  EXPECT_EQ(SvgDocument::Attribute(root, "width"), "100%");
  EXPECT_FALSE(SvgDocument::Attribute(root, "viewBox").empty());
  std::vector<std::string> key;
  for (xmlNodePtr text : svg.Find("//s:g[@id='key']/s:text"))
    key.push_back(SvgDocument::Text(text));
  EXPECT_EQ(key,
            (std::vector<std::string>{"North is up, east to the right", "50 units = 6.5 miles",
                                      "Marks (record types)", "NDB (05)", "1", "VOR (1D)", "1"}));
}

TEST(SvgMap, TheMapsOwnColoursStayApartInGrey) {
  auto grey = [](std::string_view hex) {
    auto channel = [&](std::size_t at) {
      return std::stoi(std::string(hex.substr(at, 2)), nullptr, 16);
    };
    return 0.299 * channel(1) + 0.587 * channel(3) + 0.114 * channel(5);
  };
  constexpr double kApart = 15;
  std::vector<std::string_view> kinds;
  for (const svg_map::KindStyle& kind : svg_map::kKinds) {
    if (!kind.colour.empty()) kinds.push_back(kind.colour);
  }
  for (std::size_t a = 0; a < kinds.size(); ++a) {
    EXPECT_GT(std::abs(grey(kinds[a]) - grey(svg_map::colour::kGround)), 3 * kApart) << kinds[a];
    for (std::size_t b = a + 1; b < kinds.size(); ++b) {
      EXPECT_GT(std::abs(grey(kinds[a]) - grey(kinds[b])), kApart) << kinds[a] << " " << kinds[b];
    }
  }
  EXPECT_GT(std::abs(grey(svg_map::colour::kDusk) - grey(svg_map::colour::kNight)), 3 * kApart);
}

TEST(SvgMap, RandomBytesGiveAValidMap) {
  for (std::uint64_t seed : {5u, 6u}) {
    SCOPED_TRACE(seed);
    DrawnMap map(testkit::GenerateScenery(
        {.kind = testkit::SceneryFileKind::Random, .size = 300000, .seed = seed}));
    EXPECT_GT(map.drawing.marks().size(), 100u);
    EXPECT_TRUE(XmllintAccepts(map.text));
  }
}

TEST(SvgMap, DrawingAMapChangesNoByteOfTheListing) {
  // Listings of several flushes of the channel's buffer, so that copies of record texts span
  // them.
  for (std::uint64_t seed : {3u, 8u}) {
    SCOPED_TRACE(seed);
    std::string bytes = testkit::GenerateScenery({.size = 200000, .seed = seed});
    DecodeFixture without(bytes);
    DecodeFixture with(bytes);
    MapDrawing drawing;
    with.ctx.map = &drawing;
    EXPECT_EQ(with.Walk(), without.Walk());
    EXPECT_GT(drawing.marks().size(), 1000u);
    for (const DrawnMark& drawn : drawing.marks())
      ASSERT_TRUE(drawing.title(drawn).starts_with("Position "));
  }
}

// A listing whose first write fails, as a full disk does.
class FullSink : public ByteSink {
 public:
  void Write(const char*, std::size_t) override {
    throw std::runtime_error("No space left on device");
  }
};

TEST(SvgMap, AListingFailingInsideAMarkedRecordLeavesEveryDrawnMarkItsOwnTitle) {
  // Only points, each at a north and east of its own: the listing's buffer is handed on (and
  // fails) inside one of them.
  std::string bytes;
  for (int i = 1; i <= 20000; ++i) {
    auto low = static_cast<char>(i & 0xFF), high = static_cast<char>(i >> 8);
    bytes += HexBytes("24 00 00 00") + std::string{low, high} + std::string(6, '\0') +
             std::string{low, high};
  }
  FullSink full;
  DecodeFixture fixture(bytes, SceneryKind::Scn, &full);
  MapDrawing drawing;
  fixture.ctx.map = &drawing;
  EXPECT_THROW(fixture.Walk(), std::runtime_error);
  ASSERT_GT(drawing.marks().size(), 100u);
  ASSERT_LT(drawing.marks().size(), 20000u);
  for (const DrawnMark& drawn : drawing.marks()) {
    char place[64];
    std::snprintf(place, sizeof place, "Point @ %5.0f N %5.0f E", drawn.mark.at.north,
                  drawn.mark.at.east);
    ASSERT_NE(drawing.title(drawn).find(place), std::string::npos) << drawing.title(drawn);
  }
  StringSink svg;
  WriteSvgMap(drawing, "full.scn", svg);
  EXPECT_TRUE(XmllintAccepts(svg.bytes));
}

// The listing, the map and the SVG map a decode job writes for the lake sample.
struct JobOutputs {
  std::string listing, map, svg;
};

JobOutputs DecodeLake(const std::string& svg_map_name) {
  MemoryFileSystem files;
  std::ifstream sample(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn", std::ios::binary);
  files.AddFile("lake.scn", std::string(std::istreambuf_iterator<char>(sample), {}));
  FixedClock clock({2026, 12, 24, 3, 0, 0, 0});
  StringSink screen_bytes;
  TextChannel screen(screen_bytes, 80, TextChannel::kConsoleLineEnd);
  DecodeJob job(files, clock, screen);
  DecodeRequest request{.scenery_name = "lake.scn",
                        .base_name = "lake",
                        .header_name = "lake",
                        .start = 1,
                        .stop = 3072,
                        .svg_map_name = svg_map_name,
                        .viewer_page_name = {}};
  EXPECT_EQ(job.OpenScenery(request.scenery_name), SceneryFound::Opened);
  OutputClaims claims;
  job.CreateOutputs(request, claims);
  job.Decode(request, nullptr);
  job.Finish();
  return {files.Contents("lake.cod"), files.Contents("lake.map"),
          svg_map_name.empty() ? "" : files.Contents(svg_map_name)};
}

TEST(SvgMap, ADecodeJobWritesTheMapBesideTheSameListingAndMap) {
  JobOutputs without = DecodeLake("");
  JobOutputs with = DecodeLake("lake.svg");
  EXPECT_TRUE(with.listing == without.listing);
  EXPECT_EQ(with.map, without.map);
  ASSERT_TRUE(XmllintAccepts(with.svg));
  SvgDocument svg(with.svg);
  EXPECT_EQ(SvgDocument::Text(svg.One("/s:svg/s:text[@class='heading']")), "Map of lake.scn");
  EXPECT_EQ(SvgDocument::Text(svg.One("/s:svg/s:text[@class='subheading']")),
            "Positions 1 to 3072: 169 marks");
  EXPECT_GT(svg.Find("//s:svg[@id='plot']//s:title").size(), 100u);
}

}  // namespace
}  // namespace terravex
