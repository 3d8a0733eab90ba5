// run_outputs.h - every file one run writes, put in place together.
//
// A run names its outputs (the picture, the report, the heat map, ...) and
// opens them all before its work, so that a name that cannot be written
// (a missing folder, a folder, a FIFO nobody reads) ends the run before
// anything is done. At the end each output is written whole to its
// temporary file, and only when every one of them is do they take the
// places of the old files. On any failure no old file changes, and the run
// has one error to tell. Standard output, a device and a FIFO cannot take
// bytes back: they get theirs after every temporary file is whole on disk.
//
//   RunOutputs outputs;
//   const int picture = outputs.Add("", options.outputPath);   // bytes put later
//   outputs.Add("--report", options.reportPath,
//               [&](std::string& why) { return ReportBytes(...); });
//   if (!outputs.Open(error)) ... one error, nothing written
//   ... outputs.Put(picture, EncodePng(...), error) ...
//   if (!outputs.Commit(error)) ... one error, every old file as it was
//
// An output's bytes come from Put during the run (written to the temporary
// file at once, so the caller's memory is freed) or from its maker, which
// Commit calls, one output after the other.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/file_access.h"

namespace glintra::render {

class RunOutputs {
  public:
    // Makes an output's bytes at the end of the run; an empty result with a
    // reason in `why` means it could not be made.
    using Maker = std::function<std::vector<std::uint8_t>(std::string& why)>;

    RunOutputs();
    ~RunOutputs();  // drops what was not committed
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // Names an output: `option` is the option that names it ("--report"),
    // empty for the picture's OUTPUT; `path` is UTF-8, "-" standard output.
    // An empty path is no output (nothing is added, -1 is returned).
    // Returns the output's number, for Put.
    int Add(const std::string& option, const std::string& path, Maker make = nullptr);

    // The options and paths added, in order.
    struct Named {
        std::string option;
        std::string path;
    };
    std::vector<Named> Outputs() const;

    // Starts every output: a temporary file beside each file, a device or
    // FIFO opened. False with the one-line message of the first that cannot
    // be written; nothing is left then.
    bool Open(std::string& error);

    // Gives output `n` its bytes before Commit.
    bool Put(int n, std::vector<std::uint8_t> bytes, std::string& error);

    // Makes the bytes of every output not Put yet, writes them, and puts
    // every output in place once all are whole. False with the one-line
    // message of the first failure; no old file has changed then (unless a
    // folder was changed under the run between two renames).
    bool Commit(std::string& error);

    // Drops every output: the old files stay as they were. Also done when
    // the object ends without a Commit.
    void Abort();

  private:
    struct Output;
    bool Fail(const Output& output, const std::string& reason, std::string& error);

    std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace glintra::render
