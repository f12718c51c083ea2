// The directory listing shown before the file name is asked: the current folder's path, the
// scenery files of one type, and the free bytes of the drive.
#pragma once

#include <string_view>

#include "text/shown_bytes.h"
#include "platform/platform.h"
#include "text/text_channel.h"

namespace terravex {

// Lists the entries of the current folder whose names end in `extension` (such as ".scn"),
// matched without regard to letter case, in the order the file system gives them. When none
// matches, the path line is written and RunFailure "File not found" is thrown.
void ListDirectory(TextChannel& console, FileSystem& file_system, std::string_view extension,
                   ShownBytes name_bytes);

}  // namespace terravex
