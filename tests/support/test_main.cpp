#include "support/state_folder.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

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
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    // Before any test runs, and for anything that runs between them.
    QTemporaryDir processState;
    qputenv("XDG_STATE_HOME", QFile::encodeName(processState.path()));
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateFolder);
    return RUN_ALL_TESTS();
}
