#include "sha256.h"

#include <gcrypt.h>

#include <dlfcn.h>

namespace questionfile {
namespace {

// The functions of libgcrypt that the hash takes; all of them, or none. Every Qt program with
// a window has the library loaded already (D-Bus and systemd's library bring it), so that
// taking it costs neither a load nor the memory of another library.
struct Gcrypt {
    decltype(&gcry_check_version) checkVersion = nullptr;
    decltype(&gcry_control) control = nullptr;
    decltype(&gcry_md_open) open = nullptr;
    decltype(&gcry_md_write) write = nullptr;
    decltype(&gcry_md_read) read = nullptr;
    decltype(&gcry_md_close) close = nullptr;

    bool loaded() const { return close != nullptr; }
};

template <typename Function>
bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The library is set up as systemd's own library sets it up, where nothing has yet: no
// secure memory, which a hash needs not.
bool setUp(const Gcrypt& g) {
    if (g.control(GCRYCTL_INITIALIZATION_FINISHED_P) != 0) {
        return true;
    }
    g.control(GCRYCTL_SET_PREFERRED_RNG_TYPE, GCRY_RNG_TYPE_SYSTEM);
    if (g.checkVersion(nullptr) == nullptr) {
        return false;
    }
    g.control(GCRYCTL_DISABLE_SECMEM, 0);
    g.control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
}

Gcrypt load() {
    // Kept to the end: the functions found in it are called until then.
    void* library = dlopen(QUESTIONFILE_LIBGCRYPT, RTLD_LAZY | RTLD_LOCAL);
    Gcrypt g;
    if (library != nullptr && find(library, "gcry_check_version", g.checkVersion) &&
        find(library, "gcry_control", g.control) && find(library, "gcry_md_open", g.open) &&
        find(library, "gcry_md_write", g.write) && find(library, "gcry_md_read", g.read) &&
        find(library, "gcry_md_close", g.close) && setUp(g)) {
        return g;
    }
    return {};
}

const Gcrypt& gcrypt() {
    static const Gcrypt loaded = load();
    return loaded;
}

}  // namespace

Sha256::Sha256() {
    const Gcrypt& g = gcrypt();
    gcry_md_hd_t handle = nullptr;
    if (g.loaded() && g.open(&handle, GCRY_MD_SHA256, 0) == 0) {
        handle_ = handle;
    } else {
        qt_.emplace(QCryptographicHash::Sha256);
    }
}

Sha256::~Sha256() {
    if (handle_ != nullptr) {
        gcrypt().close(static_cast<gcry_md_hd_t>(handle_));
    }
}

void Sha256::add(QByteArrayView bytes) {
    if (qt_) {
        qt_->addData(bytes);
    } else {
        gcrypt().write(static_cast<gcry_md_hd_t>(handle_), bytes.data(),
                       static_cast<size_t>(bytes.size()));
    }
}

QByteArray Sha256::result() {
    if (qt_) {
        return qt_->result();
    }
    const unsigned char* digest = gcrypt().read(static_cast<gcry_md_hd_t>(handle_), GCRY_MD_SHA256);
    if (digest == nullptr) {
        return {};  // matches no digest
    }
    constexpr qsizetype length = 32;
    return QByteArray(reinterpret_cast<const char*>(digest), length);
}

void Sha256::prepare() { gcrypt(); }

}  // namespace questionfile
