/*
 * Lays out paragraphs in parallel and counts their lines. layOutEvery() cuts the list into ranges,
 * and each task builds its own field, lays out its range and adds its count to one shared atomic
 * total.
 */
#include "floor_layout.h"

#include "questionlayout/questionlayout.h"

#include <QTextLayout>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>

namespace floorlayout {
namespace {

constexpr size_t paragraphsPerTask = 256;

// One task's paragraphs, with a field of its own: a font keeps its caches for
// the thread that uses it.
qsizetype layOutRange(const std::vector<QString>& paragraphs, size_t begin, size_t end) {
    const questionlayout::Field field = questionlayout::questionField();
    qsizetype lines = 0;
    for (size_t i = begin; i < end; ++i) {
        QTextLayout layout(paragraphs[i], field.font, field.device);
        layout.setTextOption(field.option);
        layout.beginLayout();
        // The width decides how much text a line takes, so it must be set before the next
        // createLine(), which turns invalid once the text is used up.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(field.width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}

}  // namespace

qsizetype layOutEvery(const std::vector<QString>& paragraphs) {
    std::vector<size_t> starts;
    // 600 paragraphs give starts 0, 256 and 512, the last task taking 88; an empty list gives no
    // task and 0 lines.
    for (size_t start = 0; start < paragraphs.size(); start += paragraphsPerTask) {
        starts.push_back(start);
    }
    std::atomic<qsizetype> lines = 0;
    QtConcurrent::blockingMap(starts, [&](size_t start) {
        lines +=
            layOutRange(paragraphs, start, std::min(paragraphs.size(), start + paragraphsPerTask));
    });
    return lines;
}

}  // namespace floorlayout
