#include "tstconv/conversionpart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <cstring>

namespace tstconv {
namespace {

// The library's path from the program's own folder, as the translations are
// found: the same in the build tree and where the package installs it.
QString partPath() {
    const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return QDir::cleanPath(program.absolutePath() + u'/' + QStringLiteral(TSTCONV_PART_PATH));
}

struct Loading {
    QString path;
    const ConversionPart* part = nullptr;
    QString error;        // the loader's, where it failed
    const char* version;  // the part's, where it is another build's
};

// Loaded once and kept to the end: the application object it makes lives
// until the program ends. Its calls into Qt are bound as the program's own
// are: when first made, or all at once where the build binds at load (the
// package's, hardened, so that a library that does not fit fails here).
Loading load() {
    Loading loading{partPath(), nullptr, QString(), nullptr};
    void* library = dlopen(QFile::encodeName(loading.path).constData(), RTLD_LAZY | RTLD_LOCAL);
    void* entry = library ? dlsym(library, "tstconv_conversion_part") : nullptr;
    if (!entry) {
        loading.error = QString::fromLocal8Bit(dlerror());
        // The loader's message begins with the path, which ours gives already.
        const QString path = loading.path + QStringLiteral(": ");
        if (loading.error.startsWith(path)) {
            loading.error.remove(0, path.size());
        }
        return loading;
    }
    const auto* part = reinterpret_cast<const ConversionPart* (*)()>(entry)();
    if (std::strcmp(part->version, TSTCONV_VERSION) != 0) {
        loading.version = part->version;
        return loading;
    }
    loading.part = part;
    return loading;
}

}  // namespace

const ConversionPart* loadedConversionPart(QString* why) {
    static const Loading loading = load();
    if (loading.version) {
        *why = QCoreApplication::translate("tstconv",
                                           "The library %1 is of version %2, tstconv of %3: "
                                           "install both from the same package.")
                   .arg(loading.path, QString::fromUtf8(loading.version),
                        QStringLiteral(TSTCONV_VERSION));
    } else if (!loading.part) {
        *why = QCoreApplication::translate("tstconv",
                                           "The library %1, which this command takes, cannot be "
                                           "loaded: %2")
                   .arg(loading.path, loading.error);
    }
    return loading.part;
}

}  // namespace tstconv
