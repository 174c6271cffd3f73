#pragma once

// The MD5 and SHA-256 digests of bytes as the tools write them: 32 and 64
// lower-case hex digits.
#include <openssl/evp.h>

#include <string>

inline std::string digestOf(const std::string& bytes, const EVP_MD* algorithm)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, algorithm, nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 15]);
    }
    return text;
}

inline std::string md5Of(const std::string& bytes)
{
    return digestOf(bytes, EVP_md5());
}

inline std::string sha256Of(const std::string& bytes)
{
    return digestOf(bytes, EVP_sha256());
}
