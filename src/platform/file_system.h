#pragma once
// The file system as the program's writers see it: a small interface that every writer of a
// file the user relies on goes through (the model input files, the report, the settings file,
// the roughness grid), so that a test can put a file system in its place that fails at any
// chosen write, and show that no writer leaves a half-written file behind or keeps quiet.
//
//     platform::FileSystem& fs = platform::localFileSystem();
//     int error = 0;
//     if (!platform::writeWholeFile(fs, path, bytes, error)) {
//         ... platform::fileErrorText(error) ...
//     }
//
// Errors are errno values (ENOSPC, EACCES, ...); fileErrorText() gives the text shown to the user.

#include <QString>
#include <memory>
#include <string_view>

namespace platform {

// A file open for writing.
class WritableFile {
public:
    virtual ~WritableFile() = default;
    // Appends all of `data`; false with error() set, after which part of it may have been written.
    [[nodiscard]] virtual bool append(std::string_view data) = 0;
    // Makes what was written durable.
    [[nodiscard]] virtual bool sync() = 0;
    // Closes the file; false when closing reported an error. Closing twice is harmless.
    [[nodiscard]] virtual bool close() = 0;
    // The errno of the last failure, 0 when there was none.
    [[nodiscard]] virtual int error() const = 0;
    // The descriptor, for an advisory lock; -1 when there is none.
    [[nodiscard]] virtual int descriptor() const = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Creates `path` as a new, empty file open for writing. Fails (EEXIST) when anything of that
    // name exists, a symbolic link included: a link is never followed.
    [[nodiscard]] virtual std::unique_ptr<WritableFile> createNew(const QString& path,
                                                                  int& error) = 0;
    // Removes the name `path` (a link itself, not what it points at). A missing name is no error.
    [[nodiscard]] virtual bool remove(const QString& path, int& error) = 0;
    // Renames `from` over `to`, replacing whatever `to` names.
    [[nodiscard]] virtual bool rename(const QString& from, const QString& to, int& error) = 0;
    // Makes the entries of a directory durable (after a rename in it).
    [[nodiscard]] virtual bool syncDirectory(const QString& dir, int& error) = 0;
    // The name of the SQLite VFS through which a database on this file system is written;
    // nullptr for SQLite's own.
    [[nodiscard]] virtual const char* sqliteVfs() const { return nullptr; }
};

// The file system of the machine.
[[nodiscard]] FileSystem& localFileSystem();

// A name in the folder of `path` that nothing has yet: `path`, ".tmp-" and a random part.
[[nodiscard]] QString temporaryNameBeside(const QString& path);

// Writes `bytes` as the file `path`, all or nothing: into a new file of a temporary name beside
// it (temporaryNameBeside), made durable, then renamed over `path`. On any failure the temporary
// file is removed again, `path` is as it was, and `error` says why.
[[nodiscard]] bool writeWholeFile(FileSystem& fs, const QString& path, std::string_view bytes,
                                  int& error);

// The text of an errno as the program shows it: "Disk Full", "Access Denied", "File Not Found",
// ... (the texts of the text-file driver), the system's own text for the others.
[[nodiscard]] QString fileErrorText(int error);

}  // namespace platform
