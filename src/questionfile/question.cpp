/*
 * Builds a record on a copy of the question's text lines, so the question itself stays unchanged.
 */
#include "question.h"

#include "recordlines.h"

namespace questionfile {

QStringList recordLines(const Question& question) {
    QStringList lines = question.lines;
    lines += pictureMarker(question.picture);
    for (std::size_t k = 0; k < question.options.size(); ++k) {
        lines += question.options[k].text;
        // The flag is true only for the final option: of three, k = 2.
        lines += scoreLine(question.options[k].score, k + 1 == question.options.size());
    }
    return lines;
}

}  // namespace questionfile
