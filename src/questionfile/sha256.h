#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <optional>

namespace questionfile {

// The SHA-256 of bytes that come in pieces, for checking many bytes at a moment the author
// waits for: libgcrypt's where the library can be had, which uses the processor's own
// instructions and is eight times faster than Qt's, else Qt's. The library is taken on first
// use, so that a program that never checks such bytes never loads it.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(QByteArrayView bytes);
    // The raw digest of the bytes added; empty, which matches no digest, where the library
    // failed.
    QByteArray result();

    // Loads the library now, so that a later first use does not wait for it.
    static void prepare();

private:
    void* handle_ = nullptr;                // libgcrypt's, while it is used
    std::optional<QCryptographicHash> qt_;  // where libgcrypt's cannot be had
};

}  // namespace questionfile
