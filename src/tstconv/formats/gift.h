#pragma once

#include "tstconv/formats/item.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <vector>

// GIFT, the text format of questions that Moodle reads and writes, in UTF-8.
namespace formats {

// Work on the questions of a piece of the file, on the thread that read it,
// while other pieces are still being read.
using ReadPiece = std::function<void(std::vector<Item>& items)>;

// The questions of a GIFT file, in its order. A question that is no choice
// question keeps its place with its refusal. Time and memory are linear in
// the size of the file. The file is read in pieces on all cores, and each
// piece's questions go through eachPiece as soon as they are read.
Reading readGift(const QByteArray& bytes);
Reading readGift(const QByteArray& bytes, const ReadPiece& eachPiece);

// A GIFT file of the items, whose option values are fractions of the top
// grade. Every character GIFT gives a meaning is escaped, and every question
// gets the name ::Qn:: and the [plain] format, so that no text can be taken
// for a name, a format or a comment.
QByteArray writeGift(const std::vector<Item>& items);

// The same bytes in the runs of questions they are made in, on all cores, so that
// they can be written one after another instead of joined first.
std::vector<QByteArray> giftRuns(const std::vector<Item>& items);

// The bytes of the items as a part of a file: the files of runs of questions
// written apart are the runs' bytes joined.
QByteArray giftQuestions(const std::vector<Item>& items);

// The fraction as GIFT and Moodle XML write percentages, with as many
// decimals as it takes for every value times grade to come back whole.
QString percentText(double fraction, double grade);

// The same texts in Latin-1, for the options of many questions, whose few
// values come again and again: each is made once.
class PercentTexts {
public:
    QByteArrayView of(double fraction, double grade);

private:
    struct Known {
        double fraction;
        double grade;
        QByteArray text;
    };
    std::vector<Known> known_;
};

}  // namespace formats
