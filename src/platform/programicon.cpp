#include "programicon.h"

QIcon programIcon() {
    QIcon builtIn;
    for (int size : {16, 32, 48, 64, 128}) {
        builtIn.addFile(QStringLiteral(":/icons/tstwriter-%1.png").arg(size), QSize(size, size));
    }
    return QIcon::fromTheme(QStringLiteral("tstwriter"), builtIn);
}
