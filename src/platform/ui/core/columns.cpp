/*
 * Turns cell values into display text through a column's picture and orders two values for a
 * header sort; both rely on the same test of which QVariant types count as numbers.
 */
#include "columns.h"

#include "platform/calendar.h"
#include "platform/pictures.h"

#include <QDate>

namespace platform::ui::core {

namespace {

// Only these arithmetic types go through a number picture or a numeric comparison; a number held
// as a QString does not.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString CellPicture::show(const QVariant& value) const {
    // A text picture "@s" plus a count cuts the text to that many characters, e.g. "@s3" turns
    // "Amsterdam" into "Ams"; a missing, zero or unreadable count leaves the text whole.
    if (picture.startsWith(QLatin1String("@s"), Qt::CaseInsensitive)) {
        QString text = value.toString();
        bool ok = false;
        const int chars = picture.mid(2).toInt(&ok);
        if (ok && chars > 0 && text.size() > chars) {
            text.truncate(chars);
        }
        return text;
    }
    if (picture.isEmpty()) {
        return value.toString();
    }
    // A date is passed on as its day number, so a date picture can format it.
    if (value.typeId() == QMetaType::QDate) {
        return platform::pictures::format(platform::dayNumber(value.toDate()), picture);
    }
    if (isNumber(value)) {
        return platform::pictures::format(value.toDouble(), picture);
    }
    return value.toString();
}

QStringList fieldNames(const Columns& columns) {
    QStringList names;
    for (const ColumnInfo& c : columns) {
        names.append(c.field);
    }
    return names;
}

int compareCells(const QVariant& a, const QVariant& b) {
    const bool aEmpty = !a.isValid() || a.isNull();
    const bool bEmpty = !b.isValid() || b.isNull();
    // Two empty values are equal; a single empty value sorts first.
    if (aEmpty || bEmpty) {
        return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
    }
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate();
        const QDate y = b.toDate();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Mixed kinds, such as a number against a text, fall back to comparing their texts without
    // regard to case.
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

}  // namespace platform::ui::core
