#pragma once

#include "platform/tform.h"

#include <memory>

class QApplication;
class QtDialogHost;

// Sets the widget style that the window runs under, questionlayout's
// windowStyle, whose frame the command-line tool lays the question field out
// with. The application sets it first; so does whatever else shows the
// layer's components.
void useWindowStyle();

// The program's application: it sets up Qt, creates the main form, and runs
// the event loop until the main form closes.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();

    DialogHost& Dialogs();

    template <class F>
    F* CreateForm() {
        std::unique_ptr<F> form = ::CreateForm<F>(Dialogs());
        F* created = form.get();
        mainForm_ = std::move(form);
        return created;
    }

    // Shows the main form and runs the event loop; the exit code.
    int Run();

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QtDialogHost> dialogs_;
    std::unique_ptr<TForm> mainForm_;
};
