/*
 * Shared helpers for the calculation tests: data-file paths under a directory fixed when the tests
 * are built, reading and writing whole files, ready-made grid rows, and a clock that answers from
 * a list of moments.
 */
#include "test_support.h"

#include <QFile>
#include <ostream>
#include <stdexcept>

namespace calctest {

QString dataPath(const QString& name) {
    // VV_CALC_TEST_DATA is a string literal joined with "/" at compile time.
    return QStringLiteral(VV_CALC_TEST_DATA "/") + name;
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate replaces any longer older content. A short write counts as a failure, and the throw
    // ends the test.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write test file");
    }
}

calculation::GridqRow bron(int32_t id, const QString& label, int32_t x, int32_t y) {
    calculation::GridqRow row;
    // Fields other than type, id, label, position and (for locations) the limit keep the GridqRow
    // defaults.
    row.type = calculation::kTypeBron;
    row.id = id;
    row.userId = calculation::padUserId(label);
    row.xPos = x;
    row.yPos = y;
    return row;
}

calculation::GridqRow ggl(int32_t id, const QString& label, int32_t x, int32_t y, double limit) {
    calculation::GridqRow row;
    row.type = calculation::kTypeGgl;
    row.id = id;
    row.userId = calculation::padUserId(label);
    row.xPos = x;
    row.yPos = y;
    row.limit = limit;
    return row;
}

QDateTime ScriptedClock::now() const {
    // The deque must hold at least one moment. The last one is never removed, so each later call
    // returns it again.
    const QDateTime moment = m_moments.front();
    if (m_moments.size() > 1) {
        m_moments.pop_front();
    }
    return moment;
}

}  // namespace calctest
