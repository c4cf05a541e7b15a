#pragma once

// The window tests' random authoring runs as plans: what the author types,
// seeded, and the questions the file must then hold. Other tests take the
// same runs' files, which the window's tests prove it writes.
#include "support/file_model.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace randomruns {

inline constexpr qint32 int32Min = std::numeric_limits<qint32>::min();
inline constexpr qint32 int32Max = std::numeric_limits<qint32>::max();

// Short enough that the question field never wraps a line, whatever its
// characters: then the lines of the file are the lines as typed.
inline constexpr int longestQuestionLine = 30;

inline const QString letters = QStringLiteral(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
    "0123456789 .,;:!?-+=()\"'№%");

// One question as the author plans it: what is typed into its fields, the
// score fields' texts included, which need not be plain numbers.
struct PlannedQuestion {
    QString text;              // "\n" is Enter in the question field
    QStringList options;       // 2 to 6
    bool tickPicture = false;  // tick the add-picture box
    QString picture;           // the picture confirmed in its dialog; empty: cancelled
    QStringList scoreTexts;    // one per option
};

// One run as the author plans it: the questions, and how "another question?"
// is answered after the last one: No, or the box closed another way.
struct RunPlan {
    std::vector<PlannedQuestion> questions;
    bool lastAnswerNo = true;
};

class RunGenerator {
public:
    RunGenerator(std::uint32_t seed, QString pictureFolder)
        : rng_(seed), pictureFolder_(std::move(pictureFolder)) {}

    RunPlan run() {
        RunPlan plan;
        const int count = between(1, 8);
        for (int i = 0; i < count; ++i) {
            plan.questions.push_back(question());
        }
        // Any answer but Yes ends the run: No, or the box closed another way.
        plan.lastAnswerNo = chance(50);
        return plan;
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(int percent) { return between(1, 100) <= percent; }

    QString text(int longest) {
        QString made;
        const int length = between(1, longest);
        for (int i = 0; i < length; ++i) {
            made += letters.at(between(0, static_cast<int>(letters.size()) - 1));
        }
        return made;
    }

    QString questionLine() {
        const int kind = between(1, 100);
        if (kind <= 10) {
            return QString();
        }
        if (kind <= 18) {
            return QStringLiteral(".");
        }
        if (kind <= 26) {
            return QStringLiteral("./");
        }
        return text(longestQuestionLine);
    }

    // Lines joined by Enter; now and then Enter after the last one too.
    QString questionText() {
        QStringList lines;
        const int count = between(0, 4);
        for (int i = 0; i < count; ++i) {
            lines << questionLine();
        }
        QString typed = lines.join(QLatin1Char('\n'));
        if (count > 0 && chance(20)) {
            typed += QLatin1Char('\n');
        }
        return typed;
    }

    QString optionText() {
        const int kind = between(1, 100);
        if (kind <= 15) {
            return QString();
        }
        if (kind <= 30) {
            return QStringLiteral(",") + text(20);
        }
        if (kind <= 45) {
            return QStringLiteral(".") + text(20);
        }
        return text(40);
    }

    qint32 anyScore() {
        const int kind = between(1, 100);
        if (kind <= 30) {
            const std::array<qint32, 7> edges{int32Min, int32Min + 1, -1,      0,
                                              1,        int32Max - 1, int32Max};
            return edges.at(static_cast<size_t>(between(0, static_cast<int>(edges.size()) - 1)));
        }
        if (kind <= 60) {
            return between(-100, 100);
        }
        return std::uniform_int_distribution<qint32>(int32Min, int32Max)(rng_);
    }

    // Option 1's field takes 0 to 6; now and then the author types beyond.
    qint32 firstScore() { return chance(70) ? between(0, 6) : anyScore(); }

    // A score as the author types it: mostly its plain decimal text, now and
    // then with a sign or leading zeros (more of them than any 32-bit number
    // has digits), and now and then a text that is no integer at all.
    QString scoreText(qint32 score) {
        const int kind = between(1, 100);
        const QString digits = QString::number(qAbs(qint64{score}));
        const QString sign = score < 0 ? QStringLiteral("-") : QString();
        if (kind <= 60) {
            return QString::number(score);
        }
        if (kind <= 80) {
            return sign + QString(between(1, 15), u'0') + digits;
        }
        if (kind <= 88) {
            return score < 0 ? QString::number(score) : QStringLiteral("+") + digits;
        }
        const std::array<QString, 8> noIntegers{
            QString(),
            QStringLiteral("-"),
            QStringLiteral("+"),
            QStringLiteral("2147483648"),
            QStringLiteral("-0000000000002147483649"),
            QStringLiteral("99999999999999999999"),
            QStringLiteral("--1"),
            QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("5")};
        return noIntegers.at(static_cast<size_t>(between(0, noIntegers.size() - 1)));
    }

    PlannedQuestion question() {
        const int n = between(2, 6);
        QStringList options;
        QStringList scoreTexts;
        for (int k = 1; k <= n; ++k) {
            options << optionText();
            scoreTexts << scoreText(k == 1 ? firstScore() : anyScore());
        }
        PlannedQuestion q{questionText(), options, false, QString(), scoreTexts};
        q.tickPicture = chance(35);
        if (q.tickPicture && chance(70)) {
            const QString name =
                chance(50) ? QStringLiteral("рисунок %1.bmp") : QStringLiteral("pic%1.ico");
            q.picture = pictureFolder_ + QStringLiteral("/") + name.arg(between(1, 99));
        }
        return q;
    }

    std::mt19937 rng_;
    QString pictureFolder_;
};

// What the file must hold for a question: a score text that is no integer
// reads as its field's minimum, 0 for every one; the score field of option 1
// puts an integer within 0 to 6 when the focus leaves it.
inline filemodel::Question expectedQuestion(const PlannedQuestion& planned) {
    const PlannedQuestion& q = planned;
    filemodel::Question expected;
    expected.lines = filemodel::typedLines(q.text);
    expected.picture = q.tickPicture ? q.picture : QString();
    expected.options = q.options;
    for (const QString& text : planned.scoreTexts) {
        expected.scores << filemodel::integerText(text).value_or(0);
    }
    expected.scores[0] = std::clamp(expected.scores[0], 0, 6);
    return expected;
}

// Whether a question line is one that a reader, line by line, cannot take as
// a line of a question's text: the marker "." or "./", or a score line in the
// form the window writes (its prefix, then the score as QString::number has it).
inline bool isMarkerLine(const QString& line) {
    if (line == QStringLiteral(".") || line == QStringLiteral("./")) {
        return true;
    }
    if (line.size() < 2 || (line[0] != u',' && line[0] != u'.')) {
        return false;
    }
    const QString digits = line.mid(1);
    const std::optional<qint32> score = filemodel::integerText(digits);
    return score && QString::number(*score) == digits;
}

// The first question line of a file that is a marker line: its question's
// index and its line's number in the file. Nothing when the file reads back
// to its questions.
struct MarkerLine {
    std::size_t question = 0;
    int line = 0;
};

inline std::optional<MarkerLine> firstMarkerLine(
    const std::vector<filemodel::Question>& questions) {
    int first = 1;
    for (std::size_t q = 0; q < questions.size(); ++q) {
        const QStringList& lines = questions[q].lines;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (isMarkerLine(lines[i])) {
                return MarkerLine{q, first + static_cast<int>(i)};
            }
        }
        first += static_cast<int>(filemodel::recordLines(questions[q]).size());
    }
    return std::nullopt;
}

}  // namespace randomruns
