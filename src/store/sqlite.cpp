/*
 * Wraps the SQLite C API. Connection owns the database handle, caches prepared statements by their
 * SQL text and keeps the last error code and text. Statement owns one prepared statement, and
 * Cached lends out a cached one, resetting it and clearing its bindings when the loan ends. The
 * collation registered on each connection turns both UTF-8 operands into Windows-1252 bytes, trims
 * trailing blanks and compares them without case. createWhole builds a database in a freshly made
 * temporary file, then links it under the target name unless a file already stands there.
 */
#include "store/sqlite.h"

#include "platform/cp1252.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include <array>
#include <cstring>

namespace store::sql {
namespace {

// One Unicode code point from UTF-8 as its Windows-1252 byte; characters outside the code page
// (which the store never writes) compare above every byte.
int nextByte(std::string_view s, std::size_t& i) {
    // ASCII passes as it is. Lead bytes 110xxxxx, 1110xxxx and 11110xxx start sequences of 2, 3
    // and 4 bytes. Any other lead, such as a stray continuation byte, gives 0x100 and advances by
    // one. Continuation bytes are not checked; only their low six bits are used.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    uint32_t cp = 0;
    std::size_t len = 1;
    if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1Fu;
        len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0Fu;
        len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07u;
        len = 4;
    } else {
        ++i;
        return 0x100;
    }
    // A sequence cut off by the end of the string consumes the rest and counts as outside the code
    // page.
    if (i + len > s.size()) {
        i = s.size();
        return 0x100;
    }
    for (std::size_t k = 1; k < len; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    }
    i += len;
    // Code points up to 0xFF keep their value, except 0x80..0x9F, whose bytes Windows-1252 uses
    // for other characters. For example, C3 A9 gives cp = (0x03 << 6) | 0x29 = 0xE9, the byte
    // 0xE9.
    if (cp <= 0xFF && !(cp >= 0x80 && cp < 0xA0)) {
        return static_cast<int>(cp);
    }
    // The bytes 0x80..0x9F of Windows-1252.
    static constexpr std::array<uint16_t, 32> kHigh = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Linear search among those 32 characters; a match at index k gives the byte 0x80 + k.
    for (std::size_t k = 0; k < kHigh.size(); ++k) {
        if (kHigh[k] == cp) {
            return static_cast<int>(0x80 + k);
        }
    }
    return 0x100;
}

// Converts to Windows-1252 bytes into `out` (characters outside the code page become 0xFF
// followed by nothing better; they never occur in stored texts) and drops trailing blanks.
void toBytes(std::string_view s, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const int b = nextByte(s, i);
        // Values above 0xFF are stored as 0xFF.
        out.push_back(static_cast<char>(b > 0xFF ? 0xFF : b));
    }
    // Trailing blanks are dropped, so "AB  " and "AB" yield the same bytes.
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
}

// SQLite passes lengths with the operands, which need not end in a null byte, so the views are
// built from those lengths.
int collate(void*, int lenA, const void* a, int lenB, const void* b) {
    return compareText(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lenA)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lenB)));
}

}  // namespace

int compareText(std::string_view a, std::string_view b) {
    // thread_local buffers keep their capacity between calls, and each thread has its own pair.
    thread_local std::string ba;
    thread_local std::string bb;
    toBytes(a, ba);
    toBytes(b, bb);
    return platform::cp1252::compareNoCase(ba, bb);
}

// Wraps the name in double quotes and doubles each embedded quote: a"b becomes "a""b".
std::string ident(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') {
            q += '"';
        }
        q += c;
    }
    q += '"';
    return q;
}

// ---- Statement --------------------------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) {
    // The moved-from object gives up its handle, so only one destructor finalizes it.
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Finalizes the statement held so far before taking over the other's; sqlite3_finalize
        // does nothing for a null pointer.
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
}
void Statement::bind(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
}
void Statement::bind(int index, std::string_view utf8) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view only has to live
    // that long.
    sqlite3_bind_text(m_stmt, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}
void Statement::bindBlob(int index, std::string_view bytes) {
    sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}
void Statement::bindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
}
int Statement::step() {
    return sqlite3_step(m_stmt);
}
void Statement::reset() {
    // Reset plus cleared bindings leaves a cached statement with no leftover parameters for its
    // next user.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}
int64_t Statement::columnInt(int index) const {
    return sqlite3_column_int64(m_stmt, index);
}
double Statement::columnDouble(int index) const {
    return sqlite3_column_double(m_stmt, index);
}
std::string_view Statement::columnText(int index) const {
    // The text pointer is fetched before the byte count, so the count describes the same UTF-8
    // form. A NULL column gives an empty view. The view points into SQLite's memory until the next
    // step, reset or finalize.
    const auto* p = sqlite3_column_text(m_stmt, index);
    const int n = sqlite3_column_bytes(m_stmt, index);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string_view();
}
std::string_view Statement::columnBlob(int index) const {
    const void* p = sqlite3_column_blob(m_stmt, index);
    const int n = sqlite3_column_bytes(m_stmt, index);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string_view();
}
bool Statement::columnIsNull(int index) const {
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

Cached::~Cached() {
    // A Cached made from a failed prepare holds nullptr and is skipped.
    if (m_s != nullptr && m_s->valid()) {
        m_s->reset();
    }
}

// ---- Connection -------------------------------------------------------------------------------

Connection::~Connection() {
    close();
}

bool Connection::open(const QString& mainPath, Mode mode, const char* vfs) {
    // Any earlier handle is closed first. SQLITE_OPEN_NOMUTEX drops SQLite's per-connection mutex,
    // so one Connection serves one thread at a time.
    close();
    const QByteArray path = QFile::encodeName(mainPath);
    sqlite3* db = nullptr;
    const int access = mode == Mode::Create      ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                       : mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE
                                                 : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(path.constData(), &db, access | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK) {
        // SQLite may return a handle even on failure, carrying the message; sqlite3_close releases
        // it and accepts null.
        setError(
            rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    // Each connection gets extended result codes, the text collation and a busy timeout of 10000
    // ms.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_create_collation(m_db, kCollation, SQLITE_UTF8, nullptr, collate);
    setBusyTimeout(10000);
    return true;
}

void Connection::close() {
    // Cached statements belong to this handle, so they are finalized first; sqlite3_close_v2
    // defers the close while any other statement is still unfinalized.
    m_cache.clear();
    if (m_db != nullptr) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Connection::captureError() {
    if (m_db == nullptr) {
        return;
    }
    m_errorCode = sqlite3_errcode(m_db);
    m_extendedCode = sqlite3_extended_errcode(m_db);
    m_errorText = QString::fromUtf8(sqlite3_errmsg(m_db));
}

void Connection::setError(int code, const QString& text) {
    // The primary code is the low byte of an extended code: 1555 (0x613) gives 19 (0x13).
    m_errorCode = code & 0xFF;
    m_extendedCode = code;
    m_errorText = text;
}

bool Connection::exec(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        setError(sqlite3_extended_errcode(m_db),
                 message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Connection::run(const std::string& sql) {
    Cached s = cached(sql);
    if (!s.valid()) {
        return false;
    }
    int rc;
    // Rows are stepped over and discarded; `s` resets the statement when it goes out of scope.
    while ((rc = s->step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        captureError();
        return false;
    }
    return true;
}

Statement Connection::prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // SQLITE_PREPARE_PERSISTENT marks the statement for long reuse, matching the cache. A failed
    // prepare yields a default Statement that reports invalid.
    const int rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        captureError();
        sqlite3_finalize(stmt);
        return {};
    }
    return Statement(m_db, stmt);
}

Cached Connection::cached(const std::string& sql) {
    // Keyed by the exact SQL text, so callers that build the same string reuse one prepared
    // statement. A failed prepare is not cached and is tried again on the next call.
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        Statement s = prepare(sql);
        if (!s.valid()) {
            return Cached(nullptr);
        }
        it = m_cache.emplace(sql, std::make_unique<Statement>(std::move(s))).first;
    }
    return Cached(it->second.get());
}

void Connection::clearCache() {
    m_cache.clear();
}

bool Connection::attach(const std::string& schema, const QString& path, bool readOnly,
                        bool create) {
    // A URI keeps the file name free of SQL quoting; the mode states how it is opened.
    QByteArray uri = "file:" + QFile::encodeName(path).toPercentEncoding("/");
    // The mode comes from the flags: ro when readOnly, rwc when create, else rw; toPercentEncoding
    // leaves '/' as it is.
    uri += readOnly ? "?mode=ro" : (create ? "?mode=rwc" : "?mode=rw");
    Statement s = prepare("ATTACH DATABASE ?1 AS " + ident(schema));
    if (!s.valid()) {
        return false;
    }
    s.bind(1, std::string_view(uri.constData(), static_cast<std::size_t>(uri.size())));
    const int rc = s.step();
    if (rc != SQLITE_DONE) {
        // The message of a failed ATTACH repeats the URI; the code's own text says it plainly.
        captureError();
        // Replaces the message with the text of the extended code.
        m_errorText = QString::fromUtf8(sqlite3_errstr(m_extendedCode));
        return false;
    }
    return true;
}

bool Connection::detach(const std::string& schema) {
    // Cached statements may refer to the schema being detached, so all of them are dropped first.
    clearCache();
    return exec("DETACH DATABASE " + ident(schema));
}

bool Connection::readOnly(const std::string& schema) const {
    // sqlite3_db_readonly gives 1 for read-only, 0 for writable and -1 for an unknown schema, so
    // an unknown schema reads as writable.
    return sqlite3_db_readonly(m_db, schema.c_str()) == 1;
}

bool Connection::inTransaction() const {
    // Autocommit is off exactly while a transaction is open.
    return m_db != nullptr && sqlite3_get_autocommit(m_db) == 0;
}

void Connection::setBusyTimeout(int milliseconds) {
    m_busyTimeout = milliseconds;
    sqlite3_busy_timeout(m_db, milliseconds);
}

bool createWhole(const QString& path, const std::function<bool(Connection&)>& build,
                 QString& error) {
    const QFileInfo info(path);
    // The temporary file sits beside the target, hidden by a leading dot, so link and rename stay
    // on one file system. Twelve characters of a fresh UUID keep concurrent builders apart;
    // /d/x.db gives something like /d/.x.db.0f3a9c21b7e4.new.
    const QString temporary =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
        QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".new");
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(path);
    {
        // A name nobody else uses: the file is made here, not opened through a planted link.
        const int fd =
            ::open(from.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // O_EXCL fails when the name exists, and O_NOFOLLOW refuses a symbolic link in its place.
        if (fd < 0) {
            error = QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN));
            return false;
        }
        ::close(fd);
    }
    bool ok = false;
    {
        Connection c;
        // The file exists but is empty, so SQLite starts a new database in it. The Connection
        // closes at the end of this block, before the file is linked.
        ok = c.open(temporary, Connection::Mode::ReadWrite) && build(c);
        if (!ok) {
            error = c.errorText();
        }
    }
    if (ok && ::link(from.constData(), to.constData()) != 0 && errno != EEXIST) {
        // link() refuses to replace a file that exists, so the first process to finish wins. A
        // file system without hard links gets a rename, unless the file has come meanwhile.
        const int linkError = errno;
        if (!QFileInfo::exists(path) && ::rename(from.constData(), to.constData()) != 0) {
            ok = false;
            error = QString::fromLocal8Bit(std::strerror(linkError));
        }
    }
    ::unlink(from.constData());
    // When link failed with EEXIST, ok stays true: another process's file is already in place, and
    // the unlink above discards this copy.
    return ok;
}

}  // namespace store::sql
