/*
 * The result grid's field table and its row helpers. Each GQ field is reached by name through a
 * getter and setter pair, made by templates over member pointers for the whole and real fields and
 * by lambdas for USERID and TYPE. The numbering keeps the order that findByVolgnummer's
 * constant-time case relies on, and setLoad sets a location's load with its colours.
 */
#include "calculation/gridq.h"

#include "store/records.h"

#include <algorithm>

namespace calculation {

// left cuts longer labels and resize pads shorter ones with blanks: "AB" becomes "AB" followed by
// 18 spaces, and a 25-character label keeps its first 20.
QString padUserId(const QString& label) {
    QString padded = label.left(kUserIdLength);
    padded.resize(kUserIdLength, QLatin1Char(' '));
    return padded;
}

namespace {

// The member pointer is a template argument, so each field gets a plain function whose address
// fits GridqField's function pointers.
template <int32_t GridqRow::*M>
QVariant wholeOf(const GridqRow& row) {
    return static_cast<int>(row.*M);
}
template <int32_t GridqRow::*M>
void setWhole(GridqRow& row, const QVariant& value) {
    row.*M = store::toInt32(value);
}
template <double GridqRow::*M>
QVariant realOf(const GridqRow& row) {
    return row.*M;
}
template <double GridqRow::*M>
void setReal(GridqRow& row, const QVariant& value) {
    row.*M = value.toDouble();
}

#define VV_WHOLE(name, member)                                          \
    GridqField {                                                        \
        name, &wholeOf<&GridqRow::member>, &setWhole<&GridqRow::member> \
    }
#define VV_REAL(name, member)                                         \
    GridqField {                                                      \
        name, &realOf<&GridqRow::member>, &setReal<&GridqRow::member> \
    }

// In the order of GridqRow's members, which gridqFields returns as is.
const GridqField kGridqFields[] = {
    VV_WHOLE("VOLGNUMMER", volgnummer),
    {"USERID", [](const GridqRow& row) { return QVariant(row.userId); },
     [](GridqRow& row, const QVariant& value) { row.userId = padUserId(value.toString()); }},
    VV_WHOLE("XPOS", xPos),
    VV_WHOLE("YPOS", yPos),
    {"TYPE", [](const GridqRow& row) { return QVariant(QString(row.type)); },
     [](GridqRow& row, const QVariant& value) {
         const QString type = value.toString();
         // An empty value gives a null QChar, which neither isBron nor isGgl matches.
         row.type = type.isEmpty() ? QChar() : type.front();
     }},
    VV_REAL("LIMIT", limit),
    VV_REAL("VALUE", value),
    VV_WHOLE("COLORNFG", colorNfg),
    VV_WHOLE("COLORNBG", colorNbg),
    VV_WHOLE("COLORSFG", colorSfg),
    VV_WHOLE("COLORSBG", colorSbg),
    VV_REAL("ST_HOOGTE", stHoogte),
    VV_REAL("ST_BINNEN", stBinnen),
    VV_REAL("ST_UITTREE", stUittree),
    VV_REAL("E_VERGUND", eVergund),
    VV_REAL("GEB_HOOGTE", gebHoogte),
    VV_WHOLE("ID", id),
};

#undef VV_WHOLE
#undef VV_REAL

}  // namespace

std::span<const GridqField> gridqFields() {
    return kGridqFields;
}

const GridqField* findGridqField(std::string_view name) {
    // The "GQ:" prefix is optional; names match exactly, case included, so "xpos" finds nothing.
    if (name.starts_with("GQ:")) {
        name.remove_prefix(3);
    }
    for (const GridqField& f : kGridqFields) {
        if (name == f.name) {
            return &f;
        }
    }
    return nullptr;
}

void sortByTypeThenId(Gridq& gridq) {
    // std::sort is not stable, so rows equal in type and id end up in no fixed order.
    std::sort(gridq.begin(), gridq.end(), [](const GridqRow& a, const GridqRow& b) {
        if (a.type != b.type) {
            return a.type < b.type;
        }
        return a.id < b.id;
    });
}

void sortByTypeDescThenId(Gridq& gridq) {
    std::sort(gridq.begin(), gridq.end(), [](const GridqRow& a, const GridqRow& b) {
        if (a.type != b.type) {
            return a.type > b.type;
        }
        return a.id < b.id;
    });
}

void sortByVolgnummer(Gridq& gridq) {
    std::sort(gridq.begin(), gridq.end(),
              [](const GridqRow& a, const GridqRow& b) { return a.volgnummer < b.volgnummer; });
}

void numberRows(Gridq& gridq) {
    int32_t n = 0;
    for (auto& row : gridq) {
        // Pre-increment numbers from 1: three rows get 1, 2 and 3.
        row.volgnummer = ++n;
    }
}

GridqRow* findByVolgnummer(Gridq& gridq, int64_t volgnummer) {
    // In numbered order row n sits at index n-1, e.g. volgnummer 3 at index 2; otherwise a linear
    // scan returns the first match.
    if (volgnummer >= 1 && volgnummer <= static_cast<int64_t>(gridq.size())) {
        GridqRow& guess = gridq[static_cast<size_t>(volgnummer - 1)];
        if (guess.volgnummer == volgnummer) {
            return &guess;
        }
    }
    for (auto& row : gridq) {
        if (row.volgnummer == volgnummer) {
            return &row;
        }
    }
    return nullptr;
}

void setLoad(GridqRow& row, double value) {
    row.value = value;
    // Only a load strictly above the limit is red; a load of 2.0 against a limit of 2.0 stays
    // black.
    if (row.limit < value) {
        row.colorNfg = kRed;
        row.colorSfg = kRed;
    } else {
        row.colorNfg = kBlack;
        row.colorSfg = kWhite;
    }
}

}  // namespace calculation
