/*
 * Each message is a pair of functions, a fixed title and a text that fills its placeholders with
 * one multi-argument QString::arg call. That call replaces the lowest-numbered placeholder with
 * the first argument, the next with the second, and so on. Because it is a single call, a file
 * name or error text that itself contains "%2" is left as it is. Callers pass the parameters in
 * their declared order whatever the order of the placeholders.
 */
#pragma once
// Titles and texts of every message the record store shows, exactly as the user sees them ("|"
// is a line break, see platform::lineBreaks). %File is a physical file name, %ErrorText the
// SQLite error text.

#include <QString>

namespace store::msg {

// Opening a file.
inline QString fileCreationErrorTitle() {
    return QStringLiteral("File Creation Error");
}
inline QString fileCreationError(const QString& file, const QString& error) {
    // %1 is the error here, so the arguments are swapped against the parameters: ("Bedrijven.tps",
    // "disk full") gives "Error: (disk full) creating Bedrijven.tps.".
    return QStringLiteral("Error: (%1) creating %2.").arg(error, file);
}
inline QString fileAccessErrorTitle() {
    return QStringLiteral("File Access Error");
}
inline QString fileAccessError(const QString& file, const QString& error) {
    // Here the placeholders follow the parameter order: the file is %1 and the error is %2.
    return QStringLiteral("File %1 could not be opened.  Error: %2.").arg(file, error);
}
// The error texts of a file that exists without its record table.
inline QString emptyFileReason() {
    // Passed as the error argument of fileAccessError when the file exists but has zero bytes.
    return QStringLiteral("the file is empty (0 bytes)");
}
inline QString noRecordTableReason() {
    return QStringLiteral("the file holds no record table");
}
inline QString invalidKeyTitle() {
    return QStringLiteral("Invalid Key");
}
inline QString invalidKey(const QString& file) {
    // Only the file is filled in, so the text names the file whose keys are damaged but not the
    // cause.
    return QStringLiteral("%1 key file is invalid. Key must be rebuilt.").arg(file);
}
inline QString keyNotBuiltTitle() {
    return QStringLiteral("Key was not built");
}
inline QString keyNotBuilt(const QString& file, const QString& error) {
    // The error comes first again, as in fileCreationError.
    return QStringLiteral("Error: (%1) repairing key for %2.").arg(error, file);
}
inline QString accessDeniedTitle() {
    return QStringLiteral("Access Denied");
}
inline QString accessDenied(const QString& file) {
    // The text announces the fallback itself; the caller then continues read-only rather than
    // failing.
    return QStringLiteral("Could not get write access to %1 so trying read-only.").arg(file);
}

// Identifiers and writing records.
inline QString autoIncrementErrorTitle() {
    return QStringLiteral("Auto Increment Error");
}
inline QString autoIncrementError(const QString& file, const QString& key, const QString& error) {
    // The three "|" split this into five lines, the last asking the Yes/No question whose answer
    // decides whether numbering is retried.
    return QStringLiteral(
               "Attempts to automatically number this record have failed.|File: %1|Key: %2|"
               "Error: %3.|Try Again?")
        .arg(file, key, error);
}
inline QString duplicateKeyTitle() {
    return QStringLiteral("Duplicate Key Error");
}
inline QString duplicateKey(const QString& key) {
    // Only the key name is shown, not the value that collided.
    return QStringLiteral("Adding this record creates a duplicate entry for the key: %1").arg(key);
}
inline QString insertErrorTitle() {
    return QStringLiteral("Record Insert Error");
}
inline QString insertError(const QString& file, const QString& error) {
    // The two "|" put the file and the error on lines of their own.
    return QStringLiteral(
               "An error was experienced during the creation of a record.|File: %1|Error: %2.")
        .arg(file, error);
}
inline QString changedByOtherTitle() {
    // This title differs from updateErrorTitle only in capitalisation. A caller therefore chooses
    // the one that belongs to its case, a record changed meanwhile or any other update failure.
    return QStringLiteral("Record Was Not Updated");
}
inline QString changedByOther() {
    return QStringLiteral("This record was changed by another station.");
}
inline QString updateErrorTitle() {
    return QStringLiteral("Record was not updated");
}
inline QString updateError(const QString& file, const QString& error) {
    // As in the other "An error (%1)" texts, the error is %1 and the file is %2.
    return QStringLiteral("An error (%1) was experienced when making changes to the %2 file.")
        .arg(error, file);
}
// Reading a record failed for another reason than the end of the file.
inline QString readErrorTitle() {
    return QStringLiteral("Record Retrieval Error");
}
inline QString readError(const QString& file, const QString& error) {
    return QStringLiteral("An error (%1) was experienced when reading a record from the %2 file.")
        .arg(error, file);
}

// Deleting.
inline QString confirmDeleteTitle() {
    return QStringLiteral("Confirm Delete");
}
inline QString confirmDelete() {
    return QStringLiteral("Are you sure you want to delete the highlighted record?");
}
inline QString transactionCancelledTitle() {
    return QStringLiteral("Transaction cancelled");
}
inline QString transactionCancelled(const QString& file, const QString& error) {
    // The error is %1 and the file is %2, as in the other Error texts.
    return QStringLiteral("Error: (%1) attempting to frame the transaction on %2.")
        .arg(error, file);
}
inline QString deleteErrorTitle() {
    return QStringLiteral("Record was not deleted");
}
inline QString deleteError(const QString& file, const QString& error) {
    return QStringLiteral("An error (%1) was experienced when deleting a record from the %2 file.")
        .arg(error, file);
}
inline QString deleteRetryTitle() {
    return QStringLiteral("Record Delete Error");
}
inline QString deleteRetry() {
    // This text takes no arguments and is worded as a question for a Yes/No answer.
    return QStringLiteral(
        "An error was experienced deleting this record. Do you want to try to delete it again?");
}

// Field checks of the frozen copies.
inline QString rangeErrorTitle() {
    return QStringLiteral("Range Error");
}
inline QString inRange(const QString& field, const QString& range) {
    // The range text is inserted exactly as the caller formats it.
    return QStringLiteral("The value of %1 must be in range %2.").arg(field, range);
}
inline QString higherThan(const QString& field, const QString& bound) {
    return QStringLiteral("The value of %1 must be higher than %2.").arg(field, bound);
}

// The error texts of a record that is gone, changed meanwhile, or in a file that is not open.
inline QString recordNotFound() {
    // These texts take no arguments and are used as the error part of other messages rather than
    // shown on their own.
    return QStringLiteral("Record Not Found");
}
inline QString changedByAnotherStation() {
    return QStringLiteral("Record Changed By Another Station");
}
inline QString fileNotOpen() {
    return QStringLiteral("File Not Open");
}

}  // namespace store::msg
