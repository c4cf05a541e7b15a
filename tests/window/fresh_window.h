#pragma once

#include "window_fixture.h"

// A window test that goes through several authoring runs: each run needs a
// window of its own, since the program ends with the window.
class FreshWindowTest : public WindowTest {
protected:
    // Replaces the window (closed or not) by a new one, shown and active, with
    // a new script.
    void startNewForm() {
        form.reset();
        host = ScriptedDialogHost();
        form = CreateForm<TForm1>(host);
        ASSERT_TRUE(showAndActivate(form.get()));
    }
};
