#pragma once

#include "platform/tform.h"

#include <memory>

class QApplication;
class QtDialogHost;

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
