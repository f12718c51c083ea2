// The map of a decode as one standalone SVG document: the marks of the drawing in a frame
// fitted to them, with a grid, a scale bar, a north arrow, a legend and a title.
#pragma once

#include <string>
#include <string_view>

#include "app/map_drawing.h"

namespace terravex {

// The document for the drawing of a decode of the scenery file `scenery_name`.
std::string SvgMapText(const MapDrawing& drawing, std::string_view scenery_name);

}  // namespace terravex
