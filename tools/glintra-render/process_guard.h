// process_guard.h - what glintra-render sets up before anything else: safe
// standard descriptors and a clean end on a stopping signal.
//
//   int main(...) { if (!GuardProcess()) return kExitBadInput; ... }
//
//  - Each of descriptors 0, 1 and 2 that is closed is opened on the null
//    device, so that no file the run opens later takes its number: with
//    standard error closed, a temporary output file would otherwise be
//    descriptor 2 and receive other workers' error lines. Standard output
//    is opened for reading only, so that whatever is written to it fails
//    as it would on the closed descriptor.
//  - SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl+C, Ctrl+Break and closing
//    the console) remove the temporary files of the writes under way and end
//    the process with 128 + the signal's number (130 on Windows). Outputs
//    already replaced are whole, the others keep their old content. A signal
//    that was ignored when the program started (nohup) stays ignored.
#pragma once

namespace glintra::render {

// False, after one line on standard error, when the standard descriptors
// could not be opened on the null device.
bool GuardProcess();

}  // namespace glintra::render
