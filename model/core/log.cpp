/*
 * Joins every log line with CR LF endings and passes the text to writeNewFile in one write.
 */
#include "log.h"

#include "new_file.h"

namespace zivirare {

bool RunLog::writeTo(const std::string& path) const {
    std::string text;
    for (const auto& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return writeNewFile(path, text);
}

}  // namespace zivirare
