// render_run.cpp - one run of glintra-render (see render_run.h).
#include "tools/glintra-render/render_run.h"

#include <cstdio>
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
    if (png.empty()) return Report("the picture could not be encoded as PNG", kExitFailed);

    if (!WriteWholeFile(options.outputPath, png, error)) {
        const std::string name = options.outputPath == "-" ? "output" : options.outputPath;
        return Report(name + ": " + error, kExitBadInput);
    }
    return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& args) {
    RenderOptions options;
    std::string error;
    if (!ParseRenderOptions(args, ReadPresetSlot, options, error)) {
        return Report(error, kExitBadInput);
    }
    if (options.showHelp) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitOk;
    }
    if (options.showVersion) {
        std::printf("glintra-render %s\n", kVersion);
        return kExitOk;
    }
    try {
        return RunParsed(options);
    } catch (const std::bad_alloc&) {
        return Report("out of memory", kExitFailed);
    }
}

}  // namespace glintra::render
