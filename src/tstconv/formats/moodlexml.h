#pragma once

#include "tstconv/formats/item.h"

#include <QByteArray>

#include <vector>

// Moodle XML, the question bank format of Moodle.
namespace formats {

// The questions of a Moodle XML file; categories are no questions. A
// document type declaration (and with it every entity of one) is refused, so
// nothing outside the file is ever read and no entity can grow the document.
Reading readMoodleXml(const QByteArray& bytes);

// The items as Moodle XML: multichoice questions whose option values are
// fractions and whose defaultGrade is the top score. A question with a
// picture gets its text as HTML with the picture embedded.
QByteArray writeMoodleXml(const std::vector<Item>& items);

// The same bytes in the runs of questions they are made in, on all cores, so that
// they can be written one after another instead of joined first.
std::vector<QByteArray> moodleXmlRuns(const std::vector<Item>& items);

// What a file of questions has before them and after them, and the bytes of
// the questions between, so that a file can be made of runs of questions
// written apart: moodleXmlStart(), the questions of each run, moodleXmlEnd().
QByteArray moodleXmlStart();
QByteArray moodleXmlEnd();
QByteArray moodleXmlQuestions(const std::vector<Item>& items);

}  // namespace formats
