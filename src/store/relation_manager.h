#pragma once
// The relation manager of one record file on one thread: its relations to the other files, the
// open and close that reach every related file, and the cascading delete that removes a record
// with everything that depends on it as one transaction.
//
// The relations themselves are the store's relation table (records.h): a parent reaches its
// children with their delete rule, a child its parent (which only lets open() reach it).

#include "store/file_manager.h"
#include "store/records.h"

#include <set>
#include <vector>

namespace store {

class Dictionary;
class StoreContext;

enum class DeleteResult { Done, Cancelled, Failed };

class RelationManager {
public:
    RelationManager(const RelationManager&) = delete;
    RelationManager& operator=(const RelationManager&) = delete;

    [[nodiscard]] FileId id() const { return m_id; }
    // The file manager; nullptr for RUWHEID, whose grid the calculation keeps itself.
    [[nodiscard]] FileManager* file() const { return m_file; }

    // Opens the own file, then once every file reachable through the relations (opening
    // BEDRIJVEN opens BEDRIJVEN, BEREKENINGEN, BERBRON, BERGGL, BRONNEN and GEURGEVLOC). May
    // throw platform::FatalError (see FileManager::open). close() undoes the same set.
    void open();
    void close();

    // Deletes the record in the buffer with everything its Cascade relations reach, as one
    // transaction: "Confirm Delete" first when `ask`; "Transaction cancelled" when the files are
    // not free within 2 seconds; "Record was not deleted" and "Record Delete Error" (Yes
    // retries) when the record itself cannot be deleted. After any failure the files hold what
    // they held before. Open the files before a transaction of the caller's own begins.
    [[nodiscard]] DeleteResult remove(bool ask);
    // Writes the record in the buffer (FileManager::update); no child is touched.
    [[nodiscard]] Status update();
    // Gives back the identifier reserved by priming (FileManager::cancelPrime).
    [[nodiscard]] Status cancelPrime();

    // Wait for the files of a cascading delete, milliseconds.
    static constexpr int kLockWaitMs = 2000;

private:
    friend class Dictionary;

    struct Related {
        RelationManager* related;
        bool oneToMany;
        Rule onUpdate;
        Rule onDelete;
        Key childKey;
        int parentField;  // 0-based fields of the link
        int childField;
    };

    RelationManager(FileId id, FileManager* file, Dictionary& dictionary, StoreContext& context);
    void setUp();
    void open(std::set<RelationManager*>& visited);
    void close(std::set<RelationManager*>& visited);
    [[nodiscard]] const std::vector<Related>& deleteRelations();
    void collectCascade(std::vector<class Storage*>& files);
    [[nodiscard]] bool hasCascade();
    // Deletes the children of the record in `parent` (this manager's layout); false with the
    // failing file and error text set.
    [[nodiscard]] bool deleteChildren(const unsigned char* parent, QString& failedFile,
                                      QString& error);

    FileId m_id;
    FileManager* m_file;
    Dictionary& m_dictionary;
    StoreContext& m_context;
    bool m_setUp = false;
    std::vector<Related> m_relations;
};

// Keeps a relation manager's set of files open for as long as it lives: open() when made (which
// may throw, as RelationManager::open), close() when it ends.
class OpenFiles {
public:
    explicit OpenFiles(RelationManager& relations) : m_relations(relations) { m_relations.open(); }
    ~OpenFiles() { m_relations.close(); }
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;

private:
    RelationManager& m_relations;
};

}  // namespace store
