// zivirare-meteo: synthetic weather files, import of the weather service's hourly files, and a
// summary of a weather file.

#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "args.h"
#include "log.h"
#include "meteo.h"
#include "synth.h"
#include "text.h"

namespace {

using namespace zivirare;

// Help text, printed to stdout for --help or a missing command, and to stderr after every usage
// error.
constexpr const char* kHelp =
    "Gebruik: zivirare-meteo synth --station 370|240 --out BESTAND\n"
    "         zivirare-meteo import BESTAND --out BESTAND [--van JJJJ --tot JJJJ]\n"
    "         zivirare-meteo stats BESTAND [--ruwheid Z0]\n"
    "\n"
    "synth   schrijft vijf jaar (1995-1999) synthetische uurgegevens in de indeling van de\n"
    "        uurgegevens van het KNMI, gemarkeerd als SYNTHETISCH; steeds dezelfde bytes.\n"
    "import  neemt de uren over uit een bestand met uurgegevens, met de kopregels van het\n"
    "        bestand, en meldt de gaten; --van en --tot begrenzen de jaren (standaard: elk uur\n"
    "        van het eerste tot het laatste uur in het bestand).\n"
    "stats   toont de windroos (12 sectoren), het aandeel windstille uren, de gemiddelde wind en\n"
    "        het aandeel van elke stabiliteitsklasse (ruwheid standaard 0.1 m).\n";

// Usage errors exit with 2, which sets them apart from read or write failures (1) and success (0).
int usage(const std::string& message) {
    std::cerr << "zivirare-meteo: " << message << "\n\n" << kHelp;
    return 2;
}

// Binary and trunc make the file hold exactly these bytes, with no tail left from a longer old
// file. The flush comes before the check so that a failed write shows in the stream state. Returns
// false after printing the message.
bool writeOut(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
        std::cerr << "zivirare-meteo: kan " << path << " niet schrijven\n";
        return false;
    }
    return true;
}

// Both a failed read and a failed parse return false, and `file` is only usable after true. Parse
// problems come back as RunLog lines, and each one is printed with the program prefix.
bool readWeather(const std::string& path, MeteoFile& file) {
    std::string bytes;
    if (text::readFile(path, bytes) != text::ReadStatus::kOk) {
        std::cerr << "zivirare-meteo: kan " << path << " niet lezen\n";
        return false;
    }
    RunLog log;
    if (parseMeteo(bytes, path, file, log) != MeteoStatus::kOk) {
        for (const auto& line : log.lines()) {
            std::cerr << "zivirare-meteo: " << line << "\n";
        }
        return false;
    }
    return true;
}

}  // namespace

// Dispatches on argv[1]. With no command the help goes to stdout but the exit code is 2. With
// "--help" as the first argument the exit code is 0.
int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::cout << kHelp;
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    // Options are parsed from index 2, so the command word is never taken as a positional
    // argument.
    const tools::Args args(argc, argv, 2);
    if (args.has("--help")) {
        std::cout << kHelp;
        return 0;
    }
    if (command == "synth") {
        const auto station = tools::number(args.value("--station"));
        const auto out = args.value("--out");
        // The station must parse as a number equal to 370 or 240; a value such as 370.5 fails both
        // comparisons and gets the usage message.
        if (!station || (*station != 370 && *station != 240) || !out) {
            return usage("synth vraagt --station 370 of 240 en --out BESTAND");
        }
        return writeOut(*out, synthesize(static_cast<int32_t>(*station))) ? 0 : 1;
    }
    if (command == "import") {
        const auto files = args.positional();
        const auto out = args.value("--out");
        if (files.size() != 1 || !out) {
            return usage("import vraagt BESTAND en --out BESTAND");
        }
        const auto vanText = args.value("--van");
        const auto totText = args.value("--tot");
        // Gives nullopt both for an absent option and for a bad one, so the check below tells them
        // apart by whether the text was given. For example "--van 1995.5" fails the integer test,
        // and "--van 1799" fails the range test.
        const auto year = [](const std::optional<std::string>& t) -> std::optional<int> {
            const auto v = tools::number(t);
            if (!v || *v != std::floor(*v) || *v < 1800 || *v > 2200) {
                return std::nullopt;
            }
            return static_cast<int>(*v);
        };
        const auto van = year(vanText);
        const auto tot = year(totText);
        if ((vanText && !van) || (totText && !tot)) {
            return usage("--van en --tot vragen een jaartal (JJJJ)");
        }
        MeteoFile file;
        if (!readWeather(files.front(), file)) {
            return 1;
        }
        Period period{};
        // fileSpan fills the period from the file's hours. A file without hours may still go on
        // only when both --van and --tot are given, because then every period field is set below.
        if (!fileSpan(file, period) && (!van || !tot)) {
            std::cerr << "zivirare-meteo: " << files.front() << " bevat geen uren\n";
            return 1;
        }
        // A --van year starts at hour 1 of 1 January and a --tot year ends at hour 24 of 31
        // December. So "--van 1996 --tot 1997" covers two whole years.
        if (van) {
            period.firstYear = *van;
            period.firstMonth = period.firstDay = period.firstHour = 1;
        }
        if (tot) {
            period.lastYear = *tot;
            period.lastMonth = 12;
            period.lastDay = 31;
            period.lastHour = 24;
        }
        // The period is empty when its start lies after its end, for example --van 2001 on a file
        // whose last hour falls in 1999 with no --tot.
        if (period.hourCount() == 0) {
            return usage("lege periode: --van ligt na --tot of na het laatste uur in het bestand");
        }
        ImportReport report;
        // The file is written whatever gaps it has. The counts are printed only after the write
        // succeeded.
        const std::string bytes = importHours(file, period, report);
        if (!writeOut(*out, bytes)) {
            return 1;
        }
        std::cout << "Overgenomen: " << report.copied << " uren; ontbrekend: " << report.absent
                  << " uren; zonder windrichting of windsnelheid: " << report.incomplete
                  << " uren\n";
        return 0;
    }
    if (command == "stats") {
        const auto files = args.positional();
        if (files.size() != 1) {
            return usage("stats vraagt BESTAND");
        }
        const auto z0Text = args.value("--ruwheid");
        // Without --ruwheid the roughness is 0.1 m. Text that does not parse gives nullopt and so
        // a usage error, as do values outside 0.001 to 3 (both ends allowed).
        const auto z0 = z0Text ? tools::number(z0Text) : std::optional<double>(0.1);
        if (!z0 || *z0 < 0.001 || *z0 > 3.0) {
            return usage("--ruwheid moet tussen 0.001 en 3 m liggen");
        }
        MeteoFile file;
        if (!readWeather(files.front(), file)) {
            return 1;
        }
        std::cout << statistics(file, *z0);
        return 0;
    }
    // Any other first argument is a usage error with exit code 2.
    return usage("onbekende opdracht " + command);
}
