/*
 * Creates a file under a given name so that whatever held the name before is removed rather than
 * followed, with one version of writeNewFile() for Windows and one for POSIX systems. Both remove
 * the name, create the file exclusively, write all the bytes, close it, and delete it again when
 * writing or closing fails.
 */
#include "new_file.h"

#include <cerrno>
#include <cstdio>

#if defined(_WIN32)
#include <filesystem>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zivirare {

#if defined(_WIN32)

bool writeNewFile(const std::string& path, std::string_view contents) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::u8path(path), ec);
    // "x": fails when the name exists, whatever it is.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::filesystem::remove(std::filesystem::u8path(path), ec);
    }
    return ok;
}

#else

bool writeNewFile(const std::string& path, std::string_view contents) {
    // ENOENT means nothing had the name; any other unlink failure ends the call before anything is
    // created.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    int fd = -1;
    do {
        // O_EXCL with O_NOFOLLOW fails instead of following a link that appeared after the unlink;
        // only an interrupted call is retried.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A short write resumes at `done`; a result of 0 counts as failure, so the loop cannot
        // spin.
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
    }
    return ok;
}

#endif

}  // namespace zivirare
