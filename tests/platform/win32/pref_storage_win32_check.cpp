// pref_storage_win32_check.cpp - checks of the Win32 preference storage, run under Windows or
// Wine by run.sh in an empty scratch folder. Prints one line per check and exits non-zero
// when any fails.
#include <windows.h>

#include <cstdio>
#include <string>

#include "files/file_access.h"
#include "platform/win32/pref_storage_win32.h"
#include "settings/pref_file.h"
#include "settings/preset_file.h"

using namespace glintra;

namespace {

int failures = 0;

void Check(const char* what, bool ok) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

std::string ReadBytes(const wchar_t* path) {
    std::string out;
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<cannot open>";
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(h);
    return out;
}

void WriteBytes(const wchar_t* path, const std::string& bytes) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

bool NoTempFilesLeft() {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(L"*.tmp*", &found);
    if (h == INVALID_HANDLE_VALUE) return true;
    FindClose(h);
    return false;
}

PresetTable SampleTable() {
    PresetTable t;
    t.SetStartValues();
    t.Slot(2) = LightSettings{{3, 1, 0, 200, 105, 85, 1, 4}};
    return t;
}

}  // namespace

int main() {
    PrefStorage& storage = Win32PrefStorage();
    const std::string bom = "\xEF\xBB\xBF\r\n";

    // A first save creates the file; reading it back gives the same slots.
    DeleteFileW(L"Glintra.ini");
    Check("save creates the file", WritePresetFile(SampleTable(), storage, kPresetFileName));
    const std::string first = ReadBytes(L"Glintra.ini");
    Check("file starts with mark and group",
          first.rfind(bom + "[Light]\r\nDefault = 0,0,0,128,0,0,0,0\r\n", 0) == 0);
    Check("preset line written",
          first.find("\r\nPreset2 = 3,1,0,200,105,85,1,4\r\n") != std::string::npos);
    PresetTable back;
    ReadPresetFile(back, storage, kPresetFileName);
    Check("read back equals", back == SampleTable());
    Check("second save", WritePresetFile(back, storage, kPresetFileName));
    Check("second save keeps the bytes", ReadBytes(L"Glintra.ini") == first);
    Check("no temporary file left", NoTempFilesLeft());

    // While held for update, others may read but not write.
    {
        PrefFile file(storage);
        Check("open for update", file.Open(kPresetFileName) && !file.IsReadOnly());
        HANDLE w = CreateFileW(L"Glintra.ini", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        Check("another writer is refused", w == INVALID_HANDLE_VALUE);
        if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
        HANDLE r = CreateFileW(L"Glintra.ini", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        Check("another reader is let in", r != INVALID_HANDLE_VALUE);
        if (r != INVALID_HANDLE_VALUE) CloseHandle(r);
    }

    // A file another program holds open for writing is read, and left alone at exit.
    {
        HANDLE other =
            CreateFileW(L"Glintra.ini", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        PresetTable t;
        ReadPresetFile(t, storage, kPresetFileName);
        Check("read while another program writes", t == SampleTable());
        t.Slot(0).SetBlur(170);
        Check("save refused while another program writes",
              !WritePresetFile(t, storage, kPresetFileName));
        CloseHandle(other);
        Check("file unchanged", ReadBytes(L"Glintra.ini") == first);
    }

    // A reader that holds the file without letting it be replaced: the save fails, the
    // old content and no temporary file stay.
    {
        PrefFile file(storage);
        Check("open for update again", file.Open(kPresetFileName) && !file.IsReadOnly());
        HANDLE reader =
            CreateFileW(L"Glintra.ini", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        file.SelectGroup("Light");
        file.WriteText("Default", "1,1,1,1,1,1,1,1");
        const DWORD start = GetTickCount();
        Check("save fails while held", !file.Close());
        std::printf("     (gave up after %lu ms)\n", GetTickCount() - start);
        if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
        Check("held file unchanged", ReadBytes(L"Glintra.ini") == first);
        Check("no temporary file left after a failed save", NoTempFilesLeft());
    }

    // A file with the read-only attribute is read and never replaced (also under Wine as
    // root, where the attribute alone would not stop a write); the attribute stays.
    {
        SetFileAttributesW(L"Glintra.ini", FILE_ATTRIBUTE_READONLY);
        PresetTable t;
        ReadPresetFile(t, storage, kPresetFileName);
        Check("read-only file is read", t == SampleTable());
        t.Slot(0).SetBlur(85);
        Check("read-only file is not saved", !WritePresetFile(t, storage, kPresetFileName));
        Check("read-only file unchanged", ReadBytes(L"Glintra.ini") == first);
        Check("read-only attribute kept",
              (GetFileAttributesW(L"Glintra.ini") & FILE_ATTRIBUTE_READONLY) != 0);
        PrefFile file(storage);
        Check("read-only file opens for reading only",
              file.Open(kPresetFileName) && file.IsReadOnly());
        file.Close();
        FileReplacement out;
        std::string error;
        Check("glintra-render's replacement refuses it too",
              !out.Begin(PathFromUtf8("Glintra.ini"), error) &&
                  error == "cannot be written (Permission denied)");
        std::printf("     (%s)\n", error.c_str());
        SetFileAttributesW(L"Glintra.ini", FILE_ATTRIBUTE_NORMAL);
        Check("no temporary file left after a read-only file", NoTempFilesLeft());
    }

    // Names that Windows turns into devices or shortens are neither read nor written.
    {
        const char* const device = "is a reserved device name on Windows";
        const char* const dropped = "ends in a dot or a space, which Windows drops";
        const struct {
            const char* name;
            const char* why;
        } names[] = {{"NUL", device},  {"con.ini", device},       {"COM1.ini", device},
                     {"lpt9", device}, {"Glintra.ini.", dropped}, {"Glintra.ini ", dropped}};
        for (const auto& n : names) {
            PresetTable t = SampleTable();
            t.Slot(0).SetBlur(17);
            const std::string what = std::string("\"") + n.name + "\" refused";
            Check((what + " for saving").c_str(), !WritePresetFile(t, storage, n.name));
            PrefFile file(storage);
            Check((what + " for reading, with its reason").c_str(),
                  !file.Open(n.name) && file.OpenError() == n.why);
            FileReplacement out;
            std::string error;
            Check((what + " by glintra-render's replacement").c_str(),
                  !out.Begin(PathFromUtf8(n.name), error) && error == n.why);
        }
        Check("Glintra.ini unchanged by the shortened names", ReadBytes(L"Glintra.ini") == first);
    }

    // A symbolic link and two hard links, made by run.sh: the link is followed (run.sh
    // checks that it stays a link); a save gives its name a new file, so the other hard
    // link keeps the old content.
    {
        const auto saved = [](const wchar_t* path) {
            return ReadBytes(path).find("\r\nPreset2 = 3,1,0,200,105,85,1,4\r\n") !=
                   std::string::npos;
        };
        Check("save through a symbolic link",
              WritePresetFile(SampleTable(), storage, "Linked.ini"));
        Check("linked file saved", saved(L"Linked-target.ini"));
        Check("save over one of two hard links",
              WritePresetFile(SampleTable(), storage, "Hard-a.ini"));
        Check("saved hard link has the new content", saved(L"Hard-a.ini"));
        Check("other hard link keeps the old content", ReadBytes(L"Hard-b.ini") == "old\r\n");
    }

    // ANSI text without the mark is converted with the system's code page.
    {
        WriteBytes(L"Glintra.ini", "; caf\xE9\r\n[Light]\r\nDefault=1\r\n");
        PresetTable t;
        ReadPresetFile(t, storage, kPresetFileName);
        Check("ANSI file is read", t.Slot(0)[0] == 1);
        Check("ANSI file saved", WritePresetFile(t, storage, kPresetFileName));
        wchar_t wide[8] = {};
        const char e_acute = '\xE9';
        MultiByteToWideChar(CP_ACP, 0, &e_acute, 1, wide, 8);
        char utf8[8] = {};
        WideCharToMultiByte(CP_UTF8, 0, wide, 1, utf8, 8, nullptr, nullptr);
        const std::string out = ReadBytes(L"Glintra.ini");
        std::printf("     (ANSI code page %u)\n", GetACP());
        Check("ANSI comment kept in UTF-8",
              out.rfind(bom + "; caf" + utf8 + "\r\n[Light]", 0) == 0);
    }

    // A UTF-8 path with non-ASCII letters.
    {
        const std::string name = "Glintra-\xC3\xBC.ini";
        Check("non-ASCII name saved", WritePresetFile(SampleTable(), storage, name));
        Check("non-ASCII name on disk", ReadBytes(L"Glintra-\u00FC.ini") == first);
        LightSettings slot;
        std::string error;
        Check("ReadPresetSlot on it",
              ReadPresetSlot(storage, name, 2, slot, error) && slot == SampleTable().Slot(2));
    }
    // A file over the size limit and a folder in its place are neither read nor replaced.
    {
        const std::string big = "[Light]\r\nDefault = 1\r\n" + std::string(kMaxPrefFileBytes, 'x');
        WriteBytes(L"Big.ini", big);
        PresetTable t;
        t.SetStartValues();
        ReadPresetFile(t, storage, "Big.ini");
        Check("file over the limit is not read", t.Slot(0)[0] == 0);
        Check("file over the limit is not saved", !WritePresetFile(t, storage, "Big.ini"));
        Check("file over the limit unchanged", ReadBytes(L"Big.ini") == big);
        DeleteFileW(L"Big.ini");
        CreateDirectoryW(L"Folder.ini", nullptr);
        Check("folder is not saved", !WritePresetFile(t, storage, "Folder.ini"));
        Check("folder stays a folder",
              (GetFileAttributesW(L"Folder.ini") & FILE_ATTRIBUTE_DIRECTORY) != 0);
        RemoveDirectoryW(L"Folder.ini");
    }

    // A name of 240 letters leaves room for the temporary file.
    {
        const std::string name = std::string(236, 'n') + ".ini";
        Check("long name saved", WritePresetFile(SampleTable(), storage, name));
        Check("long name saved again", WritePresetFile(SampleTable(), storage, name));
        DeleteFileW(std::wstring(name.begin(), name.end()).c_str());
    }
    Check("no temporary file left at the end", NoTempFilesLeft());

    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
