// Commands on the companies: init, list, import, export, delete, copy.

#include <QFile>

#include "calculation/roughness_grid.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "definitions/company_copy.h"
#include "definitions/company_exchange.h"
#include "definitions/messages.h"
#include "platform/pictures.h"

namespace cli {
namespace {

// Looks up the company by its ID key. Any status other than Ok, not only a missing record, gets
// the same no-company message and false.
bool fetchCompany(Context& c, int32_t id) {
    if (c.dictionary.bedrijven().fetch(store::Key::BED_By_Id, store::KeyValue(id)) !=
        store::Status::Ok) {
        complain(c, definitions::kGeenBedrijfMetId.arg(id));
        return false;
    }
    return true;
}

}  // namespace

// Every command-line complaint goes through the sink as a warning titled "vaduvevedu-cli". Per the
// help text, that sink prints it on stderr as "Title: text".
void complain(Context& c, const QString& text) {
    c.sink.show(platform::Message{QStringLiteral("vaduvevedu-cli"), text, platform::Icon::Warning,
                                  platform::Ok, platform::Ok, false});
}

// The ID must parse as a whole number and be above zero: "0", "-3", "7x" and a missing argument
// (an empty text) all get the same message, naming `what`.
std::optional<int32_t> idArgument(Context& c, qsizetype index, const char* what) {
    bool ok = false;
    const int32_t id = c.args.positional.value(index).toInt(&ok);
    if (!ok || id <= 0) {
        complain(c, QStringLiteral("Geef %1 als positief geheel getal.").arg(QLatin1String(what)));
        return std::nullopt;
    }
    return id;
}

// The exit code depends only on the roughness grid. The relation files are opened and created by
// the OpenFiles guard, which lives until the function returns.
int cmdInit(Context& c) {
    // Opening every file creates the missing ones empty; the roughness grid is kept by the
    // calculation, not by the relation managers, and is opened on its own.
    store::OpenFiles open(c.dictionary.bedrijvenRelations());
    const auto grid = calculation::RoughnessGrid::open(c.dictionary.pathOf(store::FileId::RUWHEID),
                                                       c.shell.errors);
    return grid ? kExitDone : kExitFailed;
}

// Walks the companies in ID order: set() chooses the key and next() moves on until it no longer
// returns Ok. Each line is tab-separated: ID, name, weather station, creation date as yyyymmdd.
int cmdList(Context& c) {
    store::OpenFiles open(c.dictionary.bedrijvenRelations());
    auto& bed = c.dictionary.bedrijven();
    bed.set(store::Key::BED_By_Id);
    while (bed.next() == store::Status::Ok) {
        const auto& r = bed.record();
        c.out << r.id << '\t' << store::text(r.naam) << '\t' << store::text(r.meteo) << '\t'
              << platform::pictures::formatDate(r.aanmaakdatum, u"yyyymmdd") << '\n';
    }
    return kExitDone;
}

int cmdImport(Context& c) {
    const QString path = c.args.positional.value(0);
    if (path.isEmpty()) {
        complain(c, text::kGeefImportbestand);
        return kExitFailed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        complain(c, QStringLiteral("Kan %1 niet lezen: %2").arg(path, file.errorString()));
        return kExitFailed;
    }
    definitions::ImportOptions options;
    // --unchecked is passed on to the import, which then skips the input range checks.
    options.unchecked = c.args.has(QStringLiteral("--unchecked"));
    const auto ids =
        definitions::importCompanies(c.dictionary, c.sink, file.readAll(), c.clock, options);
    // A failed import ends with 1; nothing is printed on stdout, so no partial list of new IDs
    // appears.
    if (!ids) {
        return kExitFailed;
    }
    for (const int32_t id : *ids) {
        c.out << id << '\n';
    }
    return kExitDone;
}

int cmdExport(Context& c) {
    QList<int32_t> ids;
    // Every ID is checked before anything is exported, so one bad ID stops the whole export. With
    // no IDs, the list stays empty; the help says that exports all companies.
    for (qsizetype i = 0; i < c.args.positional.size(); ++i) {
        const auto id = idArgument(c, i, "elk ID");
        if (!id) {
            return kExitFailed;
        }
        ids.append(*id);
    }
    const auto json = definitions::exportCompanies(c.dictionary, c.sink, ids);
    if (!json) {
        return kExitFailed;
    }
    c.out << QString::fromUtf8(*json);
    return kExitDone;
}

int cmdDelete(Context& c) {
    const auto id = idArgument(c, 0, "het ID van het bedrijf");
    if (!id) {
        return kExitFailed;
    }
    store::OpenFiles open(c.dictionary.bedrijvenRelations());
    if (!fetchCompany(c, *id)) {
        return kExitFailed;
    }
    // Any outcome of remove other than Done, including a refusal, exits with 1.
    return c.dictionary.bedrijvenRelations().remove(true) == store::DeleteResult::Done
               ? kExitDone
               : kExitFailed;
}

int cmdCopy(Context& c) {
    const auto id = idArgument(c, 0, "het ID van het bedrijf");
    if (!id) {
        return kExitFailed;
    }
    store::OpenFiles open(c.dictionary.bedrijvenRelations());
    if (!fetchCompany(c, *id)) {
        return kExitFailed;
    }
    definitions::CompanyCopy copy(c.dictionary, c.sink, c.clock);
    // Without --naam or --meteo, the copy's own proposals from locNaam and locMeteo are used.
    const QString naam = c.args.has(QStringLiteral("--naam"))
                             ? c.args.value(QStringLiteral("--naam"))
                             : copy.locNaam();
    const QString meteo = c.args.has(QStringLiteral("--meteo"))
                              ? c.args.value(QStringLiteral("--meteo"))
                              : copy.locMeteo();
    const int32_t newId = copy.confirm(naam, meteo);
    // A new ID of 0 means no copy was made, and the command exits with 1 without printing
    // anything.
    if (newId == 0) {
        return kExitFailed;
    }
    c.out << newId << '\n';
    return kExitDone;
}

}  // namespace cli
