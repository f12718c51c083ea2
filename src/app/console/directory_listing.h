// The directory listing shown before the file name is asked: the current folder's path, the
// scenery files of one type, and the free bytes of the drive.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "text/shown_bytes.h"
#include "text/text_channel.h"

namespace terravex {

// Lists the current folder's entries ending in `extension` (".scn") in any case, in the file
// system's order; with none, writes the path line and throws RunFailure "File not found".
void ListDirectory(TextChannel& console, FileSystem& file_system, std::string_view extension,
                   ShownBytes name_bytes);

}  // namespace terravex
