#pragma once
// A file system for tests that fails at a chosen point: after a number of calls, or once a
// number of bytes was written, every further call that would put something on disk (create,
// append, sync, close, rename, sync of a directory) fails with the chosen errno, as a full disk
// or a pulled stick would make it. Removing a name always works, as it does on a full disk.
// Everything else goes to the real file system.
//
//     test::FaultyFileSystem fs;
//     for (int n = 0;; ++n) {
//         fs.failAfterCalls(n);
//         const bool ok = writer(fs);
//         ... check what is on disk ...
//         if (!fs.failed()) break;   // the writer got through: every point was tried
//     }

#include "platform/file_system.h"

#include <cerrno>
#include <cstdint>
#include <limits>

namespace test {

class FaultyFileSystem : public platform::FileSystem {
public:
    explicit FaultyFileSystem(platform::FileSystem& real = platform::localFileSystem())
        : m_real(real) {}
    ~FaultyFileSystem() override;
    FaultyFileSystem(const FaultyFileSystem&) = delete;
    FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

    // Lets `calls` calls through; the ones after them fail.
    void failAfterCalls(int64_t calls, int error = ENOSPC) {
        reset();
        m_callBudget = calls;
        m_errno = error;
    }
    // Lets `bytes` bytes be appended; the append that reaches past them writes the part below
    // the limit and fails, and so does every later call (a write that fits is no failure).
    void failAfterBytes(int64_t bytes, int error = ENOSPC) {
        reset();
        m_byteBudget = bytes;
        m_errno = error;
    }
    // No failures; the counts start again.
    void reset() {
        m_callBudget = m_byteBudget = std::numeric_limits<int64_t>::max();
        m_calls = m_bytes = 0;
        m_failed = m_full = false;
    }

    // Calls and bytes counted since the last reset, and whether a failure was given.
    [[nodiscard]] int64_t calls() const { return m_calls; }
    [[nodiscard]] int64_t bytes() const { return m_bytes; }
    [[nodiscard]] bool failed() const { return m_failed; }

    // One call; false when it must fail (the errno is then set in `error`).
    [[nodiscard]] bool pass(int& error);
    // Takes up to `wanted` bytes of the budget; returns how many may be written.
    [[nodiscard]] int64_t takeBytes(int64_t wanted);
    [[nodiscard]] int errorCode() const { return m_errno; }

    std::unique_ptr<platform::WritableFile> createNew(const QString& path, int& error) override;
    bool remove(const QString& path, int& error) override;
    bool rename(const QString& from, const QString& to, int& error) override;
    bool syncDirectory(const QString& dir, int& error) override;
    // A SQLite VFS over this file system's budget: databases opened through it fail their writes
    // as the files do. Registered on first use; one FaultyFileSystem at a time may use it.
    const char* sqliteVfs() const override;

private:
    platform::FileSystem& m_real;
    int64_t m_callBudget = std::numeric_limits<int64_t>::max();
    int64_t m_byteBudget = std::numeric_limits<int64_t>::max();
    int64_t m_calls = 0;
    int64_t m_bytes = 0;
    int m_errno = ENOSPC;
    bool m_failed = false;
    bool m_full = false;  // an append found no room: every later call fails
};

}  // namespace test
