#include "tapplication.h"

#include "platform/qtdialoghost.h"

#include <QApplication>

namespace {

// What Qt is given of the command line: the program's name only. The program
// reads no command line, so none of Qt's own options (-reverse, -style,
// -platform) may act. Qt keeps these for the application's whole life.
char fallbackName[] = "tstwriter";
int qtArgc = 1;
char* qtArgv[] = {fallbackName, nullptr};

}  // namespace

TApplication::TApplication(int& argc, char** argv) {
    // The form is laid out in pixels, as designed; no scaling to the screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (argc > 0 && argv[0] != nullptr) {
        qtArgv[0] = argv[0];
    }
    app_ = std::make_unique<QApplication>(qtArgc, qtArgv);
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
