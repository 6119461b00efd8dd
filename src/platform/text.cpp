/*
 * Takes trailing blanks, or all trailing white space, off a text by walking back from its end; the
 * leading characters stay.
 */
#include "platform/text.h"

namespace platform {

QString trimRight(QStringView text, Trailing what) {
    qsizetype end = text.size();
    while (end > 0 &&
           (what == Trailing::WhiteSpace ? text.at(end - 1).isSpace() : text.at(end - 1) == u' ')) {
        --end;
    }
    return text.left(end).toString();
}

}  // namespace platform
