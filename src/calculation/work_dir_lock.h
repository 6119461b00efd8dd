#pragma once
// One calculation at a time per working directory. The input files and the results file have
// fixed names, and the input and output directories are shared by every home directory beside
// them: two calculations at once would overwrite each other's files and each take the other's
// loads. A calculation holds this lock, a lock file in the input directory, from writing its
// input files until it has read its results; another one waits for it, for a bounded time.
// A lock left by a process that ended without releasing it (killed, crashed) is taken over.

#include <QString>
#include <functional>
#include <memory>

class QLockFile;

namespace calculation {

// How long a calculation waits for another one before it gives up.
inline constexpr int kWorkDirWaitMs = 120 * 1000;

class WorkDirLock {
public:
    static inline const QString kFileName = QStringLiteral("Berekening.lock");

    enum class Outcome {
        Locked,  // the lock is held until release() or the end of this object
        Busy,    // another calculation kept it for the whole wait
        Failed,  // the lock file could not be made (see errorText())
    };

    explicit WorkDirLock(const QString& inputDir);
    ~WorkDirLock();
    WorkDirLock(const WorkDirLock&) = delete;
    WorkDirLock& operator=(const WorkDirLock&) = delete;

    // Takes the lock, waiting at most waitMs while another calculation holds it; `waiting` is
    // called once when the wait begins.
    [[nodiscard]] Outcome acquire(int waitMs, const std::function<void()>& waiting = {});
    void release();
    [[nodiscard]] bool held() const { return m_held; }
    // Why the lock file could not be made.
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] QString path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_file;
    bool m_held = false;
    QString m_errorText;
};

}  // namespace calculation
