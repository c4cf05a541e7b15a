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
// followed, so nothing outside the folder can be reached from it.
//
// Before the first name is given, a list of the names goes into the folder,
// open and locked until the question file is in place. A kill between the
// naming and the question file's rename leaves the new pictures beside the
// old file with that list, unlocked: the next conversion into the folder
// removes the listed pictures that the question file beside does not name.
// A temporary folder left by a kill is removed by the next conversion there.
namespace tstconv {

class PictureFolder {
public:
    // The folder beside the question file output, rid of what a killed
    // conversion left in it (removeKilledPictures).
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

    // Lets go of the list of the names, once the question file that names
    // the pictures is in place.
    void settle();

private:
    void removePlaced();
    bool writeList(const QString& folder, QString* error);

    QString path_;
    QString parent_;
    bool existed_ = false;
    std::vector<std::pair<QString, questionfile::disk::NewFile>> staged_;
    QStringList placed_;  // the paths named so far
    bool madeFolder_ = false;
    QString output_;                                   // the question file's name
    std::optional<questionfile::disk::NewFile> list_;  // open and locked while it is there
    QString listPath_;                                 // its path in the folder
};

// Removes the temporary folders of pictures that a killed conversion left in
// folder: folders under the program's temporary names that no running
// conversion holds.
void removePictureLeftovers(const QString& folder);

// Removes what a killed conversion left in the folder of pictures: the
// pictures of a list that no running conversion holds and that the question
// file it names does not name, and the list. Nothing where that question file
// cannot be read.
void removeKilledPictures(const QString& folder);

}  // namespace tstconv
