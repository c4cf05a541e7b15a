#pragma once

#include <QStringList>
#include <QStringView>

namespace questionfile {

// Whether line holds anything that would end a line of the question file or of its reader:
// CR, LF, or the Unicode line and paragraph separators.
bool holdsLineBreak(QStringView line);

// The lines of the question file being built, in the order they were appended.
class OutputBuffer {
public:
    void clear();

    // Adds line after the last one. A line holding a line break would split one line of a record
    // into two and shift everything after it, so it is refused: the buffer stays as it was and
    // the result is false.
    [[nodiscard]] bool append(const QString& line);

    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

}  // namespace questionfile
