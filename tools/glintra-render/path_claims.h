// path_claims.h - every file a run reads and writes, known before anything
// is written.
//
// The inputs are added first (the preset files read are inputs too); then
// every output (and the report) claims the file it would write. A claim
// fails when that file is one of the inputs or has been claimed already:
// by identity (the same file through another name, a link or a hard link)
// or by name (as the file system compares names; on Windows ignoring case,
// so É.png and é.png are one file). Both are looked up in ordered sets, so
// thousands of inputs cost little.
//
//   PathClaims claims;
//   for (const std::string& input : inputs) claims.AddInput(input);
//   const PathClaims::Clash clash = claims.Claim(output, input);
//   if (clash.kind != PathClaims::ClashKind::None) ... refuse, naming clash.other
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "files/file_identity.h"

namespace glintra::render {

class PathClaims {
  public:
    enum class ClashKind {
        None,
        Input,   // the file is an input of the run (clash.other names it)
        Preset,  // the file is a preset file the run read (clash.other names it)
        Output,  // the file is already claimed (clash.other is its claimant)
    };
    struct Clash {
        ClashKind kind = ClashKind::None;
        std::string other;
    };

    // Registers an input ("-" is standard input, known by identity only).
    void AddInput(const std::string& path) { Add(path, ClashKind::Input); }

    // Registers a preset file that --preset read.
    void AddPresetFile(const std::string& path) { Add(path, ClashKind::Preset); }

    // Claims `path` (UTF-8) for writing on behalf of `claimant`; "-"
    // (standard output) is never claimed. The first clash found is returned
    // and nothing is claimed then.
    Clash Claim(const std::string& path, const std::string& claimant);

    // The key by which a name is compared: absolute, the folders resolved,
    // the links on its last part followed.
    static std::filesystem::path NameKey(const std::string& path);

  private:
    void Add(const std::string& path, ClashKind kind);

    struct NameLess {
        bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const {
            return CompareFileNames(a, b) < 0;
        }
    };
    // The inputs, with what kind of input each is.
    std::map<std::filesystem::path, Clash, NameLess> inputNames_;
    std::map<FileIdentity, Clash> inputFiles_;
    std::map<std::filesystem::path, std::string, NameLess> claimedNames_;
    std::map<FileIdentity, std::string> claimedFiles_;
};

}  // namespace glintra::render
