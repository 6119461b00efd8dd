/*
 * Writes and reads CR LF text files line by line, with each line cut to kTextLineLength.
 * TextLineWriter collects lines in memory and hands them to the FileSystem file in blocks of at
 * least 64 KiB. TextLineReader reads through a raw descriptor in 64 KiB blocks, or reads bytes
 * given to openBuffer. Both take a non-blocking exclusive flock, so a file already held by another
 * process fails at once. Use the writer as create, writeLine, close, and the reader as open or
 * openBuffer, then readLine until it returns false.
 */
#include "platform/text_line_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr size_t kReadBlock = 64 * 1024;
constexpr size_t kWriteBlock = 64 * 1024;

int openFile(const QString& path, int flags) {
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Advisory lock that keeps other processes of the system from the file while it is in use.
bool lockExclusive(int fd) {
    int rc = -1;
    do {
        // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK, which
        // textFileErrorText turns into "Access Denied".
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

// A missing file in a missing directory is a missing path.
QString openErrorText(const QString& path, int errnoValue) {
    // For example, "/no/such/dir/a.txt" gives ENOENT in a missing folder and so "Path Not Found",
    // while a missing file in an existing folder gives "File Not Found".
    if (errnoValue == ENOENT && !QFileInfo(path).absoluteDir().exists()) {
        return QStringLiteral("Path Not Found");
    }
    return textFileErrorText(errnoValue);
}

}  // namespace

QString textFileErrorText(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return QStringLiteral("File Not Found");
        case ENOTDIR:
            return QStringLiteral("Path Not Found");
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EWOULDBLOCK:
        case ETXTBSY:
            return QStringLiteral("Access Denied");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("Too Many Open Files");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("Disk Full");
        case ENAMETOOLONG:
            return QStringLiteral("Invalid Filename");
        default:
            return QString::fromLocal8Bit(std::strerror(errnoValue));
    }
}

// --- writing ---------------------------------------------------------------------------------

TextLineWriter::~TextLineWriter() {
    close();
}

void TextLineWriter::fail(int error) {
    // Only the first error is kept, so later failures do not overwrite m_errorText.
    if (!m_failed) {
        m_errorText = textFileErrorText(error);
        m_failed = true;
    }
}

bool TextLineWriter::create(const QString& path) {
    close();
    m_failed = false;
    m_errorText.clear();
    m_buffer.clear();
    m_path = path;
    int error = 0;
    // An existing file is removed before the new one is created, so it is gone even when the
    // create then fails.
    if (!m_fs.remove(path, error)) {
        m_errorText = openErrorText(path, error);
        return false;
    }
    m_file = m_fs.createNew(path, error);
    if (!m_file) {
        m_errorText = openErrorText(path, error);
        return false;
    }
    // A file without a descriptor is not locked; when the lock is refused, the file just created
    // is closed and removed again.
    if (m_file->descriptor() >= 0 && !lockExclusive(m_file->descriptor())) {
        m_errorText = textFileErrorText(errno);
        (void)m_file->close();
        m_file.reset();
        (void)m_fs.remove(path, error);
        return false;
    }
    return true;
}

bool TextLineWriter::writeLine(std::string_view text) {
    if (!m_file) {
        return false;
    }
    // A line is first cut to kTextLineLength and then loses its trailing blanks, so "ab  " is
    // written as "ab\r\n" and an all-blank line as an empty one.
    text = text.substr(0, kTextLineLength);
    const size_t end = text.find_last_not_of(' ');
    text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    m_buffer.append(text);
    m_buffer.append("\r\n");
    if (m_buffer.size() >= kWriteBlock) {
        return flush();
    }
    return !m_failed;
}

bool TextLineWriter::flush() {
    // After a failure, buffered text is dropped without being written.
    if (!m_failed && !m_buffer.empty() && !m_file->append(m_buffer)) {
        fail(m_file->error());
    }
    m_buffer.clear();
    return !m_failed;
}

bool TextLineWriter::close() {
    if (!m_file) {
        return !m_failed;
    }
    flush();
    if (!m_file->close()) {
        fail(m_file->error());
    }
    m_file.reset();
    // A failed file is removed, so no incomplete file stays behind.
    if (m_failed) {
        int ignored = 0;
        (void)m_fs.remove(m_path, ignored);
    }
    return !m_failed;
}

// --- reading ---------------------------------------------------------------------------------

TextLineReader::~TextLineReader() {
    close();
}

bool TextLineReader::open(const QString& path) {
    close();
    m_errorText.clear();
    m_fd = openFile(path, O_RDONLY);
    if (m_fd < 0) {
        m_errorText = openErrorText(path, errno);
        return false;
    }
    struct stat info {};
    // Opening a directory read-only can succeed, so fstat catches that case and reports it as
    // EISDIR, shown as "Access Denied".
    if (::fstat(m_fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        m_errorText = textFileErrorText(EISDIR);
        close();
        return false;
    }
    if (!lockExclusive(m_fd)) {
        m_errorText = textFileErrorText(errno);
        close();
        return false;
    }
    m_ended = false;
    return true;
}

// m_fd is -1 after close(), so fill() ends the data once these bytes are used up.
void TextLineReader::openBuffer(std::string bytes) {
    close();
    m_errorText.clear();
    m_buffer = std::move(bytes);
    m_pos = 0;
    m_ended = false;
}

void TextLineReader::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
    m_pos = 0;
    m_ended = true;
}

// Makes at least one unread byte available; false at the end of the data.
bool TextLineReader::fill() {
    if (m_pos < m_buffer.size()) {
        return true;
    }
    m_buffer.clear();
    m_pos = 0;
    if (m_fd < 0) {
        return false;
    }
    m_buffer.resize(kReadBlock);
    ssize_t n = -1;
    do {
        n = ::read(m_fd, m_buffer.data(), kReadBlock);
    } while (n < 0 && errno == EINTR);
    // A read error sets m_errorText and ends the data the same way as the end of the file.
    if (n < 0) {
        m_errorText = textFileErrorText(errno);
    }
    m_buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return n > 0;
}

bool TextLineReader::readLine(std::string& line) {
    line.clear();
    if (m_ended) {
        return false;
    }
    bool any = false;  // a byte of this line was read, so it counts even without a line end
    while (fill()) {
        const char c = m_buffer[m_pos++];
        // The end-of-file mark ends the data, so nothing after it is read. The line before it
        // counts only if it had bytes.
        if (c == kEndOfFileMark) {
            m_ended = true;
            return any;
        }
        if (c == '\n') {
            return true;
        }
        // CR LF, a lone LF, and a CR at the very end of the data all end a line; a CR followed by
        // anything else stays in the line as a character.
        if (c == '\r') {
            if (!fill()) {
                m_ended = true;
                return true;
            }
            if (m_buffer[m_pos] == '\n') {
                ++m_pos;
                return true;
            }
        }
        any = true;
        if (line.size() >= kTextLineLength) {
            continue;  // the rest of a long line is read past
        }
        if (c == '\t') {
            // A tab pads with blanks to the next multiple of kTabWidth and is cut back if that
            // passes kTextLineLength.
            line.append(kTabWidth - line.size() % kTabWidth, ' ');
            if (line.size() > kTextLineLength) {
                line.resize(kTextLineLength);
            }
        } else {
            line.push_back(c);
        }
    }
    // Data that ends without a line end still yields its last line when any byte of it was read.
    m_ended = true;
    return any;
}

}  // namespace platform
