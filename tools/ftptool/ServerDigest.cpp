/*
 * Picks the digest command a server's FEAT reply offers, reads the digest out of its replies, and
 * computes the same digest of a local file to compare. FEAT text is uppercased before searching,
 * so features match in any case. Replies are split on spaces and tabs, and a digest is a word of
 * the expected hex length. HashAlgorithms ties each algorithm name a HASH line or reply uses to
 * its OpenSSL algorithm, for chooseDigest and digestAlgorithm. digestIn and fileDigest both give
 * lowercase hex, so digests compare as plain strings.
 */
#include "ServerDigest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <vector>

namespace ftptool {

namespace {

// The algorithms of HASH this tool can check, by the names servers give them.
struct HashAlgorithm {
    const char* name;
    const EVP_MD* (*digest)();
};
// digestAlgorithm matches these names exactly after uppercasing; chooseDigest looks for them as
// substrings of the HASH line.
constexpr HashAlgorithm HashAlgorithms[] = { { "SHA-256", EVP_sha256 }, { "SHA-512", EVP_sha512 }, { "SHA-1", EVP_sha1 }, { "MD5", EVP_md5 } };

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return text;
}

// Whether the feature list has the feature on a line of its own.
bool listsFeature(const std::string& features, const std::string& feature)
{
    size_t at = 0;
    while ((at = features.find(feature, at)) != std::string::npos) {
        // A match at offset 0 never counts. Example: in "...\n XMD5\r\n", "XMD5" matches, but the
        // "MD5" inside it does not, because an "X" comes before it.
        const bool starts = at > 0 && (features[at - 1] == ' ' || features[at - 1] == '\n');
        const size_t end = at + feature.size();
        if (starts && (end == features.size() || features[end] == '\n' || features[end] == ' ' || features[end] == '\r'))
            return true;
        // Searching on after a rejected match lets a later, properly bounded occurrence still be
        // found.
        at = end;
    }
    return false;
}

} // namespace

std::string chooseDigest(const std::string& offered)
{
    const std::string features = upper(offered);
    const auto offers = [&](const std::string& feature) { return listsFeature(features, feature); };
    // The search needs a space after HASH, so a bare "HASH" at a line's end is not found. Without
    // a following newline, the substr count overshoots and is clamped to the text's end.
    const size_t hash = features.find(" HASH ");
    const std::string hashLine = hash == std::string::npos ? std::string() : features.substr(hash, features.find('\n', hash) - hash);
    // Any known name anywhere on that line is enough.
    const bool hashKnown = std::any_of(std::begin(HashAlgorithms), std::end(HashAlgorithms),
        [&](const HashAlgorithm& algorithm) { return hashLine.find(algorithm.name) != std::string::npos; });
    if (offers("XSHA256"))
        return "XSHA256";
    // HASH answers in the server's chosen algorithm and names it, so each
    // connection takes the server's default as it stands.
    if (hashKnown)
        return "HASH";
    if (offers("XMD5"))
        return "XMD5";
    return std::string();
}

std::string chooseMd5Digest(const std::string& offered)
{
    const std::string features = upper(offered);
    if (listsFeature(features, "XMD5"))
        return "XMD5";
    // " HASH SHA-1*;SHA-256;MD5": the algorithms, ";" between them.
    const size_t hash = features.find(" HASH ");
    if (hash == std::string::npos)
        return std::string();
    // The substring skips the 6 characters of " HASH ". Example: " HASH SHA-1*;SHA-256;MD5\r\n"
    // leaves "SHA-1*;SHA-256;MD5", whose third piece matches.
    const size_t end = features.find_first_of("\r\n", hash);
    std::string list = features.substr(hash + 6, end == std::string::npos ? std::string::npos : end - hash - 6);
    size_t start = 0;
    // Using "<=" also visits the piece after the last ";", even when it is empty. Trailing "*" and
    // spaces are stripped before comparing.
    while (start <= list.size()) {
        size_t semicolon = list.find(';', start);
        if (semicolon == std::string::npos)
            semicolon = list.size();
        std::string name = list.substr(start, semicolon - start);
        while (!name.empty() && (name.back() == '*' || name.back() == ' '))
            name.pop_back();
        while (!name.empty() && name.front() == ' ')
            name.erase(0, 1);
        if (name == "MD5")
            return "HASH";
        start = semicolon + 1;
    }
    return std::string();
}

std::string md5InReply(const std::string& command, const std::string& reply, long long size)
{
    // Only a 2xx reply can carry a digest; the words start after the three-digit code and its
    // separator.
    if (reply.size() < 4 || reply[0] != '2')
        return std::string();
    const std::string words = reply.substr(4);
    if (command == "XMD5")
        return digestIn(words, 32);
    // A HASH reply in any algorithm other than MD5 gives "", even when it holds a well-formed
    // digest.
    if (command != "HASH" || digestAlgorithm(command, words) != EVP_md5())
        return std::string();
    // "MD5 <first>-<last> <digest> <name>": the range must be the whole file.
    const size_t space = words.find(' ');
    const size_t next = space == std::string::npos ? std::string::npos : words.find(' ', space + 1);
    if (next == std::string::npos)
        return std::string();
    const std::string range = words.substr(space + 1, next - space - 1);
    const size_t dash = range.find('-');
    if (dash == std::string::npos || range.substr(0, dash) != "0")
        return std::string();
    const std::string last = range.substr(dash + 1);
    // At most 18 digits keeps the number below the long long maximum, so std::stoll cannot throw.
    if (last.empty() || last.size() > 18 || last.find_first_not_of("0123456789") != std::string::npos)
        return std::string();
    // Example: for a 50-byte file the range must be "0-49". A size of 0 or unknown skips this
    // check and accepts any range from 0.
    if (size > 0 && std::stoll(last) != size - 1)
        return std::string();
    // The search starts after the range, so the range's own numbers are never taken for the
    // digest.
    return digestIn(words.substr(next + 1), 32);
}

const EVP_MD* digestAlgorithm(const std::string& command, const std::string& words)
{
    if (command == "XSHA256")
        return EVP_sha256();
    if (command == "XMD5")
        return EVP_md5();
    // The first word names the algorithm; an unknown name or empty words give nullptr.
    std::string name = words.substr(0, words.find_first_of(" \t"));
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    for (const HashAlgorithm& algorithm : HashAlgorithms) {
        if (name == algorithm.name)
            return algorithm.digest();
    }
    return nullptr;
}

std::string fileDigest(const std::string& path, const EVP_MD* algorithm)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, algorithm, nullptr);
    // The file is read in 64 KiB pieces, so a file of any size is digested in bounded memory.
    std::vector<char> buffer(1 << 16);
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        EVP_DigestUpdate(context, buffer.data(), read);
    // ferror tells a read error from end of file. The context is finalized and freed either way,
    // and only after that does an error give "".
    const bool whole = !std::ferror(file);
    std::fclose(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    if (!whole)
        return std::string();
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char two[3];
        // "%02x" gives two lowercase digits per byte, the same form digestIn returns.
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

std::string digestIn(const std::string& reply, size_t length)
{
    size_t start = 0;
    while (start < reply.size()) {
        size_t end = reply.find_first_of(" \t", start);
        if (end == std::string::npos)
            end = reply.size();
        std::string word = reply.substr(start, end - start);
        // Only a word of exactly the given length counts. With 32, an MD5 is found, while a
        // 64-digit SHA-256 or the file name is passed over; runs of spaces give empty words, which
        // are skipped the same way.
        if (word.size() == length && std::all_of(word.begin(), word.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            std::transform(word.begin(), word.end(), word.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
            return word;
        }
        start = end + 1;
    }
    return std::string();
}

} // namespace ftptool
