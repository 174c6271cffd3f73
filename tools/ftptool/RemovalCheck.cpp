/*
 * Decides whether a file found at a removal's destination holds the bytes of one of the proofs,
 * narrowing the proofs step by step. bySize records the size the server tells; proofsOfSize,
 * startDigests and mostBytes all read that size, and without a call it stays -1 so every proof
 * counts. A server digest may settle the question; otherwise take is fed the read's pieces and
 * afterRead gives the verdict. The digest contexts start once, on the first piece or at afterRead,
 * for just the algorithms the remaining proofs need, and every OpenSSL failure folds into
 * _digestFailed.
 */
#include "RemovalCheck.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace ftptool {

namespace {

// Writes two lowercase hex digits per byte, high half first: a byte of 0xa5 gives "a5", so a
// 16-byte MD5 gives 32 characters.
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

// Both contexts start empty; the deleter given here lets reset() free any OpenSSL context created
// later.
RemovalCheck::RemovalCheck(std::vector<RemovalProof> proofs)
    : _proofs(std::move(proofs))
    , _md5(nullptr, EVP_MD_CTX_free)
    , _sha256(nullptr, EVP_MD_CTX_free)
{
}

// A proof of unknown size (negative) is left whatever the size, and a negative size leaves every
// proof.
std::vector<const RemovalProof*> RemovalCheck::proofsOfSize(long long size) const
{
    std::vector<const RemovalProof*> left;
    for (const RemovalProof& proof : _proofs)
        if (size < 0 || proof.size < 0 || proof.size == size)
            left.push_back(&proof);
    return left;
}

// Runs only once, so later calls do nothing. Each proof the told size leaves turns on SHA-256 if
// it carries one, else MD5, so proofs of both kinds start both. With no proof left neither context
// starts, and afterRead then finds nothing to match.
void RemovalCheck::startDigests()
{
    if (_started)
        return;
    _started = true;
    bool md5 = false;
    bool sha256 = false;
    for (const RemovalProof* proof : proofsOfSize(_sizeTold))
        (proof->sha256.empty() ? md5 : sha256) = true;
    const auto start = [&](Context& context, const EVP_MD* algorithm) {
        context.reset(EVP_MD_CTX_new());
        if (!context || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1)
            _digestFailed = true;
    };
    if (md5)
        start(_md5, EVP_md5());
    if (sha256)
        start(_sha256, EVP_sha256());
}

// Example: with proofs of 100 and 200 bytes, a told size of 150 gives NotOurs and "a file of 150
// bytes"; one proof of unknown size keeps every told size Unknown.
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
    // Anything but exactly 32 hex digits is treated as no digest at all, not as a different one.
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

bool RemovalCheck::provenBySha256() const
{
    const std::vector<const RemovalProof*> proofs = proofsOfSize(_sizeTold);
    // An empty set gives false, so a server SHA-256 never decides when no proof survives the size.
    return !proofs.empty() && std::all_of(proofs.begin(), proofs.end(), [](const RemovalProof* proof) { return !proof->sha256.empty(); });
}

RemovalCheck::Verdict RemovalCheck::byServerSha256(const std::string& digest)
{
    // Unless every remaining proof carries a SHA-256, a mismatch could still be a file proven only
    // by MD5, so the reply stays Unknown.
    if (digest.size() != 64 || !std::all_of(digest.begin(), digest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })
        || !provenBySha256())
        return Verdict::Unknown;
    const std::string sha256 = lowered(digest);
    for (const RemovalProof* proof : proofsOfSize(_sizeTold))
        if (proof->sha256 == sha256)
            return Verdict::Ours;
    _words = _sizeTold >= 0 ? "another file of " + std::to_string(_sizeTold) + " bytes, by the server's digest of it"
                            : std::string("another file, by the server's digest of it");
    return Verdict::NotOurs;
}

long long RemovalCheck::mostBytes() const
{
    // The told size bounds the read. Otherwise the largest proof size does, one proof of unknown
    // size lifts the bound to the type's maximum, and with no proofs it is 0.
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
    // _read never passes mostBytes(), so the difference is never negative and the unsigned compare
    // holds. Example: with a told size of 100 and 90 bytes read, a 20-byte piece is refused and
    // not digested, and the read ends. A piece landing exactly on the bound is taken.
    if (static_cast<unsigned long long>(size) > static_cast<unsigned long long>(mostBytes() - _read)) {
        _passed = true;
        return false;
    }
    _read += static_cast<long long>(size);
    // Started here, after bySize set the size, so the digests match the proofs that size leaves.
    startDigests();
    if (_md5 && EVP_DigestUpdate(_md5.get(), data, size) != 1)
        _digestFailed = true;
    if (_sha256 && EVP_DigestUpdate(_sha256.get(), data, size) != 1)
        _digestFailed = true;
    return true;
}

RemovalCheck::Verdict RemovalCheck::afterRead(bool whole, const std::string& failure)
{
    // The server sent more than its own stated size: a contradiction, not evidence of other bytes.
    if (_passed && _sizeTold >= 0) {
        _words = "the server sent more bytes than the " + std::to_string(_sizeTold) + " it says the file holds";
        return Verdict::NotReadBack;
    }
    // No size was told and the bytes passed every proof's size, so no proof can match.
    if (_passed) {
        _words = "a file of more than " + std::to_string(mostBytes()) + " bytes";
        return Verdict::NotOurs;
    }
    if (!whole) {
        _words = "its bytes could not be read back: " + (failure.empty() ? std::string("the read ended part way") : failure);
        return Verdict::NotReadBack;
    }
    // A short or long read against the told size decides nothing.
    if (_sizeTold >= 0 && _read != _sizeTold) {
        _words = "the server sent " + std::to_string(_read) + " bytes of the " + std::to_string(_sizeTold) + " it says the file holds";
        return Verdict::NotReadBack;
    }
    // Covers a read that took no pieces, such as an empty file, so its digests still exist.
    startDigests();
    const auto finished = [&](Context& context) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!context)
            return std::string();
        if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
            _digestFailed = true;
            return std::string();
        }
        return hexOf(digest, length);
    };
    const std::string md5 = finished(_md5);
    const std::string sha256 = finished(_sha256);
    if (_digestFailed) {
        _words = "its bytes could not be digested";
        return Verdict::NotReadBack;
    }
    // Each proof by the digest it carries, the SHA-256 before the MD5.
    for (const RemovalProof* proof : proofsOfSize(_read)) {
        // proofsOfSize(_read) leaves a subset of the proofs startDigests chose from. With a told
        // size, _read equals it here; without one, every proof was counted. So each context a
        // proof needs was started.
        const bool matches = proof->sha256.empty() ? !md5.empty() && proof->md5 == md5 : !sha256.empty() && proof->sha256 == sha256;
        if (matches)
            return Verdict::Ours;
    }
    _words = "another file of " + std::to_string(_read) + " bytes";
    return Verdict::NotOurs;
}

} // namespace ftptool
