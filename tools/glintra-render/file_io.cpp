// file_io.cpp - reading and writing whole files (see file_io.h).
#include "tools/glintra-render/file_io.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace glintra::render {
namespace fs = std::filesystem;

namespace {

std::string Reason(int err) {
    return err != 0 ? std::strerror(err) : "unknown error";
}

void UseBinaryMode([[maybe_unused]] std::FILE* stream) {
#ifdef _WIN32
    _setmode(_fileno(stream), _O_BINARY);
#endif
}

std::FILE* OpenForReading(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// Creates a file that must not exist yet.
std::FILE* CreateNewFile(const fs::path& path) {
#ifdef _WIN32
    const int fd =
        _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) _close(fd);
#else
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
#endif
    return file;
}

std::string RandomSuffix() {
    static const char kDigits[] = "0123456789abcdef";
    std::random_device device;
    std::mt19937_64 generator((std::uint64_t(device()) << 32) ^ device());
    std::string suffix;
    for (int i = 0; i < 12; ++i) suffix += kDigits[generator() % 16];
    return suffix;
}

bool ReadStream(std::FILE* stream, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                std::string& error) {
    out.clear();
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream);
        if (n == 0) break;
        if (out.size() + n > maxBytes) {
            error = "file is larger than " + std::to_string(maxBytes >> 20) + " MB";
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

bool WriteStream(std::FILE* stream, const std::vector<std::uint8_t>& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           std::fflush(stream) == 0;
}

}  // namespace

fs::path PathFromUtf8(const std::string& path) {
    return fs::path(std::u8string(path.begin(), path.end()));
}

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                   std::string& error) {
    if (path == "-") {
        UseBinaryMode(stdin);
        return ReadStream(stdin, maxBytes, out, error);
    }
    const fs::path file = PathFromUtf8(path);
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        error = "no such file";
        return false;
    }
    if (status.type() == fs::file_type::directory) {
        error = "is a folder, not a file";
        return false;
    }
    errno = 0;
    std::FILE* stream = OpenForReading(file);
    if (stream == nullptr) {
        error = "cannot be opened (" + Reason(errno) + ")";
        return false;
    }
    const bool ok = ReadStream(stream, maxBytes, out, error);
    std::fclose(stream);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error) {
    if (path == "-") {
        UseBinaryMode(stdout);
        if (!WriteStream(stdout, bytes)) {
            error = "cannot write to standard output (" + Reason(errno) + ")";
            return false;
        }
        return true;
    }
    const fs::path target = PathFromUtf8(path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        error = "is a folder, not a file";
        return false;
    }

    fs::path temp;
    std::FILE* stream = nullptr;
    for (int attempt = 0; attempt < 16 && stream == nullptr; ++attempt) {
        temp = target;
        temp += ".tmp-" + RandomSuffix();
        errno = 0;
        stream = CreateNewFile(temp);
        if (stream == nullptr && errno != EEXIST) break;
    }
    if (stream == nullptr) {
        error = "cannot be written (" + Reason(errno) + ")";
        return false;
    }
    errno = 0;
    const bool written = WriteStream(stream, bytes);
    const int writeError = errno;
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed) {
        fs::remove(temp, ec);
        error = "cannot be written (" + Reason(writeError != 0 ? writeError : errno) + ")";
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        error = "cannot be replaced (" + ec.message() + ")";
        return false;
    }
    return true;
}

}  // namespace glintra::render
