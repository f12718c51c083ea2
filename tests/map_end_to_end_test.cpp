// The built tool run with --map in a temporary folder: the listing and map are those of a run
// without it, byte for byte, the SVG map is valid, and the map of samples/lake.scn as a browser
// draws it (headless Chromium renders it to a PNG) is not blank and has two known marks in
// their colours.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/needed_program.h"
#include "support/scripted_run.h"
#include "support/svg_document.h"

namespace terravex {
namespace {

namespace fs = std::filesystem;
using testkit::ReadWholeFile;
using testkit::SvgDocument;
using testkit::XmllintAccepts;
using Outcome = testkit::ScriptedOutcome;

class MapEndToEndTest : public testkit::ScriptedRunTest {
 protected:
  MapEndToEndTest() : ScriptedRunTest(TERRAVEX_BINARY) {}

  void SetUp() override {
    ScriptedRunTest::SetUp();
    AddScenery("lake.scn", ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn"));
  }

  // An output file without its lines up to the date and time of the run (the map's first line
  // is empty, so its second goes too).
  std::string AfterTheDate(const std::string& text) {
    std::size_t date_line_end = text.find('\n', 2);
    return date_line_end == std::string::npos ? text : text.substr(date_line_end + 1);
  }
  std::string FileAfterTheDate(const fs::path& path) { return AfterTheDate(ReadWholeFile(path)); }
};

struct Rgb {
  int red, green, blue;
  bool operator<(const Rgb& o) const {
    return std::tie(red, green, blue) < std::tie(o.red, o.green, o.blue);
  }
};

Rgb ParseColour(const std::string& hex) {
  return {std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
          std::stoi(hex.substr(5, 2), nullptr, 16)};
}

// A picture read with libpng, as 8-bit RGBA rows.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  Rgb At(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

Picture ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("not a PNG: " + path.string());
  }
  image.format = PNG_FORMAT_RGBA;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("PNG read failed: ") + image.message);
  }
  return picture;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Draws the SVG file with headless Chromium into a PNG of the page's size; the sandbox is left
// off only for root, whom Chromium refuses to run with it.
void RenderInChromium(const fs::path& svg, const fs::path& png, int width, int height,
                      const fs::path& folder) {
  fs::path profile = folder / "profile";
  fs::create_directory(profile);
  std::string command =
      "timeout 120 chromium --headless --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--hide-scrollbars --force-device-scale-factor=1 --user-data-dir=" +
      Quoted(profile) + (::geteuid() == 0 ? " --no-sandbox" : "") +
      " --window-size=" + std::to_string(width) + "," + std::to_string(height) +
      " --screenshot=" + Quoted(png) + " " + Quoted("file://" + svg.string()) + " > " +
      Quoted(folder / "chromium.log") + " 2>&1";
  int status = std::system(command.c_str());
  ASSERT_EQ(status, 0) << command;
  ASSERT_TRUE(fs::exists(png)) << command;
}

// Where a point of the plot's units stands on the page.
struct PlotPlacement {
  double x, y, width, view_x, view_y, view_width;
  int PageX(double units_x) const {
    return static_cast<int>(x + (units_x - view_x) * width / view_width);
  }
  int PageY(double units_y) const {
    return static_cast<int>(y + (units_y - view_y) * width / view_width);
  }
};

PlotPlacement PlacementOf(const SvgDocument& svg) {
  xmlNodePtr plot = svg.One("//s:svg[@id='plot']");
  PlotPlacement p{};
  std::istringstream view(SvgDocument::Attribute(plot, "viewBox"));
  double view_height;
  view >> p.view_x >> p.view_y >> p.view_width >> view_height;
  p.x = SvgDocument::Number(plot, "x");
  p.y = SvgDocument::Number(plot, "y");
  p.width = SvgDocument::Number(plot, "width");
  return p;
}

bool Near(Rgb a, Rgb b) {
  constexpr int kTolerance = 6;
  return std::abs(a.red - b.red) <= kTolerance && std::abs(a.green - b.green) <= kTolerance &&
         std::abs(a.blue - b.blue) <= kTolerance;
}

// Two marks of the lake sample: a point drawn before any line colour record, and an ILS.
struct KnownMark {
  const char* title_start;  // its record's position
  const char* shape;        // the element that places it
  const char* x;
  const char* y;
  const char* colour;
};
constexpr KnownMark kKnownMarks[] = {
    {"Position 274 $112\n", "circle", "cx", "cy", "#2b3a46"},
    {"Position 1188 $4A4\n", "use", "x", "y", "#3a9a4a"},
};

TEST_F(MapEndToEndTest, TheListingAndMapAreThoseOfARunWithoutTheMap) {
  Outcome without = RunArguments({"-q", "lake.scn"});
  ASSERT_EQ(without.status, 0) << without.errors;
  std::string listing = ReadWholeFile(work_ / "lake.cod");
  std::string map = ReadWholeFile(work_ / "lake.map");
  Outcome with = RunArguments({"-q", "--map=lake.svg", "lake.scn"});
  ASSERT_EQ(with.status, 0) << with.errors;
  EXPECT_EQ(with.errors, "");
  ASSERT_GT(listing.size(), 10000u);
  EXPECT_TRUE(FileAfterTheDate(work_ / "lake.cod") == AfterTheDate(listing));
  EXPECT_EQ(FileAfterTheDate(work_ / "lake.map"), AfterTheDate(map));
  EXPECT_TRUE(XmllintAccepts(ReadWholeFile(work_ / "lake.svg")));

  // With the listing on standard output.
  Outcome to_stdout = RunArguments({"-q", "-c", "lake.scn"});
  Outcome to_stdout_with_map = RunArguments({"-q", "-c", "--map=piped.svg", "lake.scn"});
  ASSERT_EQ(to_stdout_with_map.status, 0) << to_stdout_with_map.errors;
  EXPECT_TRUE(AfterTheDate(to_stdout_with_map.console) == AfterTheDate(to_stdout.console));
  EXPECT_TRUE(XmllintAccepts(ReadWholeFile(work_ / "piped.svg")));
}

TEST_F(MapEndToEndTest, AMapThatCannotBeCreatedOrLeadsToAnotherOutputFailsTheFile) {
  // Earlier outputs, which must be left as they were.
  testkit::WriteWholeFile(work_ / "lake.cod", "old listing");
  testkit::WriteWholeFile(work_ / "lake.map", "old map");
  const std::pair<std::string, std::string> cases[] = {
      {"no/such/folder/lake.svg", "Cannot create no/such/folder/lake.svg: "},
      {"lake.cod", "Cannot create lake.cod: it leads to the listing file"},
      {"lake.map", "Cannot create lake.map: it leads to the map file"},
  };
  for (const auto& [svg, message] : cases) {
    SCOPED_TRACE(svg);
    Outcome out = RunArguments({"--map=" + svg, "lake.scn"});
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.errors.rfind("terravex: lake.scn: " + message, 0), 0u) << out.errors;
    EXPECT_TRUE(ReadWholeFile(work_ / "lake.cod") == "old listing");
    EXPECT_TRUE(ReadWholeFile(work_ / "lake.map") == "old map");
  }
}

// A file name that is not UTF-8 (a lead byte no character starts with) still gives a map that
// xmllint reads, with U+FFFD for each byte that is no character.
TEST_F(MapEndToEndTest, ANameThatIsNotUtf8GivesAWellFormedMap) {
  AddScenery("\xF5\x80\x80x.scn", ReadWholeFile(work_ / "lake.scn"));
  Outcome out = RunArguments({"-q", "--map=m.svg", "\xF5\x80\x80x.scn"});
  ASSERT_EQ(out.status, 0) << out.errors;
  std::string svg_text = ReadWholeFile(work_ / "m.svg");
  ASSERT_TRUE(XmllintAccepts(svg_text));
  SvgDocument svg(svg_text);
  EXPECT_EQ(SvgDocument::Text(svg.One("/s:svg/s:title")),
            "Map of \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx.scn");
}

// The viewer page of a stretch longer than it shows asks for a range and writes nothing; the
// same file with a range short enough gives a page beside the usual outputs.
TEST_F(MapEndToEndTest, AViewerPageOfTooLongAStretchAsksForARange) {
  // A file one byte past the page's limit, of zeros (each a record of its own).
  {
    std::ofstream big(work_ / "big.scn", std::ios::binary);
    big.seekp(16 * 1024 * 1024);
    big.put('\0');
  }
  Outcome refused = RunArguments({"-q", "--html=big.html", "big.scn"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "terravex: big.scn: --html shows at most 16 MiB of scenery, not 16777217 bytes: "
            "choose a stretch with -s and -e\n");
  EXPECT_FALSE(fs::exists(work_ / "big.html"));
  Outcome ranged = RunArguments({"-q", "--html=big.html", "-e", "2000", "big.scn"});
  ASSERT_EQ(ranged.status, 0) << ranged.errors;
  std::string page = ReadWholeFile(work_ / "big.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  EXPECT_TRUE(fs::exists(work_ / "big.cod"));
}

// Alone, --map and --html give each FILE of a batch its map and page beside its listing, under
// --output and --parents as the listings go, each the same as a run of that FILE by itself makes,
// with one job and with two.
TEST_F(MapEndToEndTest, MapsAndPagesOfABatchStandBesideEachListing) {
  std::string lake = ReadWholeFile(work_ / "lake.scn");
  const std::string names[] = {"north/x", "south/x"};
  fs::create_directories(work_ / "north");
  fs::create_directories(work_ / "south");
  testkit::WriteWholeFile(work_ / "north/x.scn", lake);
  testkit::WriteWholeFile(work_ / "south/x.scn", lake.substr(0, 1500));
  fs::create_directories(work_ / "alone");
  for (std::string jobs : {"1", "2"}) {
    SCOPED_TRACE("-j " + jobs);
    fs::remove_all(work_ / "out");
    fs::create_directories(work_ / "out");
    Outcome out = RunArguments({"-q", "-j", jobs, "--map", "--html", "-o", "out", "--parents",
                                "north/x.scn", "south/x.scn"});
    ASSERT_EQ(out.status, 0) << out.errors;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      Outcome alone = RunArguments(
          {"-q", "-o", "alone", "--map=alone/x.svg", "--html=alone/x.html", name + ".scn"});
      ASSERT_EQ(alone.status, 0) << alone.errors;
      ASSERT_TRUE(fs::exists(work_ / "out" / (name + ".cod")));
      std::string svg = ReadWholeFile(work_ / "out" / (name + ".svg"));
      EXPECT_TRUE(svg == ReadWholeFile(work_ / "alone/x.svg"));
      EXPECT_NE(svg.find("<title>Map of " + name + ".scn</title>"), std::string::npos);
      std::string page = ReadWholeFile(work_ / "out" / (name + ".html"));
      EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
      EXPECT_NE(page.find("\"name\":\"" + name + ".scn\""), std::string::npos);
      // The same listing (its opening names the output's folder, so only its length is kept).
      auto lines_of = [](const std::string& text) {
        std::size_t at = text.find("\"lines\":");
        return at == std::string::npos ? std::string() : text.substr(at, text.find(',', at) - at);
      };
      EXPECT_NE(lines_of(page), "");
      EXPECT_EQ(lines_of(page), lines_of(ReadWholeFile(work_ / "alone/x.html")));
    }
  }
  // Beside the FILEs themselves without --output.
  Outcome beside = RunArguments({"-q", "--map", "north/x.scn"});
  ASSERT_EQ(beside.status, 0) << beside.errors;
  EXPECT_TRUE(XmllintAccepts(ReadWholeFile(work_ / "north/x.svg")));
}

TEST_F(MapEndToEndTest, TheLakeSampleIsDrawnByABrowserWithItsMarksInTheirColours) {
  TERRAVEX_REQUIRE_INSTALLED("chromium");
  Outcome out = RunArguments({"-q", "--map=lake.svg", "lake.scn"});
  ASSERT_EQ(out.status, 0) << out.errors;
  fs::path svg_path = work_ / "lake.svg";
  fs::path png_path = work_ / "lake.png";
  std::string svg_text = ReadWholeFile(svg_path);
  ASSERT_TRUE(XmllintAccepts(svg_text));
  SvgDocument svg(svg_text);
  xmlNodePtr root = svg.One("/s:svg");
  // The page fills the window's width: a window of the page's size draws it at one pixel per
  // unit of its view box.
  EXPECT_EQ(SvgDocument::Attribute(root, "width"), "100%");
  double view_x, view_y, view_width, view_height;
  ASSERT_EQ(std::sscanf(SvgDocument::Attribute(root, "viewBox").c_str(), "%lf %lf %lf %lf", &view_x,
                        &view_y, &view_width, &view_height),
            4);
  int width = static_cast<int>(view_width);
  int height = static_cast<int>(view_height);

  RenderInChromium(svg_path, png_path, width, height, root_);
  Picture picture = ReadPng(png_path);
  ASSERT_EQ(picture.width, width);
  ASSERT_EQ(picture.height, height);

  // Not blank: much of the page is drawn, in many colours.
  std::set<Rgb> colours;
  std::size_t drawn = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb pixel = picture.At(x, y);
      colours.insert(pixel);
      if (!Near(pixel, {255, 255, 255})) ++drawn;
    }
  }
  EXPECT_GT(drawn, static_cast<std::size_t>(width) * height / 2);
  EXPECT_GT(colours.size(), 50u);

  PlotPlacement plot = PlacementOf(svg);
  for (const KnownMark& known : kKnownMarks) {
    SCOPED_TRACE(known.title_start);
    xmlNodePtr mark = svg.One(std::string("//s:svg[@id='plot']//s:g[starts-with(s:title, '") +
                              known.title_start + "')]");
    xmlNodePtr shape = svg.One(std::string("s:") + known.shape, mark);
    int x = plot.PageX(SvgDocument::Number(shape, known.x));
    int y = plot.PageY(SvgDocument::Number(shape, known.y));
    Rgb pixel = picture.At(x, y);
    Rgb expected = ParseColour(known.colour);
    EXPECT_TRUE(Near(pixel, expected))
        << "at " << x << "," << y << ": " << pixel.red << " " << pixel.green << " " << pixel.blue;
  }
}

}  // namespace
}  // namespace terravex
