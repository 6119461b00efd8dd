/*
 * Implements the three record forms on a common base that copies the form's fields between the
 * file buffer and a vector of values. A form is built with its relations opened; the derived
 * constructor sets insert defaults and calls start(), which reads the opening values. setValue and
 * recall edit the values, keeping each slot's type. confirm writes them back, checks ranges,
 * records the history and then inserts or updates; cancel, abandon and remove are the other ways
 * to finish. RecordMessageSink swaps in a longer text for the store's changed-by-another-station
 * notice while a RefusedUpdateText is alive.
 */
#include "forms.h"

#include "definitions/messages.h"
#include "platform/calendar.h"
#include "store/messages.h"

#include <cmath>
#include <limits>

namespace definitions {

namespace {

// Form fields are numbered from 1; field n is at index n - 1 of m_fields and m_values.
constexpr int kFirstField = 1;

using store::toInt32;

// The fields of the three forms, by their names in the layouts, in the forms' order.
constexpr const char* kBedrijvenFormFields[] = {"NAAM", "METEO"};
constexpr const char* kBronnenFormFields[] = {"USER_ID",    "X_COORD",      "Y_COORD",
                                              "ST_HOOGTE",  "GEMGEBHOOGTE", "ST_BINNENDIAM",
                                              "ST_UITTREE", "E_VERGUND"};
constexpr const char* kGeurgevlocFormFields[] = {"USER_ID", "X_COOR", "Y_COOR", "GEURNORM"};

// The value converted to the type of `like` (the field's value as read from the record).
QVariant asTypeOf(const QVariant& like, const QVariant& value) {
    switch (like.typeId()) {
        case QMetaType::Int:
            return QVariant(toInt32(value));
        case QMetaType::Double:
            return QVariant(value.toDouble());
        default:
            return QVariant(value.toString());
    }
}

}  // namespace

// ---- history and messages -------------------------------------------------------------------

FormHistory& FormHistory::ofThisThread() {
    // One history per thread, shared by every form on that thread, so recall offers the last
    // record confirmed in any form of the same kind.
    thread_local FormHistory history;
    return history;
}

platform::Button RecordMessageSink::show(const platform::Message& message) {
    // The text is replaced only while an override is set and only for the
    // changed-by-another-station title; every other message passes through unchanged.
    if (m_refusedText && message.title == store::msg::changedByOtherTitle()) {
        platform::Message longer = message;
        longer.text = *m_refusedText;
        return m_target.show(longer);
    }
    return m_target.show(message);
}

// Saves the previous override and restores it in the destructor, so nested scopes unwind
// correctly; with a null sink it does nothing.
RecordMessageSink::RefusedUpdateText::RefusedUpdateText(RecordMessageSink* sink,
                                                        const QString& text)
    : m_sink(sink) {
    if (m_sink != nullptr) {
        m_before = m_sink->m_refusedText;
        m_sink->m_refusedText = text;
    }
}

RecordMessageSink::RefusedUpdateText::~RefusedUpdateText() {
    if (m_sink != nullptr) {
        m_sink->m_refusedText = m_before;
    }
}

// ---- the common form ------------------------------------------------------------------------

RecordFormPresenter::RecordFormPresenter(store::Dictionary& dictionary,
                                         store::RelationManager& relations,
                                         store::FileManager& file, platform::MessageSink& messages,
                                         Request request, std::span<const char* const> fields)
    : m_dictionary(dictionary),
      m_relations(relations),
      m_file(file),
      m_messages(messages),
      m_request(request),
      m_fields(fields) {
    // Opened here and closed in the destructor; m_opened keeps the close paired with this open.
    m_relations.open();
    m_opened = true;
}

RecordFormPresenter::~RecordFormPresenter() {
    if (!m_finished && m_request == Request::Insert) {
        // A form that ends without an answer must not leave its reserved record behind.
        (void)m_relations.cancelPrime();
    }
    if (m_opened) {
        m_relations.close();
    }
}

// m_opening is the snapshot that changed() and the no-edit shortcut of confirm compare against; it
// is taken again after a reload.
void RecordFormPresenter::start() {
    m_values = readRecord();
    m_opening = m_values;
}

std::vector<QVariant> RecordFormPresenter::readRecord() const {
    std::vector<QVariant> values;
    values.reserve(m_fields.size());
    for (const char* name : m_fields) {
        values.push_back(store::fieldValue(m_file.layout(), m_file.buffer(), name));
    }
    return values;
}

// The buffer gets the edited values before the checks, so it already holds them when insert or
// update runs.
void RecordFormPresenter::writeRecord() {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        store::setFieldValue(m_file.layout(), m_file.buffer(), m_fields[i], m_values[i]);
    }
}

QVariant RecordFormPresenter::value(std::string_view name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (name == m_fields[i]) {
            return m_values[i];
        }
    }
    return {};
}

// Reads a form field from any record of this file's layout, such as a history record, using the
// same 1-based numbering.
QVariant RecordFormPresenter::fieldOf(const void* record, int field) const {
    if (field < kFirstField || field > fieldCount()) {
        return {};
    }
    return store::fieldValue(m_file.layout(), record,
                             m_fields[static_cast<std::size_t>(field - 1)]);
}

void RecordFormPresenter::finish(Response response) {
    m_finished = true;
    m_response = response;
}

Response RecordFormPresenter::remove() {
    if (m_finished) {
        return m_response;
    }
    // A result other than Done counts as cancelled; the form is finished either way, so a repeated
    // call returns the same answer.
    const store::DeleteResult result = m_relations.remove(true);
    finish(result == store::DeleteResult::Done ? Response::Completed : Response::Cancelled);
    return m_response;
}

QVariant RecordFormPresenter::value(int field) const {
    if (field < kFirstField || field > fieldCount()) {
        return {};
    }
    return m_values[static_cast<std::size_t>(field - 1)];
}

void RecordFormPresenter::setValue(int field, const QVariant& value) {
    // Out-of-range fields are ignored; the value is converted to the type the slot already has.
    if (field < kFirstField || field > fieldCount()) {
        return;
    }
    auto& slot = m_values[static_cast<std::size_t>(field - 1)];
    slot = asTypeOf(slot, value);
}

QVariant RecordFormPresenter::recall(int field) {
    if (field < kFirstField || field > fieldCount()) {
        return {};
    }
    // Goes through setValue, so the history value gets the slot's type, and returns it as stored.
    setValue(field, historyValue(field));
    return value(field);
}

// A finished form answers with the same closing step every time and stores nothing more.
FormStep RecordFormPresenter::confirm() {
    if (m_finished) {
        return {true, 0, false};
    }
    writeRecord();
    // A range violation shows its message and returns its field as the one to focus; nothing is
    // stored.
    if (const auto violation = check()) {
        m_messages.show(rangeMessage(*violation));
        return {false, violation->field, false};
    }
    // The history is taken before the store call, so it holds these values even if the insert or
    // update then fails.
    remember();
    if (m_request == Request::Insert) {
        if (m_file.insert() == store::Status::Ok) {
            finish(Response::Completed);
            return {true, 0, false};
        }
        // The store has told why; the reserved identifier stays reserved for another try.
        return {false, kFirstField, false};
    }
    // An unchanged record is not written at all, so no update can be refused.
    if (m_request == Request::Change && m_values == m_opening) {
        finish(Response::Completed);
        return {true, 0, false};
    }
    return storeChange();
}

FormStep RecordFormPresenter::storeChange() {
    // The substitute text is used only when the dictionary's error sink is a RecordMessageSink;
    // otherwise the message further down is shown instead.
    auto* sink = dynamic_cast<RecordMessageSink*>(&m_dictionary.errors().sink());
    for (;;) {
        store::Status status;
        {
            RecordMessageSink::RefusedUpdateText longer(sink, kRefusedUpdateText);
            status = m_relations.update();
        }
        // Yes on the error question retries the update; No finishes as cancelled; any other answer
        // leaves the form open at the first field.
        if (status == store::Status::Ok) {
            finish(Response::Completed);
            return {true, 0, false};
        }
        if (status == store::Status::Changed) {
            if (sink == nullptr) {
                // The store's own short notice has been shown; add what the user can do.
                m_messages.show(platform::Message{store::msg::changedByOtherTitle(),
                                                  kRefusedUpdateText, platform::Icon::Information,
                                                  platform::Ok, platform::Ok, false});
            }
            // The buffer holds the record as the other station stored it: show that one.
            start();
            return {false, kFirstField, true};
        }
        const platform::Button answer = m_messages.show(platform::Message{
            kUpdateErrorTitle, kUpdateErrorText, platform::Icon::Question,
            platform::Yes | platform::No | platform::Cancel, platform::Cancel, false});
        if (answer == platform::Yes) {
            continue;
        }
        if (answer == platform::No) {
            finish(Response::Cancelled);
            return {true, 0, false};
        }
        return {false, kFirstField, false};
    }
}

FormStep RecordFormPresenter::cancel(bool unreadEntries) {
    if (m_finished) {
        return {true, 0, false};
    }
    // The user is asked only when something was edited or typed but not yet taken in; declining
    // keeps the form open.
    if (changed() || unreadEntries) {
        if (!m_dictionary.errors().ask(kCancelTitle, kCancelText)) {
            return {false, kFirstField, false};
        }
    }
    abandon();
    return {true, 0, false};
}

// Does nothing once finished; for an insert the reserved identifier is released before the form is
// marked cancelled.
void RecordFormPresenter::abandon() {
    if (m_finished) {
        return;
    }
    if (m_request == Request::Insert) {
        (void)m_relations.cancelPrime();
    }
    finish(Response::Cancelled);
}

// ---- UPDATEBEDRIJVEN ------------------------------------------------------------------------

UpdateBedrijvenPresenter::UpdateBedrijvenPresenter(store::Dictionary& dictionary,
                                                   platform::MessageSink& messages,
                                                   FormHistory& history,
                                                   const platform::Clock& clock, Request request)
    : RecordFormPresenter(dictionary, dictionary.bedrijvenRelations(), dictionary.bedrijven(),
                          messages, request, kBedrijvenFormFields),
      m_history(history) {
    // The defaults are set before start(), so they are part of the opening values and an untouched
    // new company does not count as changed.
    if (request == Request::Insert) {
        auto& rec = m_dictionary.bedrijven().record();
        rec.aanmaakdatum = platform::today(clock);
        store::setText(rec.meteo, QStringLiteral("Schiphol"));
    }
    start();
}

UpdateBedrijvenPresenter::~UpdateBedrijvenPresenter() = default;

QString UpdateBedrijvenPresenter::caption() const {
    return request() == Request::Insert ? kToevoegenBedrijf : kWijzigenBedrijf;
}

QStringList UpdateBedrijvenPresenter::stations() {
    return {QStringLiteral("Eindhoven"), QStringLiteral("Schiphol")};
}

// Copies the whole buffer record, which writeRecord has just filled, so recall offers the last
// confirmed entries.
void UpdateBedrijvenPresenter::remember() {
    m_history.bed = m_dictionary.bedrijven().record();
}

QVariant UpdateBedrijvenPresenter::historyValue(int field) const {
    return fieldOf(&m_history.bed, field);
}

// ---- UPDATEBRONNEN --------------------------------------------------------------------------

UpdateBronnenPresenter::UpdateBronnenPresenter(store::Dictionary& dictionary,
                                               platform::MessageSink& messages,
                                               FormHistory& history, Request request)
    : RecordFormPresenter(dictionary, dictionary.bronnenRelations(), dictionary.bronnen(), messages,
                          request, kBronnenFormFields),
      m_history(history) {
    start();
}

UpdateBronnenPresenter::~UpdateBronnenPresenter() = default;

QString UpdateBronnenPresenter::caption() const {
    return request() == Request::Insert ? kToevoegenBron : kWijzigenBron;
}

std::optional<RangeViolation> UpdateBronnenPresenter::check() const {
    // The range check reads the form's current values by field name, not the buffer.
    return checkBronnen(bronValues([this](std::string_view name) { return value(name); }));
}

void UpdateBronnenPresenter::remember() {
    m_history.bro = m_dictionary.bronnen().record();
}

QVariant UpdateBronnenPresenter::historyValue(int field) const {
    return fieldOf(&m_history.bro, field);
}

// ---- UPDATEGEURGEVLOC -----------------------------------------------------------------------

UpdateGeurGevLocPresenter::UpdateGeurGevLocPresenter(store::Dictionary& dictionary,
                                                     platform::MessageSink& messages,
                                                     FormHistory& history, Request request)
    : RecordFormPresenter(dictionary, dictionary.geurgevlocRelations(), dictionary.geurgevloc(),
                          messages, request, kGeurgevlocFormFields),
      m_history(history) {
    start();
}

UpdateGeurGevLocPresenter::~UpdateGeurGevLocPresenter() = default;

QString UpdateGeurGevLocPresenter::caption() const {
    return request() == Request::Insert ? kToevoegenGgl : kWijzigenGgl;
}

std::optional<RangeViolation> UpdateGeurGevLocPresenter::check() const {
    // Same pattern as the emission points, with the location range checks.
    return checkGeurgevloc(gglValues([this](std::string_view name) { return value(name); }));
}

void UpdateGeurGevLocPresenter::remember() {
    m_history.ggl = m_dictionary.geurgevloc().record();
}

QVariant UpdateGeurGevLocPresenter::historyValue(int field) const {
    return fieldOf(&m_history.ggl, field);
}

}  // namespace definitions
