// path_claims.cpp - the files a run reads and writes (see path_claims.h).
#include "tools/glintra-render/path_claims.h"

#include <system_error>

#include "files/file_access.h"

namespace glintra::render {
namespace fs = std::filesystem;

namespace {

// The file a path names once the links on its last part are followed (a
// dangling link names the file it would make); a loop stops after a bound.
fs::path FollowLastLinks(fs::path path) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        // symlink_status looks at the link itself, so a dangling link is still followed to the
        // name it points to. On an error the status is no link and the loop ends with the path
        // reached so far.
        if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) break;
        // A relative target counts from the folder of the link, not from the working directory:
        // /a/link pointing to b.png gives /a/b.png.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

template <typename Map, typename Key>
const typename Map::mapped_type* Find(const Map& map, const Key& key) {
    const auto at = map.find(key);
    return at == map.end() ? nullptr : &at->second;
}

}  // namespace

fs::path PathClaims::NameKey(const std::string& path) {
    const fs::path followed = FollowLastLinks(PathFromUtf8(path));
    std::error_code ec;
    fs::path absolute = fs::absolute(followed, ec);
    if (ec) absolute = followed;
    // Only the folder is resolved on disk, since the file itself may not exist yet;
    // weakly_canonical also accepts folders that are missing. Where a step fails, the unresolved
    // path serves as the key.
    fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    if (ec) folder = absolute.parent_path();
    return (folder / absolute.filename()).lexically_normal();
}

void PathClaims::Add(const std::string& path, ClashKind kind) {
    const std::optional<FileIdentity> identity =
        path == "-" ? IdentityOfStandardInput() : IdentityOfPath(PathFromUtf8(path));
    // emplace keeps an entry that is already there, so a file added twice is reported with the
    // kind and name of its first registration.
    if (identity) inputFiles_.emplace(*identity, Clash{kind, path});
    if (path != "-" && !path.empty()) inputNames_.emplace(NameKey(path), Clash{kind, path});
}

// Inputs are checked before claims, and in both the name before the identity; without an identity
// the name alone decides. If x claimed a.png and y then asks for b.png, a hard link to it, the
// names differ but the identity finds x. Both maps are filled only after all lookups have failed,
// so a refused claim leaves no trace.
PathClaims::Clash PathClaims::Claim(const std::string& path, const std::string& claimant) {
    if (path == "-" || path.empty()) return {};
    const fs::path key = NameKey(path);
    const std::optional<FileIdentity> identity = IdentityOfPath(PathFromUtf8(path));
    const Clash* input = Find(inputNames_, key);
    if (input == nullptr && identity) input = Find(inputFiles_, *identity);
    if (input != nullptr) return *input;
    const std::string* holder = Find(claimedNames_, key);
    if (holder == nullptr && identity) holder = Find(claimedFiles_, *identity);
    if (holder != nullptr) return {ClashKind::Output, *holder};
    claimedNames_.emplace(key, claimant);
    if (identity) claimedFiles_.emplace(*identity, claimant);
    return {};
}

}  // namespace glintra::render
