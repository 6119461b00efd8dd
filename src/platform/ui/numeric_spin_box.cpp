/*
 * Ties QDoubleSpinBox's text conversion to the number picture: values are shown through
 * showNumber, typed text is read through readNumber, and validate() sorts input into Invalid,
 * Intermediate or Acceptable.
 */
#include "numeric_spin_box.h"

namespace platform::ui {

NumericSpinBox::NumericSpinBox(QStringView picture, QWidget* parent)
    : QDoubleSpinBox(parent), m_picture(core::numberPicture(picture)) {
    setDecimals(m_picture.decimals);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without keyboard tracking, the value changes only when the entry is finished, not on each
    // keystroke.
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

QString NumericSpinBox::textFromValue(double value) const {
    return core::showNumber(value, m_picture);
}

double NumericSpinBox::valueFromText(const QString& text) const {
    const core::EntryReading reading = core::readNumber(text, m_picture);
    // An unreadable text yields the current value, so the box keeps it.
    return reading.ok() ? *reading.value : value();
}

QValidator::State NumericSpinBox::validate(QString& input, int&) const {
    for (QChar c : input) {
        if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('.') &&
            c != QLatin1Char(' ') && c != QLatin1Char('-')) {
            return QValidator::Invalid;
        }
    }
    const core::EntryReading reading = core::readNumber(input, m_picture);
    if (!reading.ok() || input.trimmed().isEmpty()) {
        return QValidator::Intermediate;
    }
    // A readable number outside the limits stays Intermediate, so 150 with a maximum of 100 is
    // left typed for correction.
    return *reading.value >= minimum() && *reading.value <= maximum() ? QValidator::Acceptable
                                                                      : QValidator::Intermediate;
}

}  // namespace platform::ui
