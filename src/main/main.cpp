/*
 * Sets up the application, signal handling and form in turn; Run's result becomes the exit status.
 */
#include "platform/tapplication.h"
#include "platform/termination.h"
#include "window/unit1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    endCleanlyOnSignals();
    application.CreateForm<TForm1>();
    return application.Run();
}
