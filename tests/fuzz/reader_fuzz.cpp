// The reader of question files on arbitrary bytes: it never fails, its
// problems name lines of the file, and a file it reads without an error is
// written back by its reading to the very same bytes, so nothing is lost or
// changed in a reading that passes.
#include "fuzz_checks.h"

#include "questionfile/codepage.h"
#include "questionfile/question.h"
#include "questionfile/reader.h"

#include <QByteArray>

#include <algorithm>
#include <optional>

namespace {

QByteArray bytesOf(const std::vector<questionfile::Question>& questions) {
    QByteArray bytes;
    for (const questionfile::Question& question : questions) {
        for (const QString& line : questionfile::recordLines(question)) {
            const std::optional<QByteArray> encoded = codepage::encode(line);
            require(encoded.has_value(), "a reading without errors has only Windows-1251 text");
            bytes += *encoded + "\r\n";
        }
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const questionfile::ReadResult result = questionfile::readQuestionFile(bytes);
    require(result.questions.size() == result.firstLines.size(), "a first line for each question");
    const auto lines = static_cast<int>(bytes.count('\n') + bytes.count('\r') + 1);
    for (const questionfile::FileProblem& problem : result.problems) {
        require(problem.line >= 0 && problem.line <= lines, "a problem names a line of the file");
        require(!problem.message.isEmpty(), "a problem says what it is");
    }
    require(std::is_sorted(result.firstLines.begin(), result.firstLines.end()),
            "the questions come in the order of the file");
    for (const questionfile::Question& question : result.questions) {
        require(question.options.size() >= 2 && question.options.size() <= 6,
                "a question read has 2 to 6 options");
    }
    if (!result.hasErrors()) {
        require(!result.questions.empty(), "a file without errors holds a question");
        require(bytesOf(result.questions) == bytes, "a file without errors is its reading's bytes");
    }
    return 0;
}
