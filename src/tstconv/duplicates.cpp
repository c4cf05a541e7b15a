#include "duplicates.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <cstring>

namespace tstconv {
namespace {

// The digest of a key that two questions share only when they are equal: the
// count of lines, each line, the picture, each option's score and text, every
// one followed by a line break. No line, path or option text holds a line
// break, and the count of lines comes first. The key is hashed a part at a
// time, never made whole.
void hashKeyOf(const questionfile::Question& question, QCryptographicHash& hash) {
    static constexpr char16_t lineBreak = u'\n';
    const auto add = [&hash](QStringView text) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.data()), text.size() * 2));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&lineBreak), sizeof lineBreak));
    };
    QString number;
    add(number.setNum(question.lines.size()));
    for (const QString& line : question.lines) {
        add(line);
    }
    add(question.picture);
    for (const questionfile::Option& option : question.options) {
        add(number.setNum(option.score));
        add(option.text);
    }
}

}  // namespace

std::optional<Duplicate> DuplicateFinder::take(const QString& file,
                                               const questionfile::Question& question, int number,
                                               int firstLine) {
    const QuestionPlace place{file, number, firstLine};
    hash_.reset();
    hashKeyOf(question, hash_);
    Digest digest{};
    std::memcpy(digest.data(), hash_.resultView().data(), sizeof digest);
    if (files_.isEmpty() || files_.back() != file) {
        files_.append(file);
    }
    const auto [at, isNew] =
        seen_.try_emplace(digest, Seen{static_cast<int>(files_.size()) - 1, number, firstLine});
    if (isNew) {
        return std::nullopt;
    }
    return Duplicate{place, {files_.at(at->second.file), at->second.number, at->second.line}};
}

std::vector<Duplicate> DuplicateFinder::add(const QString& file,
                                            const std::vector<questionfile::Question>& questions,
                                            const std::vector<int>& firstLines) {
    std::vector<Duplicate> found;
    for (size_t i = 0; i < questions.size(); ++i) {
        const int line = i < firstLines.size() ? firstLines[i] : 0;
        if (std::optional<Duplicate> d = take(file, questions[i], static_cast<int>(i) + 1, line)) {
            found.push_back(*d);
        }
    }
    return found;
}

QString duplicateMessage(const Duplicate& duplicate) {
    if (duplicate.first.file == duplicate.copy.file) {
        return QCoreApplication::translate(
                   "tstconv::duplicates",
                   "question %1 repeats question %2 (line %3): the same text, picture and options")
            .arg(duplicate.copy.number)
            .arg(duplicate.first.number)
            .arg(duplicate.first.line);
    }
    return QCoreApplication::translate("tstconv::duplicates",
                                       "question %1 repeats question %2 of %3 (line %4): the same "
                                       "text, picture and options")
        .arg(duplicate.copy.number)
        .arg(duplicate.first.number)
        .arg(duplicate.first.file)
        .arg(duplicate.first.line);
}

}  // namespace tstconv
