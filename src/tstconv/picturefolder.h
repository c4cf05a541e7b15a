#pragma once

#include "questionfile/disk.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The folder of pictures beside a question file that a conversion writes
// ("quiz.files" beside "quiz.tst"), written with the file as one outcome.
//
// The pictures are first written as files without a name (a kill leaves
// nothing of them), then given their names only once every one is whole on
// disk: into the folder where it is there, else into a new folder under a
// temporary name that then takes the folder's name, so that the folder
// appears with all its pictures at once. After that the question file is
// written; if that fails, the names given are taken back. A picture is only
// ever a new regular file: no existing file is written over and no link is
// followed, so nothing outside the folder can be reached from it. A kill
// between the naming and the question file's write (a short moment) leaves
// the new pictures under names of their own beside the old file; a
// temporary folder left by a kill is removed by the next conversion there.
namespace tstconv {

class PictureFolder {
public:
    // The folder beside the question file output.
    explicit PictureFolder(const QString& output);

    const QString& path() const { return path_; }

    // Why no picture can go there, or nothing: the folder is a symbolic link
    // or no folder.
    std::optional<QString> refusal() const;

    // The names of the folder's entries in lower case, which a new picture
    // must not take.
    QSet<QString> takenNames() const;

    // Whether the folder holds, under name, a regular file with these bytes:
    // such a picture is not written again.
    bool holds(const QString& name, const QByteArray& bytes) const;

    // Writes bytes as the picture name, without a name yet. False, with why
    // in *error, when it is not all on disk.
    bool stage(const QString& name, const QByteArray& bytes, QString* error);

    // Gives every staged picture its name in the folder. False, with why in
    // *error, when one could not be named; then none is.
    bool place(QString* error);

    // Takes back the names place gave, after the question file could not be
    // written.
    void withdraw();

private:
    void removePlaced();

    QString path_;
    QString parent_;
    bool existed_ = false;
    std::vector<std::pair<QString, questionfile::disk::NewFile>> staged_;
    QStringList placed_;  // the paths named so far
    bool madeFolder_ = false;
};

// Removes the temporary folders of pictures that a killed conversion left in
// folder: folders under the program's temporary names that no running
// conversion holds.
void removePictureLeftovers(const QString& folder);

}  // namespace tstconv
