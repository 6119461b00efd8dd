#pragma once
// Copying a company with its emission points and sensitive locations. The source company is the
// one in the BEDRIJVEN record buffer; the copy is written through the aliases BEDCOPY, BRONCOPY
// and GGLCOPY, so reading the source rows through BRONNEN and GEURGEVLOC in key order is never
// disturbed by the writing. Saved calculations are not copied.

#include <QString>
#include <cstdint>
#include <functional>

#include "platform/busy_cursor.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "store/dictionary.h"

namespace definitions {

// "Kopie van " and the source name without trailing blanks, cut to 64 characters.
[[nodiscard]] QString proposedCopyName(const QString& sourceName);

// The copy dialog without its window: opens the three aliases while it lives.
class CompanyCopy {
public:
    CompanyCopy(store::Dictionary& dictionary, platform::MessageSink& messages,
                const platform::Clock& clock);
    ~CompanyCopy();
    CompanyCopy(const CompanyCopy&) = delete;
    CompanyCopy& operator=(const CompanyCopy&) = delete;

    // The proposals of the dialog for the company in the BEDRIJVEN buffer.
    [[nodiscard]] QString locNaam() const { return m_locNaam; }    // LOC:NAAM
    [[nodiscard]] QString locMeteo() const { return m_locMeteo; }  // LOC:METEO

    // Makes the copy under `naam` and `meteo` (neither is tested; an empty name is accepted), the
    // company with all its points and locations in one transaction. Returns BEDC:ID of the new
    // company, or 0 when the copy could not be stored whole: the store's message, then "Opslaan
    // kopie gebiedgegevens mislukt; error:" and the driver's text, and nothing of the copy is
    // left. The busy cursor (none: nullptr) is on while it works.
    int32_t confirm(const QString& naam, const QString& meteo,
                    platform::BusyCursor* busy = nullptr);

private:
    int32_t copyInOneTransaction();
    // The records of `from` that belong to company sourceId, copied into `to` for company copyId;
    // false with m_failedText set when one could not be stored.
    bool copyRows(store::FileManager& from, store::FileManager& to, int32_t sourceId,
                  int32_t copyId);

    store::Dictionary& m_dictionary;
    platform::MessageSink& m_messages;
    const platform::Clock& m_clock;
    QString m_locNaam;
    QString m_locMeteo;
    QString m_failedText;
};

}  // namespace definitions
