#include "platform/tapplication.h"
#include "window/unit1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.CreateForm<TForm1>();
    return application.Run();
}
