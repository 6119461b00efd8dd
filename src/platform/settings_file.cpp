/*
 * Reads and rewrites the INI settings file and keeps every line it does not touch.
 * IniDocument::fromBytes splits the decoded text into sections of Line records. Each record keeps
 * the raw line next to its parsed key and value, so toBytes writes unknown lines back with their
 * own text. SettingsFile::read parses the file under a process-wide mutex. SettingsFile::update
 * runs a whole change under that mutex and a lock file: it reads the bytes, applies the change,
 * compares the result and writes only when the bytes differ. A missing file reads as an empty
 * document, and an unreadable one makes every update fail.
 */
#include "platform/settings_file.h"

#include "platform/cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>
#include <mutex>
#include <string_view>

namespace platform {

namespace {

// Why a change of the settings was not written, as the user is told.
QString settingsFolderNotMade(const QString& folder) {
    // The three reasons are texts for the user, stored by fail() and shown as they stand; %1 takes
    // the folder with native separators.
    return QStringLiteral("de map %1 kan niet worden gemaakt").arg(folder);
}
QString settingsLocked() {
    return QStringLiteral("het bestand is bezet door een ander programma");
}
QString settingsUnreadable() {
    return QStringLiteral("het bestand bestaat maar kan niet worden gelezen");
}

// How long update() waits for a lock file held elsewhere before it gives up with settingsLocked().
constexpr int kLockTimeoutMs = 5000;

// Serialises every read-modify-write of any settings file within this process; the lock file
// does the same between processes.
std::mutex& settingsMutex() {
    // A function-local static is built once, on first use, and its construction is thread-safe, so
    // every SettingsFile in the process shares this one mutex.
    static std::mutex mutex;
    return mutex;
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Byte-order marks are checked first and cut off. Without a mark the bytes are taken as
// Windows-1252, so a UTF-8 file without a mark reads each non-ASCII letter as two to four 1252
// characters.
QString decode(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.sliced(3));
    }
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(bytes.sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16BE);
        return utf16(bytes.sliced(2));
    }
    return cp1252::toUnicode(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())));
}

// Only a matching pair comes off: «"abc"» gives «abc» and «""» gives an empty value, while «"abc'»
// and a lone «"» stay as they are.
QString unquoted(const QString& value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

// A line end inside a name or value would split its line in two and smuggle in another key.
QString oneLine(QStringView text) {
    QString line = text.toString();
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

}  // namespace

// Splitting on LF and chopping a trailing CR reads both CR LF and LF-only files. A line is a key
// line only in a headered section, when it is no ";" comment and has "=" after its first
// character. For example «  Width = 640 » gives key «Width» and value «640», while «=640» stays a
// plain line.
IniDocument IniDocument::fromBytes(QByteArrayView bytes) {
    IniDocument doc;
    const QString text = decode(bytes);
    QStringList lines = text.split(u'\n');
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "", and that final empty piece would otherwise
    // come back as an extra blank line on every rewrite.
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();  // the line end of the last line
    }
    for (QString& raw : lines) {
        if (raw.endsWith(u'\r')) {
            raw.chop(1);
        }
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[')) {
            Section section;
            const qsizetype close = trimmed.indexOf(u']');
            // The name is what lies between "[" and the first "]", trimmed, so «[ Window ] x» is
            // section «Window»; with no "]" the rest of the line is the name.
            section.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            section.hasHeader = true;
            section.header = raw;
            doc.m_sections.push_back(std::move(section));
            continue;
        }
        if (doc.m_sections.empty()) {
            // Lines before the first header go into a headerless section, which find() never
            // returns, so they are kept but never read as keys.
            doc.m_sections.push_back(Section{});
        }
        Line line{raw, {}, {}};
        const qsizetype equals = raw.indexOf(u'=');
        if (equals > 0 && doc.m_sections.back().hasHeader && !trimmed.startsWith(u';')) {
            line.key = raw.left(equals).trimmed();
            line.value = raw.mid(equals + 1).trimmed();
        }
        doc.m_sections.back().lines.push_back(std::move(line));
    }
    return doc;
}

// Headers and lines are written from their raw text, each with CR LF. A Windows-1252 CR LF file
// therefore comes back byte for byte, while an LF-only or BOM-marked file is rewritten as 1252
// with CR LF.
QByteArray IniDocument::toBytes() const {
    QString text;
    for (const Section& section : m_sections) {
        if (section.hasHeader) {
            text += section.header;
            text += u"\r\n";
        }
        for (const Line& line : section.lines) {
            text += line.text;
            text += u"\r\n";
        }
    }
    const std::string bytes = cp1252::fromUnicode(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The first headered section whose name matches without regard to case wins, so a second section
// of the same name is never found.
IniDocument::Section* IniDocument::find(QStringView section) {
    for (Section& s : m_sections) {
        if (s.hasHeader && sameName(s.name, section)) {
            return &s;
        }
    }
    return nullptr;
}

const IniDocument::Section* IniDocument::find(QStringView section) const {
    return const_cast<IniDocument*>(this)->find(section);
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const {
    if (const Section* s = find(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty() && sameName(line.key, key)) {
                return unquoted(line.value);
            }
        }
    }
    return std::nullopt;
}

// A replaced key line is rebuilt as "Key=Value" with the key spelt as in the file, which drops its
// old spacing and quotes. A new key goes right after the section's last key line, ahead of any
// comments or blank lines after it, or at the section's start when it has no keys.
void IniDocument::setValue(QStringView sectionName, QStringView keyName, QStringView valueText) {
    const QString section = oneLine(sectionName);
    const QString key = oneLine(keyName);
    const QString value = oneLine(valueText);
    Section* s = find(section);
    if (s == nullptr) {
        Section added;
        added.name = section;
        added.hasHeader = true;
        added.header = u'[' + added.name + u']';
        m_sections.push_back(std::move(added));
        // The pointer is taken after push_back, because growing m_sections may move the sections
        // it already holds.
        s = &m_sections.back();
    }
    auto insertAt = s->lines.begin();
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->key.isEmpty()) {
            continue;
        }
        if (sameName(it->key, key)) {
            it->value = value;
            it->text = it->key + u'=' + it->value;
            return;
        }
        insertAt = it + 1;
    }
    Line line;
    line.key = key;
    line.value = value;
    line.text = line.key + u'=' + line.value;
    s->lines.insert(insertAt, std::move(line));
}

// Only the first matching line is removed, so when a key occurs twice, value() then finds the
// second one.
bool IniDocument::remove(QStringView section, QStringView key) {
    Section* s = find(section);
    if (s == nullptr) {
        return false;
    }
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!it->key.isEmpty() && sameName(it->key, key)) {
            s->lines.erase(it);
            return true;
        }
    }
    return false;
}

QStringList IniDocument::sections() const {
    QStringList names;
    for (const Section& s : m_sections) {
        if (s.hasHeader) {
            names << s.name;
        }
    }
    return names;
}

QStringList IniDocument::keys(QStringView section) const {
    QStringList names;
    if (const Section* s = find(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty()) {
                names << line.key;
            }
        }
    }
    return names;
}

// When XDG_CONFIG_HOME is unset or relative, such as "cfg", the path becomes
// <home>/.config/vaduvevedu/V-Wolkan-Vaduvevedu.INI.
QString SettingsFile::defaultPath() {
    const QString chosen = qEnvironmentVariable(kPathVariable);
    if (!chosen.isEmpty()) {
        return chosen;
    }
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/vaduvevedu/") + kFileName;
}

SettingsFile::SettingsFile(QString path, FileSystem& fs) : m_path(std::move(path)), m_fs(&fs) {}

namespace {

// A missing file gives empty bytes rather than nullopt, so it reads and updates like an empty
// file; nullopt means the file exists but could not be opened.
std::optional<QByteArray> readBytes(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return QByteArray();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

}  // namespace

// Only the mutex is taken here, not the lock file.
IniDocument SettingsFile::read() const {
    std::lock_guard guard(settingsMutex());
    const auto bytes = readBytes(m_path);
    return IniDocument::fromBytes(bytes ? *bytes : QByteArray());
}

std::optional<QString> SettingsFile::value(QStringView section, QStringView key) const {
    return read().value(section, key);
}

bool SettingsFile::fail(QString reason) {
    m_failure = std::move(reason);
    return false;
}

// The steps run in this order: make the folder, take the lock file, read, change, compare, write.
// The lock file is released when QLockFile goes out of scope at any return. When the change leaves
// the bytes as they were, nothing is written.
bool SettingsFile::update(const std::function<void(IniDocument&)>& change) {
    std::lock_guard guard(settingsMutex());
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        return fail(settingsFolderNotMade(QDir::toNativeSeparators(info.absolutePath())));
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockTimeoutMs)) {
        return fail(settingsLocked());
    }
    const auto before = readBytes(m_path);
    if (!before) {
        // Present but unreadable: rewriting it would lose what it holds.
        return fail(settingsUnreadable());
    }
    IniDocument doc = IniDocument::fromBytes(*before);
    change(doc);
    const QByteArray after = doc.toBytes();
    if (after == *before) {
        return true;
    }
    int error = 0;
    if (!writeWholeFile(*m_fs, m_path,
                        std::string_view(after.constData(), static_cast<size_t>(after.size())),
                        error)) {
        return fail(fileErrorText(error));
    }
    return true;
}

bool SettingsFile::setValue(QStringView section, QStringView key, QStringView value) {
    // The lambda refers to the views by reference, and update calls it before returning, while
    // they are still valid.
    return update([&](IniDocument& doc) { doc.setValue(section, key, value); });
}

bool SettingsFile::remove(QStringView section, QStringView key) {
    return update([&](IniDocument& doc) { doc.remove(section, key); });
}

}  // namespace platform
