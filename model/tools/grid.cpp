// zivirare-grid: the odour load on a regular grid of receptors from the command line, for the
// emission points of "Bronnen.dat" and the weather of "Param.dat", written as an ESRI ASCII grid
// "RepGeurGrid.asc". Consultants use it for contour maps outside the program.

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "args.h"
#include "constants.h"
#include "grid.h"
#include "paths.h"
#include "run.h"
#include "text.h"

namespace {

using namespace zivirare;

// Printed for --help and after every usage error.
constexpr const char* kHelp =
    "Gebruik: zivirare-grid (--hoek X,Y | --midden X,Y) --maaswijdte M --kolommen N --rijen N\n"
    "                       [--invoer MAP] [--uitvoer MAP] [--stil]\n"
    "\n"
    "Rekent de geurbelasting (98-percentiel, ouE/m3) uit op een regelmatig rooster van\n"
    "rekenpunten, voor de emissiepunten van Bronnen.dat en de meteo en periode van Param.dat\n"
    "(GGL.dat wordt niet gelezen). Het rooster begint bij het zuidwestelijke punt --hoek, of\n"
    "ligt met zijn middelste punt op --midden (RD-coordinaten in m); --maaswijdte is de afstand\n"
    "tussen de punten in m. Schrijft RepGeurGrid.asc (ESRI ASCII-raster, noordelijke rij eerst)\n"
    "en zivirare-grid.log in de uitvoermap. Standaard zijn de mappen Input en Output naast de\n"
    "huidige map, zoals bij een berekening van het programma. --stil laat de voortgang weg.\n"
    "Afsluitcode 0 bij succes, 1 bij een fout van het model (de reden staat in het log), 2 bij\n"
    "een verkeerde aanroep.\n";

// Exit code 2 marks a wrong call, apart from model failures (1).
int usage(const std::string& message) {
    std::cerr << "zivirare-grid: " << message << "\n\n" << kHelp;
    return 2;
}

// "X,Y" as two numbers.
bool pair(const std::optional<std::string>& s, double& x, double& y) {
    if (!s) {
        return false;
    }
    const auto comma = s->find(',');
    if (comma == std::string::npos) {
        return false;
    }
    // Only the first comma splits the pair. "155000, 463000" gives both numbers after trimming,
    // while "1,2,3" fails because "2,3" is not a number.
    const auto a = text::parseDouble(text::trim(std::string_view(*s).substr(0, comma)));
    const auto b = text::parseDouble(text::trim(std::string_view(*s).substr(comma + 1)));
    if (!a || !b) {
        return false;
    }
    x = *a;
    y = *b;
    return true;
}

std::optional<int32_t> count(const std::optional<std::string>& s) {
    if (!s) {
        return std::nullopt;
    }
    const auto v = text::parseInt(text::trim(*s));
    // Each count alone is limited to 1 .. kMaxGridNodes; validGrid checks the whole grid later.
    if (!v || *v < 1 || *v > kMaxGridNodes) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*v);
}

// The reason of a failure from the log: its last line that starts with "Fout: ".
std::string reasonIn(const std::string& logPath) {
    std::string bytes;
    if (text::readFile(logPath, bytes) != text::ReadStatus::kOk) {
        return {};
    }
    std::string reason;
    for (const auto line : text::splitLines(bytes)) {
        // Each match overwrites the last, so the last "Fout: " line of the log wins.
        if (line.substr(0, 6) == "Fout: ") {
            reason = std::string(line.substr(6));
        }
    }
    return reason;
}

}  // namespace

int main(int argc, char** argv) {
    const tools::Args args(argc, argv, 1);
    if (args.has("--help")) {
        std::cout << kHelp;
        return 0;
    }
    if (const auto unknown = args.unknown({"--hoek", "--midden", "--maaswijdte", "--kolommen",
                                           "--rijen", "--invoer", "--uitvoer", "--stil"});
        !unknown.empty()) {
        return usage("onbekende optie " + unknown.front());
    }
    const auto spacing = tools::number(args.value("--maaswijdte"));
    const auto columns = count(args.value("--kolommen"));
    const auto rows = count(args.value("--rijen"));
    // The negated comparison also rejects NaN, besides zero and negative spacings.
    if (!spacing || !(*spacing > 0.0)) {
        return usage("--maaswijdte moet een positief getal zijn");
    }
    if (!columns || !rows) {
        return usage("--kolommen en --rijen moeten gehele getallen van 1 tot " +
                     std::to_string(kMaxGridNodes) + " zijn");
    }
    GridSpec grid{0.0, 0.0, *spacing, *columns, *rows};
    double x = 0.0, y = 0.0;
    // Giving both options makes both branches fail, so exactly one of --hoek and --midden is
    // required.
    if (pair(args.value("--hoek"), x, y) && !args.has("--midden")) {
        grid.xLowerLeft = x;
        grid.yLowerLeft = y;
    } else if (pair(args.value("--midden"), x, y) && !args.has("--hoek")) {
        // With 5 columns, spacing 100 and x = 1000, xLowerLeft is 1000 - 2 * 100 = 800, so the
        // middle node lies on x. With 4 columns it is 850, and x falls between two nodes.
        grid.xLowerLeft = x - (*columns - 1) / 2.0 * *spacing;
        grid.yLowerLeft = y - (*rows - 1) / 2.0 * *spacing;
    } else {
        return usage("geef --hoek X,Y of --midden X,Y (een van beide, twee getallen)");
    }
    if (std::string why; !validGrid(grid, why)) {
        return usage(why);
    }

    WorkDirs dirs;
    std::error_code ec;
    const auto home = std::filesystem::current_path(ec);
    // If the current directory cannot be found, dirs keeps its defaults, which --invoer and
    // --uitvoer can still override.
    if (!ec) {
        dirs = workDirsOf(home.string());
    }
    dirs.input = args.value("--invoer").value_or(dirs.input);
    dirs.output = args.value("--uitvoer").value_or(dirs.output);

    const bool quiet = args.has("--stil");
    int shown = -1;
    const Progress progress = [&](double fraction) {
        const int percent = static_cast<int>(std::floor(fraction * 100.0));
        // Integer division truncates, so shown = -1 and percent 0 both give step 0. The first line
        // appears at 5 %, then again at each further step of 5.
        if (!quiet && percent / 5 != shown / 5) {
            shown = percent;
            std::cerr << "\rzivirare-grid: " << percent << " %" << std::flush;
        }
        // Never asks the run to stop.
        return true;
    };
    const auto start = std::chrono::steady_clock::now();
    const int32_t rc = runGridIn(dirs.input, dirs.output, grid, progress);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!quiet) {
        // Ends the line that the \r updates kept rewriting.
        std::cerr << "\n";
    }
    const std::string logPath = (std::filesystem::path(dirs.output) / kGridLogFile).string();
    if (rc != kOk) {
        // The model's codes reach the user only with the reason read back from the grid log.
        const std::string reason = reasonIn(logPath);
        std::cerr << "zivirare-grid: het model stopte met code " << rc
                  << (reason.empty() ? std::string() : ": " + reason) << "\n";
        return 1;
    }
    std::cout << (std::filesystem::path(dirs.output) / kGridFile).string() << ": " << grid.columns
              << " x " << grid.rows << " punten in " << text::formatFixed(seconds, 1) << " s\n";
    return 0;
}
