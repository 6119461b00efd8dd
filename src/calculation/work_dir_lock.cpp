#include "calculation/work_dir_lock.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>

namespace calculation {

namespace {

// Short waits, so that a lock given back is taken soon after.
constexpr int kPollMs = 50;
// A lock file is made first and its holder written into it right after; one that names no holder
// and is older than this was left by a process that ended in between (killed, crashed).
constexpr qint64 kUnnamedMs = 2000;

}  // namespace

WorkDirLock::WorkDirLock(const QString& inputDir)
    : m_path(QDir(inputDir.trimmed()).filePath(kFileName)),
      m_file(std::make_unique<QLockFile>(m_path)) {
    // A calculation may run for many minutes: only a holder that no longer runs makes the lock
    // stale, never its age.
    m_file->setStaleLockTime(0);
}

WorkDirLock::~WorkDirLock() {
    release();
}

WorkDirLock::Outcome WorkDirLock::acquire(int waitMs, const std::function<void()>& waiting) {
    if (m_held) {
        return Outcome::Locked;
    }
    m_errorText.clear();
    QElapsedTimer timer;
    timer.start();
    bool told = false;
    for (;;) {
        if (m_file->tryLock(0)) {
            m_held = true;
            return Outcome::Locked;
        }
        if (m_file->error() != QLockFile::LockFailedError) {
            m_errorText = QFileInfo(m_path).absoluteDir().exists()
                              ? QStringLiteral("Access Denied")
                              : QStringLiteral("Path Not Found");
            return Outcome::Failed;
        }
        // Locks do not age here, and a lock file without its holder would therefore never be
        // taken over: it is once it is older than a holder takes to write itself into it. The
        // removal fails while a process still holds the file.
        qint64 pid = 0;
        QString host, app;
        if (!m_file->getLockInfo(&pid, &host, &app) &&
            QFileInfo(m_path).lastModified().msecsTo(QDateTime::currentDateTime()) > kUnnamedMs &&
            m_file->removeStaleLockFile()) {
            continue;
        }
        const qint64 left = waitMs - timer.elapsed();
        if (left <= 0) {
            return Outcome::Busy;
        }
        if (!told) {
            told = true;
            if (waiting) {
                waiting();
            }
        }
        if (m_file->tryLock(static_cast<int>(std::min<qint64>(left, kPollMs)))) {
            m_held = true;
            return Outcome::Locked;
        }
    }
}

void WorkDirLock::release() {
    if (m_held) {
        m_file->unlock();
        m_held = false;
    }
}

}  // namespace calculation
