// wildcards_win32.cpp - Win32 implementation of wildcards_win32.h: file
// patterns expanded with FindFirstFileExW, and the console check for a start
// by double-click.
#include "tools/glintra-render/wildcards_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "files/file_identity.h"

namespace glintra::render {
namespace {

// The length of a leading "\\?\" or "\\.\" (a path handed to the file
// system as it stands, or a device): its '?' is no wildcard.
std::size_t RawPrefixLength(const std::wstring& text) {
    const bool slashes = text.size() >= 4 && (text[0] == L'\\' || text[0] == L'/') &&
                         (text[1] == L'\\' || text[1] == L'/') &&
                         (text[3] == L'\\' || text[3] == L'/');
    return slashes && (text[2] == L'?' || text[2] == L'.') ? 4 : 0;
}

bool HasWildcard(const std::wstring& text) {
    return text.find_first_of(L"*?", RawPrefixLength(text)) != std::wstring::npos;
}

// The folder part of a pattern as typed, up to and with its last separator
// (or a bare drive, "C:*.png"); empty for a name in the current folder.
std::wstring FolderPart(const std::wstring& pattern) {
    const std::size_t slash = pattern.find_last_of(L"\\/");
    if (slash != std::wstring::npos) return pattern.substr(0, slash + 1);
    if (pattern.size() >= 2 && pattern[1] == L':') return pattern.substr(0, 2);
    return {};
}

// Letters compared as the file system compares names (files/file_identity.h).
bool SameLetter(wchar_t a, wchar_t b) {
    return a == b || CompareFileNames(std::wstring(1, a), std::wstring(1, b)) == 0;
}

// '*' and '?' matched as the file system does, letters compared by its case
// rules: used to drop names that matched only by their 8.3 short form
// ("*.png" also finding "face.pngx" through "FACE~1.PNG").
bool MatchesLongName(const wchar_t* name, const wchar_t* pattern) {
    const wchar_t* starName = nullptr;
    const wchar_t* starPattern = nullptr;
    while (*name != 0) {
        if (*pattern == L'*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern != 0 && (*pattern == L'?' || SameLetter(*pattern, *name))) {
            ++pattern;
            ++name;
        } else if (starPattern != nullptr) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == L'*') ++pattern;
    return *pattern == 0;
}

// Names sorted as Explorer's plain name order would list them without its
// number rules: ignoring case, then by code unit for a stable order.
bool NameBefore(const std::wstring& a, const std::wstring& b) {
    const int order = CompareFileNames(a, b);
    if (order != 0) return order < 0;
    return a < b;
}

// The files a pattern names, sorted; empty when none.
std::vector<std::wstring> FilesMatching(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    const std::wstring folder = FolderPart(pattern);
    const std::wstring namePattern = pattern.substr(folder.size());
    // A wildcard in the folder part is not expanded: it names no file.
    if (HasWildcard(folder)) return names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const DWORD attributes = data.dwFileAttributes;
        if ((attributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
            continue;
        }
        const bool longMatch = MatchesLongName(data.cFileName, namePattern.c_str());
        const bool shortMatch = data.cAlternateFileName[0] != 0 &&
                                MatchesLongName(data.cAlternateFileName, namePattern.c_str());
        // Found through the short name alone: not what the user typed. (A
        // name neither form matches here, as "README" for "*.*", is the
        // file system's own rule and stays.)
        if (!longMatch && shortMatch) continue;
        names.emplace_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end(), NameBefore);
    // A file found is a file, whatever its name: one in the current folder
    // whose name begins with '-' ("-a.png", "-") would read as an option or
    // as standard input, so it is named through the folder, ".\-a.png".
    for (std::wstring& name : names) {
        const bool dashed = folder.empty() && name[0] == L'-';
        name.insert(0, dashed ? std::wstring(L".\\") : folder);
    }
    return names;
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

bool ExpandWildcards(const std::vector<std::wstring>& args, std::vector<std::wstring>& expanded,
                     std::wstring& unmatched) {
    expanded.clear();
    bool onlyFiles = false;  // after "--" every argument is a file
    for (const std::wstring& arg : args) {
        const bool option = !onlyFiles && !arg.empty() && arg[0] == L'-';
        if (!onlyFiles && arg == L"--") onlyFiles = true;
        if (option || !HasWildcard(arg)) {
            expanded.push_back(arg);
            continue;
        }
        std::vector<std::wstring> files = FilesMatching(arg);
        if (files.empty()) {
            unmatched = arg;
            return false;
        }
        expanded.insert(expanded.end(), files.begin(), files.end());
    }
    return true;
}

bool StartedInOwnConsole() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1 && IsConsole(GetStdHandle(STD_INPUT_HANDLE));
}

void WaitForEnter() {
    std::fputs("\nPress Enter to close this window.\n", stdout);
    std::fflush(stdout);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    wchar_t buffer[64];
    DWORD read = 0;
    // One line read in cooked mode ends with Enter; a closed console ends it too.
    while (ReadConsoleW(input, buffer, 64, &read, nullptr) && read > 0) {
        if (std::wmemchr(buffer, L'\n', read) != nullptr ||
            std::wmemchr(buffer, L'\r', read) != nullptr) {
            break;
        }
    }
}

}  // namespace glintra::render
