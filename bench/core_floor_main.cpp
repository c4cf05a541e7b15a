// The floor of a command that lays nothing out: the least Qt Core program,
// which makes its application object and ends.
#include <QCoreApplication>

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    return 0;
}
