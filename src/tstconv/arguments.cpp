#include "arguments.h"

#include <QStringDecoder>

#include <fcntl.h>

namespace tstconv {

CommandLine commandLineOf(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 0; i < argc; ++i) {
        QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(QByteArrayView(argv[i]));
        if (!decoder.hasError()) {
            line.arguments << decoded;
            continue;
        }
        // Kept open until the program ends, so that the path stays the file's.
        const int fd = ::open(argv[i], O_PATH | O_CLOEXEC);
        if (fd >= 0) {
            line.arguments << QStringLiteral("/proc/self/fd/%1").arg(fd);
        } else {
            line.arguments << decoded;
            line.undecodable << decoded;
        }
    }
    return line;
}

}  // namespace tstconv
