// The comparison as a page to look at: the two files' records side by side in the report's hunks
// (so that its size follows the changes, not the files), each change marked by colour and sign and
// linked to its marks on the comparison's map, built in, with steps from change to change. As in
// the viewer, all from the files comes only as JSON data put in as text, under a
// Content-Security-Policy that allows no fetch and no other script or style (doc/diff.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "map/map_drawing.h"
#include "output/diff_report.h"
#include "output/scenery_diff.h"
#include "text/byte_sink.h"

namespace terravex {

// The lines of records at which a page stops taking rows (a changed pair keeps its note); the
// changes past them are left to the report.
inline constexpr std::int64_t kDiffPageMostLines = 500000;

// Writes the page of the entries' hunks with `context` equal records around each change, the
// drawing (of both files, each mark with its change) as its map, up to `most_lines` lines of
// records. The records shown must have been described on both sides (RecordsShown with
// on_both_sides).
void WriteDiffPage(const DiffFiles& files, const std::vector<DiffEntry>& entries,
                   std::size_t context, const MapDrawing& drawing, ByteSink& out,
                   std::int64_t most_lines = kDiffPageMostLines);

// The page's script and style sheet, as built into the program.
std::string_view DiffPageScript();
std::string_view DiffPageStyle();

}  // namespace terravex
