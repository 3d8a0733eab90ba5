// run_outputs.cpp - the outputs of one run, put in place together (see
// run_outputs.h).
#include "tools/glintra-render/run_outputs.h"

#include <string_view>

#include "tools/glintra-render/file_io.h"
#include "tools/glintra-render/shown_name.h"

namespace glintra::render {
namespace {

std::string_view View(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

struct RunOutputs::Output {
    std::string option;  // empty for the picture's OUTPUT
    std::string path;    // "-" for standard output
    Maker make;
    FileReplacement file;  // not used for standard output
    bool opened = false;
    bool put = false;
    // The bytes of an output that cannot be undone, kept for the end.
    std::vector<std::uint8_t> held;

    bool ToStandardOutput() const { return path == "-"; }
    // Whether its bytes go into a temporary file that replaces the target
    // only at the end (a file), or straight to where they are read.
    bool Undoable() const { return !ToStandardOutput() && !file.WritesInPlace(); }
    // "--report r.json", "out.png", "--heatmap output".
    std::string Label() const {
        return option.empty() ? OutputNamed(path) : option + " " + OutputNamed(path);
    }
};

RunOutputs::RunOutputs() = default;
RunOutputs::~RunOutputs() = default;

int RunOutputs::Add(const std::string& option, const std::string& path, Maker make) {
    if (path.empty()) return -1;
    auto output = std::make_unique<Output>();
    output->option = option;
    output->path = path;
    output->make = std::move(make);
    outputs_.push_back(std::move(output));
    return int(outputs_.size()) - 1;
}

std::vector<RunOutputs::Named> RunOutputs::Outputs() const {
    std::vector<Named> named;
    for (const auto& output : outputs_) named.push_back({output->option, output->path});
    return named;
}

bool RunOutputs::Fail(const Output& output, const std::string& reason, std::string& error) {
    error = output.Label() + ": " + reason;
    Abort();
    return false;
}

bool RunOutputs::Open(std::string& error) {
    const Output* standardOutput = nullptr;
    for (const auto& output : outputs_) {
        std::string reason;
        if (output->ToStandardOutput()) {
            // Two outputs on standard output would run into one another.
            if (standardOutput != nullptr) {
                const std::string first =
                    standardOutput->option.empty() ? "the picture" : standardOutput->option;
                error = output->option + " -: standard output already takes " + first;
                Abort();
                return false;
            }
            standardOutput = output.get();
        } else if (!output->file.Begin(PathFromUtf8(output->path), reason)) {
            return Fail(*output, reason, error);
        }
        output->opened = true;
    }
    return true;
}

bool RunOutputs::Put(int n, std::vector<std::uint8_t> bytes, std::string& error) {
    Output& output = *outputs_.at(std::size_t(n));
    if (!output.opened) return Fail(output, "cannot be written (not opened)", error);
    output.put = true;
    if (!output.Undoable()) {
        output.held = std::move(bytes);
        return true;
    }
    std::string reason;
    output.file.Write(View(bytes));  // a failed write is reported by the flush
    return output.file.Flush(reason) || Fail(output, reason, error);
}

bool RunOutputs::Commit(std::string& error) {
    // Every file whole on disk in its temporary file first.
    for (std::size_t n = 0; n < outputs_.size(); ++n) {
        Output& output = *outputs_[n];
        if (!output.opened) return Fail(output, "cannot be written (not opened)", error);
        if (output.put) continue;
        std::string why;
        std::vector<std::uint8_t> bytes =
            output.make ? output.make(why) : std::vector<std::uint8_t>();
        if (!why.empty()) return Fail(output, why, error);
        if (!Put(int(n), std::move(bytes), error)) return false;
    }
    // Then what cannot be undone: once one of these has its bytes, the
    // files must follow.
    for (const auto& output : outputs_) {
        if (output->Undoable()) continue;
        std::string reason;
        bool written = false;
        if (output->ToStandardOutput()) {
            written = WriteToStandardOutput(View(output->held), reason);
        } else {
            output->file.Write(View(output->held));
            written = output->file.Flush(reason) && output->file.Replace(reason);
        }
        output->held = {};
        if (!written) return Fail(*output, reason, error);
    }
    // Then every file in its place, each in one step. Only a folder changed
    // under the run can make a rename fail; the files before it stay put.
    for (const auto& output : outputs_) {
        std::string reason;
        if (output->Undoable() && !output->file.Replace(reason))
            return Fail(*output, reason, error);
        output->opened = false;
    }
    return true;
}

void RunOutputs::Abort() {
    for (const auto& output : outputs_) {
        output->file.Abort();
        output->opened = false;
        output->held = {};
    }
}

}  // namespace glintra::render
