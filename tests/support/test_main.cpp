#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

// Every test program runs its tests under one QApplication, in the C locale.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!::testing::GTEST_FLAG(list_tests)) {
        app = std::make_unique<QApplication>(argc, argv);
        QLocale::setDefault(QLocale::c());
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    return RUN_ALL_TESTS();
}
