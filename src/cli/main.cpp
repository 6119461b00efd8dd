// vaduvevedu-cli: the program's data and calculations on the command line. It works in the
// current directory as its home directory, exactly like the program: the same record files and
// the same working directories "Input" and "Output" beside it.

#include <unistd.h>

#include <QCoreApplication>
#ifdef VV_CLI_REPORT
#include <QApplication>
#endif
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/args.h"
#include "cli/cli_sink.h"
#include "cli/commands.h"
#include "platform/clock.h"
#include "shell/startup.h"
#include "store/dictionary.h"

namespace {

const char* const kHelpIntro =
    "Werkt in de huidige directory als thuisdirectory, net als het programma: dezelfde\n"
    "gegevensbestanden en de werkdirectories Input en Output ernaast.\n"
    "Opties mogen overal op de regel staan, als --optie WAARDE of --optie=WAARDE.\n";

// The exit codes listed here are the constants of commands.h: 0 done, 1 failed, 2 model, 3
// roughness refused, 4 working directory busy, 5 files, 6 incomplete.
const char* const kHelpEnd =
    "Meldingen gaan naar stderr als \"Titel: tekst\".\n"
    "\n"
    "Afsluitcodes:\n"
    "  0  klaar\n"
    "  1  iets anders ging mis (ook een onbekende optie of een argument te veel)\n"
    "  2  het rekenmodel gaf een negatieve code\n"
    "  3  de ruwheid werd geweigerd\n"
    "  4  een andere berekening bleef de werkdirectories gebruiken (zie --wacht)\n"
    "  5  een invoerbestand kon niet worden geschreven, of het resultatenbestand ontbrak,\n"
    "     was niet van deze berekening of onvolledig\n"
    "  6  bewaard (calc --save) zonder de punten die stderr noemt\n";

// Every command with its arguments and options. A new command or option is one entry here.
const std::vector<cli::CommandSpec>& commands() {
    // Built once, on the first call, as a function-local static. Parsing and help both use this
    // same table, so an entry here is enough to add a command or option.
    static const std::vector<cli::CommandSpec> table = {
        {"init", "", 0, 0, cli::cmdInit,
         "maak wat ontbreekt: gegevensbestanden (ook Roughness.tps), werkdirectories"},
        {"list", "", 0, 0, cli::cmdList,
         "bedrijven op ID: ID, naam, meteo, aanmaakdatum (jjjjmmdd)"},
        {"import",
         "BESTAND.json",
         1,
         1,
         cli::cmdImport,
         "voeg bedrijven met bronnen en GGL's toe; toont de nieuwe ID's",
         {{"unchecked", nullptr, "sla de waarden op zonder de bereikcontroles van de invoer"}}},
        {"export", "[ID ...]", 0, cli::kAnyNumber, cli::cmdExport,
         "bedrijven (alle als er geen ID is) als JSON"},
        {"delete", "ID", 1, 1, cli::cmdDelete, "verwijder een bedrijf met alles wat erbij hoort"},
        {"copy",
         "ID",
         1,
         1,
         cli::cmdCopy,
         "kopieer een bedrijf met zijn bronnen en GGL's",
         {{"naam", "TEKST", "naam van de kopie (anders \"Kopie van ...\")"},
          {"meteo", "TEKST", "meteostation van de kopie"}}},
        {"calc",
         "ID",
         1,
         1,
         cli::cmdCalc,
         "reken voor een bedrijf: ruwheid, invoerbestanden, model, resultaten",
         {{"ruwheid", "R", "eigen ruwheid, 0.03 ... 1 (anders afgeleid)"},
          {"save", "NAAM", "bewaar onder NAAM (laatste regel \"BER:ID n\")"},
          {"meteo", "1995-1999|2011-2020",
           "weer: synthetisch of gemeten (KNMI); anders de keuze van het rekenvenster"},
          {"contouren", nullptr, "reken ook de contourkaart en bewaar die met --save"},
          {"stap", "M", "afstand tussen de roosterpunten, 10 ... 100 m (25)"},
          {"marge", "M", "rand rond bronnen en GGL's, 0 ... 5000 m (500)"},
          {"niveaus", "0.5,1,2,...", "contourniveaus in ouE/m3 (anders standaard en normen)"},
          {"wacht", "SECONDEN",
           "wacht ten hoogste zo lang op een andere berekening in dezelfde werkdirectories "
           "(standaard 120)"},
          {"json", nullptr, "uitvoer als JSON"}}},
        {"grid",
         "ID",
         1,
         1,
         cli::cmdGrid,
         "contourkaart van een bedrijf: rooster, maximum, oppervlak per niveau, export",
         {{"uit", "BESTAND", "schrijf naar .gpkg, .geojson, .shp, .kml, .tif of .asc"},
          {"stap", "M", "afstand tussen de roosterpunten, 10 ... 100 m (25)"},
          {"marge", "M", "rand rond bronnen en GGL's, 0 ... 5000 m (500)"},
          {"meteo", "1995-1999|2011-2020",
           "weer: synthetisch of gemeten (KNMI); anders de keuze van het rekenvenster"},
          {"ruwheid", "R", "eigen ruwheid, 0.03 ... 1 (anders afgeleid)"},
          {"niveaus", "0.5,1,2,...", "contourniveaus in ouE/m3 (anders standaard en normen)"}}},
        {"roughness", "XBOTTUM YBOTTUM XTOP YTOP", 4, 4, cli::cmdRoughness,
         "gemiddelde terreinruwheid van de rechthoek"},
        {"import-roughness", "BESTAND.asc", 1, 1, cli::cmdImportRoughness,
         "vul Roughness.tps uit een ESRI ASCII-grid (RD-coordinaten)"},
        {"demo-roughness", "", 0, 0, cli::cmdDemoRoughness,
         "vul Roughness.tps met een synthetisch demonstratiegrid"},
        {"saved list", "ID", 1, 1, cli::cmdSavedList, "de bewaarde berekeningen van een bedrijf"},
        {"saved show", "BER_ID", 1, 1, cli::cmdSavedShow,
         "gegevens en bevroren punten van een bewaarde berekening"},
        {"saved delete", "BER_ID", 1, 1, cli::cmdSavedDelete, "verwijder een bewaarde berekening"},
#ifdef VV_CLI_REPORT
        {"report",
         "BER_ID",
         1,
         1,
         cli::cmdReport,
         "rapport (.docx) van een bewaarde berekening",
         {{"out", "BESTAND.docx", "schrijf het rapport naar dit bestand"}}},
        {"windroos",
         "",
         0,
         0,
         cli::cmdWindroos,
         "windroos (PNG) van het weer van een station, zoals het rekenmodel de uren telt",
         {{"station", "Eindhoven|Schiphol", "het meteostation"},
          {"meteo", "1995-1999|2011-2020",
           "synthetisch of gemeten (KNMI); anders de keuze van "
           "het rekenvenster"},
          {"png", "BESTAND.png", "schrijf het plaatje naar dit bestand"}}},
#endif
    };
    return table;
}

QString helpText() {
    // The help is assembled from the usage line, the introduction, the command table, the options
    // every command takes and the exit codes.
    QString text = cli::usageLine(nullptr) + QStringLiteral("\n\n") +
                   QString::fromUtf8(kHelpIntro) + QStringLiteral("\nOpdrachten:\n") +
                   cli::commandsHelp(commands()) + QStringLiteral("\nOpties bij elke opdracht:\n");
    for (const auto& o : cli::kCommonOptions) {
        // Each common option is padded to 31 columns, so "  --yes" and "  --help" line up their
        // help texts in one column.
        text += QStringLiteral("  --%1").arg(QLatin1String(o.name)).leftJustified(31) +
                QString::fromUtf8(o.help) + QLatin1Char('\n');
    }
    return text + QLatin1Char('\n') + QString::fromUtf8(kHelpEnd);
}

void print(FILE* stream, const QString& text) {
    // The text is written as UTF-8 bytes, so Dutch characters come out the same on stdout and
    // stderr.
    std::fputs(text.toUtf8().constData(), stream);
}

#ifdef VV_CLI_REPORT
// Without a desktop session there is no runtime folder; Qt then makes one of its own and says so
// on stderr at every run. The command line makes the same folder (private to the user) and names
// it, so that its output holds only what it has to say.
void useOwnRuntimeDir() {
    // A runtime folder that is already set is left alone.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        return;
    }
    // The folder is named after $USER, or after the numeric user id when USER is not set, so each
    // user gets their own.
    const QString user = qEnvironmentVariable("USER", QString::number(::getuid()));
    const QString dir = QDir::tempPath() + QStringLiteral("/runtime-") + user;
    // XDG_RUNTIME_DIR is set only when the folder exists and is limited to its owner. If either
    // step fails, the variable stays unset and Qt handles it as usual.
    if (QDir().mkpath(dir) &&
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
}
#endif

// The report draws its chart with the window libraries, which need a QApplication; on a machine
// without a display it draws off-screen.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, const QString& command) {
#ifdef VV_CLI_REPORT
    // Only report and windroos need a QApplication; every other command runs on a plain
    // QCoreApplication.
    if (command == QStringLiteral("report") || command == QStringLiteral("windroos")) {
        // Off-screen drawing is chosen only when no platform is set and there is neither an X11
        // nor a Wayland display. An explicit QT_QPA_PLATFORM is left alone.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            useOwnRuntimeDir();
        }
        return std::make_unique<QApplication>(argc, argv);
    }
#else
    (void)command;
#endif
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList raw;
    // argv[0] is skipped, and each argument is decoded from the local 8-bit encoding.
    for (int i = 1; i < argc; ++i) {
        raw.append(QString::fromLocal8Bit(argv[i]));
    }
    cli::UsageError error;
    const auto parsed = cli::parseArgs(raw, commands(), error);
    // A usage error prints what was wrong and the usage of the command meant, on stderr, and exits
    // with 1.
    if (!parsed) {
        print(stderr,
              QStringLiteral("%1\n%2\nZie vaduvevedu-cli --help.\n").arg(error.text, error.usage));
        return cli::kExitFailed;
    }
    // --help prints the help on stdout and exits with 0. A line with no command prints it on
    // stderr and exits with 1.
    if (parsed->help || !parsed->command) {
        // Without any command the help is the answer to a mistake.
        print(parsed->help ? stdout : stderr, helpText());
        return parsed->help ? cli::kExitDone : cli::kExitFailed;
    }
    const cli::Args* args = &parsed->args;
    // The application object is created only after parsing, because the command decides its kind.
    // It must exist before the shell and the streams are used.
    const auto app = makeApplication(argc, argv, args->command);

    // With --yes the sink answers its questions Yes; otherwise it answers No.
    cli::StderrSink sink(args->has(QStringLiteral("--yes")));
    shell::Glo glo;
    // The command line changes no setting: it leaves the window program's settings file as it is.
    shell::StartUpOptions options;
    // The shell starts as the window program does, but with writeBookkeeping off.
    options.writeBookkeeping = false;
    shell::Shell shell(glo, sink, options);
    platform::SystemClock clock;
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    try {
        // The dictionary is created inside runProgram, from the shell's home directory, which the
        // header comment describes as the current directory. The command runs with a context that
        // refers to these locals.
        return shell::runProgram(shell, [&](shell::Shell& s) {
            store::Dictionary dictionary(s.glo.homeDir, s.errors);
            cli::Context context{*args, sink, s, dictionary, clock, out};
            const int code = parsed->command->run(context);
            // stdout is flushed before the exit code is returned, so buffered output is not lost.
            out.flush();
            return code;
        });
    } catch (const platform::FatalError&) {
        out.flush();
        return cli::kExitFailed;
    }
}
