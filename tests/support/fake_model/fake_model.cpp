// Test stand-in for the dispersion model. Behaviour is chosen by the calling test through
// environment variables, read at every call:
//
//   VV_FAKE_MODEL_CODE     the value to return (default 0); when negative nothing is written
//   VV_FAKE_MODEL_RESULTS  a prepared results file, copied byte for byte to the output file
//   VV_FAKE_MODEL_OUTPUT   the results file to write (default ../Output/RepGeurBelast.dat)
//   VV_FAKE_MODEL_INPUT    the input directory (default ../Input/); without VV_FAKE_MODEL_RESULTS
//                          a results file is made from its GGL.dat: one line per location, the
//                          load being the standard times (number mod 3) times 0.75
//   VV_FAKE_MODEL_LOG      a file that gets the line "ping N" appended, N the value passed in
//   VV_FAKE_MODEL_SLEEP_MS a pause before the input files are read, as a longer run would take
//                          (pingGrid appends "pingGrid N XLL YLL SPACING COLUMNS ROWS")
//
// pingGrid writes ../Output/RepGeurGrid.asc (or VV_FAKE_GRID_OUTPUT) with the load
// 10 * exp(-d / 200) at every node, d its distance in metres from (VV_FAKE_GRID_X, VV_FAKE_GRID_Y)
// (default the grid's middle). VV_FAKE_GRID_CODE is returned (negative: nothing written);
// VV_FAKE_GRID_MS makes the run last that long, reporting progress every 20 ms and stopping with
// -10 (no grid file) when the callback asks it to.

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string(fallback);
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        return false;  // no prepared file: no results file at all
    }
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out << in.rdbuf();
    return static_cast<bool>(out);
}

std::string padLeft(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

bool writeFromLocations(const std::string& inputDir, const std::string& output) {
    std::ifstream in(inputDir + "GGL.dat", std::ios::binary);
    if (!in) {
        return false;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out << "Resultaten testmodel\r\n";
    out << "Testmodel 1.0\r\n";
    out << "Volgnr  Identifier            X          Y         Norm                 "
           "Geurbelasting\r\n";
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long number = 0;
        if (!(fields >> number)) {
            continue;
        }
        // The label takes 20 characters after the number and one blank.
        const size_t afterLabel = line.find(' ') + 1 + 20;
        std::istringstream rest(afterLabel < line.size() ? line.substr(afterLabel) : "");
        double x = 0;
        double y = 0;
        double norm = 0;
        rest >> x >> y >> norm;
        char load[32];
        const auto printed = std::to_chars(load, load + sizeof load - 1,
                                           norm * static_cast<double>(number % 3) * 0.75,
                                           std::chars_format::fixed, 3);
        *printed.ptr = '\0';
        std::string result = padLeft(std::to_string(number), 14);
        result.resize(69, ' ');
        result += padLeft(load, 14);
        out << result << "\r\n";
    }
    return static_cast<bool>(out);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t ping(int32_t* pingIn) {
    try {
        const std::string log = env("VV_FAKE_MODEL_LOG", "");
        if (!log.empty()) {
            std::ofstream(log, std::ios::app)
                << "ping " << (pingIn != nullptr ? *pingIn : -999) << "\n";
        }
        const long pause = std::strtol(env("VV_FAKE_MODEL_SLEEP_MS", "0").c_str(), nullptr, 10);
        if (pause > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
        const int32_t code =
            static_cast<int32_t>(std::strtol(env("VV_FAKE_MODEL_CODE", "0").c_str(), nullptr, 10));
        if (code < 0) {
            return code;
        }
        const std::string output = env("VV_FAKE_MODEL_OUTPUT", "../Output/RepGeurBelast.dat");
        const std::string prepared = env("VV_FAKE_MODEL_RESULTS", "");
        if (!prepared.empty()) {
            copyFile(prepared, output);
        } else {
            writeFromLocations(env("VV_FAKE_MODEL_INPUT", "../Input/"), output);
        }
        return code;
    } catch (...) {
        return -99;
    }
}

using Progress = int32_t (*)(double, void*);

extern "C" __attribute__((visibility("default"))) int32_t pingGrid(
    int32_t* pingIn, double xLowerLeft, double yLowerLeft, double spacing, int32_t columns,
    int32_t rows, Progress progress, void* context) {
    try {
        const std::string log = env("VV_FAKE_MODEL_LOG", "");
        if (!log.empty()) {
            std::ofstream(log, std::ios::app)
                << "pingGrid " << (pingIn != nullptr ? *pingIn : -999) << " " << xLowerLeft << " "
                << yLowerLeft << " " << spacing << " " << columns << " " << rows << "\n";
        }
        if (pingIn == nullptr || *pingIn != 3) {
            return -8;
        }
        if (!(spacing > 0) || columns < 1 || rows < 1 ||
            static_cast<int64_t>(columns) * rows > 1000000) {
            return -4;
        }
        const auto code =
            static_cast<int32_t>(std::strtol(env("VV_FAKE_GRID_CODE", "0").c_str(), nullptr, 10));
        if (code < 0) {
            return code;
        }
        const long lasting = std::strtol(env("VV_FAKE_GRID_MS", "0").c_str(), nullptr, 10);
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
            if (spent >= lasting) {
                break;
            }
            if (progress != nullptr &&
                progress(static_cast<double>(spent) / static_cast<double>(lasting), context) != 0) {
                return -10;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const double cx = std::strtod(
            env("VV_FAKE_GRID_X", std::to_string(xLowerLeft + (columns - 1) * spacing / 2).c_str())
                .c_str(),
            nullptr);
        const double cy = std::strtod(
            env("VV_FAKE_GRID_Y", std::to_string(yLowerLeft + (rows - 1) * spacing / 2).c_str())
                .c_str(),
            nullptr);
        const std::string output = env("VV_FAKE_GRID_OUTPUT", "../Output/RepGeurGrid.asc");
        const std::string temporary = output + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out) {
                return -6;
            }
            char line[64];
            out << "ncols         " << columns << "\nnrows         " << rows << "\n";
            std::snprintf(line, sizeof line, "xllcenter     %.4f\n", xLowerLeft);
            out << line;
            std::snprintf(line, sizeof line, "yllcenter     %.4f\n", yLowerLeft);
            out << line;
            std::snprintf(line, sizeof line, "cellsize      %.4f\n", spacing);
            out << line << "NODATA_value  -9999\n";
            for (int32_t j = rows - 1; j >= 0; --j) {
                for (int32_t i = 0; i < columns; ++i) {
                    const double d =
                        std::hypot(xLowerLeft + i * spacing - cx, yLowerLeft + j * spacing - cy);
                    std::snprintf(line, sizeof line, i == 0 ? "%.6g" : " %.6g",
                                  10.0 * std::exp(-d / 200.0));
                    out << line;
                }
                out << "\n";
            }
            if (!out) {
                return -6;
            }
        }
        std::remove(output.c_str());
        if (std::rename(temporary.c_str(), output.c_str()) != 0) {
            return -6;
        }
        if (progress != nullptr) {
            progress(1.0, context);
        }
        return 0;
    } catch (...) {
        return -99;
    }
}
