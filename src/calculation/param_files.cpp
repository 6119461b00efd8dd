#include "calculation/param_files.h"

#include "calculation/number_text.h"
#include "platform/cp1252.h"
#include "platform/text.h"
#include "platform/text_line_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace calculation {

namespace {

// A name or label as it goes into a line: a control character (line break, tab) would break the
// line-oriented file for the model, so it becomes a blank, as in the model's results file.
QString blanked(QString text) {
    for (QChar& ch : text) {
        if (ch.category() == QChar::Other_Control) {
            ch = QLatin1Char(' ');
        }
    }
    return text;
}

// The label: trailing blanks removed, then padded back to exactly 20 characters.
std::string labelField(const QString& userId) {
    std::string label =
        platform::cp1252::fromUnicode(platform::trimRight(blanked(userId.left(kUserIdLength))));
    label.resize(kUserIdLength, ' ');
    return label;
}

// The lines of "Param.dat" after the meteorological data file, in their order: the period of the
// weather (first year, month, day, hour; last year, month, day, hour), two parameters the model
// takes as they are, and the terrain roughness.
enum class ParamValue : uint8_t { FirstYear, LastYear, Roughness, Fixed };
struct ParamLine {
    ParamValue value;
    const char* fixed = nullptr;  // the text of a Fixed line
};
constexpr ParamLine kParamLines[] = {
    {ParamValue::FirstYear},      // first year of the period
    {ParamValue::Fixed, "1"},     // first month
    {ParamValue::Fixed, "1"},     // first day
    {ParamValue::Fixed, "1"},     // first hour
    {ParamValue::LastYear},       // last year
    {ParamValue::Fixed, "12"},    // last month
    {ParamValue::Fixed, "31"},    // last day
    {ParamValue::Fixed, "24"},    // last hour
    {ParamValue::Fixed, "5000"},  // the model's own
    {ParamValue::Roughness},      // LOC:RUWHEID to 0.01
    {ParamValue::Fixed, "20"},    // the model's own
};

bool writeFile(platform::FileSystem& fs, const QString& path, const std::vector<std::string>& lines,
               InputFilesResult& result) {
    platform::TextLineWriter file(fs);
    bool ok = file.create(path);
    for (size_t i = 0; ok && i < lines.size(); ++i) {
        ok = file.writeLine(lines[i]);
    }
    ok = file.close() && ok;
    if (!ok) {
        result.ok = false;
        result.file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        result.reason = file.errorText();
    }
    return ok;
}

}  // namespace

QString meteoFileFor(const QString& bedMeteo) {
    return meteoFileFor(bedMeteo, MeteoChoice::Synthetic1995);
}

std::vector<std::string> paramLines(const ParamFileInput& input) {
    std::vector<std::string> lines;
    const QString meteo = meteoFileFor(input.bedMeteo, input.meteo);
    const MeteoYears years = meteoYears(meteo.isEmpty() ? MeteoChoice::Synthetic1995 : input.meteo);
    if (!meteo.isEmpty()) {
        // The full path of the input directory, as the model opens it on this system.
        QString dir = QDir(platform::trimRight(input.inputDir)).absolutePath();
        if (!dir.endsWith(QLatin1Char('/'))) {
            dir += QLatin1Char('/');
        }
        const QByteArray path = QFile::encodeName(dir + meteo);
        lines.emplace_back(path.constData(), static_cast<size_t>(path.size()));
    }
    for (const ParamLine& line : kParamLines) {
        switch (line.value) {
            case ParamValue::FirstYear:
                lines.push_back(integerText(years.first));
                break;
            case ParamValue::LastYear:
                lines.push_back(integerText(years.last));
                break;
            case ParamValue::Roughness:
                lines.push_back(roundedText(input.locRuwheid, 2));
                break;
            case ParamValue::Fixed:
                lines.emplace_back(line.fixed);
                break;
        }
    }
    return lines;
}

std::vector<std::string> bronnenLines(const ParamFileInput& input, const Gridq& gridq) {
    std::vector<std::string> lines;
    lines.push_back(
        kBronnenTitle + platform::cp1252::fromUnicode(platform::trimRight(blanked(input.bedNaam))) +
        kBronnenMadeOn + input.today.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    lines.emplace_back(kBronnenHeader);
    for (const auto& row : gridq) {
        if (!row.isBron()) {
            break;
        }
        std::string line = integerText(row.volgnummer);
        for (const std::string& field :
             {labelField(row.userId), roundedText(row.xPos, 0), roundedText(row.yPos, 0),
              roundedText(row.stHoogte, 1), roundedText(row.gebHoogte, 1),
              roundedText(row.stBinnen, 2), roundedText(row.stUittree, 2),
              roundedText(row.eVergund, 0)}) {
            line += ' ';
            line += field;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> gglLines(const Gridq& gridq) {
    std::vector<std::string> lines;
    lines.emplace_back(kGglHeader);
    for (const auto& row : gridq) {
        if (!row.isGgl()) {
            break;
        }
        std::string line = integerText(row.volgnummer);
        for (const std::string& field : {labelField(row.userId), roundedText(row.xPos, 0),
                                         roundedText(row.yPos, 0), roundedText(row.limit, 1)}) {
            line += ' ';
            line += field;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

InputFilesResult makeParamFile(const ParamFileInput& input, Gridq& gridq,
                               platform::FileSystem& fs) {
    InputFilesResult result;
    const QString paramPath = platform::trimRight(input.inputDir) + kParamFile;
    const QString bronnenPath = input.inputDir + kBronnenFile;
    const QString gglPath = input.inputDir + kGglFile;
    for (const QString& path : {paramPath, bronnenPath, gglPath}) {
        int error = 0;
        if (!fs.remove(path, error)) {
            result.ok = false;
            result.file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
            result.reason = platform::fileErrorText(error);
            return result;
        }
    }
    if (!writeFile(fs, paramPath, paramLines(input), result)) {
        return result;
    }
    sortByTypeThenId(gridq);
    if (!writeFile(fs, bronnenPath, bronnenLines(input, gridq), result)) {
        return result;
    }
    sortByTypeDescThenId(gridq);
    (void)writeFile(fs, gglPath, gglLines(gridq), result);
    return result;
}

}  // namespace calculation
