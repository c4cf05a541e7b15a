#include "platform/tapplication.h"

#include "platform/tfont.h"
#include "platform/tmemo.h"
#include "questionlayout/questionlayout.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>
#include <QStyle>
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
    // The application's font: the family it is drawn in, that of the form's
    // font, its height, and whether it draws a character that its family
    // (a Liberation font here) lacks and another font has.
    QString fontFamily;
    QString formFontFamily;
    int fontPixelSize = 0;
    bool drawsAChessKing = false;
    // The style the window runs under, and the frame it draws on a
    // multi-line field.
    QString styleName;
    int multiLineFrame = -1;
};

Started startWith(int argc, char** argv) {
    Started started;
    TApplication application(argc, argv);
    started.direction = QGuiApplication::layoutDirection();
    started.arguments = QCoreApplication::arguments();
    started.fontFamily = QFontInfo(QApplication::font()).family();
    started.formFontFamily = QFontInfo(designFont(QStringLiteral("MS Sans Serif"), 11)).family();
    started.fontPixelSize = QApplication::font().pixelSize();
    started.drawsAChessKing = QFontMetrics(QApplication::font()).inFontUcs4(0x2654);
    started.styleName = QApplication::style()->name();
    started.multiLineFrame = TMemo(nullptr).frameWidth();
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

// The dialogs' texts (file names above all) may hold any character: the
// application's font is the form's stand-in font, which draws one it lacks
// from another font.
TEST(Application, ItsFontIsTheFormFontsStandInAndDrawsAnyCharacter) {
    std::array<char*, 1> argv{nullptr};
    const Started started = startWith(0, argv.data());
    EXPECT_EQ(started.fontFamily.toStdString(), started.formFontFamily.toStdString());
    EXPECT_EQ(started.fontPixelSize, 11);
    EXPECT_TRUE(started.drawsAChessKing);
}

// The command-line tool lays the question field out with the frame of the
// window's style, having no widgets to ask: the program runs under that style.
TEST(Application, RunsTheWindowUnderTheStyleWhoseFrameTheCommandLineToolUses) {
    std::array<char*, 1> argv{nullptr};
    const Started started = startWith(0, argv.data());
    EXPECT_EQ(started.styleName.toStdString(),
              QString::fromLatin1(questionlayout::windowStyle).toLower().toStdString());
    EXPECT_EQ(started.multiLineFrame, questionlayout::windowStyleFrame);
}

}  // namespace
