/*
 * Builds the three record entry forms and the company copy dialog, and moves values between their
 * controls and a presenter. RecordFormWindow keeps its controls in tab order, so control n is
 * presenter field n. Each subclass constructor adds its controls and then calls ready(), which
 * shows the presenter's values and focuses field 1. Confirm reads every field strictly and asks
 * the presenter for a FormStep; cancel reads the fields quietly and tells the presenter whether
 * anything was unreadable. apply() then redisplays, closes or moves the focus as that step says,
 * while CopyBedrijfWindow talks to its own presenter directly and closes on confirm.
 */
#include "form_windows.h"

#include "platform/ui/keys.h"
#include "platform/ui/numeric_edit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace definitions::ui {

namespace {

// Field numbers are 1-based, so m_controls[n - 1] holds field n.
constexpr int kFirstField = 1;

// The entry of a station list that matches `value` (letter case aside), or -1.
int stationIndex(const QComboBox* box, const QString& value) {
    // A linear scan in which the first match wins. The -1 returned for no match clears the combo
    // box's selection when it is passed to setCurrentIndex.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(value, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// ---- the common form --------------------------------------------------------------------------

QWidget* RecordFormWindow::Control::widget() const {
    // Each add* method sets exactly one of the three pointers, so the order of these tests does
    // not change the result.
    if (text != nullptr) {
        return text;
    }
    if (number != nullptr) {
        return number;
    }
    return station;
}

RecordFormWindow::RecordFormWindow(const shell::WindowInfo& info,
                                   shell::ui::core::WindowServices& services,
                                   definitions::RecordFormPresenter& presenter, QWidget* parent)
    : shell::ui::ProgramDialog(info, services, true, parent), m_presenter(presenter) {
    setWindowTitle(m_presenter.caption());
}

QWidget* RecordFormWindow::field(int n) const {
    // A number outside 1..count gives nullptr, and focusField then leaves the focus where it is.
    if (n < kFirstField || n > static_cast<int>(m_controls.size())) {
        return nullptr;
    }
    return m_controls[static_cast<std::size_t>(n - 1)].widget();
}

void RecordFormWindow::add(Control control) {
    m_controls.push_back(control);
    // n is read after the push_back, so it is the new control's 1-based number: the third control
    // added gets 3.
    const int n = static_cast<int>(m_controls.size());
    // The history key asks the presenter to recall field n's earlier value and then redisplays
    // only that field.
    platform::ui::installHistoryKey(control.widget(), [this, n] {
        m_presenter.recall(n);
        showValue(n);
    });
}

void RecordFormWindow::addText(QStringView useName, QStringView prompt,
                               platform::ui::Place promptPlace, platform::ui::Place place,
                               int maxChars) {
    Control c;
    // The entry is made first because the prompt needs the control it labels.
    c.text = form().entry(useName, place, maxChars);
    form().prompt(prompt, promptPlace, c.text);
    add(c);
}

void RecordFormWindow::addNumber(QStringView useName, QStringView picture, QStringView prompt,
                                 platform::ui::Place promptPlace, platform::ui::Place place) {
    Control c;
    c.number = form().number(useName, picture, services().messages, place);
    form().prompt(prompt, promptPlace, c.number);
    add(c);
}

void RecordFormWindow::addStation(QStringView useName, QStringView prompt,
                                  platform::ui::Place promptPlace, platform::ui::Place place) {
    Control c;
    // The choices are the stations the company presenter offers; the copy dialog fills its list
    // the same way from its own presenter.
    c.station = form().dropList(useName, place, definitions::UpdateBedrijvenPresenter::stations());
    form().prompt(prompt, promptPlace, c.station);
    add(c);
}

void RecordFormWindow::addButtons(platform::ui::Place cancel, platform::ui::Place confirm,
                                  QStringView confirmTip) {
    QPushButton* no = form().button(u"?CANCEL", u"&Annuleren", cancel, u"Annuleer invoeren");
    platform::ui::markLeavesWithoutReading(no);
    QPushButton* yes = form().button(u"?OK", u"&Bevestigen", confirm, confirmTip);
    // Annuleren goes through this class's reject(), so it asks the presenter exactly as Escape and
    // the window's close button do.
    connect(no, &QPushButton::clicked, this, &RecordFormWindow::reject);
    connect(yes, &QPushButton::clicked, this, &RecordFormWindow::confirm);
}

void RecordFormWindow::ready() {
    // ready() must run after the last add* call, because showValues only fills the controls that
    // exist by then.
    form().statusLine();
    showValues();
    focusField(kFirstField);
}

void RecordFormWindow::showValue(int n) {
    const Control& c = m_controls[static_cast<std::size_t>(n - 1)];
    const QVariant v = m_presenter.value(n);
    if (c.text != nullptr) {
        c.text->setText(v.toString());
        // A value shown by the program does not count as typed.
        c.text->setModified(false);
    } else if (c.number != nullptr) {
        c.number->setValue(v.toDouble());
    } else if (c.station != nullptr) {
        // A stored station that the list lacks leaves the box with no selection.
        c.station->setCurrentIndex(stationIndex(c.station, v.toString()));
    }
}

void RecordFormWindow::showValues() {
    for (int n = kFirstField; n <= static_cast<int>(m_controls.size()); ++n) {
        showValue(n);
    }
}

bool RecordFormWindow::takeValues() {
    for (int n = kFirstField; n <= static_cast<int>(m_controls.size()); ++n) {
        const Control& c = m_controls[static_cast<std::size_t>(n - 1)];
        if (c.text != nullptr) {
            m_presenter.setValue(n, c.text->text());
        } else if (c.number != nullptr) {
            // Only a number the user changed is committed. A refused number ends the loop, leaving
            // the fields before it already updated in the presenter and the rest untouched.
            if (c.number->isModified() && !c.number->commit()) {
                return false;
            }
            m_presenter.setValue(n, c.number->value());
        } else if (c.station != nullptr) {
            // A station the list does not offer stays as stored until the user picks one.
            if (c.station->currentIndex() >= 0 &&
                c.station->currentText().compare(m_presenter.value(n).toString(),
                                                 Qt::CaseInsensitive) != 0) {
                m_presenter.setValue(n, c.station->currentText());
            }
        }
    }
    return true;
}

bool RecordFormWindow::takeValuesQuietly() {
    bool unread = false;
    for (int n = kFirstField; n <= static_cast<int>(m_controls.size()); ++n) {
        const Control& c = m_controls[static_cast<std::size_t>(n - 1)];
        if (c.number != nullptr && c.number->isModified()) {
            // Parses the text with the control's picture without committing it, so no message
            // appears.
            const platform::ui::core::EntryReading reading =
                platform::ui::core::readNumber(c.number->text(), c.number->picture());
            if (reading.ok()) {
                m_presenter.setValue(n, *reading.value);
            } else {
                // An unreadable number is not handed over, but the loop goes on so every other
                // field still reaches the presenter.
                unread = true;
            }
        } else if (c.number != nullptr) {
            m_presenter.setValue(n, c.number->value());
        } else if (c.text != nullptr) {
            m_presenter.setValue(n, c.text->text());
        } else if (c.station != nullptr && c.station->currentIndex() >= 0 &&
                   c.station->currentText().compare(m_presenter.value(n).toString(),
                                                    Qt::CaseInsensitive) != 0) {
            m_presenter.setValue(n, c.station->currentText());
        }
    }
    return unread;
}

void RecordFormWindow::confirm() {
    // A refused number keeps the window open, and nothing is sent to confirm.
    if (!takeValues()) {
        return;
    }
    apply(m_presenter.confirm());
}

void RecordFormWindow::reject() {
    const bool unread = takeValuesQuietly();
    // unread tells the presenter that some changed number could not be read.
    apply(m_presenter.cancel(unread));
}

void RecordFormWindow::apply(const definitions::FormStep& step) {
    // The redisplay runs first, even when the step also closes the window.
    if (step.redisplay) {
        showValues();
    }
    if (step.close) {
        // Only a Completed response accepts; any other response closes as rejected.
        // QDialog::reject is called directly because this class's reject() would ask the presenter
        // again.
        if (m_presenter.response() == definitions::Response::Completed) {
            accept();
        } else {
            QDialog::reject();
        }
        return;
    }
    // A focus of 0 or less leaves the focus where it is.
    if (step.focus > 0) {
        focusField(step.focus);
    }
}

void RecordFormWindow::focusField(int n) {
    QWidget* w = field(n);
    if (w == nullptr) {
        return;
    }
    w->setFocus(Qt::OtherFocusReason);
    // Any QLineEdit, or a subclass of it, has its text selected so that typing replaces it; other
    // controls are only focused.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->selectAll();
    }
}

// ---- UPDATEBEDRIJVEN --------------------------------------------------------------------------

UpdateBedrijvenWindow::UpdateBedrijvenWindow(shell::ui::core::WindowServices& services,
                                             definitions::UpdateBedrijvenPresenter& form,
                                             QWidget* parent)
    : RecordFormWindow(shell::windows::kUpdateBedrijven, services, form, parent) {
    this->form().windowSize(307, 88, true);
    // Field 1 is the name, at most 254 characters, and field 2 is the meteo station; the field
    // numbers follow the order of these calls.
    addText(u"?BED:NAAM", u"Naam:", {1, 7, 41, 10}, {45, 7, 250, 10}, 254);
    addStation(u"?BED:METEO", u"Meteo:", {1, 21, 41, 10}, {45, 21, 100, 0});
    addButtons({194, 63, 49, 14}, {247, 63, 49, 14}, u"Accepteer gegevens en sluit het window");
    ready();
}

// ---- UPDATEBRONNEN ----------------------------------------------------------------------------

UpdateBronnenWindow::UpdateBronnenWindow(shell::ui::core::WindowServices& services,
                                         definitions::UpdateBronnenPresenter& form, QWidget* parent)
    : RecordFormWindow(shell::windows::kUpdateBronnen, services, form, parent) {
    this->form().windowSize(248, 163, true);
    struct Row {
        const char16_t* useName;
        const char16_t* prompt;
        const char16_t* picture;  // nullptr: the text field
        const char16_t* hint;     // nullptr: none
    };
    // Each row becomes one field, numbered in row order: ?BRO:USER_ID is field 1 and
    // ?BRO:E_VERGUND is field 8.
    static constexpr Row kRows[] = {
        {u"?BRO:USER_ID", u"Bron ID:", nullptr, nullptr},
        {u"?BRO:X_COORD", u"X Coord:", u"@N9_", u"[0 - 281800 m]"},
        {u"?BRO:Y_COORD", u"Y Coord:", u"@N9_", u"[300000 - 625000 m]"},
        {u"?BRO:ST_HOOGTE", u"EP Hoogte:", u"@N10_`1", u"[0,0 - 100,0 m]"},
        {u"?BRO:GEMGEBHOOGTE", u"Gem Geb Hoogte:", u"@N10_`1", u"[0,0 - 100,0 m]"},
        {u"?BRO:ST_BINNENDIAM", u"EP Binnendiam:", u"@N10_`2", u"[0,10 - 99,00 m]"},
        {u"?BRO:ST_UITTREE", u"EP Uittree:", u"@N9_`2", u"[0,10 - 10,00 m/s]"},
        {u"?BRO:E_VERGUND", u"E Aanvraag:", u"@N11_", u"[0 - 1500000 ouE/s ]"},
    };
    // There is one y position for each row of kRows, indexed in step with it, so both arrays must
    // keep the same length and order.
    static constexpr int kY[] = {9, 24, 40, 56, 72, 88, 104, 120};
    // The prompts and hints are laid out for a narrower font than the system's: the prompts
    // start further left and the hints run to the window's edge, so that no text is cut.
    const auto promptAt = [](int y) { return platform::ui::Place{1, y, 71, 10}; };
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& r = kRows[i];
        const int y = kY[i];
        // Only the row without a picture is a text field, limited to 20 characters; every numeric
        // row also gets a hint label.
        if (r.picture == nullptr) {
            addText(r.useName, r.prompt, promptAt(y), {73, y, 84, 10}, 20);
        } else {
            addNumber(r.useName, r.picture, r.prompt, promptAt(y), {73, y, 44, 10});
            // The hint's use-name is ?HINT: plus the field's use-name without its leading ?, for
            // example ?HINT:BRO:X_COORD. A hint is not a field, so the field numbering is
            // unaffected.
            this->form().text(QStringLiteral("?HINT:") + QStringView(r.useName).mid(1).toString(),
                              r.hint, {120, y, 124, 9});
        }
    }
    addButtons({72, 140, 68, 14}, {160, 140, 68, 14}, u"Accepteer invoer en sluit het venster");
    ready();
}

// ---- UPDATEGEURGEVLOC -------------------------------------------------------------------------

UpdateGeurGevLocWindow::UpdateGeurGevLocWindow(shell::ui::core::WindowServices& services,
                                               definitions::UpdateGeurGevLocPresenter& form,
                                               QWidget* parent)
    : RecordFormWindow(shell::windows::kUpdateGeurGevLoc, services, form, parent) {
    this->form().windowSize(236, 99, true);
    // Field 1 is the ID text, fields 2 and 3 are the coordinates and field 4 is the odour norm.
    // The hints below are labels only, named the way the emission-point form names its hints.
    addText(u"?GGL:USER_ID", u"GGL ID:", {19, 6, 45, 10}, {67, 6, 84, 10}, 20);
    addNumber(u"?GGL:X_COOR", u"@N9_", u"X Coor:", {19, 20, 45, 10}, {67, 20, 64, 10});
    addNumber(u"?GGL:Y_COOR", u"@N9_", u"Y Coor:", {19, 35, 45, 10}, {67, 35, 64, 10});
    addNumber(u"?GGL:GEURNORM", u"@N10_`1", u"Geur Norm:", {19, 48, 45, 10}, {67, 48, 66, 10});
    this->form().text(u"?HINT:GGL:X_COOR", u"[0 - 281800 m]", {137, 21, 95, 10});
    this->form().text(u"?HINT:GGL:Y_COOR", u"[300000 - 625000 m]", {137, 36, 95, 10});
    this->form().text(u"?HINT:GGL:GEURNORM", u"[ouE/m3]", {137, 48, 95, 10});
    addButtons({67, 71, 64, 14}, {158, 71, 64, 14}, u"Accepteer invoer en sluit het venster");
    ready();
}

// ---- COPYBEDRIJF ------------------------------------------------------------------------------

CopyBedrijfWindow::CopyBedrijfWindow(shell::ui::core::WindowServices& services,
                                     definitions::CopyBedrijfPresenter& copy, QWidget* parent)
    : shell::ui::ProgramDialog(shell::windows::kCopyBedrijf, services, true, parent), m_copy(copy) {
    setWindowTitle(definitions::CopyBedrijfPresenter::kCaption);
    form().windowSize(307, 88, true);
    m_naam = form().entry(u"?LOC:NAAM", {45, 7, 250, 10},
                          definitions::CopyBedrijfPresenter::kNaamLength);
    form().prompt(u"Naam:", {1, 7, 41, 10}, m_naam);
    m_meteo = form().dropList(u"?LOC:METEO", {45, 21, 100, 0},
                              definitions::CopyBedrijfPresenter::stations());
    form().prompt(u"Meteo:", {1, 21, 41, 10}, m_meteo);
    QPushButton* no =
        form().button(u"?CANCEL", u"&Annuleren", {193, 68, 49, 14}, u"Annuleer invoeren");
    QPushButton* yes = form().button(u"?OK", u"&Bevestigen", {252, 68, 49, 14},
                                     u"Accepteer invoer en sluit het venster");
    connect(no, &QPushButton::clicked, this, &CopyBedrijfWindow::reject);
    connect(yes, &QPushButton::clicked, this, &CopyBedrijfWindow::confirm);
    // Every way of closing without confirming, the Annuleren button included, ends in QDialog's
    // rejected signal, so cancel() reaches the presenter once per rejection.
    connect(this, &QDialog::rejected, this, [this] { m_copy.cancel(); });
    form().statusLine();
    m_naam->setText(m_copy.naam());
    // A stored station that the list lacks leaves no selection.
    m_meteo->setCurrentIndex(stationIndex(m_meteo, m_copy.meteo()));
    m_naam->setFocus(Qt::OtherFocusReason);
}

void CopyBedrijfWindow::confirm() {
    m_copy.setNaam(m_naam->text());
    // With no station picked, the presenter's meteo stays as it was.
    if (m_meteo->currentIndex() >= 0) {
        m_copy.setMeteo(m_meteo->currentText());
    }
    (void)m_copy.confirm();
    // The window closes as accepted whatever confirm() returned.
    accept();
}

}  // namespace definitions::ui
