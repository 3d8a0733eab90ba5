// run_plan.cpp - what a run writes, checked before anything is (see
// run_plan.h).
#include "tools/glintra-render/run_plan.h"

#include <filesystem>
#include <optional>

#include "files/file_identity.h"
#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/path_claims.h"
#include "tools/glintra-render/shown_name.h"

namespace glintra::render {
namespace fs = std::filesystem;

// Works out where each input will be written and refuses outputs that would overwrite something
// the run reads or already writes. PlanRun registers all inputs and preset files in one
// PathClaims, then goes through the inputs in order, naming each output and passing it to
// ClaimOutput, and claims the report path last. The order matters: the inputs and presets must be
// known before the first output is claimed. A problem with one input lands in its item, a problem
// with the report in the plan's own error.
std::string Utf8FromPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

// When `a` has no identity the answer is false, so two paths that both lack one do not count as
// the same file, as two empty optionals would if compared directly.
bool IsSameFile(const std::string& a, const std::string& b) {
    const std::optional<FileIdentity> x = IdentityOfPath(PathFromUtf8(a));
    return x && x == IdentityOfPath(PathFromUtf8(b));
}

}  // namespace

std::string BatchOutputPath(const std::string& input, const std::string& outDir,
                            const std::string& suffix) {
    const fs::path name = PathFromUtf8(input).filename();
    // A path that ends in a separator has an empty filename(), and "." and ".." name folders. The
    // empty result is what ClaimOutput turns into the item's error.
    if (name.empty() || name == "." || name == "..") return std::string();
    fs::path file = name.stem();
    // Joined with +=, since / would start a new path component. "face.old.png" with "-dawn" splits
    // into "face.old" and ".png" and becomes "face.old-dawn.png"; a name without an extension gets
    // the suffix at its end.
    file += PathFromUtf8(suffix);
    file += name.extension();
    return Utf8FromPath(PathFromUtf8(outDir) / file);
}

namespace {

// Checks the output of `item` against the inputs and the outputs claimed so
// far, and claims it; sets item.error when it must not be written.
void ClaimOutput(PathClaims& claims, bool batch, BatchItem& item) {
    if (item.output.empty()) {
        // An empty input names no file to read either: reading it says so,
        // in the words of every other form.
        if (!item.input.empty()) item.error = ShownName(item.input) + ": names no file";
        return;
    }
    const std::string remedy =
        batch ? " (use another --out-dir or a --suffix)" : " (give another OUTPUT.png)";
    // Standard input is no file to compare, so "-" skips this test.
    if (item.input != "-" && IsSameFile(item.input, item.output)) {
        item.error = ShownName(item.input) + ": its output would replace the input itself" + remedy;
        return;
    }
    // The input goes along as the owner of the claim; a later clash over the same output gets it
    // back in `other` and can say whose file it is.
    const PathClaims::Clash clash = claims.Claim(item.output, item.input);
    switch (clash.kind) {
        case PathClaims::ClashKind::None:
            return;
        case PathClaims::ClashKind::Input:
            // The item's own input is among the registered ones too, so it can come back here and
            // gets the same words as the test above.
            item.error =
                clash.other == item.input
                    ? ShownName(item.input) + ": its output would replace the input itself" + remedy
                    : ShownName(item.input) + ": its output " + ShownName(item.output) +
                          " is the input " + ShownName(clash.other) + remedy;
            return;
        case PathClaims::ClashKind::Preset:
            item.error = ShownName(item.input) + ": its output " + ShownName(item.output) +
                         " is the preset file " + ShownName(clash.other) + remedy;
            return;
        case PathClaims::ClashKind::Output:
            item.error = ShownName(item.input) + ": its output " + ShownName(item.output) +
                         " is already " + ShownName(clash.other) +
                         "'s (rename one, or use another --out-dir or --suffix)";
            return;
    }
}

}  // namespace

RunPlan PlanRun(const RenderOptions& options) {
    RunPlan plan;
    PathClaims claims;
    for (const std::string& input : options.inputs) claims.AddInput(input);
    for (const std::string& preset : options.presetFiles) claims.AddPresetFile(preset);
    const bool batch = options.IsBatch();
    for (const std::string& input : options.inputs) {
        BatchItem item{
            input,
            batch ? BatchOutputPath(input, options.outDir, options.suffix) : options.outputPath,
            {}};
        ClaimOutput(claims, batch, item);
        // An item with an error is kept as well, so the items match options.inputs one for one and
        // in order.
        plan.items.push_back(std::move(item));
    }
    if (!options.reportPath.empty()) {
        // Claimed after the pictures, so when both want the same file it is the report that is
        // refused. Without a clash plan.error stays empty.
        const PathClaims::Clash clash = claims.Claim(options.reportPath, "--report");
        const std::string report = "--report " + ShownName(options.reportPath);
        if (clash.kind == PathClaims::ClashKind::Input) {
            plan.error = report + ": would replace the input " + ShownName(clash.other) +
                         " (give another file)";
        } else if (clash.kind == PathClaims::ClashKind::Preset) {
            plan.error = report + ": would replace the preset file " + ShownName(clash.other) +
                         " (give another file)";
        } else if (clash.kind == PathClaims::ClashKind::Output) {
            plan.error = report + ": would replace the output of " + ShownName(clash.other) +
                         " (give another file)";
        }
    }
    return plan;
}

// Leaves out plan.error, so a clash of the report shows only through PlanRun.
std::vector<BatchItem> PlanBatch(const RenderOptions& options) {
    return PlanRun(options).items;
}

}  // namespace glintra::render
