#include "company_copy.h"

#include "definitions/messages.h"
#include "platform/calendar.h"
#include "platform/text.h"

namespace definitions {
namespace {

constexpr int kCopyNameLength = 64;

}  // namespace

QString proposedCopyName(const QString& sourceName) {
    return (QStringLiteral("Kopie van ") + platform::trimRight(sourceName)).left(kCopyNameLength);
}

CompanyCopy::CompanyCopy(store::Dictionary& dictionary, platform::MessageSink& messages,
                         const platform::Clock& clock)
    : m_dictionary(dictionary), m_messages(messages), m_clock(clock) {
    m_dictionary.bedcopyRelations().open();
    m_dictionary.broncopyRelations().open();
    m_dictionary.gglcopyRelations().open();
    const auto& source = m_dictionary.bedrijven().record();
    m_locNaam = proposedCopyName(store::text(source.naam));
    m_locMeteo = store::text(source.meteo).left(20);
}

CompanyCopy::~CompanyCopy() {
    m_dictionary.bedcopyRelations().close();
    m_dictionary.broncopyRelations().close();
    m_dictionary.gglcopyRelations().close();
}

int32_t CompanyCopy::confirm(const QString& naam, const QString& meteo,
                             platform::BusyCursor* busy) {
    m_locNaam = naam.left(kCopyNameLength);
    m_locMeteo = meteo.left(20);
    const platform::BusyScope scope(busy);
    return copyInOneTransaction();
}

int32_t CompanyCopy::copyInOneTransaction() {
    const int32_t sourceId = m_dictionary.bedrijven().record().id;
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
    bedc.record().aanmaakdatum = platform::today(m_clock);
    if (bedc.insert() != store::Status::Ok) {
        return failed(bedc.lastErrorText());
    }
    const int32_t copyId = bedc.record().id;

    auto& bro = m_dictionary.bronnen();
    auto& bronc = m_dictionary.broncopy();
    bro.record().fkBedrijf = sourceId;
    bro.set(store::Key::BRO_By_Fk, store::KeyValue(sourceId));
    while (bro.next() == store::Status::Ok && bro.record().fkBedrijf == sourceId) {
        const auto& s = bro.record();
        auto& c = bronc.record();
        c.fkBedrijf = copyId;
        c.userId = s.userId;
        c.xCoord = s.xCoord;
        c.yCoord = s.yCoord;
        c.gemgebhoogte = s.gemgebhoogte;
        c.stHoogte = s.stHoogte;
        c.stBinnendiam = s.stBinnendiam;
        c.stUittree = s.stUittree;
        c.eVergund = s.eVergund;
        if (bronc.insert() != store::Status::Ok) {
            return failed(bronc.lastErrorText());
        }
    }

    auto& ggl = m_dictionary.geurgevloc();
    auto& gglc = m_dictionary.gglcopy();
    ggl.record().fkBedrijf = sourceId;
    ggl.set(store::Key::GGL_By_Fk, store::KeyValue(sourceId));
    while (ggl.next() == store::Status::Ok && ggl.record().fkBedrijf == sourceId) {
        const auto& s = ggl.record();
        auto& c = gglc.record();
        c.fkBedrijf = copyId;
        c.userId = s.userId;
        c.xCoor = s.xCoor;
        c.yCoor = s.yCoor;
        c.geurnorm = s.geurnorm;
        c.geurbelasting = s.geurbelasting;
        if (gglc.insert() != store::Status::Ok) {
            return failed(gglc.lastErrorText());
        }
    }
    if (transaction.commit() != store::Status::Ok) {
        return failed(m_dictionary.lastErrorText());
    }
    return copyId;
}

}  // namespace definitions
