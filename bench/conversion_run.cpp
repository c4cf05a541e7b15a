/*
 * Builds the benchmarks' questions from their index and a word list, with nothing random in the
 * arithmetic. The texts come first, then runQuestions() breaks each into lines and adds its
 * options, and writeRunFile() joins the records of all those questions and writes them in one
 * call.
 */
#include "conversion_run.h"

#include "question_words.h"

#include "questionfile/question.h"
#include "questionfile/writer.h"
#include "questionlayout/questionlayout.h"

#include <QStringList>

namespace bench {

std::vector<QString> runTexts(int questionCount) {
    const QStringList words = questionWords();
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(questionCount));
    for (int q = 0; q < questionCount; ++q) {
        QStringList text;
        const int length = 6 + q % 30;
        for (int w = 0; w < length; ++w) {
            // Question 0 takes words 0, 7, 14 and so on, wrapping at the list's end; question 1
            // starts one word later.
            text << words.at((q + 7 * w) % words.size());
        }
        texts.push_back(QStringLiteral("Вопрос %1. ").arg(q + 1) + text.join(u' '));
    }
    return texts;
}

std::vector<questionfile::Question> runQuestions(const std::vector<QString>& texts) {
    std::vector<questionfile::Question> questions;
    questions.reserve(texts.size());
    for (int q = 0; q < static_cast<int>(texts.size()); ++q) {
        questionfile::Question question;
        question.lines = questionlayout::lines(texts[static_cast<size_t>(q)]);
        const int options = 2 + q % 5;
        for (int k = 0; k < options; ++k) {
            // One option gets 2 and the others alternate 1 and 0: q = 7 has 4 options and 7 % 4 =
            // 3, so the scores are 1, 0, 1, 2.
            question.options.push_back(
                {QStringLiteral("ответ %1 к вопросу %2").arg(k + 1).arg(q + 1),
                 k == q % options ? 2 : (k % 2 == 0 ? 1 : 0)});
        }
        questions.push_back(question);
    }
    return questions;
}

bool writeRunFile(const QString& path, const std::vector<QString>& texts) {
    QStringList lines;
    for (const questionfile::Question& q : runQuestions(texts)) {
        lines += questionfile::recordLines(q);
    }
    return questionfile::writeQuestionFile(path, lines).ok;
}

}  // namespace bench
