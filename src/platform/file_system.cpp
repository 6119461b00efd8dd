/*
 * Implements the writer interface on POSIX descriptors and builds all-or-nothing file replacement
 * on top of it. writeWholeFile creates a fresh file under a random name beside the target through
 * createNew, appends to it, fsyncs it and closes it. It then renames it over the target and syncs
 * the containing folder, and removes the temporary name on any failure before the rename succeeds.
 * The local file system is one function-local static shared by every caller, and errors travel as
 * errno values in the caller's int.
 */
#include "platform/file_system.h"

#include "platform/text_line_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

class LocalFile : public WritableFile {
public:
    explicit LocalFile(int fd) : m_fd(fd) {}
    ~LocalFile() override { (void)close(); }
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    // Loops because write may accept only part of the buffer: each accepted count is dropped from
    // the front, and an interrupted call is retried. A zero return is stored as EIO, so error() is
    // never 0 after a failure.
    bool append(std::string_view data) override {
        while (!data.empty()) {
            const ssize_t n = ::write(m_fd, data.data(), data.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                m_error = n < 0 ? errno : EIO;
                return false;
            }
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    bool sync() override {
        if (::fsync(m_fd) != 0) {
            m_error = errno;
            return false;
        }
        return true;
    }
    bool close() override {
        if (m_fd < 0) {
            return true;
        }
        const int rc = ::close(m_fd);
        // The descriptor is cleared whatever close returned, so neither a later close() nor the
        // destructor closes the same number again.
        m_fd = -1;
        if (rc != 0 && errno != EINTR) {
            m_error = errno;
            return false;
        }
        return true;
    }
    int error() const override { return m_error; }
    int descriptor() const override { return m_fd; }

private:
    int m_fd;
    int m_error = 0;
};

class LocalFileSystem : public FileSystem {
public:
    std::unique_ptr<WritableFile> createNew(const QString& path, int& error) override {
        const QByteArray name = QFile::encodeName(path);
        int fd = -1;
        do {
            // O_EXCL together with O_NOFOLLOW makes any existing name, a symbolic link included,
            // fail rather than be opened or followed; the 0666 mode is narrowed by the process
            // umask.
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            error = errno;
            return nullptr;
        }
        return std::make_unique<LocalFile>(fd);
    }
    bool remove(const QString& path, int& error) override {
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
            error = errno;
            return false;
        }
        return true;
    }
    bool rename(const QString& from, const QString& to, int& error) override {
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) !=
            0) {
            error = errno;
            return false;
        }
        return true;
    }
    bool syncDirectory(const QString& dir, int& error) override {
        const int fd =
            ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            return false;
        }
        const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot
        if (!ok) {
            error = errno;
        }
        ::close(fd);
        return ok;
    }
};

}  // namespace

FileSystem& localFileSystem() {
    static LocalFileSystem fs;
    return fs;
}

QString temporaryNameBeside(const QString& path) {
    return path + QStringLiteral(".tmp-") +
           QString::number(QRandomGenerator::system()->generate64(), 36);
}

bool writeWholeFile(FileSystem& fs, const QString& path, std::string_view bytes, int& error) {
    QString temporary;
    std::unique_ptr<WritableFile> file;
    // Up to ten random names are tried; only EEXIST, a name already taken, leads to another
    // attempt, and any other error ends at once with that errno.
    for (int attempt = 0; !file && attempt < 10; ++attempt) {
        error = 0;
        temporary = temporaryNameBeside(path);
        file = fs.createNew(temporary, error);
        if (!file && error != EEXIST) {
            return false;
        }
    }
    if (!file) {
        return false;
    }
    bool ok = file->append(bytes) && file->sync();
    if (!ok) {
        error = file->error();
    }
    // close runs even after a failed write or sync, and its error replaces `error` only when
    // nothing failed before, so the first cause is the one reported.
    if (!file->close() && ok) {
        error = file->error();
        ok = false;
    }
    // rename is skipped once ok is false; until it succeeds `path` still holds its previous
    // contents, so removing the temporary name is all the cleanup needed.
    ok = ok && fs.rename(temporary, path, error);
    if (!ok) {
        int ignored = 0;
        (void)fs.remove(temporary, ignored);
        return false;
    }
    // The new name is in place; a directory that cannot be synced changes nothing for the reader.
    int ignored = 0;
    (void)fs.syncDirectory(QFileInfo(path).absolutePath(), ignored);
    return true;
}

QString fileErrorText(int error) {
    return textFileErrorText(error);
}

}  // namespace platform
