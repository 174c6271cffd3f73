#pragma once

// The digests FTP servers offer of the files they hold (XSHA256, HASH,
// XMD5), and the same digest of a local file to hold them against.

#include <openssl/evp.h>

#include <string>

namespace ftptool {

// The digest command of a server whose FEAT reply is `features`: XSHA256,
// then HASH, then XMD5; "" for none this tool can check.
std::string chooseDigest(const std::string& features);
// The algorithm of a reply to the digest command (its words after the
// code): XSHA256 and XMD5 are their own; HASH names it ("SHA-1 0-49
// <digest> <name>").
const EVP_MD* digestAlgorithm(const std::string& command, const std::string& words);
// The digest of the local file in lowercase hexadecimal; "" when it cannot
// be read.
std::string fileDigest(const std::string& path, const EVP_MD* algorithm);
// The digest a reply names (a word of hexadecimal digits of the digest's
// length), in lowercase; "" when it names none.
std::string digestIn(const std::string& reply, size_t length);

} // namespace ftptool
