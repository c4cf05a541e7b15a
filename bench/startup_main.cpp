// The program as it starts, up to the end of the first whole paint of its
// window: main.cpp of tstwriter, with only the mark of that paint added.
#include "first_paint.h"

#include "platform/tapplication.h"
#include "window/unit1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TForm1* form = application.CreateForm<TForm1>();
    FirstPaintExit exitAtFirstPaint(form, argc, argv);
    return application.Run();
}
