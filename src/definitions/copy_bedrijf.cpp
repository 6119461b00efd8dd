/*
 * Holds the copy dialog's state: the name and station proposed from the company copy, with the
 * station cut to kMeteoLength. The copy runs at most once per dialog.
 */
#include "copy_bedrijf.h"

namespace definitions {

CopyBedrijfPresenter::CopyBedrijfPresenter(store::Dictionary& dictionary,
                                           platform::MessageSink& messages,
                                           platform::BusyCursor& busy, const platform::Clock& clock)
    : m_copy(dictionary, messages, clock),
      m_busy(busy),
      m_naam(m_copy.locNaam()),
      m_meteo(m_copy.locMeteo().left(kMeteoLength)) {}

QStringList CopyBedrijfPresenter::stations() {
    return {QStringLiteral("Eindhoven"), QStringLiteral("Schiphol")};
}

// A later confirm, or one after cancel, copies nothing and returns m_copyId, which stays 0 after a
// cancel.
int32_t CopyBedrijfPresenter::confirm() {
    if (m_done) {
        return m_copyId;
    }
    m_copyId = m_copy.confirm(m_naam, m_meteo, &m_busy);
    m_done = true;
    return m_copyId;
}

}  // namespace definitions
