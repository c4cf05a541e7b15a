#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <map>

// The program's command line as Qt's strings.
namespace tstconv {

struct CommandLine {
    QStringList arguments;
    // Arguments whose bytes are no text of the system's encoding (UTF-8) and
    // that name no file, as shownName shows them: a file could not be made
    // under such a name.
    QStringList undecodable;
    // The name to show for each path under /proc/self/fd that stands for a
    // file of such a name.
    std::map<QString, QString> shownNames;
};

// The arguments, decoded from the system's encoding. A name whose bytes are
// not text of it (a file copied from an old disk in another code page) would
// decode to other bytes and name no file; where it names one, that file is
// opened as it is and the argument becomes its path under /proc/self/fd,
// open for the rest of the run, so that the file is found all the same.
CommandLine commandLineOf(int argc, const char* const* argv);

// A name's bytes as a message shows them: its UTF-8 as it stands, each byte
// that is no UTF-8 as \xNN, and control characters escaped as the report
// escapes them, so that the author sees which name is meant.
QString shownName(QByteArrayView bytes);

// The program's output to file, in which each path of names stands as the
// name it is for: the messages name the files the author gave, though the
// program reads them under /proc/self/fd. A path cut by the end of a write
// waits for the next one.
class NamedOutput : public QIODevice {
public:
    NamedOutput(std::FILE* file, std::map<QString, QString> names);
    ~NamedOutput() override;
    NamedOutput(const NamedOutput&) = delete;
    NamedOutput& operator=(const NamedOutput&) = delete;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void put(QByteArrayView bytes);

    std::FILE* file_;
    std::map<QByteArray, QByteArray> names_;  // as UTF-8
    QByteArray pending_;                      // the start of a path, to be completed
};

}  // namespace tstconv
