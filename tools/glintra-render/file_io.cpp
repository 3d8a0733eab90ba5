// file_io.cpp - reading and writing whole files (see file_io.h).
#include "tools/glintra-render/file_io.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#endif

namespace glintra::render {

namespace {

std::string Reason(int err) {
    return err != 0 ? std::strerror(err) : "unknown error";
}

void UseBinaryMode([[maybe_unused]] std::FILE* stream) {
#ifdef _WIN32
    _setmode(_fileno(stream), _O_BINARY);
#endif
}

bool ReadStream(std::FILE* stream, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                std::string& error) {
    out.clear();
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream);
        if (n == 0) break;
        if (n > maxBytes - out.size()) {
            error = "is larger than " + SizeInWords(maxBytes);
            return false;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    if (std::ferror(stream)) {
        error = "cannot be read (" + Reason(errno) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                   std::string& error) {
    if (path == "-") {
        UseBinaryMode(stdin);
        return ReadStream(stdin, maxBytes, out, error);
    }
    errno = 0;
    std::string why;
    std::FILE* stream = OpenRegularFile(PathFromUtf8(path), "rb", maxBytes, why);
    if (stream == nullptr) {
        error = !why.empty() ? why : "cannot be opened (" + Reason(errno) + ")";
        return false;
    }
    const bool ok = ReadStream(stream, maxBytes, out, error);
    std::fclose(stream);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (path == "-") {
        UseBinaryMode(stdout);
        errno = 0;
        if (std::fwrite(view.data(), 1, view.size(), stdout) != view.size() ||
            std::fflush(stdout) != 0) {
            error = "cannot write to standard output (" + Reason(errno) + ")";
            return false;
        }
        return true;
    }
    FileReplacement output;
    if (!output.Begin(PathFromUtf8(path), error)) return false;
    output.Write(view);  // a failed write is reported by the commit
    return output.Commit(error);
}

}  // namespace glintra::render
