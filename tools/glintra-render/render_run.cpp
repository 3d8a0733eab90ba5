// render_run.cpp - one run of glintra-render (see render_run.h).
#include "tools/glintra-render/render_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "settings/preset_file.h"
#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/png_codec.h"
#include "tools/glintra-render/render_options.h"
#include "tools/glintra-render/render_picture.h"

namespace glintra::render {
namespace {

int Report(const std::string& message, int code) {
    std::fprintf(stderr, "glintra-render: %s\n", message.c_str());
    return code;
}

std::string Named(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

int RunParsed(const RenderOptions& options) {
    std::string error;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(options.inputPath, kMaxInputBytes, bytes, error)) {
        return Report(Named(options.inputPath) + ": " + error, kExitBadInput);
    }
    const bool sheet = options.output == OutputKind::Sheet;
    const int maxWidth = sheet ? kMaxSide / kSheetColumns : kMaxSide;
    const int maxHeight = sheet ? kMaxSide / kSheetRows : kMaxSide;
    Image capture;
    if (!DecodePng(bytes, maxWidth, maxHeight, capture, error)) {
        if (sheet && error.rfind("image is", 0) == 0) error += " for --sheet";
        return Report(Named(options.inputPath) + ": " + error, kExitBadInput);
    }
    bytes.clear();

    Image picture;
    RenderPicture(capture, options.settings, options.output, picture);
    const std::vector<std::uint8_t> png = EncodePng(picture);
    if (png.empty()) return Report("the picture could not be encoded as PNG", kExitBadInput);

    if (!WriteWholeFile(options.outputPath, png, error)) {
        const std::string name = options.outputPath == "-" ? "output" : options.outputPath;
        return Report(name + ": " + error, kExitBadInput);
    }
    return kExitOk;
}

// Prints help or version text; a failed write (a full disk, a closed pipe)
// is an error like any other.
int PrintText(const std::string& text) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        const int err = errno;
        return Report(std::string("cannot write to standard output (") +
                          (err != 0 ? std::strerror(err) : "unknown error") + ")",
                      kExitBadInput);
    }
    return kExitOk;
}

int RunGuarded(const std::vector<std::string>& args) {
    RenderOptions options;
    std::string error;
    if (!ParseRenderOptions(args, ReadPresetSlot, options, error)) {
        return Report(error, kExitBadInput);
    }
    if (options.showHelp) return PrintText(UsageText());
    if (options.showVersion) return PrintText(std::string("glintra-render ") + kVersion + "\n");
    return RunParsed(options);
}

}  // namespace

int Run(const std::vector<std::string>& args) {
    // Every failure ends here as one line and exit 2, also one that the
    // parsing or the rendering did not foresee.
    try {
        return RunGuarded(args);
    } catch (const std::bad_alloc&) {
        return Report("out of memory", kExitBadInput);
    } catch (const std::exception& e) {
        return Report(std::string("failed: ") + e.what(), kExitBadInput);
    } catch (...) {
        return Report("failed", kExitBadInput);
    }
}

}  // namespace glintra::render
