#include "support/state_folder.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The test programs of the libraries on Qt Core alone run without a
// QApplication, the proof that they need no more: under a QCoreApplication
// (for QProcess and the translations), in the C locale.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (!::testing::GTEST_FLAG(list_tests)) {
        app = std::make_unique<QCoreApplication>(argc, argv);
        QLocale::setDefault(QLocale::c());
    }
    QTemporaryDir processState;
    qputenv("XDG_STATE_HOME", QFile::encodeName(processState.path()));
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateFolder);
    return RUN_ALL_TESTS();
}
