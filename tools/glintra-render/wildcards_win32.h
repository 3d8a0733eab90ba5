// wildcards_win32.h - the Windows conventions of glintra-render.exe's command
// line: file arguments with wildcards, and a start by double-click.
//
// cmd and PowerShell hand "shots\*.png" to a program as it is typed; Windows
// programs expand it themselves. ExpandWildcards does so before the
// arguments are parsed: each file argument holding '*' or '?' in its last
// part becomes the names of the files it matches, sorted, with the folder
// part kept as typed; a name found in the current folder that begins with
// '-' is given as ".\-name", so that it stays a file name. Arguments that
// begin with '-' are options (or their "--name=value" form) and stay as they
// are, except after "--".
//
// Windows only: the program's wmain calls these before Run.
#pragma once

#include <string>
#include <vector>

namespace glintra::render {

// The arguments with every file pattern replaced by the files it matches
// (hidden and system files and folders left out, as "dir" leaves them out).
// False with the first pattern that matches nothing in `unmatched`.
bool ExpandWildcards(const std::vector<std::wstring>& args, std::vector<std::wstring>& expanded,
                     std::wstring& unmatched);

// True when the process is alone in its console, as when Explorer starts it
// by a double-click: the console window closes when it ends. Standard input
// must be that console too, so that waiting for Enter can end.
bool StartedInOwnConsole();

// Shows "Press Enter to close this window." and waits for Enter (or for
// standard input to end).
void WaitForEnter();

}  // namespace glintra::render
