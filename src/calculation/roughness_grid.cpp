#include "calculation/roughness_grid.h"

#include "calculation/messages.h"
#include "store/messages.h"
#include "store/records.h"

#include <sqlite3.h>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace calculation {

namespace {

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS ruwheid (rij INTEGER PRIMARY KEY, cellen BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta (naam TEXT PRIMARY KEY, waarde TEXT NOT NULL);";

const char* const kSeek =
    "SELECT rij, cellen FROM ruwheid WHERE rij >= ?1 AND rij < 3250 ORDER BY rij LIMIT 1";

float floatFromBytes(const unsigned char* bytes) {
    uint32_t bits = 0;
    std::memcpy(&bits, bytes, sizeof bits);
    if constexpr (std::endian::native == std::endian::big) {
        bits = __builtin_bswap32(bits);
    }
    return std::bit_cast<float>(bits);
}

void floatToBytes(float value, unsigned char* bytes) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    if constexpr (std::endian::native == std::endian::big) {
        bits = __builtin_bswap32(bits);
    }
    std::memcpy(bytes, &bits, sizeof bits);
}

// The name the store's messages give the grid file.
QString fileName() {
    return QString::fromLatin1(store::layoutOf(store::FileId::RUWHEID).physical);
}

}  // namespace

std::unique_ptr<RoughnessGrid> RoughnessGrid::open(const QString& path,
                                                   platform::ErrorManager& errors) {
    namespace msg = store::msg;
    using Mode = store::sql::Connection::Mode;
    std::unique_ptr<RoughnessGrid> grid(new RoughnessGrid());
    grid->m_path = path;
    store::sql::Connection& c = grid->m_db;
    const QString file = fileName();

    if (!QFileInfo::exists(path)) {
        // Made whole beside its place, so that a grid file that exists always has its tables.
        QString error;
        if (!store::sql::createWhole(
                path, [](store::sql::Connection& made) { return made.exec(kSchema); }, error)) {
            errors.fatal(msg::fileCreationErrorTitle(), msg::fileCreationError(file, error));
        }
    }
    bool writable = c.open(path, Mode::ReadWrite);
    if (!writable && c.errorCode() != SQLITE_READONLY && c.errorCode() != SQLITE_PERM &&
        c.errorCode() != SQLITE_CANTOPEN) {
        errors.fatal(msg::fileAccessErrorTitle(), msg::fileAccessError(file, c.errorText()));
    }
    // The first read shows whether the file can be written and is a database at all.
    int rc = SQLITE_OK;
    bool present = false;
    auto readSchema = [&] {
        store::sql::Statement s =
            c.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ruwheid'");
        if (!s.valid()) {
            rc = c.errorCode();
            return;
        }
        rc = s.step();
        present = rc == SQLITE_ROW;
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        } else {
            c.captureError();
        }
    };
    if (writable) {
        readSchema();
        writable = rc != SQLITE_OK || !c.readOnly("main");
    }
    if (!writable) {
        errors.notice(msg::accessDeniedTitle(), msg::accessDenied(file));
        if (!c.open(path, Mode::ReadOnly)) {
            errors.fatal(msg::fileAccessErrorTitle(), msg::fileAccessError(file, c.errorText()));
        }
        readSchema();
    }
    grid->m_readOnly = !writable;
    if (rc != SQLITE_OK) {
        errors.fatal(msg::fileAccessErrorTitle(), msg::fileAccessError(file, c.errorText()));
    }
    if (!present) {
        // A missing file was made with its tables: one without them is damaged (cut to zero
        // bytes, or a database of something else), and is left as it is.
        errors.fatal(
            msg::fileAccessErrorTitle(),
            msg::fileAccessError(file, QFileInfo(path).size() == 0 ? msg::emptyFileReason()
                                                                   : msg::noRecordTableReason()));
    }
    grid->m_seek = c.prepare(kSeek);
    return grid;
}

RoughnessGrid::~RoughnessGrid() = default;

bool RoughnessGrid::loadRowAtOrAfter(int32_t row) {
    m_bytes.clear();
    m_cellCount = 0;
    m_column = 0;
    m_atEnd = true;
    if (!m_seek.valid()) {
        return false;
    }
    m_seek.reset();
    m_seek.bind(1, static_cast<int64_t>(row));
    if (m_seek.step() != SQLITE_ROW) {
        m_seek.reset();
        return false;
    }
    m_row = static_cast<int32_t>(m_seek.columnInt(0));
    // The row's bytes are kept as stored; a cell is decoded only when it is read.
    const std::string_view bytes = m_seek.columnBlob(1);
    const size_t count = std::min(bytes.size() / 4, static_cast<size_t>(kGridColumns));
    m_bytes.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(4 * count));
    m_cellCount = count;
    m_seek.reset();
    m_atEnd = false;
    return true;
}

bool RoughnessGrid::set(int32_t number) {
    if (number < 1) {
        number = 1;
    }
    const int32_t row = (number - 1) / kGridColumns;
    const auto column = static_cast<size_t>((number - 1) % kGridColumns);
    if (!loadRowAtOrAfter(row)) {
        return false;
    }
    if (m_row == row) {
        m_column = column;
    }
    // Past the end of a short row: go on with the rows after it.
    while (m_column >= m_cellCount) {
        if (!loadRowAtOrAfter(m_row + 1)) {
            return false;
        }
    }
    return true;
}

bool RoughnessGrid::next(int32_t& number, float& value) {
    while (!m_atEnd && m_column >= m_cellCount) {
        loadRowAtOrAfter(m_row + 1);
    }
    if (m_atEnd) {
        return false;
    }
    number = cellNumber(static_cast<int32_t>(m_column), m_row);
    value = floatFromBytes(m_bytes.data() + 4 * m_column);
    ++m_column;
    return true;
}

std::optional<float> RoughnessGrid::value(int32_t number) {
    int32_t found = 0;
    float cell = 0;
    if (!set(number) || !next(found, cell) || found != number || std::isnan(cell)) {
        return std::nullopt;
    }
    return cell;
}

QString RoughnessGrid::meta(const QString& key) const {
    store::sql::Statement s = m_db.prepare("SELECT waarde FROM meta WHERE naam = ?1");
    if (!s.valid()) {
        return {};
    }
    const QByteArray utf8 = key.toUtf8();
    s.bind(1, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (s.step() != SQLITE_ROW) {
        return {};
    }
    const std::string_view value = s.columnText(0);
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

int32_t RoughnessGrid::rowCount() const {
    store::sql::Statement s = m_db.prepare("SELECT count(*) FROM ruwheid");
    return s.valid() && s.step() == SQLITE_ROW ? static_cast<int32_t>(s.columnInt(0)) : 0;
}

namespace {

// Fills the new grid file `temporary` (existing, empty) with the rows and the meta values.
bool fillGrid(const QString& temporary, platform::FileSystem& fs, const RowSource& row,
              const std::map<QString, QString>& meta, QString& error) {
    store::sql::Connection db;
    // No journal and no flushes while the rows go in: the file is not in use until it is
    // renamed, and it is made durable as a whole before that.
    if (!db.open(temporary, store::sql::Connection::Mode::ReadWrite, fs.sqliteVfs()) ||
        !db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;") || !db.exec(kSchema)) {
        error = db.errorText();
        return false;
    }
    bool ok = true;
    {
        store::sql::Statement insertRow =
            db.prepare("INSERT INTO ruwheid (rij, cellen) VALUES (?1, ?2)");
        store::sql::Statement insertMeta =
            db.prepare("INSERT INTO meta (naam, waarde) VALUES (?1, ?2)");
        ok = insertRow.valid() && insertMeta.valid();
        std::vector<float> cells;
        std::string bytes;
        for (int32_t r = 0; ok && r < kGridRows; ++r) {
            cells.clear();
            if (!row(r, cells)) {
                continue;
            }
            cells.resize(std::min(cells.size(), static_cast<size_t>(kGridColumns)));
            bytes.resize(cells.size() * 4);
            for (size_t i = 0; i < cells.size(); ++i) {
                floatToBytes(cells[i], reinterpret_cast<unsigned char*>(bytes.data()) + 4 * i);
            }
            insertRow.bind(1, static_cast<int64_t>(r));
            insertRow.bindBlob(2, bytes);
            ok = insertRow.step() == SQLITE_DONE;
            insertRow.reset();
        }
        for (auto it = meta.begin(); ok && it != meta.end(); ++it) {
            const QByteArray k = it->first.toUtf8();
            const QByteArray v = it->second.toUtf8();
            insertMeta.bind(1, std::string_view(k.constData(), static_cast<size_t>(k.size())));
            insertMeta.bind(2, std::string_view(v.constData(), static_cast<size_t>(v.size())));
            ok = insertMeta.step() == SQLITE_DONE;
            insertMeta.reset();
        }
        if (!ok) {
            db.captureError();
        }
    }
    ok = ok && db.exec("COMMIT");
    if (!ok) {
        error = db.errorText();
    }
    db.close();
    return ok;
}

}  // namespace

bool writeRoughnessFile(const QString& path, const RowSource& row,
                        const std::map<QString, QString>& meta, QString& error,
                        platform::FileSystem& fs) {
    auto fail = [&](const QString& what) {
        error = calculation::text::kRuwheidNietGeschreven.arg(path, what);
        return false;
    };
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();

    // One writer at a time; a lock left by a writer that was killed is taken over.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        return fail(lock.error() == QLockFile::LockFailedError
                        ? QStringLiteral("een ander programma schrijft het op dit moment")
                        : QStringLiteral("de vergrendeling kan niet worden aangemaakt"));
    }
    // What a writer that was interrupted left behind (up to the size of a whole grid).
    int ignored = 0;
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral(".tmp-*")},
                                             QDir::Files | QDir::Hidden | QDir::System)) {
        (void)fs.remove(dir.filePath(name), ignored);
    }

    QString temporary;
    std::unique_ptr<platform::WritableFile> file;
    int code = 0;
    for (int attempt = 0; !file && attempt < 10; ++attempt) {
        code = 0;
        temporary = platform::temporaryNameBeside(path);
        file = fs.createNew(temporary, code);
        if (!file && code != EEXIST) {
            break;
        }
    }
    if (!file) {
        return fail(platform::fileErrorText(code));
    }
    QString why;
    bool ok = fillGrid(temporary, fs, row, meta, why);
    // Durable before it takes the place of the old grid.
    if (ok && !file->sync()) {
        ok = false;
        why = platform::fileErrorText(file->error());
    }
    if (!file->close() && ok) {
        ok = false;
        why = platform::fileErrorText(file->error());
    }
    if (ok && !fs.rename(temporary, path, code)) {
        ok = false;
        why = platform::fileErrorText(code);
    }
    if (!ok) {
        (void)fs.remove(temporary, ignored);
        return fail(why);
    }
    // The new name is in place; a directory that cannot be synced changes nothing for a reader.
    (void)fs.syncDirectory(dir.absolutePath(), ignored);
    return true;
}

}  // namespace calculation
