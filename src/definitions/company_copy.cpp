/*
 * Copies the company in the BEDRIJVEN buffer into a new company, together with its emission points
 * (BRONNEN) and sensitive locations (GEURGEVLOC). The constructor opens the three copy relations
 * and proposes a name and meteo, and the destructor closes them again. confirm takes the final
 * texts and runs copyInOneTransaction: it inserts the company through BEDCOPY, then copyRows walks
 * each source file by its parent key and inserts every row of the source company through BRONCOPY
 * and GGLCOPY, linked to the new id. Any failure shows one message and returns 0 without
 * committing.
 */
#include "company_copy.h"

#include "definitions/messages.h"
#include "platform/calendar.h"
#include "platform/text.h"

namespace definitions {
namespace {

constexpr int kCopyNameLength = 64;

// The fields of an emission point or a location that the copy does not take from its source: its
// identifier (the store gives it its own). The link to the company becomes the copy's; every
// other field is copied as it is.
const char* const kNotCopied[] = {"ID"};

}  // namespace

// The prefix is added before cutting, so a long name loses its end: "Abc  " becomes kKopieVan +
// "Abc", and at most 64 characters are kept.
QString proposedCopyName(const QString& sourceName) {
    return (kKopieVan + platform::trimRight(sourceName)).left(kCopyNameLength);
}

CompanyCopy::CompanyCopy(store::Dictionary& dictionary, platform::MessageSink& messages,
                         const platform::Clock& clock)
    : m_dictionary(dictionary), m_messages(messages), m_clock(clock) {
    m_dictionary.bedcopyRelations().open();
    m_dictionary.broncopyRelations().open();
    m_dictionary.gglcopyRelations().open();
    const auto& source = m_dictionary.bedrijven().record();
    m_locNaam = proposedCopyName(store::text(source.naam));
    // Meteo is cut to 20 characters, the same limit confirm applies.
    m_locMeteo = store::text(source.meteo).left(20);
}

CompanyCopy::~CompanyCopy() {
    m_dictionary.bedcopyRelations().close();
    m_dictionary.broncopyRelations().close();
    m_dictionary.gglcopyRelations().close();
}

int32_t CompanyCopy::confirm(const QString& naam, const QString& meteo,
                             platform::BusyCursor* busy) {
    // The texts from the dialog are cut like the proposals: the name to 64 and meteo to 20
    // characters.
    m_locNaam = naam.left(kCopyNameLength);
    m_locMeteo = meteo.left(20);
    // The scope keeps the busy cursor on (nullptr means none) until the copy returns.
    const platform::BusyScope scope(busy);
    return copyInOneTransaction();
}

bool CompanyCopy::copyRows(store::FileManager& from, store::FileManager& to, int32_t sourceId,
                           int32_t copyId) {
    const store::Layout& layout = from.layout();
    // The parent relation gives both the link field and the key ordered by it; both are
    // dereferenced as found.
    const store::Relation& relation = *store::parentRelation(from.id());
    const store::Field& link = *store::findField(layout, relation.childField);
    // Positions `from` on its first row with link sourceId. Rows of one company follow each other
    // in that key, so the loop ends at the first row of another company or at the end; a company
    // without rows copies nothing.
    store::setFieldValue(link, from.buffer(), sourceId);
    from.set(relation.childKey, store::KeyValue(sourceId));
    while (from.next() == store::Status::Ok &&
           store::fieldValue(link, from.buffer()).toInt() == sourceId) {
        // Every field except ID is copied, then the link is overwritten with the copy's id.
        store::copyFields(layout, from.buffer(), to.buffer(), kNotCopied);
        store::setFieldValue(link, to.buffer(), copyId);
        if (to.insert() != store::Status::Ok) {
            // Keeps the failing insert's text for copyInOneTransaction to show; rows already
            // inserted stay inside the uncommitted transaction.
            m_failedText = to.lastErrorText();
            return false;
        }
    }
    return true;
}

int32_t CompanyCopy::copyInOneTransaction() {
    const int32_t sourceId = m_dictionary.bedrijven().record().id;
    // Every failure shows kKopieMislukt followed by the store's text and makes the copy return 0.
    auto failed = [this](const QString& errorText) {
        m_messages.show(platform::Message{QString(), kKopieMislukt + errorText,
                                          platform::Icon::None, platform::Ok, platform::Ok, false});
        return 0;
    };
    // The company and all its rows, or nothing: an interrupted or failed copy leaves no partial
    // company behind.
    store::Transaction transaction(
        m_dictionary, {&m_dictionary.bedcopy(), &m_dictionary.broncopy(), &m_dictionary.gglcopy()},
        m_dictionary.lockRecovery());
    if (transaction.status() != store::Status::Ok) {
        return failed(m_dictionary.lastErrorText());
    }

    auto& bedc = m_dictionary.bedcopy();
    store::setText(bedc.record().naam, m_locNaam);
    store::setText(bedc.record().meteo, m_locMeteo);
    // The copy's creation date is today by the injected clock, not the source's date.
    bedc.record().aanmaakdatum = platform::today(m_clock);
    if (bedc.insert() != store::Status::Ok) {
        return failed(bedc.lastErrorText());
    }
    // The id the insert assigned becomes the link of every copied row.
    const int32_t copyId = bedc.record().id;

    // Points are copied before locations, and || stops at the first failure, leaving m_failedText
    // from that one.
    if (!copyRows(m_dictionary.bronnen(), m_dictionary.broncopy(), sourceId, copyId) ||
        !copyRows(m_dictionary.geurgevloc(), m_dictionary.gglcopy(), sourceId, copyId)) {
        return failed(m_failedText);
    }
    if (transaction.commit() != store::Status::Ok) {
        return failed(m_dictionary.lastErrorText());
    }
    return copyId;
}

}  // namespace definitions
