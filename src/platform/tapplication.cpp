#include "tapplication.h"

#include "platform/accessibility.h"
#include "platform/programicon.h"
#include "platform/qtdialoghost.h"
#include "platform/qttranslations.h"
#include "platform/tfont.h"
#include "questionlayout/questionlayout.h"

#include <QApplication>
#include <QLocale>

namespace {

// What Qt is given of the command line: the program's name only. The program
// reads no command line, so none of Qt's own options (-reverse, -style,
// -platform) may act. Qt keeps these for the application's whole life.
char fallbackName[] = "tstwriter";
int qtArgc = 1;
char* qtArgv[] = {fallbackName, nullptr};

}  // namespace

void useWindowStyle() { QApplication::setStyle(QString::fromLatin1(questionlayout::windowStyle)); }

TApplication::TApplication(int& argc, char** argv) {
    // Qt follows the screen's device-pixel ratio: the form's places and sizes
    // are logical pixels, so at a ratio of 1 they are the designed pixels and
    // on a high-resolution screen the whole window is enlarged, never re-laid
    // out.
    if (argc > 0 && argv[0] != nullptr) {
        qtArgv[0] = argv[0];
    }
    app_ = std::make_unique<QApplication>(qtArgc, qtArgv);
    useWindowStyle();
    // The desktop entry's name, so that the desktop finds its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tstwriter"));
    installQtTranslations(QLocale::system());
    accessibility::install();
    // The application's font is the one the form definition's font falls
    // back to: every text field lays out its empty text in it while it is
    // built, before it takes the form's, so a family of its own would be
    // looked up (and fontconfig asked for its fallbacks) for nothing. Unlike
    // the form's font it draws any character, for the file names in the
    // file dialogs.
    QApplication::setFont(standInFont(designFont(QStringLiteral("MS Sans Serif"), 11)));
    dialogs_ = std::make_unique<QtDialogHost>();
}

TApplication::~TApplication() = default;

DialogHost& TApplication::Dialogs() { return *dialogs_; }

int TApplication::Run() {
    if (!mainForm_) {
        return 0;
    }
    setProgramIconAfterFirstPaint(mainForm_.get());
    mainForm_->show();
    // Without a window manager (Xvfb) a shown window is never activated.
    mainForm_->activateWindow();
    mainForm_->raise();
    return QApplication::exec();
}
