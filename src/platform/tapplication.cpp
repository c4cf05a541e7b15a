#include "tapplication.h"

#include "platform/qtdialoghost.h"

#include <QApplication>

TApplication::TApplication(int& argc, char** argv) {
    // The form is laid out in pixels, as designed; no scaling to the screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    dialogs_ = std::make_unique<QtDialogHost>();
}

TApplication::~TApplication() = default;

DialogHost& TApplication::Dialogs() { return *dialogs_; }

int TApplication::Run() {
    if (!mainForm_) {
        return 0;
    }
    mainForm_->show();
    // Without a window manager (Xvfb) a shown window is never activated.
    mainForm_->activateWindow();
    mainForm_->raise();
    return QApplication::exec();
}
