#include "RemovalCheck.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace ftptool {

namespace {

std::string hexOf(const unsigned char* bytes, unsigned int length)
{
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 15]);
    }
    return text;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

} // namespace

RemovalCheck::RemovalCheck(std::vector<RemovalProof> proofs)
    : _proofs(std::move(proofs))
    , _digest(EVP_MD_CTX_new(), EVP_MD_CTX_free)
{
    if (_digest)
        EVP_DigestInit_ex(_digest.get(), EVP_md5(), nullptr);
}

RemovalCheck::Verdict RemovalCheck::bySize(long long size)
{
    _sizeTold = size;
    if (size < 0)
        return Verdict::Unknown;
    const bool anySize = std::any_of(_proofs.begin(), _proofs.end(), [&](const RemovalProof& proof) { return proof.size < 0 || proof.size == size; });
    if (anySize)
        return Verdict::Unknown;
    _words = "a file of " + std::to_string(size) + " bytes";
    return Verdict::NotOurs;
}

RemovalCheck::Verdict RemovalCheck::byServerDigest(const std::string& digest)
{
    if (digest.size() != 32 || !std::all_of(digest.begin(), digest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        return Verdict::Unknown;
    const std::string md5 = lowered(digest);
    for (const RemovalProof& proof : _proofs)
        if (proof.md5 == md5 && (proof.size < 0 || _sizeTold < 0 || proof.size == _sizeTold))
            return Verdict::Ours;
    _words = _sizeTold >= 0 ? "another file of " + std::to_string(_sizeTold) + " bytes, by the server's digest of it"
                            : std::string("another file, by the server's digest of it");
    return Verdict::NotOurs;
}

long long RemovalCheck::mostBytes() const
{
    if (_sizeTold >= 0)
        return _sizeTold;
    long long most = 0;
    for (const RemovalProof& proof : _proofs) {
        if (proof.size < 0)
            return std::numeric_limits<long long>::max();
        most = std::max(most, proof.size);
    }
    return most;
}

bool RemovalCheck::take(const char* data, size_t size)
{
    if (_passed)
        return false;
    if (static_cast<unsigned long long>(size) > static_cast<unsigned long long>(mostBytes() - _read)) {
        _passed = true;
        return false;
    }
    _read += static_cast<long long>(size);
    if (_digest)
        EVP_DigestUpdate(_digest.get(), data, size);
    return true;
}

RemovalCheck::Verdict RemovalCheck::afterRead(bool whole, const std::string& failure)
{
    if (_passed && _sizeTold >= 0) {
        _words = "the server sent more bytes than the " + std::to_string(_sizeTold) + " it says the file holds";
        return Verdict::NotReadBack;
    }
    if (_passed) {
        _words = "a file of more than " + std::to_string(mostBytes()) + " bytes";
        return Verdict::NotOurs;
    }
    if (!whole) {
        _words = "its bytes could not be read back: " + (failure.empty() ? std::string("the read ended part way") : failure);
        return Verdict::NotReadBack;
    }
    if (_sizeTold >= 0 && _read != _sizeTold) {
        _words = "the server sent " + std::to_string(_read) + " bytes of the " + std::to_string(_sizeTold) + " it says the file holds";
        return Verdict::NotReadBack;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!_digest || !EVP_DigestFinal_ex(_digest.get(), digest, &length)) {
        _words = "its bytes could not be digested";
        return Verdict::NotReadBack;
    }
    const std::string md5 = hexOf(digest, length);
    for (const RemovalProof& proof : _proofs)
        if (proof.md5 == md5 && (proof.size < 0 || proof.size == _read))
            return Verdict::Ours;
    _words = "another file of " + std::to_string(_read) + " bytes";
    return Verdict::NotOurs;
}

} // namespace ftptool
