#pragma once

#include "questionlayout/questionlayout.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The question field's lines for many texts, as questionlayout gives them,
// without laying out what cannot wrap: text layout shapes every character and
// takes most of a conversion's time, while most paragraphs are far shorter
// than the field. A paragraph is taken as one line only where the sum of its
// characters' widths leaves a clear margin; everything else is laid out.
namespace tstconv {

class FieldLines {
public:
    FieldLines();

    // The displayed lines of a question text ("\n" between paragraphs).
    QStringList lines(const QString& text) const;
    // The same in a field of the caller's thread (questionlayout::questionField()).
    QStringList lines(const QString& text, const questionlayout::Field& field) const;

    // The question text whose displayed lines these are: two lines are one
    // paragraph where the field breaks the joined text at that same place.
    QString text(const QStringList& lines) const;

    // The same for every text or question of a file, laid out on all of the
    // machine's cores: each question's layout depends on nothing else.
    std::vector<QStringList> linesOfEach(const std::vector<QString>& texts) const;
    std::vector<QString> textOfEach(const std::vector<QStringList>& lines) const;

private:
    QString text(const QStringList& lines, const questionlayout::Field& field) const;

    // Whether the text surely fits on one line of the field; false where it
    // may not, or where a character has no width of the table.
    bool surelyFits(QStringView text) const;

    // The advance of each character below U+0500 (Latin and Cyrillic), 0 for
    // one that no field takes; the few others of Windows-1251 (dashes,
    // quotes, the numero sign) in a short list.
    std::array<float, 0x500> advance_{};
    QString others_;
    std::vector<float> otherAdvances_;
    qreal width_ = 0;
};

// The question field's lines, made once and shared by every conversion of the run.
const FieldLines& sharedFieldLines();

}  // namespace tstconv
