#include "platform/tapplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>

namespace {

// Starts the application on the arguments, runs a form until it closes, and
// says what Qt made of the command line.
struct Started {
    int exitCode = -1;
    Qt::LayoutDirection direction = Qt::RightToLeft;
    QStringList arguments;
};

Started startWith(int argc, char** argv) {
    Started started;
    TApplication application(argc, argv);
    started.direction = QGuiApplication::layoutDirection();
    started.arguments = QCoreApplication::arguments();
    TForm* form = application.CreateForm<TForm>();
    QTimer::singleShot(0, form, [form] { form->Close(); });
    started.exitCode = application.Run();
    return started;
}

TEST(Application, LeavesQtsOwnOptionsOnTheCommandLineUnread) {
    std::array<char[32], 6> words{"/usr/bin/tstwriter", "-reverse", "-qwindowtitle", "Other",
                                  "--unknown",          "q.tst"};
    std::array<char*, words.size() + 1> argv{};
    for (size_t i = 0; i < words.size(); ++i) {
        argv[i] = words[i];
    }
    const Started started = startWith(static_cast<int>(words.size()), argv.data());
    EXPECT_EQ(started.direction, Qt::LeftToRight) << "-reverse mirrors the window";
    EXPECT_EQ(started.arguments, QStringList{QStringLiteral("/usr/bin/tstwriter")});
    EXPECT_EQ(started.exitCode, 0);
}

TEST(Application, StartsWithoutAnyArgument) {
    std::array<char*, 1> argv{nullptr};
    const Started started = startWith(0, argv.data());
    EXPECT_EQ(started.direction, Qt::LeftToRight);
    EXPECT_EQ(started.exitCode, 0);
}

}  // namespace
