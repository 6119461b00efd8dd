/*
 * Builds each record file's relations from the relation table and walks them. open and close reach
 * every related manager once. remove deletes the buffered record, with everything its Cascade
 * rules reach, inside one write transaction. setUp lists the links to the parent before the links
 * to the children, and deleteRelations gives an alias its base file's list. remove locks every
 * storage that collectCascade gathers, rereads the record by its first field and lets
 * deleteChildren clear the descendants depth first. It then deletes the record itself, or rolls
 * back and may retry.
 */
#include "store/relation_manager.h"

#include "platform/messages.h"
#include "store/dictionary.h"
#include "store/messages.h"
#include "store/storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace store {
namespace {

// Copies the 32 bits at the field's byte offset with memcpy, so the record needs no alignment;
// `field` must index layout.fields.
int32_t int32At(const unsigned char* record, const Layout& layout, int field) {
    int32_t v;
    std::memcpy(&v, record + layout.fields[static_cast<std::size_t>(field)].offset, sizeof v);
    return v;
}

}  // namespace

RelationManager::RelationManager(FileId id, FileManager* file, Dictionary& dictionary,
                                 StoreContext& context)
    : m_id(id), m_file(file), m_dictionary(dictionary), m_context(context) {}

void RelationManager::setUp() {
    // Runs once per manager: open and close call it every time, and the flag keeps m_relations
    // from being filled twice.
    if (m_setUp) {
        return;
    }
    m_setUp = true;
    // Turns a field name into its 0-based position by pointer difference from the start of the
    // layout's field array.
    const auto fieldIndex = [](FileId file, const char* name) {
        const Layout& layout = layoutOf(file);
        return static_cast<int>(findField(layout, name) - layout.fields.data());
    };
    // The parent first, then the children in the order of the relation table.
    for (const Relation& r : relations()) {
        // This file as a child: the entry points at the parent's manager with no delete rule, so
        // deletes and cascade collection pass it by. It uses the parent's first key and the
        // parent's link field for both field positions.
        if (r.child == m_id) {
            const Layout& parent = layoutOf(r.parent);
            m_relations.push_back(Related{&m_dictionary.relations(r.parent), false, Rule::None,
                                          Rule::None, parent.keys.front().key,
                                          fieldIndex(r.parent, r.parentField),
                                          fieldIndex(r.parent, r.parentField)});
        }
    }
    for (const Relation& r : relations()) {
        // This file as a parent: the entry carries the relation's delete rule and child key, with
        // the link field's position in each layout.
        if (r.parent == m_id) {
            m_relations.push_back(
                Related{&m_dictionary.relations(r.child), true, Rule::None, r.onDelete, r.childKey,
                        fieldIndex(r.parent, r.parentField), fieldIndex(r.child, r.childField)});
        }
    }
}

const std::vector<RelationManager::Related>& RelationManager::deleteRelations() {
    // An alias deletes with its base file's rules, so that a company deleted through BEDCOPY
    // leaves no orphans; it opens and inserts without relations.
    const FileId base = baseFile(m_id);
    // For an alias, the base manager's list is set up and returned, so the alias's own m_relations
    // is never consulted for deletes.
    if (base != m_id) {
        RelationManager& b = m_dictionary.relations(base);
        b.setUp();
        return b.m_relations;
    }
    setUp();
    return m_relations;
}

// ---- open and close ---------------------------------------------------------------------------

void RelationManager::open() {
    // A fresh visited set per call, because parents and children point at each other and the
    // recursion would otherwise never end.
    std::set<RelationManager*> visited;
    open(visited);
}

void RelationManager::close() {
    std::set<RelationManager*> visited;
    close(visited);
}

void RelationManager::open(std::set<RelationManager*>& visited) {
    // insert reports false in .second when this manager was already reached, which stops the walk.
    if (!visited.insert(this).second) {
        return;
    }
    if (m_file != nullptr) {
        m_file->open();
    } else if (m_id == FileId::RUWHEID && m_dictionary.m_ruwheidOpen) {
        m_dictionary.m_ruwheidOpen();
    }
    // setUp comes after the own file is opened, so the relation list exists before the recursion
    // over it.
    setUp();
    for (const Related& r : m_relations) {
        r.related->open(visited);
    }
}

void RelationManager::close(std::set<RelationManager*>& visited) {
    if (!visited.insert(this).second) {
        return;
    }
    if (m_file != nullptr) {
        m_file->close();
    } else if (m_id == FileId::RUWHEID && m_dictionary.m_ruwheidClose) {
        m_dictionary.m_ruwheidClose();
    }
    setUp();
    for (const Related& r : m_relations) {
        r.related->close(visited);
    }
}

// ---- delete -----------------------------------------------------------------------------------

bool RelationManager::hasCascade() {
    const auto& list = deleteRelations();
    return std::any_of(list.begin(), list.end(),
                       [](const Related& r) { return r.onDelete == Rule::Cascade; });
}

void RelationManager::collectCascade(std::vector<Storage*>& files) {
    // Gathers this file's storage and that of every file reached through Cascade rules. The linear
    // find adds each storage once, even when two paths reach it.
    Storage* own = &m_dictionary.storageOf(m_id);
    if (std::find(files.begin(), files.end(), own) == files.end()) {
        files.push_back(own);
    }
    for (const Related& r : deleteRelations()) {
        if (r.onDelete == Rule::Cascade) {
            r.related->collectCascade(files);
        }
    }
}

bool RelationManager::deleteChildren(const unsigned char* parent, QString& failedFile,
                                     QString& error) {
    sql::Connection& c = m_context.connection;
    for (const Related& r : deleteRelations()) {
        if (r.onDelete != Rule::Cascade) {
            continue;
        }
        RelationManager& child = *r.related;
        FileManager& cf = *child.m_file;
        Storage& cs = m_dictionary.storageOf(child.m_id);
        // The link value comes from the parent record in this manager's layout. For example, a
        // parent whose link field holds 42 removes the child rows whose link column equals 42.
        const int32_t value = int32At(parent, m_file->layout(), r.parentField);
        const std::string linkColumn =
            sql::ident(cf.layout().fields[static_cast<std::size_t>(r.childField)].name);
        // A child with no Cascade relations of its own needs no recursion per row, so one DELETE
        // removes all its rows with this link value.
        if (!child.hasCascade()) {
            // Children without children of their own go in one statement. The key's own filter
            // term lets SQLite use its index, which leaves out the value 0.
            const KeyInfo* key = findKey(cf.layout(), r.childKey);
            auto s = c.cached("DELETE FROM " + cs.table() + " WHERE " + cs.keyFilter(*key) +
                              " AND " + linkColumn + " = ?1");
            if (s.valid()) {
                s->bind(1, static_cast<int64_t>(value));
                if (s->step() == SQLITE_DONE) {
                    continue;
                }
                // A failed step records the connection's error here; a failed prepare has already
                // recorded it.
                c.captureError();
            }
            failedFile = cf.physicalName();
            error = c.errorText();
            return false;
        }
        // Children with children: in key order, each one's own children first.
        cf.set(r.childKey, value);
        std::vector<unsigned char> record(cf.layout().size);
        for (;;) {
            const Status st = cf.read(FileManager::Direction::Forward, false);
            if (st == Status::EndOfFile) {
                break;
            }
            if (st != Status::Ok) {
                failedFile = cf.physicalName();
                error = c.errorText();
                return false;
            }
            if (int32At(cf.buffer(), cf.layout(), r.childField) != value) {
                break;
            }
            // The row is copied out of the file manager's buffer, so the recursion and the delete
            // below work on a copy that later reads do not replace.
            std::memcpy(record.data(), cf.buffer(), record.size());
            if (!child.deleteChildren(record.data(), failedFile, error)) {
                return false;
            }
            // The row is deleted by its first field, after its own children are gone, so no
            // grandchild is left without a parent.
            auto s = c.cached("DELETE FROM " + cs.table() + " WHERE " +
                              sql::ident(cf.layout().fields[0].name) + " = ?1");
            bool ok = s.valid();
            if (ok) {
                s->bind(1, static_cast<int64_t>(int32At(record.data(), cf.layout(), 0)));
                ok = s->step() == SQLITE_DONE;
                if (!ok) {
                    c.captureError();
                }
            }
            if (!ok) {
                failedFile = cf.physicalName();
                error = c.errorText();
                return false;
            }
        }
    }
    return true;
}

DeleteResult RelationManager::remove(bool ask) {
    if (m_file == nullptr) {
        return DeleteResult::Failed;
    }
    platform::ErrorManager& errors = m_context.errors;
    if (ask && !errors.ask(msg::confirmDeleteTitle(), msg::confirmDelete(), platform::No)) {
        return DeleteResult::Cancelled;
    }
    FileManager& f = *m_file;
    // The record's identifier is the first 32-bit integer of the buffer, taken once so that every
    // retry rereads the same record.
    const int64_t position = [&] {
        int32_t id;
        std::memcpy(&id, f.buffer(), sizeof id);
        return static_cast<int64_t>(id);
    }();
    int retries = 0;
    for (;;) {
        // Each attempt marks the program busy, opens the whole file set and locks every storage
        // the cascade can touch before anything is read or written.
        platform::BusyScope busy(m_context.busy);
        open();
        std::vector<Storage*> files;
        collectCascade(files);
        WriteTransaction tx(m_context);
        Storage* failed = nullptr;
        // begin waits up to kLockWaitMs and names in `failed` the storage it could not lock; when
        // it names none, the own file's name is reported.
        if (!tx.begin(files, kLockWaitMs, &failed)) {
            const QString error = m_context.connection.errorText();
            busy.restore();
            close();
            errors.notice(msg::transactionCancelledTitle(),
                          msg::transactionCancelled(
                              failed ? failed->physicalName() : f.physicalName(), error));
            return DeleteResult::Failed;
        }
        QString failedFile;
        QString error;
        bool childFailed = false;
        bool ownFailed = false;
        // Rereading inside the transaction makes the delete act on the record as now stored;
        // NotFound gets its own message.
        const Status got = f.reget(position);
        if (got != Status::Ok) {
            ownFailed = true;
            error =
                got == Status::NotFound ? msg::recordNotFound() : m_context.connection.errorText();
        } else if (!deleteChildren(f.buffer(), failedFile, error)) {
            childFailed = true;
        } else {
            sql::Connection& c = m_context.connection;
            Storage& own = m_dictionary.storageOf(m_id);
            auto s = c.cached("DELETE FROM " + own.table() + " WHERE " +
                              sql::ident(f.layout().fields[0].name) + " = ?1");
            bool ok = s.valid();
            if (ok) {
                s->bind(1, position);
                ok = s->step() == SQLITE_DONE;
                if (!ok) {
                    c.captureError();
                }
            }
            // A failed commit is treated as a failure of the own record, so it is rolled back and
            // offered a retry.
            if (!ok || !tx.commit()) {
                ownFailed = true;
                error = c.errorText();
            }
        }
        if (childFailed || ownFailed) {
            tx.rollback();
            if (childFailed) {
                errors.notice(msg::deleteErrorTitle(), msg::deleteError(failedFile, error));
            } else {
                errors.notice(msg::deleteErrorTitle(), msg::deleteError(f.physicalName(), error));
            }
        } else {
            // After success, a reservation from priming that names this record is dropped, and the
            // buffer no longer counts as read.
            if (f.m_reserved == position) {
                f.m_reserved = 0;
            }
            f.m_haveRead = false;
        }
        busy.restore();
        close();
        // A failure in a child returns at once without a retry prompt. Only a failure of the own
        // record or of the commit reaches askRetry.
        if (childFailed) {
            f.m_lastError = error;
            return DeleteResult::Failed;
        }
        if (!ownFailed) {
            return DeleteResult::Done;
        }
        f.m_lastError = error;
        if (!errors.askRetry(msg::deleteRetryTitle(), msg::deleteRetry(), retries,
                             m_context.retryWaitMs)) {
            return DeleteResult::Failed;
        }
    }
}

Status RelationManager::update() {
    if (m_file == nullptr) {
        return Status::Failed;
    }
    return m_file->update();
}

Status RelationManager::cancelPrime() {
    // Without a file manager nothing is reserved, so this reports Ok where update reports Failed.
    if (m_file == nullptr) {
        return Status::Ok;
    }
    return m_file->cancelPrime();
}

}  // namespace store
