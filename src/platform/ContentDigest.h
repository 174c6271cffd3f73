#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

namespace lq {

// The MD5 and SHA-256 digests of bytes, taken together as they come in one
// pass over them (OpenSSL's, which the processor's SHA instructions run
// where it has them: several times Qt's own SHA-256).
class ContentDigest {
public:
    // Both digests as lowercase hexadecimal text (32 and 64 digits).
    struct Hex {
        QString md5;
        QString sha256;
        bool operator==(const Hex&) const = default;
    };

    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    void addData(QByteArrayView bytes);
    // The digests of everything added; once only.
    Hex result();

    static Hex of(QByteArrayView bytes);

    // Whether the text is a SHA-256 digest as written here: 64 lowercase
    // hexadecimal digits.
    static bool isSha256(QStringView text);

private:
    struct Contexts;
    std::unique_ptr<Contexts> _contexts;
};

} // namespace lq
