/*
 * Writes a calculation to the store. saveResults fills and inserts the BEREKENINGEN record, and
 * saveFrozenCopy inserts one BERBRON or BERGGL record per grid row. berekeningenBewaren runs both,
 * then any SavePart writers, inside one transaction that also covers BEDRIJVEN. The order of steps
 * matters: the company is checked only after the transaction has begun. The record comes before
 * the rows because the rows carry its new BER:ID. The commit comes last, so every early return
 * leaves it uncommitted. Failures reach the user through the MessageSink with the store's error
 * text.
 */
#include "calculation/saving.h"

#include "calculation/gridq_rows.h"
#include "calculation/messages.h"
#include "platform/calendar.h"
#include "platform/text.h"
#include "store/dictionary.h"

#include <optional>

namespace calculation {

namespace {

void saySaveFailed(platform::MessageSink& messages, const QString& errorText) {
    messages.show(platform::Message{QString(), text::kOpslaanMislukt + errorText});
}

// Whether the company of the state is still stored as it was loaded: the same identifier, name
// and creation date (an identifier alone may have been given to a new company meanwhile). The
// BEDRIJVEN buffer is left as it was.
bool companyUnchanged(store::Dictionary& dictionary, const BerekenenState& state) {
    store::BedrijvenFile& bed = dictionary.bedrijven();
    // The caller's BEDRIJVEN buffer is copied before the fetch and restored afterwards, so the
    // lookup leaves it unchanged.
    const store::BedrijvenRecord buffer = bed.record();
    const bool found =
        bed.fetch(store::Key::BED_By_Id, store::KeyValue(state.bedId)) == store::Status::Ok;
    // A missing company counts as changed; otherwise both the name and the creation date must
    // match as well as the identifier.
    const bool same = found && store::text(bed.record().naam) == state.bedNaam &&
                      bed.record().aanmaakdatum == state.bedAanmaakdatum;
    bed.record() = buffer;
    return same;
}

}  // namespace

int32_t saveResults(store::Dictionary& dictionary, platform::MessageSink& messages,
                    const Clock& clock, const QString& resultNaam, int32_t parBedid,
                    int32_t parRuntime, uint8_t parEigenruwheid, double parRuwheid,
                    const QString& parVersienrregel) {
    store::OpenFiles open(dictionary.berekeningenRelations());
    store::BerekeningenFile& file = dictionary.berekeningen();
    store::BerekeningenRecord& ber = file.record();
    ber.fk = parBedid;
    // The name is cut to kBerNaamLength before it is stored: a 200-character name keeps its first
    // 127.
    store::setText(ber.naam, resultNaam.left(kBerNaamLength));
    ber.eigenruwheid = parEigenruwheid;
    ber.ruwheid = parRuwheid;
    // Date and time come from the given clock, so they mark the moment of saving.
    ber.berDatum = platform::today(clock);
    ber.berTijd = platform::timeNow(clock);
    ber.rekentijd = parRuntime;
    store::setText(ber.wolkanversienr, parVersienrregel);
    if (file.insert() != store::Status::Ok) {
        saySaveFailed(messages, file.lastErrorText());
        return 0;
    }
    // The new BER:ID is read from the buffer after the insert.
    return file.record().id;
}

FrozenCopy saveFrozenCopy(store::Dictionary& dictionary, const Gridq& gridq, int32_t berId) {
    store::OpenFiles open(dictionary.berekeningenRelations());
    store::BerbronFile& berbron = dictionary.berbron();
    store::BergglFile& berggl = dictionary.berggl();
    FrozenCopy copy;
    std::optional<store::Transaction> own;
    // A transaction of its own is begun only when none runs; called from berekeningenBewaren, the
    // rows join that transaction instead.
    if (!dictionary.inTransaction()) {
        own.emplace(dictionary, std::initializer_list<store::FileManager*>{&berbron, &berggl},
                    dictionary.lockRecovery());
        if (own->status() != store::Status::Ok) {
            copy.storeFailed = true;
            copy.errorText = dictionary.lastErrorText();
            return copy;
        }
    }
    // Set both when the rows join the caller's transaction and when they run in their own.
    copy.inTransaction = true;
    for (const GridqRow& row : gridq) {
        // Status starts at Ok, so a row that is neither a source nor a location is skipped without
        // being counted or failing.
        store::Status status = store::Status::Ok;
        if (row.isBron()) {
            berbron.record().fkBerekening = berId;
            putRow(row, berbron.record());
            status = berbron.insert();
            copy.bronnen += status == store::Status::Ok ? 1 : 0;
        } else if (row.isGgl()) {
            berggl.record().fkBerekening = berId;
            putRow(row, berggl.record());
            status = berggl.insert();
            copy.locaties += status == store::Status::Ok ? 1 : 0;
        }
        // Invalid means the field check refused the row: it is left out, recorded with trailing
        // blanks trimmed (for example "bron EP1"), and the loop goes on. Any other status other
        // than Ok ends the loop.
        if (status == store::Status::Invalid) {
            ++copy.refused;
            copy.refusedRows.append(
                (row.isBron() ? QStringLiteral("bron ") : QStringLiteral("GGL ")) +
                platform::trimRight(row.userId));
        } else if (status != store::Status::Ok) {
            copy.storeFailed = true;
            copy.errorText = row.isBron() ? berbron.lastErrorText() : berggl.lastErrorText();
            break;
        }
    }
    // Only a transaction begun here is committed here, and only when no row failed; after a
    // failure it is left uncommitted.
    if (own && !copy.storeFailed && own->commit() != store::Status::Ok) {
        copy.storeFailed = true;
        copy.errorText = dictionary.lastErrorText();
    }
    return copy;
}

int32_t berekeningenBewaren(BerekenenState& state, store::Dictionary& dictionary,
                            platform::MessageSink& messages, const Clock& clock,
                            const QString& resultNaam, platform::BusyCursor* busy, FrozenCopy* copy,
                            const std::vector<SavePart>& parts) {
    const platform::BusyScope busyWhileSaving(busy);
    // Reset at the start, so every early return leaves saveResult at 0.
    state.saveResult = 0;
    if (copy != nullptr) {
        *copy = FrozenCopy{};
    }

    store::OpenFiles open(dictionary.berekeningenRelations());
    // The company file is in the transaction too: a company cannot be deleted while its
    // calculation is being saved, and one deleted before is seen as gone.
    std::vector<store::FileManager*> files = {&dictionary.bedrijven(), &dictionary.berekeningen(),
                                              &dictionary.berbron(), &dictionary.berggl()};
    // The parts' files are added to the list so they are locked in the same transaction.
    for (const SavePart& part : parts) {
        files.insert(files.end(), part.files.begin(), part.files.end());
    }
    store::Transaction transaction(dictionary, files, dictionary.lockRecovery());
    if (transaction.status() != store::Status::Ok) {
        saySaveFailed(messages, dictionary.lastErrorText());
        return 0;
    }
    // The check runs inside the transaction; a missing or different company is reported with its
    // name and identifier before anything is inserted.
    if (!companyUnchanged(dictionary, state)) {
        messages.show(platform::Message{
            QString(), text::kBedrijfVerdwenen.arg(state.bedNaam).arg(state.bedId)});
        return 0;
    }
    const RunFacts& run = state.run;
    const int32_t berId =
        saveResults(dictionary, messages, clock, resultNaam, state.bedId, run.runtime,
                    run.eigenRuwheid, run.ruwheid, run.versienrregel);
    // saveResults has already told the user why.
    if (berId == 0) {
        return 0;
    }
    // A transaction is running, so the rows join it and saveFrozenCopy commits nothing itself.
    const FrozenCopy done = saveFrozenCopy(dictionary, state.gridq, berId);
    if (done.storeFailed) {
        saySaveFailed(messages, done.errorText);
        return 0;
    }
    for (const SavePart& part : parts) {
        // A part without a writer is skipped; a writer returning false has already shown its own
        // message, and returning before the commit stores nothing.
        if (part.write && !part.write(berId)) {
            return 0;
        }
    }
    if (transaction.commit() != store::Status::Ok) {
        saySaveFailed(messages, dictionary.lastErrorText());
        return 0;
    }
    // The counts are handed out only after a successful commit, so after a failed save the caller
    // keeps the reset copy.
    if (copy != nullptr) {
        *copy = done;
    }
    // Refused rows are reported only after the commit: the save succeeded, but with rows left out.
    if (!done.refusedRows.isEmpty()) {
        messages.show(platform::Message{QString(), incompleteSaveText(berId, done.refusedRows)});
    }
    state.saveResult = berId;
    return berId;
}

QString incompleteSaveText(int32_t berId, const QStringList& refusedRows) {
    // The refused rows are joined with commas, for example "bron EP1, GGL Woning 2".
    return text::kOnvolledigBewaard.arg(berId).arg(refusedRows.join(QStringLiteral(", ")));
}

}  // namespace calculation
