// The program's arguments on Windows: the wide command line split, wildcards expanded.
#include <windows.h>

#include "platform/windows/system.h"
// <shellapi.h> needs the types of <windows.h> before it.
#include <shellapi.h>

#include <new>

#include "platform/windows/win32.h"

namespace terravex {
namespace {

// Adds the argument, or the names its wildcards match.
void AddExpanded(std::vector<std::string>& arguments, std::wstring_view argument) {
  std::size_t name_start = argument.find_last_of(L"\\/:");
  std::size_t folder_length = name_start == std::wstring_view::npos ? 0 : name_start + 1;
  std::size_t before = arguments.size();
  if (argument.substr(folder_length).find_first_of(L"*?") != std::wstring_view::npos) {
    std::wstring pattern(argument);
    WIN32_FIND_DATAW found;
    HANDLE first = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                      FindExSearchNameMatch, nullptr, 0);
    if (first != INVALID_HANDLE_VALUE) {
      FindHandle search(first);
      std::wstring path(argument.substr(0, folder_length));
      do {
        std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        arguments.push_back(Utf8FromWide(path + found.cFileName));
      } while (::FindNextFileW(search.get(), &found));
    }
  }
  if (arguments.size() == before) arguments.push_back(Utf8FromWide(argument));
}

}  // namespace

std::vector<std::string> WindowsArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (split == nullptr) throw std::bad_alloc();  // it fails only for want of memory
  for (int i = 1; i < count; ++i) AddExpanded(arguments, split[i]);
  ::LocalFree(split);
  return arguments;
}

}  // namespace terravex
