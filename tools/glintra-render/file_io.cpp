// file_io.cpp - reading and writing whole files (see file_io.h).
#include "tools/glintra-render/file_io.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#endif

namespace glintra::render {

namespace {

// An errno of 0 gets a fixed phrase, because strerror(0) would describe a success in the middle of
// an error message.
std::string Reason(int err) {
    return err != 0 ? std::strerror(err) : "unknown error";
}

// In Windows text mode a written LF would become CR LF and a Ctrl-Z byte could end the input
// early, either of which ruins a PNG. Elsewhere the body is empty, hence maybe_unused.
void UseBinaryMode([[maybe_unused]] std::FILE* stream) {
#ifdef _WIN32
    _setmode(_fileno(stream), _O_BINARY);
#endif
}

}  // namespace

InputFile::~InputFile() {
    // owned_ is set only once a file has been opened, so standard input is left open here.
    if (owned_ && stream_ != nullptr) std::fclose(stream_);
}

bool InputFile::Open(const std::string& path, std::size_t maxBytes, std::string& error) {
    maxBytes_ = maxBytes;
    if (path == "-") {
        UseBinaryMode(stdin);
        stream_ = stdin;
        return true;
    }
    // Cleared so that a failure below does not report an errno left by some earlier call.
    errno = 0;
    std::string why;
    stream_ = OpenRegularFile(PathFromUtf8(path), "rb", maxBytes, why);
    if (stream_ == nullptr) {
        error = !why.empty() ? why : "cannot be opened (" + Reason(errno) + ")";
        return false;
    }
    owned_ = true;
    // A failed size query does not fail Open: Size() is then 0, as for standard input. The limit
    // still holds, since Read counts the bytes that really arrive.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(PathFromUtf8(path), ec);
    size_ = ec ? 0 : size;
    return true;
}

bool InputFile::Read(std::size_t count, std::vector<std::uint8_t>& out, std::string& error) {
    if (stream_ == nullptr) {
        error = "cannot be read (not open)";
        return false;
    }
    std::uint8_t buffer[1 << 16];
    while (count > 0) {
        const std::size_t n = std::fread(buffer, 1, std::min(count, sizeof buffer), stream_);
        if (n == 0) break;
        // read_ never passes maxBytes_, so the unsigned subtraction cannot wrap. With a limit of
        // 100 and 24 bytes already read, a block of 77 is refused (77 > 76) and not appended;
        // blocks appended before it stay in `out`.
        if (n > maxBytes_ - read_) {
            error = "is larger than " + SizeInWords(maxBytes_);
            return false;
        }
        out.insert(out.end(), buffer, buffer + n);
        read_ += n;
        count -= n;
    }
    // fread returns 0 both at the end of the input and on an error; only ferror tells them apart.
    if (std::ferror(stream_)) {
        error = "cannot be read (" + Reason(errno) + ")";
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                   std::string& error) {
    // Read appends, so whatever `out` held before must go first.
    out.clear();
    InputFile in;
    // One byte past the limit tells a file that is too large.
    return in.Open(path, maxBytes, error) && in.Read(maxBytes + 1, out, error);
}

bool WriteToStandardOutput(std::string_view bytes, std::string& error) {
    UseBinaryMode(stdout);
    errno = 0;
    // fwrite may only fill the stream's buffer, so a closed pipe or full disk can first show in
    // fflush; both results count.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        error = "cannot write to standard output (" + Reason(errno) + ")";
        return false;
    }
    return true;
}

}  // namespace glintra::render
