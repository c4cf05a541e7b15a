#include "tapplication.h"

#include "platform/qtdialoghost.h"
#include "platform/tfont.h"

#include <QApplication>

TApplication::TApplication(int& argc, char** argv) {
    // The form is laid out in pixels, as designed; no scaling to the screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The form definition's font, made the application's own: every text
    // field lays out its empty text in the application's font while it is
    // built, before it takes the form's, so any other font would be looked up
    // (and fontconfig asked for its substitutes and fallbacks) for nothing.
    QApplication::setFont(designFont(QStringLiteral("MS Sans Serif"), 11));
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
