// The floor of converting a teacher's file, as a process of its own: the Qt
// application that a layout needs (on the offscreen platform), the input read,
// every paragraph of its questions laid out on all cores with the question
// field's set-up, and the output's bytes, made beforehand, written to a new
// file the crash-safe way.
//
//   bench_convert_floor INPUT PARAGRAPHS BYTES OUTPUT
// PARAGRAPHS holds the paragraphs to lay out, one a line, in UTF-8; BYTES the
// output's bytes.
#include "floor_layout.h"
#include "floor_write.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <vector>

namespace {

QByteArray fileBytes(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        return 2;
    }
    int qtArgc = 1;
    const QGuiApplication application(qtArgc, argv);
    const QByteArray input = fileBytes(argv[1]);
    std::vector<QString> paragraphs;
    for (const QByteArray& line : fileBytes(argv[2]).split('\n')) {
        paragraphs.push_back(QString::fromUtf8(line));
    }
    const QString output = QString::fromLocal8Bit(argv[4]);
    const bool laidOut = floorlayout::layOutEvery(paragraphs) >= 0;
    const bool written =
        floorwrite::safeWrite(QFileInfo(output).absolutePath(), output, fileBytes(argv[3]));
    return !input.isEmpty() && laidOut && written ? 0 : 1;
}
