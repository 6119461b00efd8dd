/*
 * Builds one thread's dictionary. There is one SQLite connection whose main database is a file in
 * the home directory, or a uniquely named temporary file when that cannot be used. There is one
 * Storage per physical record file, one file manager per FileId built on its base file's storage
 * and record type, and one relation manager for every FileId. beginTransaction() locks each
 * distinct storage once; commit() and rollback() end the transaction and then let the storages
 * detach. The destructor undoes any running transaction and tears down relations, files and
 * storages in that order before closing the connection.
 */
#include "store/dictionary.h"

#include "platform/messages.h"
#include "store/messages.h"
#include "store/storage.h"

#include <sqlite3.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace store {
namespace {

// Counts temporary main databases within this process; together with the process id in the name,
// it keeps two dictionaries, in this or another running process, from using the same file.
std::atomic<int> g_temporaryCounter{0};

template <typename R>
std::unique_ptr<FileManager> makeFile(FileId id, StoreContext& context, Storage& storage) {
    return std::make_unique<RecordFile<R>>(id, context, storage);
}

}  // namespace

Dictionary::Dictionary(const QString& homeDir, platform::ErrorManager& errors)
    : m_context(std::make_unique<StoreContext>(QDir(homeDir).absolutePath(), errors)) {
    m_context->writable = [](const QString& path) {
        return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    };
    sql::Connection& c = m_context->connection;
    const QString home = m_context->homeDir;
    const QString inHome = QDir(home).filePath(connectionFileName());
    const bool homeWritable = ::access(QFile::encodeName(home).constData(), W_OK) == 0;
    // Runs a statement that reads the database header, so a file that opens but is no database or
    // cannot be read is not taken as the main database.
    auto usable = [&c]() { return c.exec("PRAGMA main.schema_version"); };
    // The home file is tried when it can be created or already exists, as in a read-only home with
    // an earlier file; any failure falls back to a temporary file.
    if ((homeWritable || QFileInfo::exists(inHome)) && c.open(inHome) && usable()) {
        m_mainPath = inHome;
    } else {
        // Without a writable home directory nothing can be written anyway; a temporary main
        // database still gives every record file the same connection.
        m_mainPath = QDir(QDir::tempPath())
                         .filePath(QStringLiteral("vaduvevedu-store-%1-%2.sqlite")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(g_temporaryCounter.fetch_add(1)));
        m_mainIsTemporary = true;
        // The fatal error comes only when the temporary file fails too, and it names the home file
        // with the connection's error text.
        if (!c.open(m_mainPath) || !usable()) {
            errors.fatal(msg::fileAccessErrorTitle(),
                         msg::fileAccessError(connectionFileName(), c.errorText()));
        }
    }
    // The first m_storages.size() FileIds are the physical files. RUWHEID keeps a null slot
    // because its file is read elsewhere, and the copies use their base file's storage.
    for (std::size_t i = 0; i < m_storages.size(); ++i) {
        const auto id = static_cast<FileId>(i);
        if (id != FileId::RUWHEID) {
            m_storages[i] = std::make_unique<Storage>(layoutOf(id), *m_context);
        }
    }
    for (std::size_t i = 0; i < kFileCount; ++i) {
        const auto id = static_cast<FileId>(i);
        Storage* storage = m_storages[static_cast<std::size_t>(baseFile(id))].get();
        // Each manager is built for its base file's record type on its base file's storage, so a
        // copy gets both from its base. A base with no case here gets no file manager, which is
        // how file() comes to give nullptr for RUWHEID.
        switch (baseFile(id)) {
            case FileId::BEDRIJVEN:
                m_files[i] = makeFile<BedrijvenRecord>(id, *m_context, *storage);
                break;
            case FileId::BRONNEN:
                m_files[i] = makeFile<BronnenRecord>(id, *m_context, *storage);
                break;
            case FileId::GEURGEVLOC:
                m_files[i] = makeFile<GeurgevlocRecord>(id, *m_context, *storage);
                break;
            case FileId::BEREKENINGEN:
                m_files[i] = makeFile<BerekeningenRecord>(id, *m_context, *storage);
                break;
            case FileId::BERBRON:
                m_files[i] = makeFile<BerbronRecord>(id, *m_context, *storage);
                break;
            case FileId::BERGGL:
                m_files[i] = makeFile<BergglRecord>(id, *m_context, *storage);
                break;
            case FileId::BERGRID:
                m_files[i] = makeFile<BergridRecord>(id, *m_context, *storage);
                break;
            default:
                break;
        }
        // Every FileId, RUWHEID included, gets a relation manager, given its file manager even
        // when that is null.
        m_relations[i].reset(new RelationManager(id, m_files[i].get(), *this, *m_context));
    }
}

Dictionary::~Dictionary() {
    // The transaction object goes first; if the connection still has a transaction open, it is
    // rolled back before the managers that took part in it are destroyed.
    m_transaction.reset();
    if (m_context->connection.inTransaction()) {
        (void)m_context->connection.exec("ROLLBACK");
    }
    // Relation managers go before the file managers they refer to, and file managers before their
    // storages; the connection closes only after all three.
    m_relations = {};
    m_files = {};
    m_storages = {};
    m_context->connection.close();
    // Removes the temporary main database and its SQLite rollback journal, both named for this
    // dictionary alone.
    if (m_mainIsTemporary) {
        QFile::remove(m_mainPath);
        QFile::remove(m_mainPath + QStringLiteral("-journal"));
    }
}

const QString& Dictionary::homeDir() const {
    return m_context->homeDir;
}
platform::ErrorManager& Dictionary::errors() {
    return m_context->errors;
}

// Works from the layout alone, so it also gives RUWHEID's path and needs no open file.
QString Dictionary::pathOf(FileId file) const {
    return QDir(m_context->homeDir).filePath(QString::fromLatin1(layoutOf(file).physical));
}

FileManager* Dictionary::file(FileId file) {
    return m_files[static_cast<std::size_t>(file)].get();
}

// A copy resolves to its base file's storage; RUWHEID's slot is null.
Storage& Dictionary::storageOf(FileId file) {
    return *m_storages[static_cast<std::size_t>(baseFile(file))];
}

RelationManager& Dictionary::relations(FileId file) {
    return *m_relations[static_cast<std::size_t>(file)];
}

// These casts rely on the constructor having built each manager for the record type the accessor
// names.
BedrijvenFile& Dictionary::bedrijven() {
    return static_cast<BedrijvenFile&>(*file(FileId::BEDRIJVEN));
}
BronnenFile& Dictionary::bronnen() {
    return static_cast<BronnenFile&>(*file(FileId::BRONNEN));
}
GeurgevlocFile& Dictionary::geurgevloc() {
    return static_cast<GeurgevlocFile&>(*file(FileId::GEURGEVLOC));
}
BerekeningenFile& Dictionary::berekeningen() {
    return static_cast<BerekeningenFile&>(*file(FileId::BEREKENINGEN));
}
BerbronFile& Dictionary::berbron() {
    return static_cast<BerbronFile&>(*file(FileId::BERBRON));
}
BergglFile& Dictionary::berggl() {
    return static_cast<BergglFile&>(*file(FileId::BERGGL));
}
BergridFile& Dictionary::bergrid() {
    return static_cast<BergridFile&>(*file(FileId::BERGRID));
}
BedrijvenFile& Dictionary::bedcopy() {
    return static_cast<BedrijvenFile&>(*file(FileId::BEDCOPY));
}
BronnenFile& Dictionary::broncopy() {
    return static_cast<BronnenFile&>(*file(FileId::BRONCOPY));
}
GeurgevlocFile& Dictionary::gglcopy() {
    return static_cast<GeurgevlocFile&>(*file(FileId::GGLCOPY));
}

Status Dictionary::beginTransaction(std::initializer_list<FileManager*> files, int waitMs) {
    return beginTransaction(std::vector<FileManager*>(files), waitMs);
}

// Refuses to nest, whether the running transaction is this dictionary's own or one still open on
// the connection; the misuse code then becomes lastErrorText().
Status Dictionary::beginTransaction(const std::vector<FileManager*>& files, int waitMs) {
    m_failedFile.clear();
    if (m_transaction || m_context->connection.inTransaction()) {
        m_context->connection.setError(SQLITE_MISUSE,
                                       QStringLiteral("a transaction is already running"));
        return Status::Failed;
    }
    std::vector<Storage*> storages;
    // A copy and its base share one storage, so {&bedrijven(), &bedcopy()} gives one storage,
    // locked once, in the order first given.
    for (FileManager* f : files) {
        Storage* s = &storageOf(f->id());
        if (std::find(storages.begin(), storages.end(), s) == storages.end()) {
            storages.push_back(s);
        }
    }
    auto tx = std::make_unique<WriteTransaction>(*m_context);
    Storage* failed = nullptr;
    // On failure tx is destroyed when this returns, so nothing stays running; failedFile() is
    // empty when begin() named no storage.
    if (!tx->begin(storages, waitMs, &failed)) {
        m_failedFile = failed ? failed->physicalName() : QString();
        return Status::Failed;
    }
    m_transaction = std::move(tx);
    return Status::Ok;
}

Status Dictionary::commit() {
    if (!m_transaction) {
        return Status::Failed;
    }
    // afterTransaction() runs whether or not the commit succeeded, so a failed commit also leaves
    // no transaction behind.
    const bool ok = m_transaction->commit();
    afterTransaction();
    return ok ? Status::Ok : Status::Failed;
}

void Dictionary::rollback() {
    if (!m_transaction) {
        return;
    }
    m_transaction->rollback();
    afterTransaction();
}

// Each existing storage gets detachIfClosed() once no transaction is held; RUWHEID's null slot is
// skipped.
void Dictionary::afterTransaction() {
    m_transaction.reset();
    for (auto& s : m_storages) {
        if (s) {
            s->detachIfClosed();
        }
    }
}

bool Dictionary::inTransaction() const {
    return m_transaction != nullptr;
}

QString Dictionary::lastErrorText() const {
    return m_context->connection.errorText();
}

// This busy timeout is also the lock wait that the file managers' own writes pass to
// WriteTransaction::begin().
void Dictionary::setLockRecovery(int milliseconds) {
    m_context->connection.setBusyTimeout(milliseconds);
}

int Dictionary::lockRecovery() const {
    return m_context->connection.busyTimeout();
}

// Kept in the context, from which the file managers pass it to askRetry() as the wait before the
// next attempt.
void Dictionary::setRetryWait(int milliseconds) {
    m_context->retryWaitMs = milliseconds;
}

void Dictionary::setWriteAccessCheck(std::function<bool(const QString& path)> writable) {
    m_context->writable = std::move(writable);
}

void Dictionary::setBusyIndicator(platform::BusyCursor* busy) {
    m_context->busy = busy;
}

void Dictionary::setRuwheidHooks(std::function<void()> open, std::function<void()> close) {
    m_ruwheidOpen = std::move(open);
    m_ruwheidClose = std::move(close);
}

}  // namespace store
