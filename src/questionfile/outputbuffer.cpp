#include "outputbuffer.h"

#include <algorithm>

namespace questionfile {

bool holdsLineBreak(QStringView line) {
    return std::any_of(line.begin(), line.end(), [](QChar c) {
        return c == u'\r' || c == u'\n' || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

void OutputBuffer::clear() { lines_.clear(); }

bool OutputBuffer::append(const QString& line) {
    if (holdsLineBreak(line)) {
        return false;
    }
    lines_.append(line);
    return true;
}

}  // namespace questionfile
