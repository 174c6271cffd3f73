#pragma once

// The SSH server's host key held against the known-hosts file named by
// LUMENQUILL_KNOWN_HOSTS: a known key passes; a changed one is refused; one
// seen for the first time is refused and kept as offered, and passes only
// once the user said to trust it (TRUSTKEY). The offered and the trusted
// key are the run's, shared by its sessions.

#include <string>

namespace ftptool {

class HostKeyCheck {
public:
    // The types of key as the known-hosts file numbers them (the numbers
    // libcurl gave them, which files written before keep).
    enum class KeyType { Unknown = 0, Rsa1 = 1, Rsa = 2, Dss = 3, Ecdsa = 4, Ed25519 = 5 };

    // Whether the key a server shows may be used: known for the host, or
    // trusted by the user in this run. `knownHostsTrouble` tells why the
    // file could not be used.
    static bool check(KeyType type, const char* key, size_t length, std::string& knownHostsTrouble);
    // Forgets the key offered before a new login.
    static void forgetOffer();
    // The key offered and not known yet, "<type> <blob in hexadecimal>" with
    // the type as ssh names it; "" for none.
    static std::string offered();
    // The user trusts the key offered, if it is the one given.
    static bool trust(const std::string& key);
    // Whether the SSH server at the host offers only RSA host keys signed
    // with SHA-2, which the SSH library cannot check.
    static bool offersOnlyNewRsa();
};

} // namespace ftptool
