/*
 * Stores each record file as one SQLite table reached through the dictionary's shared connection,
 * and converts between fixed-layout record buffers and table rows. The constructor builds the
 * column list and the read statements of each key once. bindRecord and decodeRow move field values
 * between buffers and statements, converting texts between Windows-1252 bytes and UTF-8. acquire
 * attaches a file, making it first when it is missing, falls back to reading only when writing is
 * refused, and checks the columns, keys and journal mode; release detaches it once nobody uses it
 * and no transaction runs. WriteTransaction opens a transaction or a nested savepoint and takes
 * each file's write lock through lock(), which uses the context's transaction number to lock each
 * file only once per transaction.
 */
#include "store/storage.h"

#include "platform/cp1252.h"
#include "platform/messages.h"
#include "store/messages.h"

#include <sqlite3.h>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace store {

// Every byte below 0x80 means the same in Windows-1252 and UTF-8, so an all-ASCII text is copied
// unchanged; only a text with a higher byte goes through the Unicode conversion.
std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        out.assign(bytes);
        return out;
    }
    const QByteArray utf8 = platform::cp1252::toUnicode(bytes).toUtf8();
    out.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    return out;
}

// Same shortcut in the other direction: the first byte of 0x80 or more sends the whole text
// through QString to Windows-1252, otherwise the bytes are returned as they are.
std::string utf8ToCp1252(std::string_view utf8) {
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return platform::cp1252::fromUnicode(
                QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
        }
    }
    return std::string(utf8);
}

namespace {

// Counts the bytes before the first NUL, but never more than limit, so a field filled to its end
// without a NUL stops at its size.
std::size_t textLength(const unsigned char* p, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && p[n] != 0) {
        ++n;
    }
    return n;
}

int32_t readInt32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Copying through memcpy allows a field at any offset, aligned or not, in the record buffer; the
// bytes are in the machine's own order.
template <typename T>
void write(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

template <typename T>
T read(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The bytes of a text field as they are stored: a NUL-terminated text up to its NUL (at most
// n-1), a fixed text up to a NUL without its padding blanks.
std::string_view storedBytes(const Field& f, const unsigned char* record) {
    // Example: a fixed text of size 6 holding "AB" and four blanks gives "AB"; a NUL-terminated
    // text of size 4 holding "ABCD" gives "ABC", because its last byte is reserved for the NUL.
    const unsigned char* p = record + f.offset;
    if (f.type == FieldType::CText) {
        return {reinterpret_cast<const char*>(p), textLength(p, f.size - 1u)};
    }
    std::size_t n = textLength(p, f.size);
    while (n > 0 && p[n - 1] == ' ') {
        --n;
    }
    return {reinterpret_cast<const char*>(p), n};
}

// Bytes beyond the capacity are cut off, and the rest of the field is filled with NULs or blanks,
// so a NUL-terminated field always ends in a NUL. Example: "ABCDE" written into a NUL-terminated
// field of size 4 stores "ABC" and one NUL.
void storeText(const Field& f, unsigned char* record, std::string_view bytes) {
    unsigned char* p = record + f.offset;
    const std::size_t capacity = f.type == FieldType::CText ? f.size - 1u : f.size;
    const std::size_t n = bytes.size() < capacity ? bytes.size() : capacity;
    std::memcpy(p, bytes.data(), n);
    std::memset(p + n, f.type == FieldType::CText ? 0 : ' ', f.size - n);
}

const char* sqlType(FieldType t) {
    switch (t) {
        case FieldType::Double:
        case FieldType::Float:
            return "REAL";
        case FieldType::CText:
        case FieldType::FixedText:
            return "TEXT";
        default:
            return "INTEGER";
    }
}

bool isText(FieldType t) {
    return t == FieldType::CText || t == FieldType::FixedText;
}

}  // namespace

Storage::Storage(const Layout& layout, StoreContext& context)
    : m_layout(layout),
      m_context(context),
      m_schema(layout.label),
      m_table(sql::ident(layout.label) + "." + sql::ident(layout.label)) {
    for (const Field& f : layout.fields) {
        if (!m_columns.empty()) {
            m_columns += ", ";
        }
        m_columns += sql::ident(f.name);
    }
    // The first field is the identifier, and every ordering ends on it, so records with equal key
    // values come in identifier order and each position in a walk is one (key, identifier) pair.
    const std::string id = sql::ident(layout.fields[0].name);
    const std::string select = "SELECT " + m_columns + " FROM " + m_table + " WHERE ";
    for (const KeyInfo& k : layout.keys) {
        KeyQueries q;
        const std::string c = keyColumn(k);
        const std::string f = keyFilter(k);
        // For the primary key the place is the identifier itself, so ?1 or ?2 is compared with it
        // directly; ?3 limits the number of rows, except in equal, which can match at most one
        // row.
        if (k.primary) {
            const std::string asc = " ORDER BY " + id + " LIMIT ?3";
            const std::string desc = " ORDER BY " + id + " DESC LIMIT ?3";
            q.first = select + "1" + asc;
            q.last = select + "1" + desc;
            q.atOrAfter = select + id + " >= ?1" + asc;
            q.atOrBefore = select + id + " <= ?1" + desc;
            q.after = select + id + " > ?2" + asc;
            q.before = select + id + " < ?2" + desc;
            q.equal = select + id + " = ?1";
        } else {
            // A secondary key orders by its column and then by identifier, and every query repeats
            // keyFilter, so records with a zero or blank key value never appear in the walk, just
            // as they are missing from the index.
            const std::string asc = " ORDER BY " + c + ", " + id + " LIMIT ?3";
            const std::string desc = " ORDER BY " + c + " DESC, " + id + " DESC LIMIT ?3";
            q.first = select + f + asc;
            q.last = select + f + desc;
            q.atOrAfter = select + f + " AND " + c + " >= ?1" + asc;
            q.atOrBefore = select + f + " AND " + c + " <= ?1" + desc;
            // The row-value comparison continues right after the last record read. With ?1 =
            // "SMIT" and ?2 = 40, the next record is another "SMIT" with an identifier above 40,
            // or else the first key value above "SMIT".
            q.after = select + f + " AND (" + c + ", " + id + ") > (?1, ?2)" + asc;
            q.before = select + f + " AND (" + c + ", " + id + ") < (?1, ?2)" + desc;
            // When several records share the key value, the one with the lowest identifier is
            // returned.
            q.equal = select + f + " AND " + c + " = ?1 ORDER BY " + c + ", " + id + " LIMIT 1";
        }
        m_queries.push_back(std::move(q));
    }
}

// key must be an element of the layout's own key vector. Its position there, e.g. 2 for &keys[2],
// indexes m_queries, which the constructor filled in that same order.
const KeyQueries& Storage::queries(const KeyInfo& key) const {
    return m_queries[static_cast<std::size_t>(&key - m_layout.keys.data())];
}

// ---- transactions -----------------------------------------------------------------------------

WriteTransaction::~WriteTransaction() {
    if (m_active) {
        rollback();
    }
}

bool WriteTransaction::begin(const std::vector<Storage*>& files, int waitMs, Storage** failed) {
    sql::Connection& c = m_context.connection;
    if (failed != nullptr) {
        *failed = nullptr;
    }
    // Inside a running transaction a named savepoint nests this one. Its number is the new depth,
    // so the first nested transaction is vv_1 and one inside that is vv_2; if SAVEPOINT fails, the
    // depth is taken back.
    if (c.inTransaction()) {
        m_savepoint = "vv_" + std::to_string(++m_context.savepoints);
        if (!c.run("SAVEPOINT " + m_savepoint)) {
            --m_context.savepoints;
            m_savepoint.clear();
            return false;
        }
    } else {
        m_savepoint.clear();
        if (!c.run("BEGIN")) {
            return false;
        }
        // Each outermost transaction gets a new number, which lock() compares with the number it
        // recorded for the file.
        ++m_context.transactions;
    }
    m_active = true;
    // The busy timeout equals waitMs only while the locks are being taken; it is restored
    // afterwards on both success and failure.
    const int previous = c.busyTimeout();
    if (waitMs != previous) {
        c.setBusyTimeout(waitMs);
    }
    // A file that is not attached fails the same way as a lock that could not be had, with
    // SQLITE_MISUSE and its own message; only a successful lock reaches continue.
    for (Storage* s : files) {
        if (!s->attached()) {
            c.setError(SQLITE_MISUSE, msg::fileNotOpen());
        } else if (s->lock()) {
            continue;
        }
        // The error is saved before rollback, whose statements overwrite the connection's error,
        // and set again afterwards so the caller sees why the lock failed.
        const QString error = c.errorText();
        const int code = c.extendedErrorCode();
        c.setBusyTimeout(previous);
        rollback();
        c.setError(code, error);
        if (failed != nullptr) {
            *failed = s;
        }
        return false;
    }
    if (waitMs != previous) {
        c.setBusyTimeout(previous);
    }
    return true;
}

bool WriteTransaction::commit() {
    if (!m_active) {
        return true;
    }
    sql::Connection& c = m_context.connection;
    // A savepoint is released into the enclosing transaction, so its changes only become permanent
    // with the outermost COMMIT.
    const bool ok = m_savepoint.empty() ? c.run("COMMIT") : c.run("RELEASE " + m_savepoint);
    if (!ok) {
        const QString error = c.errorText();
        const int code = c.extendedErrorCode();
        rollback();
        c.setError(code, error);
        return false;
    }
    if (!m_savepoint.empty()) {
        --m_context.savepoints;
    }
    m_active = false;
    return true;
}

void WriteTransaction::rollback() {
    if (!m_active) {
        return;
    }
    sql::Connection& c = m_context.connection;
    // SQLite can end a transaction on its own after some errors, so ROLLBACK runs only while the
    // connection is still in one.
    if (m_savepoint.empty()) {
        if (c.inTransaction()) {
            (void)c.run("ROLLBACK");
        }
    } else {
        (void)c.run("ROLLBACK TO " + m_savepoint);
        (void)c.run("RELEASE " + m_savepoint);
        // ROLLBACK TO undoes the savepoint's changes but leaves it open, so RELEASE then closes
        // it, and the depth goes down just as in commit.
        --m_context.savepoints;
    }
    m_active = false;
}

QString Storage::path() const {
    return QDir(m_context.homeDir).filePath(physicalName());
}

// ---- records and rows -------------------------------------------------------------------------

void Storage::bindRecord(sql::Statement& s, const unsigned char* record, int first) const {
    // Parameter numbers start at first and rise by one per field in layout order; with first = 1
    // they match the ?1..?n of insertSql and updateSql.
    int index = first;
    for (const Field& f : m_layout.fields) {
        const unsigned char* p = record + f.offset;
        switch (f.type) {
            case FieldType::Int32:
                s.bind(index, static_cast<int64_t>(readInt32(p)));
                break;
            case FieldType::Byte:
                s.bind(index, static_cast<int64_t>(*p));
                break;
            case FieldType::Double:
                s.bind(index, read<double>(p));
                break;
            case FieldType::Float:
                s.bind(index, static_cast<double>(read<float>(p)));
                break;
            case FieldType::CText:
            case FieldType::FixedText:
                // The UTF-8 form of the stored bytes is bound, so trailing blanks of a fixed text
                // and anything after a NUL never reach the table.
                s.bind(index, std::string_view(cp1252ToUtf8(storedBytes(f, record))));
                break;
        }
        ++index;
    }
}

void Storage::decodeRow(const sql::Statement& s, unsigned char* record) const {
    // Columns are numbered from 0 in field order, which matches the SELECT texts built from
    // m_columns.
    int column = 0;
    for (const Field& f : m_layout.fields) {
        unsigned char* p = record + f.offset;
        switch (f.type) {
            case FieldType::Int32: {
                const int64_t v = s.columnInt(column);
                // A value outside the 32-bit range reads as 0 instead of being truncated:
                // 3000000000 gives 0.
                const bool fits = v >= std::numeric_limits<int32_t>::min() &&
                                  v <= std::numeric_limits<int32_t>::max();
                write(p, fits ? static_cast<int32_t>(v) : int32_t{0});
                break;
            }
            // Only the low 8 bits are kept, so 300 reads as 44.
            case FieldType::Byte:
                *p = static_cast<unsigned char>(s.columnInt(column) & 0xFF);
                break;
            case FieldType::Double:
                write(p, s.columnDouble(column));
                break;
            case FieldType::Float:
                write(p, static_cast<float>(s.columnDouble(column)));
                break;
            case FieldType::CText:
            case FieldType::FixedText:
                storeText(f, record, utf8ToCp1252(s.columnText(column)));
                break;
        }
        ++column;
    }
}

// Brings texts and NaN values into the form a stored and reread record has, so comparing a buffer
// with a reread row is not thrown off by padding.
void Storage::normalize(unsigned char* record) const {
    for (const Field& f : m_layout.fields) {
        if (isText(f.type)) {
            // The bytes are copied first because storeText overwrites the same buffer that
            // storedBytes points into.
            const std::string bytes(storedBytes(f, record));
            storeText(f, record, bytes);
        } else if (f.type == FieldType::Double) {
            // SQLite keeps no NaN: it reads back as 0.
            if (std::isnan(read<double>(record + f.offset))) {
                write(record + f.offset, 0.0);
            }
        } else if (f.type == FieldType::Float) {
            if (std::isnan(read<float>(record + f.offset))) {
                write(record + f.offset, 0.0f);
            }
        }
    }
}

// Zeros every byte and then fills fixed texts with blanks, which is exactly what decodeRow writes
// for a row of 0 and '' values.
void Storage::clear(unsigned char* record) const {
    std::memset(record, 0, m_layout.size);
    for (const Field& f : m_layout.fields) {
        if (f.type == FieldType::FixedText) {
            std::memset(record + f.offset, ' ', f.size);
        }
    }
}

// ---- SQL --------------------------------------------------------------------------------------

std::string Storage::insertSql() const {
    // Example with three fields: VALUES (?1, ?2, ?3), filled by bindRecord with first = 1.
    std::string values;
    for (std::size_t i = 1; i <= m_layout.fields.size(); ++i) {
        values += (i > 1 ? ", ?" : "?") + std::to_string(i);
    }
    return "INSERT INTO " + m_table + " (" + m_columns + ") VALUES (" + values + ")";
}

std::string Storage::updateSql() const {
    std::string set;
    // The identifier (field 0) is not in SET but matched by ?1, and field i takes ?(i+1), so the
    // whole record binds the same way as for insertSql.
    for (std::size_t i = 1; i < m_layout.fields.size(); ++i) {
        if (!set.empty()) {
            set += ", ";
        }
        set += sql::ident(m_layout.fields[i].name) + " = ?" + std::to_string(i + 1);
    }
    return "UPDATE " + m_table + " SET " + set + " WHERE " + sql::ident(m_layout.fields[0].name) +
           " = ?1";
}

std::string Storage::selectByIdSql() const {
    return "SELECT " + m_columns + " FROM " + m_table + " WHERE " +
           sql::ident(m_layout.fields[0].name) + " = ?1";
}

std::string Storage::keyColumn(const KeyInfo& key) const {
    return sql::ident(m_layout.fields[key.field].name);
}

// The same term ends each secondary index and each of its queries; repeating the index's WHERE
// lets SQLite use the partial index. A text counts as blank when rtrim leaves nothing, so "   " is
// left out just like ''.
std::string Storage::keyFilter(const KeyInfo& key) const {
    if (key.primary) {
        return "1";
    }
    const Field& f = m_layout.fields[key.field];
    if (isText(f.type)) {
        return "rtrim(" + sql::ident(f.name) + ") <> ''";
    }
    return sql::ident(f.name) + " <> 0";
}

// The first field becomes the PRIMARY KEY with no default. Every other column is NOT NULL with
// default 0 or '', and text columns use the collation. A blob column, when the layout has one,
// comes last, which is where checkTable looks for it.
std::string Storage::createSql(const std::string& schema) const {
    std::string sql =
        "CREATE TABLE " + sql::ident(schema) + "." + sql::ident(m_layout.label) + " (";
    bool firstField = true;
    for (const Field& f : m_layout.fields) {
        if (!firstField) {
            sql += ", ";
        }
        sql += sql::ident(f.name) + " " + sqlType(f.type);
        if (firstField) {
            sql += " PRIMARY KEY";
        } else {
            sql += isText(f.type) ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0";
            if (isText(f.type)) {
                sql += std::string(" COLLATE ") + sql::kCollation;
            }
        }
        firstField = false;
    }
    if (m_layout.blob != nullptr) {
        sql += ", " + sql::ident(m_layout.blob) + " BLOB";
    }
    return sql + ")";
}

std::vector<std::string> Storage::indexSql() const {
    // The text kept in sqlite_schema for each index, as it is compared when a file is opened.
    std::vector<std::string> list;
    for (const KeyInfo& k : m_layout.keys) {
        if (k.primary) {
            continue;
        }
        // The text carries no schema: createTable and rebuildKeys insert it after CREATE INDEX,
        // and checkKeys compares these texts with what sqlite_schema holds.
        list.push_back("CREATE INDEX " + sql::ident(k.name) + " ON " + sql::ident(m_layout.label) +
                       " (" + keyColumn(k) + ") WHERE " + keyFilter(k));
    }
    return list;
}

bool Storage::lock() {
    // A write statement that changes nothing takes the file's write lock for the transaction.
    sql::Connection& c = m_context.connection;
    // The lock is taken once per outermost transaction. A nested savepoint shares its number and
    // skips the statement; a new transaction has a higher number and locks again.
    if (c.inTransaction() && m_lockedIn == m_context.transactions) {
        return true;
    }
    // Goes through the statement cache, so repeated locking prepares this text only once, and it
    // waits as long as the busy timeout that begin set.
    if (!c.run("DELETE FROM " + m_table + " WHERE 0")) {
        return false;
    }
    m_lockedIn = m_context.transactions;
    return true;
}

bool Storage::highestId(int64_t& id) {
    auto s = m_context.connection.cached("SELECT max(" + sql::ident(m_layout.fields[0].name) +
                                         ") FROM " + m_table);
    if (!s.valid()) {
        return false;
    }
    const int rc = s->step();
    if (rc != SQLITE_ROW) {
        m_context.connection.captureError();
        return false;
    }
    // max over an empty table is NULL, which is read as 0.
    id = s->columnIsNull(0) ? 0 : s->columnInt(0);
    return true;
}

// ---- attaching and checking -------------------------------------------------------------------

void Storage::acquire() {
    // Another user of the file, or a release made while a transaction ran, means the schema is
    // still attached, so only the count goes up and a lingering file is in use again.
    if (m_attachCount > 0 || m_lingering) {
        ++m_attachCount;
        m_lingering = false;
        return;
    }
    sql::Connection& c = m_context.connection;
    platform::ErrorManager& errors = m_context.errors;
    const QString file = physicalName();
    const QString fullPath = path();
    const QFileInfo info(fullPath);

    if (!info.exists()) {
        // A missing file is made whole beside its place and then attached like any other.
        // Where the directory cannot be written, attaching for reading fails on the missing
        // file with SQLite's own reason.
        QString error;
        // Attaching a missing file for reading fails and leaves SQLite's reason in errorText for
        // the message.
        if (!m_context.writable(info.absolutePath())) {
            (void)c.attach(m_schema, fullPath, true, false);
            errors.fatal(msg::fileCreationErrorTitle(),
                         msg::fileCreationError(file, c.errorText()));
        }
        // createWhole builds the file through a connection of its own whose main database is the
        // new file, so the table is made in schema "main".
        if (!sql::createWhole(
                fullPath, [this](sql::Connection& made) { return createTable(made, "main"); },
                error)) {
            errors.fatal(msg::fileCreationErrorTitle(), msg::fileCreationError(file, error));
        }
    }
    {
        // No write access to the file, or to the directory where its journal goes.
        const bool writable =
            m_context.writable(fullPath) && m_context.writable(info.absolutePath());
        bool attachedRw = false;
        if (writable) {
            attachedRw = c.attach(m_schema, fullPath, false, false);
            // Only a refusal to open for writing (READONLY, PERM, CANTOPEN) leads to the read-only
            // attempt; any other error is fatal.
            if (!attachedRw && (c.errorCode() != SQLITE_READONLY && c.errorCode() != SQLITE_PERM &&
                                c.errorCode() != SQLITE_CANTOPEN)) {
                errors.fatal(msg::fileAccessErrorTitle(),
                             msg::fileAccessError(file, c.errorText()));
            }
        }
        if (attachedRw && c.readOnly(m_schema)) {
            // SQLite fell back to reading only: treat as no write access.
            (void)c.detach(m_schema);
            attachedRw = false;
        }
        // Every path without write access ends here: the user is told, the file is attached for
        // reading, and m_readOnly keeps rebuildKeys and the journal-mode change from writing.
        if (!attachedRw) {
            errors.notice(msg::accessDeniedTitle(), msg::accessDenied(file));
            if (!c.attach(m_schema, fullPath, true, false)) {
                errors.fatal(msg::fileAccessErrorTitle(),
                             msg::fileAccessError(file, c.errorText()));
            }
            m_readOnly = true;
        } else {
            m_readOnly = false;
        }
    }
    // The count is set before checking, so the file counts as attached during the check. If
    // checkTable throws, the schema is detached and the count returns to 0, so the next acquire
    // starts over.
    m_attachCount = 1;
    try {
        checkTable();
    } catch (...) {
        (void)c.detach(m_schema);
        m_attachCount = 0;
        throw;
    }
}

void Storage::release() {
    if (m_attachCount == 0) {
        return;
    }
    // The last release marks the file lingering and detaches it right away when it can; otherwise
    // detachIfClosed has to run again once the transaction has ended.
    if (--m_attachCount == 0) {
        m_lingering = true;
        detachIfClosed();
    }
}

void Storage::detachIfClosed() {
    // A database cannot be detached while the connection is in a transaction, so the file stays
    // lingering until then.
    if (!m_lingering || m_context.connection.inTransaction()) {
        return;
    }
    if (m_context.connection.detach(m_schema)) {
        m_lingering = false;
        m_readOnly = false;
    }
}

bool Storage::createTable(sql::Connection& c, const std::string& schema) const {
    // One transaction, so that the file holds its table with all its keys or nothing.
    if (!c.exec("BEGIN")) {
        return false;
    }
    // user_version is written in the same transaction, so a new file already carries kKeyFormat
    // and checkKeys finds its keys sound.
    bool ok =
        c.exec("PRAGMA " + sql::ident(schema) + ".user_version = " + std::to_string(kKeyFormat)) &&
        c.exec(createSql(schema));
    if (ok) {
        for (const std::string& index : indexSql()) {
            // The index name after the schema: "main"."By_Name" ON "BEDRIJVEN" (...)
            std::string sql = index;
            // Only the index name is qualified; SQLite looks for the table in the same schema as
            // the index.
            sql.replace(0, std::strlen("CREATE INDEX "),
                        "CREATE INDEX " + sql::ident(schema) + ".");
            if (!c.exec(sql)) {
                ok = false;
                break;
            }
        }
    }
    // The error of the failed step is saved because ROLLBACK overwrites the connection's error; a
    // failed COMMIT is rolled back the same way.
    if (!ok || !c.exec("COMMIT")) {
        const QString error = c.errorText();
        const int code = c.extendedErrorCode();
        (void)c.exec("ROLLBACK");
        c.setError(code, error);
        return false;
    }
    return true;
}

void Storage::checkTable() {
    sql::Connection& c = m_context.connection;
    platform::ErrorManager& errors = m_context.errors;
    const QString file = physicalName();

    // Reading the schema is the first real read of the file: a file that is no database fails
    // here.
    std::vector<std::string> columns;
    {
        sql::Statement s = c.prepare("SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid");
        if (!s.valid()) {
            errors.fatal(msg::fileAccessErrorTitle(), msg::fileAccessError(file, c.errorText()));
        }
        s.bind(1, std::string_view(m_layout.label));
        s.bind(2, std::string_view(m_schema));
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            columns.emplace_back(s.columnText(0));
        }
        if (rc != SQLITE_DONE) {
            c.captureError();
            errors.fatal(msg::fileAccessErrorTitle(), msg::fileAccessError(file, c.errorText()));
        }
    }
    if (columns.empty()) {
        // A missing file was made with its table, so one without it is damaged: a file cut to
        // zero bytes, or a database of something else. It is left as it is for whoever can
        // repair it; taking it as new would give its records' identifiers to new ones.
        errors.fatal(
            msg::fileAccessErrorTitle(),
            msg::fileAccessError(file, QFileInfo(path()).size() == 0 ? msg::emptyFileReason()
                                                                     : msg::noRecordTableReason()));
    }
    // The columns must be the layout's fields in order, compared without regard to case, plus the
    // blob column last when there is one. Example: fields ID and NAAM with a blob need exactly
    // three columns.
    const std::size_t blobs = m_layout.blob != nullptr ? 1 : 0;
    bool layoutMatches = columns.size() == m_layout.fields.size() + blobs;
    for (std::size_t i = 0; layoutMatches && i < m_layout.fields.size(); ++i) {
        layoutMatches = sqlite3_stricmp(columns[i].c_str(), m_layout.fields[i].name) == 0;
    }
    if (layoutMatches && blobs != 0) {
        layoutMatches = sqlite3_stricmp(columns.back().c_str(), m_layout.blob) == 0;
    }
    if (!layoutMatches) {
        errors.fatal(
            msg::fileAccessErrorTitle(),
            msg::fileAccessError(file, QStringLiteral("the record layout does not match")));
    }
    if (checkKeys() == KeyState::Damaged) {
        errors.notice(msg::invalidKeyTitle(), msg::invalidKey(file));
        rebuildKeys();
    }
    if (!m_readOnly) {
        // A file that another tool put in WAL mode would fall out of transactions over several
        // files: back to a rollback journal.
        sql::Statement mode = c.prepare("PRAGMA " + sql::ident(m_schema) + ".journal_mode");
        if (mode.valid() && mode.step() == SQLITE_ROW &&
            sqlite3_stricmp(std::string(mode.columnText(0)).c_str(), "delete") != 0) {
            mode = sql::Statement();
            (void)c.exec("PRAGMA " + sql::ident(m_schema) + ".journal_mode = DELETE");
        }
    }
}

Storage::KeyState Storage::checkKeys() {
    sql::Connection& c = m_context.connection;
    std::set<std::string> found;
    {
        // Only indexes with SQL text are read, so the ones SQLite makes by itself are not counted.
        sql::Statement s = c.prepare("SELECT sql FROM " + sql::ident(m_schema) +
                                     ".sqlite_schema WHERE type = 'index' AND tbl_name = ?1 "
                                     "AND sql IS NOT NULL");
        if (!s.valid()) {
            return KeyState::Damaged;
        }
        s.bind(1, std::string_view(m_layout.label));
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            found.emplace(s.columnText(0));
        }
        if (rc != SQLITE_DONE) {
            return KeyState::Damaged;
        }
    }
    std::set<std::string> expected;
    for (const std::string& index : indexSql()) {
        expected.insert(index);
    }
    // The sets ignore order, but a missing index, an extra index, or a kept text that differs in
    // any character marks the keys as damaged.
    if (found != expected) {
        return KeyState::Damaged;
    }
    sql::Statement v = c.prepare("PRAGMA " + sql::ident(m_schema) + ".user_version");
    // Matching index texts are not enough: a file whose user_version differs from kKeyFormat, such
    // as 0 in a database that never set it, had its keys built under other rules.
    if (!v.valid() || v.step() != SQLITE_ROW || v.columnInt(0) != kKeyFormat) {
        return KeyState::Damaged;
    }
    return KeyState::Sound;
}

void Storage::rebuildKeys() {
    sql::Connection& c = m_context.connection;
    const QString file = physicalName();
    // Every failure rolls the rebuild back before reporting, so the file keeps its old indexes and
    // its old user_version.
    auto fail = [&](const QString& error) {
        (void)c.exec("ROLLBACK");
        m_context.errors.fatal(msg::keyNotBuiltTitle(), msg::keyNotBuilt(file, error));
    };
    if (m_readOnly) {
        m_context.errors.fatal(
            msg::keyNotBuiltTitle(),
            msg::keyNotBuilt(file, QStringLiteral("attempt to write a readonly database")));
    }
    // Cached statements may use the indexes that are about to be dropped, so the cache is emptied
    // before the schema changes.
    c.clearCache();
    if (!c.exec("BEGIN") || !c.exec("PRAGMA " + sql::ident(m_schema) +
                                    ".user_version = " + std::to_string(kKeyFormat))) {
        fail(c.errorText());
    }
    // Drop every index of the table, then build the keys anew.
    std::vector<std::string> names;
    {
        sql::Statement s = c.prepare("SELECT name FROM " + sql::ident(m_schema) +
                                     ".sqlite_schema WHERE type = 'index' AND tbl_name = ?1 "
                                     "AND sql IS NOT NULL");
        if (!s.valid()) {
            fail(c.errorText());
        }
        s.bind(1, std::string_view(m_layout.label));
        while (s.step() == SQLITE_ROW) {
            names.emplace_back(s.columnText(0));
        }
    }
    for (const std::string& name : names) {
        if (!c.exec("DROP INDEX " + sql::ident(m_schema) + "." + sql::ident(name))) {
            fail(c.errorText());
        }
    }
    for (const std::string& index : indexSql()) {
        std::string sql = index;
        sql.replace(0, std::strlen("CREATE INDEX "), "CREATE INDEX " + sql::ident(m_schema) + ".");
        if (!c.exec(sql)) {
            fail(c.errorText());
        }
    }
    // REINDEX rebuilds every index of the table under the collation as it is registered now; the
    // new user_version is committed together with the new indexes.
    if (!c.exec("REINDEX " + sql::ident(m_schema) + "." + sql::ident(m_layout.label)) ||
        !c.exec("COMMIT")) {
        fail(c.errorText());
    }
}

}  // namespace store
