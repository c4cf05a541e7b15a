// The window at its designed place, moved only as far as a small screen
// needs to show all of it.
#include "window_fixture.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The window's frame on the screen.
QRect frameOf(TForm1* form) {
    return QRect(form->pos(), form->size().grownBy(form->FrameMargins()));
}

// On a screen that holds it, the window is at (290, 199); on a smaller one it
// moves only as far as needed.
void expectWholeAndNearTheDesign(TForm1* form) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = frameOf(form);
    EXPECT_TRUE(area.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_TRUE(frame.left() == 290 || frame.right() == area.right()) << frame.left();
    EXPECT_TRUE(frame.top() == 199 || frame.bottom() == area.bottom()) << frame.top();
}

TEST_F(WindowTest, TheWholeWindowIsOnTheScreenOnEveryPage) {
    expectWholeAndNearTheDesign(form.get());
    chooseFile(path(QStringLiteral("q.tst")));
    expectWholeAndNearTheDesign(form.get());
    enterQuestion(AuthoredQuestion(QStringLiteral("q"),
                                   {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                    QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")},
                                   {0, 0, 0, 0, 0, 0}));
    expectWholeAndNearTheDesign(form.get());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(
        form->BitBtn1->mapToGlobal(form->BitBtn1->rect().bottomRight())))
        << "\"Сохранить вопрос\" can be seen";
}

}  // namespace
