/*
 * Puts FaultyFileSystem's call and byte budgets between the store and the real file system in two
 * ways: FaultyFile wraps each file made by createNew, and a SQLite VFS registered under
 * "vv-faulty" wraps the default VFS so that database writes and syncs draw on the same budgets.
 * Both go through pass, which counts one call and refuses it once the call budget is spent or an
 * append found no room, and through takeBytes, which hands out what is left of the byte budget.
 * The VFS finds its owner through a global pointer that sqliteVfs sets and the destructor clears,
 * so the budget that applies is that of the last FaultyFileSystem to call sqliteVfs. Reads, locks,
 * sizes and truncation pass straight through.
 */
#include "faulty_file_system.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace test {
namespace {

class FaultyFile : public platform::WritableFile {
public:
    FaultyFile(FaultyFileSystem& fs, std::unique_ptr<platform::WritableFile> real)
        : m_fs(fs), m_real(std::move(real)) {}

    bool append(std::string_view data) override {
        if (!m_fs.pass(m_error)) {
            return false;
        }
        // Example: with a budget of 10 bytes and 8 already written, an append of 5 gets 2; those 2
        // bytes reach the real file, and the call then fails below with the chosen errno.
        // takeBytes has meanwhile marked the system full, so every later call fails too.
        const auto allowed = static_cast<size_t>(m_fs.takeBytes(static_cast<int64_t>(data.size())));
        if (allowed > 0 && !m_real->append(data.substr(0, allowed))) {
            m_error = m_real->error();
            return false;
        }
        if (allowed < data.size()) {
            m_error = m_fs.errorCode();
            return false;
        }
        return true;
    }
    bool sync() override { return m_fs.pass(m_error) && forward(m_real->sync()); }
    // m_closed is set before anything else, so a second close returns true without counting
    // another call.
    bool close() override {
        if (m_closed) {
            return true;
        }
        m_closed = true;
        const bool allowed = m_fs.pass(m_error);
        // The descriptor is given back in any case; only the outcome is the injected one.
        const bool closed = forward(m_real->close());
        return allowed && closed;
    }
    int error() const override { return m_error; }
    int descriptor() const override { return m_real->descriptor(); }

private:
    bool forward(bool ok) {
        if (!ok) {
            m_error = m_real->error();
        }
        return ok;
    }

    FaultyFileSystem& m_fs;
    std::unique_ptr<platform::WritableFile> m_real;
    int m_error = 0;
    bool m_closed = false;
};

// ---- the SQLite VFS -------------------------------------------------------------------------

FaultyFileSystem* g_vfsOwner = nullptr;
sqlite3_vfs g_vfs{};
constexpr const char* kVfsName = "vv-faulty";

struct VfsFile {
    sqlite3_file base;
    // SQLite allocates szOsFile bytes per file, sized in registerVfs as this struct plus the
    // default VFS's file, and the real file lives in the tail of that block.
    sqlite3_file* real;  // the default VFS's file, allocated after this struct
};

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<VfsFile*>(f)->real;
}

// ENOSPC is reported as SQLITE_FULL so that SQLite sees a full disk; any other errno gives the I/O
// error code passed in.
int ioError(int sqliteCode) {
    if (g_vfsOwner != nullptr && g_vfsOwner->errorCode() == ENOSPC) {
        return SQLITE_FULL;
    }
    return sqliteCode;
}

int vfsClose(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    const int rc = real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
    return rc;
}
int vfsRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int vfsWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    int error = 0;
    // A write is refused whole when the budget holds fewer bytes than asked, unlike
    // FaultyFile::append, which writes the part that fits; the remainder of the budget is still
    // used up.
    if (g_vfsOwner != nullptr &&
        (!g_vfsOwner->pass(error) || g_vfsOwner->takeBytes(amount) < amount)) {
        return ioError(SQLITE_IOERR_WRITE);
    }
    return realOf(f)->pMethods->xWrite(realOf(f), data, amount, offset);
}
int vfsTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
// A refused sync gives SQLITE_IOERR_FSYNC whatever errno was chosen.
int vfsSync(sqlite3_file* f, int flags) {
    int error = 0;
    if (g_vfsOwner != nullptr && !g_vfsOwner->pass(error)) {
        return SQLITE_IOERR_FSYNC;
    }
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int vfsFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int vfsLock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int vfsUnlock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int vfsCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int vfsFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int vfsSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int vfsDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1 methods, so SQLite does not use the shared-memory and memory-map entries, which are
// left null.
const sqlite3_io_methods kIoMethods = {1,
                                       vfsClose,
                                       vfsRead,
                                       vfsWrite,
                                       vfsTruncate,
                                       vfsSync,
                                       vfsFileSize,
                                       vfsLock,
                                       vfsUnlock,
                                       vfsCheckReservedLock,
                                       vfsFileControl,
                                       vfsSectorSize,
                                       vfsDeviceCharacteristics,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};

sqlite3_vfs* defaultVfs() {
    return static_cast<sqlite3_vfs*>(g_vfs.pAppData);
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<VfsFile*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // The real file is zeroed so that, if xOpen fails, its pMethods is null, which vfsClose
    // checks. Leaving base.pMethods null on failure keeps SQLite from calling this wrapper's
    // xClose at all.
    std::memset(file->real, 0, static_cast<size_t>(defaultVfs()->szOsFile));
    const int rc = defaultVfs()->xOpen(defaultVfs(), name, file->real, flags, outFlags);
    file->base.pMethods = rc == SQLITE_OK ? &kIoMethods : nullptr;
    return rc;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return defaultVfs()->xDelete(defaultVfs(), name, syncDir);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return defaultVfs()->xAccess(defaultVfs(), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return defaultVfs()->xFullPathname(defaultVfs(), name, size, out);
}
int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return defaultVfs()->xRandomness(defaultVfs(), size, out);
}
int vfsSleep(sqlite3_vfs*, int micros) {
    return defaultVfs()->xSleep(defaultVfs(), micros);
}
int vfsCurrentTime(sqlite3_vfs*, double* out) {
    return defaultVfs()->xCurrentTime(defaultVfs(), out);
}
int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return defaultVfs()->xGetLastError(defaultVfs(), size, out);
}

void registerVfs() {
    // A set name means the VFS is already registered, so it is registered once per process and
    // pAppData keeps the default VFS found at that time.
    if (g_vfs.zName != nullptr) {
        return;
    }
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    g_vfs.iVersion = 1;
    g_vfs.szOsFile = static_cast<int>(sizeof(VfsFile)) + real->szOsFile;
    g_vfs.mxPathname = real->mxPathname;
    g_vfs.zName = kVfsName;
    g_vfs.pAppData = real;
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = nullptr;
    g_vfs.xDlError = nullptr;
    g_vfs.xDlSym = nullptr;
    g_vfs.xDlClose = nullptr;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    // Registered as a non-default VFS, so only databases that name "vv-faulty" go through it.
    sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

FaultyFileSystem::~FaultyFileSystem() {
    if (g_vfsOwner == this) {
        g_vfsOwner = nullptr;
    }
}

bool FaultyFileSystem::pass(int& error) {
    ++m_calls;
    // Every call counts, failed ones included. With failAfterCalls(n), calls 1 to n pass and call
    // n + 1 fails; once full, every call fails. m_failed tells the caller's loop that a failure
    // was given.
    if (m_calls > m_callBudget || m_full) {
        m_failed = true;
        error = m_errno;
        return false;
    }
    return true;
}

int64_t FaultyFileSystem::takeBytes(int64_t wanted) {
    // Taking the maximum with 0 keeps the grant from going negative once the bytes have reached
    // the budget. Example: a budget of 100 with 90 used and 20 wanted gives 10, brings the count
    // to 100 and marks the system full.
    const int64_t allowed = std::min(wanted, std::max<int64_t>(0, m_byteBudget - m_bytes));
    m_bytes += allowed;
    if (allowed < wanted) {
        m_failed = m_full = true;
    }
    return allowed;
}

std::unique_ptr<platform::WritableFile> FaultyFileSystem::createNew(const QString& path,
                                                                    int& error) {
    if (!pass(error)) {
        return nullptr;
    }
    auto real = m_real.createNew(path, error);
    if (!real) {
        return nullptr;
    }
    return std::make_unique<FaultyFile>(*this, std::move(real));
}

bool FaultyFileSystem::remove(const QString& path, int& error) {
    // Removing counts as a call, so a later call's position includes it, but it is never refused.
    ++m_calls;
    return m_real.remove(path, error);
}

bool FaultyFileSystem::rename(const QString& from, const QString& to, int& error) {
    // The short-circuit means the real rename runs only when the call is allowed.
    return pass(error) && m_real.rename(from, to, error);
}

bool FaultyFileSystem::syncDirectory(const QString& dir, int& error) {
    return pass(error) && m_real.syncDirectory(dir, error);
}

const char* FaultyFileSystem::sqliteVfs() const {
    registerVfs();
    // The VFS functions reach this object through the global, so the pointer must stay set while
    // databases opened through "vv-faulty" are in use.
    g_vfsOwner = const_cast<FaultyFileSystem*>(this);
    return kVfsName;
}

}  // namespace test
