/*
 * Holds three lists, each as a vector of identifiers beside a vector of cell rows plus the
 * selected identifier, read through the store's keys and then reordered by that list's header
 * sort. The company selection drives the child lists: companyMoved fetches the selected company
 * into the BED buffer and rereads both child lists only when the company differs from
 * m_childrenOf. Every command loads the selected record into its file's buffer, runs a form or the
 * copy dialog modally through the view, then rereads the list and selects by identifier, falling
 * back to a row position. The column tables give the field names read() looks up in each file's
 * layout, so cell positions follow column order.
 */
#include "definities.h"

#include "platform/calendar.h"
#include "shell/window_placement.h"

#include <algorithm>
#include <numeric>

namespace definitions {

namespace {

using platform::ui::core::Align;

// Built on the first call and then shared; the sort header states and shownFields both take their
// field names from this table, so its column order is the cell order of every company row.
const platform::ui::core::Columns& bedrijvenColumns() {
    static const platform::ui::core::Columns columns{
        {QStringLiteral("Naam"), QStringLiteral("BED:NAAM"), 170, Align::Left, u"@s254"},
        {QStringLiteral("Meteo"), QStringLiteral("BED:METEO"), 60, Align::Left, u"@s19"},
        {QStringLiteral("Aanmaak datum"), QStringLiteral("BED:AANMAAKDATUM"), 57, Align::Left,
         u"yyyymmdd"},
    };
    return columns;
}

// The location file names its coordinates X_COOR and Y_COOR, unlike X_COORD and Y_COORD of the
// emission points; a name here that the layout lacks leaves that column's cells empty in read().
const platform::ui::core::Columns& geurgevlocColumns() {
    static const platform::ui::core::Columns columns{
        {QStringLiteral("GGL ID"), QStringLiteral("GGL:USER_ID"), 80, Align::Left, u"@s20"},
        {QStringLiteral("X coordinaat"), QStringLiteral("GGL:X_COOR"), 56, Align::Right, u"@N9_"},
        {QStringLiteral("Y coordinaat"), QStringLiteral("GGL:Y_COOR"), 56, Align::Right, u"@N9_"},
        {QStringLiteral("Geur norm"), QStringLiteral("GGL:GEURNORM"), 0, Align::Left, u"@N10_`1"},
    };
    return columns;
}

const platform::ui::core::Columns& bronnenColumns() {
    static const platform::ui::core::Columns columns{
        {QStringLiteral("Bron ID"), QStringLiteral("BRO:USER_ID"), 90, Align::Left, u"@s20"},
        {QStringLiteral("X coordinaat"), QStringLiteral("BRO:X_COORD"), 55, Align::Right, u"@N9_"},
        {QStringLiteral("Y coordinaat"), QStringLiteral("BRO:Y_COORD"), 55, Align::Right, u"@N9_"},
        {QStringLiteral("EP hoogte"), QStringLiteral("BRO:ST_HOOGTE"), 78, Align::Decimal,
         u"@N10_`1"},
        {QStringLiteral("Gem. gebouwhoogte"), QStringLiteral("BRO:GEMGEBHOOGTE"), 78,
         Align::Decimal, u"@N10_`1"},
        {QStringLiteral("EP diameter"), QStringLiteral("BRO:ST_BINNENDIAM"), 82, Align::Decimal,
         u"@N11_`2"},
        {QStringLiteral("EP uittreesnelheid"), QStringLiteral("BRO:ST_UITTREE"), 70, Align::Decimal,
         u"@N9_`2"},
        {QStringLiteral("E aanvraag"), QStringLiteral("BRO:E_VERGUND"), 0, Align::Left, u"@N11_"},
    };
    return columns;
}

// The fields of each list's file that it does not show: the record's identifier is the row's own;
// the link to the company is the range of the two lower lists.
const char* const kBedrijvenHidden[] = {"ID"};
// GEURBELASTING is a field of each location record that no column of the list shows.
const char* const kGeurgevlocHidden[] = {"ID", "GEURBELASTING"};
const char* const kBronnenHidden[] = {"ID"};

// A column's field of the list's file: "X_COORD" of "BRO:X_COORD".
QByteArray fieldName(const platform::ui::core::ColumnInfo& column) {
    // indexOf finds the colon at 3 in "BRO:X_COORD", so mid(4) keeps "X_COORD"; a name without a
    // colon gives -1 + 1 = 0 and is kept whole.
    return column.field.mid(column.field.indexOf(QLatin1Char(':')) + 1).toLatin1();
}

// Identifier 0 stands for no selection and is never searched for; otherwise a linear search gives
// the row index, or -1 when the identifier is not listed.
int rowOf(const std::vector<int32_t>& ids, int32_t id) {
    if (id == 0) {
        return -1;
    }
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

}  // namespace

// Bedrijven, and any value the switch does not match, falls through to BEDRIJVEN; hiddenFields and
// columnsOf use the same pattern.
store::FileId fileOf(BrowseList list) {
    switch (list) {
        case BrowseList::Geurgevloc:
            return store::FileId::GEURGEVLOC;
        case BrowseList::Bronnen:
            return store::FileId::BRONNEN;
        case BrowseList::Bedrijven:
            break;
    }
    return store::FileId::BEDRIJVEN;
}

// The names come from the column table, so entry i of the result is the field behind column i of
// value().
std::vector<QByteArray> shownFields(BrowseList list) {
    std::vector<QByteArray> names;
    for (const platform::ui::core::ColumnInfo& column : columnsOf(list)) {
        names.push_back(fieldName(column));
    }
    return names;
}

std::span<const char* const> hiddenFields(BrowseList list) {
    switch (list) {
        case BrowseList::Geurgevloc:
            return kGeurgevlocHidden;
        case BrowseList::Bronnen:
            return kBronnenHidden;
        case BrowseList::Bedrijven:
            break;
    }
    return kBedrijvenHidden;
}

const platform::ui::core::Columns& columnsOf(BrowseList list) {
    switch (list) {
        case BrowseList::Geurgevloc:
            return geurgevlocColumns();
        case BrowseList::Bronnen:
            return bronnenColumns();
        case BrowseList::Bedrijven:
            break;
    }
    return bedrijvenColumns();
}

// m_sort is indexed by the BrowseList value, so its three entries must stay in the enum order
// Bedrijven, Geurgevloc, Bronnen.
DefinitiesPresenter::DefinitiesPresenter(const DefinitionsContext& context, DefinitiesView& view)
    : m_context(context),
      m_view(view),
      m_sort{
          platform::ui::core::SortHeaderState(platform::ui::core::fieldNames(bedrijvenColumns())),
          platform::ui::core::SortHeaderState(platform::ui::core::fieldNames(geurgevlocColumns())),
          platform::ui::core::SortHeaderState(platform::ui::core::fieldNames(bronnenColumns()))} {
    // m_open is set once the relations are open, so that close() and the destructor know there is
    // a sort to write and files to close.
    m_context.dictionary.bedrijvenRelations().open();
    m_open = true;
    m_context.dictionary.setBusyIndicator(&m_context.busy);
    // The company list takes the header sort it had when the browser was last closed; a stale
    // entry (a column that is no longer there) is skipped.
    (void)m_sort[0].fromText(shell::readSortHeader(m_context.settings));
    // The sort was restored just before, so read() already orders the companies and the first
    // displayed company is the one selected.
    read(BrowseList::Bedrijven);
    auto& companies = rows(BrowseList::Bedrijven);
    companies.selected = companies.ids.empty() ? 0 : companies.ids.front();
    // m_childrenOf starts at -1, which neither a company identifier nor the empty 0 equals, so the
    // child lists are always filled here, even when no company exists.
    companyMoved();
}

DefinitiesPresenter::~DefinitiesPresenter() {
    close();
}

// Clearing m_open first makes a second call, such as the destructor's after an explicit close, do
// nothing.
void DefinitiesPresenter::close() {
    if (!m_open) {
        return;
    }
    m_open = false;
    // A failed write of the sort text only warns; the files are closed regardless.
    if (!shell::writeSortHeader(m_context.settings, m_sort[0].toText())) {
        shell::tellSettingsNotKept(m_context.settings, m_context.messages);
    }
    // Undoes the constructor's steps in reverse: the busy indicator is detached before the
    // relations are closed.
    m_context.dictionary.setBusyIndicator(nullptr);
    m_context.dictionary.bedrijvenRelations().close();
}

// ---- the rows ---------------------------------------------------------------------------------

int DefinitiesPresenter::rowCount(BrowseList list) const {
    return static_cast<int>(rows(list).ids.size());
}

// A row or column out of range gives an invalid QVariant rather than indexing past the vectors.
QVariant DefinitiesPresenter::value(BrowseList list, int row, int column) const {
    const Rows& r = rows(list);
    if (row < 0 || row >= static_cast<int>(r.cells.size())) {
        return {};
    }
    const auto& cells = r.cells[static_cast<std::size_t>(row)];
    if (column < 0 || column >= static_cast<int>(cells.size())) {
        return {};
    }
    return cells[static_cast<std::size_t>(column)];
}

int32_t DefinitiesPresenter::idOf(BrowseList list, int row) const {
    const Rows& r = rows(list);
    if (row < 0 || row >= static_cast<int>(r.ids.size())) {
        return 0;
    }
    return r.ids[static_cast<std::size_t>(row)];
}

int DefinitiesPresenter::selectedRow(BrowseList list) const {
    return rowOf(rows(list).ids, rows(list).selected);
}

void DefinitiesPresenter::select(BrowseList list, int row) {
    // A row outside the list yields identifier 0 and is ignored, as is choosing the row already
    // selected; only a company change rereads the child lists.
    const int32_t id = idOf(list, row);
    if (id == 0 || id == rows(list).selected) {
        return;
    }
    rows(list).selected = id;
    if (list == BrowseList::Bedrijven) {
        companyMoved();
    }
}

void DefinitiesPresenter::read(BrowseList list) {
    Rows& r = rows(list);
    r.ids.clear();
    r.cells.clear();
    // Child lists hold only the selected company's records; with no company they are left empty,
    // and order() on empty rows changes nothing.
    const int32_t company = list == BrowseList::Bedrijven ? 0 : companyId();
    if (list != BrowseList::Bedrijven && company == 0) {
        order(list);
        return;
    }
    store::FileManager& file = *m_context.dictionary.relations(fileOf(list)).file();
    const store::Layout& layout = file.layout();
    std::vector<const store::Field*> fields;
    for (const QByteArray& name : shownFields(list)) {
        // A name missing from the layout leaves a null pointer, which gives an empty cell in that
        // column for every row.
        fields.push_back(store::findField(layout, name.toStdString()));
    }
    // The company list in identifier order; the lower lists the company's records by its key.
    const store::Field* link = nullptr;
    if (list == BrowseList::Bedrijven) {
        file.set(store::Key::BED_By_Id);
    } else {
        // The child key is positioned at the company's value, and the loop below stops at the
        // first record whose link field holds another company, so that key must keep one company's
        // records together.
        const store::Relation* relation = store::parentRelation(fileOf(list));
        link = store::findField(layout, relation->childField);
        file.set(relation->childKey, store::KeyValue(company));
    }
    while (file.next() == store::Status::Ok &&
           (link == nullptr || store::fieldValue(*link, file.buffer()).toInt() == company)) {
        // The record identifier is taken from the layout's first field, not from a shown column.
        r.ids.push_back(store::fieldValue(layout.fields.front(), file.buffer()).toInt());
        std::vector<QVariant> cells;
        for (const store::Field* field : fields) {
            cells.push_back(field != nullptr ? store::fieldValue(*field, file.buffer())
                                             : QVariant());
        }
        r.cells.push_back(std::move(cells));
    }
    order(list);
}

// Sorts a permutation of row indices rather than the rows, so identifiers and cells move together;
// stable_sort keeps rows that compare equal in their key order.
void DefinitiesPresenter::order(BrowseList list) {
    const platform::ui::core::SortHeaderState& sort = m_sort[static_cast<std::size_t>(list)];
    Rows& r = rows(list);
    if (!sort.sorted()) {
        return;  // key order, as read
    }
    std::vector<std::size_t> index(r.ids.size());
    std::iota(index.begin(), index.end(), std::size_t{0});
    std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
        // Levels are tried in priority order and the first unequal one decides; a descending level
        // negates the result. Example: X ascending then Y descending, rows (155000, 463000) and
        // (155000, 464000) tie on X and the second comes first.
        for (const platform::ui::core::SortLevel& level : sort.levels()) {
            const auto column = static_cast<std::size_t>(level.column);
            int c = platform::ui::core::compareCells(r.cells[a][column], r.cells[b][column]);
            if (level.descending) {
                c = -c;
            }
            if (c != 0) {
                return c < 0;
            }
        }
        return false;
    });
    // The rows are rebuilt in the new order by moving cells out of r; the selection is an
    // identifier, not a position, so it carries over unchanged.
    Rows sorted;
    sorted.selected = r.selected;
    for (const std::size_t i : index) {
        sorted.ids.push_back(r.ids[i]);
        sorted.cells.push_back(std::move(r.cells[i]));
    }
    r = std::move(sorted);
}

platform::ui::core::SortHeaderState& DefinitiesPresenter::sortState(BrowseList list) {
    return m_sort[static_cast<std::size_t>(list)];
}

// read() applies the new sort; the current selection is passed on as the identifier to keep, and
// row 0 is used only if it has vanished.
void DefinitiesPresenter::sortChanged(BrowseList list) {
    // Back to key order first, so that removing the sort gives the order of the file again.
    if (list == BrowseList::Bedrijven) {
        rereadCompanies(companyId(), 0);
    } else {
        rereadChild(list, rows(list).selected, 0);
    }
}

// Fallback example: fallbackRow 5 with 3 rows selects row 2, -1 selects row 0, and an empty list
// selects nothing (0). An id of 0 is never found and always takes the fallback.
void DefinitiesPresenter::rereadCompanies(int32_t id, int fallbackRow) {
    read(BrowseList::Bedrijven);
    Rows& r = rows(BrowseList::Bedrijven);
    if (rowOf(r.ids, id) < 0) {
        const int n = static_cast<int>(r.ids.size());
        r.selected =
            n == 0 ? 0 : r.ids[static_cast<std::size_t>(std::clamp(fallbackRow, 0, n - 1))];
    } else {
        r.selected = id;
    }
    m_view.listChanged(BrowseList::Bedrijven);
    // Called even when the company did not change: it refetches the BED record if needed and
    // returns before rereading the child lists.
    companyMoved();
}

// The same selection rule as rereadCompanies, applied to one child list without touching the
// others.
void DefinitiesPresenter::rereadChild(BrowseList list, int32_t id, int fallbackRow) {
    read(list);
    Rows& r = rows(list);
    if (rowOf(r.ids, id) < 0) {
        const int n = static_cast<int>(r.ids.size());
        r.selected =
            n == 0 ? 0 : r.ids[static_cast<std::size_t>(std::clamp(fallbackRow, 0, n - 1))];
    } else {
        r.selected = id;
    }
    m_view.listChanged(list);
}

void DefinitiesPresenter::companyMoved() {
    const int32_t company = companyId();
    auto& bed = m_context.dictionary.bedrijven();
    if (company != 0 && bed.record().id != company) {
        // The selected company is the current BED record (the copy starts from it).
        (void)bed.fetch(store::Key::BED_By_Id, store::KeyValue(company));
    }
    // The child lists are reread only when the company differs from the one they were read for;
    // callers set m_childrenOf to -1 to force a reread.
    if (company == m_childrenOf) {
        return;
    }
    m_childrenOf = company;
    for (const BrowseList child : {BrowseList::Geurgevloc, BrowseList::Bronnen}) {
        // Identifier 0 is never found, so each child list selects its first row, or nothing when
        // it is empty.
        rereadChild(child, 0, 0);
    }
}

bool DefinitiesPresenter::loadSelected(BrowseList list) {
    const int32_t id = rows(list).selected;
    // With nothing selected there is nothing to load, and every caller then stops.
    if (id == 0) {
        return false;
    }
    auto& dict = m_context.dictionary;
    store::Status status = store::Status::NotFound;
    switch (list) {
        case BrowseList::Bedrijven:
            // fetch reads the record into the file's buffer, which the form or the copy dialog
            // takes as its starting record.
            status = dict.bedrijven().fetch(store::Key::BED_By_Id, store::KeyValue(id));
            break;
        case BrowseList::Geurgevloc:
            status = dict.geurgevloc().fetch(store::Key::GGL_By_Id, store::KeyValue(id));
            break;
        case BrowseList::Bronnen:
            status = dict.bronnen().fetch(store::Key::BRO_By_ID, store::KeyValue(id));
            break;
    }
    if (status == store::Status::Ok) {
        return true;
    }
    // Gone meanwhile (another station deleted it): show the list as it is now.
    if (list == BrowseList::Bedrijven) {
        // Forcing -1 rereads the child lists whatever company ends up selected; selectedRow is
        // evaluated before the reread, so the company now at the vanished one's row position is
        // selected.
        m_childrenOf = -1;
        rereadCompanies(0, selectedRow(list));
    } else {
        rereadChild(list, 0, selectedRow(list));
    }
    return false;
}

// ---- commands ---------------------------------------------------------------------------------

Response DefinitiesPresenter::callForm(BrowseList list, Request request) {
    const DefinitionsContext& c = m_context;
    switch (list) {
        case BrowseList::Bedrijven: {
            // Each form lives only inside its case: its destructor releases an unanswered insert
            // and closes the relations the form opened.
            UpdateBedrijvenPresenter form(c.dictionary, c.messages, c.history, c.clock, request);
            if (request == Request::Delete) {
                // A delete runs without showing the form at all.
                return form.remove();
            }
            m_view.showForm(form);
            form.abandon();  // no effect when the form has answered
            return form.response();
        }
        case BrowseList::Geurgevloc: {
            UpdateGeurGevLocPresenter form(c.dictionary, c.messages, c.history, request);
            if (request == Request::Delete) {
                return form.remove();
            }
            m_view.showForm(form);
            form.abandon();
            return form.response();
        }
        case BrowseList::Bronnen: {
            UpdateBronnenPresenter form(c.dictionary, c.messages, c.history, request);
            if (request == Request::Delete) {
                return form.remove();
            }
            m_view.showForm(form);
            form.abandon();
            return form.response();
        }
    }
    // Reached only for a value outside the enum.
    return Response::Cancelled;
}

void DefinitiesPresenter::add(BrowseList list) {
    auto& dict = m_context.dictionary;
    const int32_t company = companyId();
    if (list != BrowseList::Bedrijven && company == 0) {
        // A point or location of no company would be stored where no list shows it.
        m_context.messages.show(platform::Message{QString(), kNoCompanyText,
                                                  platform::Icon::Information, platform::Ok,
                                                  platform::Ok, false});
        return;
    }
    // The identifier reserved by prime, captured now so the new record can be selected once it is
    // stored.
    int32_t id = 0;
    switch (list) {
        case BrowseList::Bedrijven: {
            auto& bed = dict.bedrijven();
            // If no record can be primed, no form is shown; the list is reread with its selection
            // kept.
            if (bed.prime() != store::Status::Ok) {
                rereadCompanies(company, 0);
                return;
            }
            // These starting values are in the buffer before the form reads its opening values
            // from it.
            store::setText(bed.record().meteo, QStringLiteral("Schiphol"));
            bed.record().aanmaakdatum = platform::today(m_context.clock);
            id = bed.record().id;
            break;
        }
        case BrowseList::Geurgevloc: {
            auto& ggl = dict.geurgevloc();
            if (ggl.prime() != store::Status::Ok) {
                rereadChild(list, rows(list).selected, 0);
                return;
            }
            // Links the new location to the selected company; the link field is not one of the
            // form's fields, so only this line sets it.
            ggl.record().fkBedrijf = company;
            ggl.record().yCoor = 540000;
            id = ggl.record().id;
            break;
        }
        case BrowseList::Bronnen: {
            auto& bro = dict.bronnen();
            if (bro.prime() != store::Status::Ok) {
                rereadChild(list, rows(list).selected, 0);
                return;
            }
            // Same as for the locations: the emission point is tied to the selected company before
            // the form opens.
            bro.record().fkBedrijf = company;
            bro.record().yCoord = 490000;
            id = bro.record().id;
            break;
        }
    }
    const Response response = callForm(list, Request::Insert);
    // Completed selects the new record; otherwise the previous selection stays. The fallback row
    // is the selected row, taken before the reread.
    const int32_t select = response == Response::Completed ? id : rows(list).selected;
    if (list == BrowseList::Bedrijven) {
        rereadCompanies(select, selectedRow(list));
    } else {
        rereadChild(list, select, selectedRow(list));
    }
}

void DefinitiesPresenter::change(BrowseList list) {
    if (!loadSelected(list)) {
        return;
    }
    (void)callForm(list, Request::Change);
    if (list == BrowseList::Bedrijven) {
        rereadCompanies(companyId(), selectedRow(list));
    } else {
        rereadChild(list, rows(list).selected, selectedRow(list));
    }
}

void DefinitiesPresenter::remove(BrowseList list) {
    // The row is taken before loadSelected, which rereads the list itself when the record has
    // vanished.
    const int row = selectedRow(list);
    if (!loadSelected(list)) {
        return;
    }
    const Response response = callForm(list, Request::Delete);
    // After a delete, identifier 0 selects by row: the next record moves into the deleted one's
    // row, or the last row is chosen when the deleted one was last; deleting row 2 of 3 selects
    // row 1.
    const int32_t keep = response == Response::Completed ? 0 : rows(list).selected;
    if (list == BrowseList::Bedrijven) {
        rereadCompanies(keep, row);
    } else {
        rereadChild(list, keep, row);
    }
}

void DefinitiesPresenter::copy() {
    // The source is captured first; loadSelected then puts the company in the BED buffer, where
    // the copy dialog starts from.
    const int32_t source = companyId();
    if (!loadSelected(BrowseList::Bedrijven)) {
        return;
    }
    {
        // The dialog is scoped so that it is destroyed, closing the aliases it holds open, before
        // the lists are reread.
        CopyBedrijfPresenter dialog(m_context.dictionary, m_context.messages, m_context.busy,
                                    m_context.clock);
        m_view.showCopy(dialog);
    }
    // The source stays the selected company; the copy is listed at its place in the order.
    m_childrenOf = -1;
    rereadCompanies(source, selectedRow(BrowseList::Bedrijven));
}

}  // namespace definitions
