// pref_storage_win32.h - the Windows storage of the preference file.
//
// Win32PrefStorage() opens the file for update with a share mode that lets other programs
// only read it, falls back to reading only, saves through a temporary file moved over the
// old one with MoveFileExW, takes paths as UTF-8 and reads ANSI text in the system's code
// page. Like the portable storage it follows symbolic links (the linked file is replaced,
// the link stays), reads but never replaces a file it may not write (here: one with the
// read-only attribute), and refuses device names (NUL, COM1.ini) and names ending in a dot
// or a space. Pass it to ReadPresetFile / WritePresetFile (settings/preset_file.h).
#pragma once

#include "settings/pref_storage.h"

namespace glintra {

PrefStorage& Win32PrefStorage();

}  // namespace glintra
