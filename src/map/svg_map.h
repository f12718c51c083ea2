// The map of a decode as one standalone SVG document: the marks of the drawing in a frame
// fitted to them, with a grid, a scale bar, a north arrow, a legend and a title.
#pragma once

#include <string>
#include <string_view>

#include "map/map_drawing.h"
#include "text/text_channel.h"

namespace terravex {

// The text of the document's <style> element, as written (a page that holds the map allows
// this style sheet by its digest).
std::string SvgMapStyleSheet();
// That of a comparison's map, with the rules of its changes' signs.
std::string SvgChangeMapStyleSheet();

// Writes the drawing's document for the scenery file `scenery_name` to the sink, in pieces.
void WriteSvgMap(const MapDrawing& drawing, std::string_view scenery_name, ByteSink& sink);

// Writes the map of a comparison (a drawing whose marks carry their change, DrawChanges): both
// files' marks, each change with its sign, and a key of the changes.
void WriteSvgChangeMap(const MapDrawing& drawing, std::string_view old_name,
                       std::string_view new_name, ByteSink& sink);

}  // namespace terravex
