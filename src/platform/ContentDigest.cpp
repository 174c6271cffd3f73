/*
 * Feeds the same bytes to an MD5 and a SHA-256 OpenSSL context at once, so one pass over a file
 * yields both digests. The two contexts live behind a pointer, are started when the object is
 * built, are both updated by each addData and are both finished by result into lowercase
 * hexadecimal text. of wraps that sequence for bytes already in memory, and isSha256 only checks
 * the shape of a text.
 */
#include "platform/ContentDigest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace lq {

namespace {

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Throws instead of returning an unusable context, so a ContentDigest is either built with both
// contexts started or not built at all.
Context started(const EVP_MD* algorithm)
{
    Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1)
        throw std::runtime_error("the digests of a file cannot be taken");
    return context;
}

QString finished(EVP_MD_CTX* context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        throw std::runtime_error("the digests of a file cannot be taken");
    // The length OpenSSL reports sets the digit count: 16 bytes give 32 hexadecimal digits for
    // MD5, 32 bytes give 64 for SHA-256, and toHex writes them lowercase.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

} // namespace

struct ContentDigest::Contexts {
    Context md5 = started(EVP_md5());
    Context sha256 = started(EVP_sha256());
};

ContentDigest::ContentDigest()
    : _contexts(std::make_unique<Contexts>())
{
}

ContentDigest::~ContentDigest() = default;

void ContentDigest::addData(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    EVP_DigestUpdate(_contexts->md5.get(), bytes.data(), static_cast<size_t>(bytes.size()));
    EVP_DigestUpdate(_contexts->sha256.get(), bytes.data(), static_cast<size_t>(bytes.size()));
}

ContentDigest::Hex ContentDigest::result()
{
    return { finished(_contexts->md5.get()), finished(_contexts->sha256.get()) };
}

ContentDigest::Hex ContentDigest::of(QByteArrayView bytes)
{
    ContentDigest digest;
    digest.addData(bytes);
    return digest.result();
}

bool ContentDigest::isSha256(QStringView text)
{
    // Uppercase digits fail here, so a text is accepted only in the form that finished writes.
    return text.size() == 64
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

} // namespace lq
