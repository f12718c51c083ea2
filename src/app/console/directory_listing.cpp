/*
 * Prints the current folder's path, the matching entries in rows of fixed-width cells, and then
 * the free bytes. The extension filter tests the stored name, while the cell is built from its
 * display text. The console's column decides when a row ends.
 */
#include "app/console/directory_listing.h"

#include <string>

#include "platform/run_failure.h"
#include "text/ascii.h"

namespace terravex {
namespace {

constexpr std::size_t kNameColumns = 8;       // the name part, left-aligned
constexpr std::size_t kExtensionColumns = 4;  // the extension with its dot, left-aligned
constexpr int kEntryColumns = 18;             // name, extension and the folder mark
constexpr std::string_view kFolderMark = "<DIR> ";
constexpr std::string_view kFileMark = "      ";

// A name longer than its column is written whole, and the entry grows by the excess.
void AppendPadded(std::string& entry, std::string_view part, std::size_t columns) {
  entry += part;
  if (part.size() < columns) entry.append(columns - part.size(), ' ');
}

std::string EntryText(const DirectoryEntry& entry, ShownBytes name_bytes) {
  std::string shown_name = TextForDisplay(entry.name, name_bytes);
  std::string_view name = shown_name;
  // The last dot splits the name, so "A.B.SCN" gives "A.B" and ".SCN". A dot has to be there,
  // since substr at npos throws; filtering on an extension such as ".scn" lets only such names
  // through.
  std::size_t dot = name.rfind('.');
  std::string text;
  AppendPadded(text, name.substr(0, dot), kNameColumns);
  AppendPadded(text, name.substr(dot), kExtensionColumns);
  text += entry.is_directory ? kFolderMark : kFileMark;
  return text;
}

}  // namespace

void ListDirectory(TextChannel& console, FileSystem& file_system, std::string_view extension,
                   ShownBytes name_bytes) {
  console.WriteText(TextForDisplay(file_system.CurrentDirectory(), name_bytes));
  console.EndLine();
  bool any = false;
  for (const DirectoryEntry& entry : file_system.ListCurrentDirectory()) {
    if (!EndsWithIgnoringCase(entry.name, extension)) continue;
    any = true;
    console.WriteUnbroken(EntryText(entry, name_bytes));
    // Ends the row when one more entry would fill or pass the width: at width 80, four 18-column
    // entries reach column 72, and 72 + 18 >= 80.
    if (console.column() + kEntryColumns >= console.width()) console.EndLine();
  }
  if (!any) throw RunFailure("File not found");
  console.EndLine();
  console.WriteNumber(Number::whole(static_cast<std::int64_t>(file_system.FreeBytes())));
  console.WriteText("Bytes free");
  console.EndLine();
}

}  // namespace terravex
