#pragma once

// The digests FTP servers offer of the files they hold (XSHA256, HASH,
// XMD5), and the same digest of a local file to hold them against.

#include <openssl/evp.h>

#include <string>

namespace ftptool {

// The digest command of a server whose FEAT reply is `features`: XSHA256,
// then HASH, then XMD5; "" for none this tool can check.
std::string chooseDigest(const std::string& features);
// The command that has the server give the MD5 digest of a file, which a
// record's proofs name: XMD5, else HASH where the HASH line of `features`
// lists MD5 among its algorithms (chosen first with "OPTS HASH MD5"); ""
// for none.
std::string chooseMd5Digest(const std::string& features);
// The MD5 digest (lowercase) a reply to that command gives of a whole file
// of `size` bytes (-1: not known): XMD5's 2xx reply names it, HASH's must
// name MD5 and the range of the whole file; "" for anything else.
std::string md5InReply(const std::string& command, const std::string& reply, long long size);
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
