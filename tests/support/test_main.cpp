#include "platform/tapplication.h"
#include "support/state_folder.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

// No test leaves a window behind for the next: once the test and its fixture
// are gone, and what they left to delete later is deleted, no top-level
// widget is left. A leftover is a failure of the test that left it, and goes,
// so that the next test starts clean.
class NoWindowLeftBehind : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!qApp) {
            return;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList left;
        QList<QPointer<QWidget>> parentless;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            left.append(QString::fromLatin1(top->metaObject()->className()) + u' ' +
                        top->objectName() + QStringLiteral(" \"") + top->windowTitle() + u'"');
            if (!top->parentWidget()) {
                parentless.append(top);
            }
        }
        EXPECT_TRUE(left.isEmpty())
            << "top-level widgets left behind: " << left.join(QStringLiteral(", ")).toStdString();
        for (const QPointer<QWidget>& top : parentless) {
            delete top.data();
        }
    }
};

}  // namespace

// Every test program runs its tests under one QApplication, in the C locale
// unless told otherwise.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!::testing::GTEST_FLAG(list_tests)) {
        app = std::make_unique<QApplication>(argc, argv);
        // TSTWRITER_TEST_LOCALE names a locale to run in instead, the system's
        // own (from LC_ALL); the run stops when the system's is another one.
        const QString asked = qEnvironmentVariable("TSTWRITER_TEST_LOCALE");
        if (asked.isEmpty()) {
            QLocale::setDefault(QLocale::c());
        } else if (QLocale::system().name() != asked) {
            std::cerr << "The system locale is " << QLocale::system().name().toStdString()
                      << ", not " << asked.toStdString() << ".\n";
            return 1;
        }
        useWindowStyle();
    }
    // Before any test runs, and for anything that runs between them.
    QTemporaryDir processState;
    qputenv("XDG_STATE_HOME", QFile::encodeName(processState.path()));
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateFolder);
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoWindowLeftBehind);
    return RUN_ALL_TESTS();
}
