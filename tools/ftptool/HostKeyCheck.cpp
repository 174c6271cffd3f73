#include "HostKeyCheck.h"

#include "KnownHosts.h"
#include "ToolSettings.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ftptool {

namespace {

// A key as the known-hosts file keeps it (see KnownHosts), in hexadecimal.
std::string hexOf(const char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}

std::string hostName()
{
    return host.find(':') == std::string::npos ? host + ":22" : host;
}

// The key a server offered that the known-hosts file does not hold yet,
// and the one the user said to trust (both as hexadecimal blobs), shared
// by the sessions.
std::mutex keys;
HostKeyCheck::KeyType offeredType = HostKeyCheck::KeyType::Unknown;
std::string offeredKey;
HostKeyCheck::KeyType trustedType = HostKeyCheck::KeyType::Unknown;
std::string trustedKey;

// The key's type as ssh names it in its fingerprint lines.
const char* typeName(HostKeyCheck::KeyType type)
{
    switch (type) {
    case HostKeyCheck::KeyType::Rsa1:
    case HostKeyCheck::KeyType::Rsa: return "RSA";
    case HostKeyCheck::KeyType::Dss: return "DSA";
    case HostKeyCheck::KeyType::Ecdsa: return "ECDSA";
    case HostKeyCheck::KeyType::Ed25519: return "ED25519";
    default: return "UNKNOWN";
    }
}

} // namespace

bool HostKeyCheck::check(KeyType type, const char* key, size_t length, std::string& knownHostsTrouble)
{
    const char* file = std::getenv("LUMENQUILL_KNOWN_HOSTS");
    if (!file || !*file)
        return false;
    const KnownHosts known(file);
    const std::string name = hostName();
    const std::string blob = hexOf(key, length);
    const std::string entry = std::to_string(static_cast<int>(type)) + " " + blob;
    switch (known.check(name, entry, knownHostsTrouble)) {
    case KnownHosts::Match::Known: return true;
    case KnownHosts::Match::Unusable: return false;
    case KnownHosts::Match::Changed:
        std::fprintf(stderr, "ftptool: the host key of %s does not match the known one\n", name.c_str());
        return false;
    case KnownHosts::Match::Unknown: break;
    }
    // A key seen for the first time is trusted only when the user said so.
    const std::lock_guard<std::mutex> lock(keys);
    if (!trustedKey.empty() && trustedKey == blob && trustedType == type) {
        if (!known.add(name, entry, knownHostsTrouble))
            return false;
        std::fprintf(stderr, "ftptool: the host key of %s is now trusted\n", name.c_str());
        return true;
    }
    offeredType = type;
    offeredKey = blob;
    std::fprintf(stderr, "ftptool: first connection to %s: its host key is not known yet\n", name.c_str());
    return false;
}

void HostKeyCheck::forgetOffer()
{
    const std::lock_guard<std::mutex> lock(keys);
    offeredType = KeyType::Unknown;
    offeredKey.clear();
}

std::string HostKeyCheck::offered()
{
    const std::lock_guard<std::mutex> lock(keys);
    return offeredKey.empty() ? std::string() : std::string(typeName(offeredType)) + " " + offeredKey;
}

bool HostKeyCheck::trust(const std::string& key)
{
    // Only the key this run's server offered, as the user saw it.
    const std::lock_guard<std::mutex> lock(keys);
    if (offeredKey.empty() || key != offeredKey)
        return false;
    trustedKey = key;
    trustedType = offeredType;
    return true;
}

// Its key exchange offer (the first packet, sent in the clear) tells.
bool HostKeyCheck::offersOnlyNewRsa()
{
    std::string name;
    std::string port;
    addrinfo* found = hostAddresses(&name, &port);
    if (!found)
        return false;
    const int fd = ::socket(found->ai_family, SOCK_STREAM, 0);
    const bool connected = fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
    ::freeaddrinfo(found);
    std::string data;
    // Reads until the text holds the bytes wanted, a few seconds at most.
    const auto readUntil = [&](size_t wanted) {
        char buffer[4096];
        while (data.size() < wanted) {
            pollfd ready { fd, POLLIN, 0 };
            if (::poll(&ready, 1, 5000) <= 0)
                return false;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            data.append(buffer, static_cast<size_t>(got));
            if (data.size() > 65536)
                return false;
        }
        return true;
    };
    bool onlyNewRsa = false;
    if (connected) {
        const std::string banner = "SSH-2.0-lumenquill\r\n";
        if (::write(fd, banner.data(), banner.size()) == static_cast<ssize_t>(banner.size())) {
            // Lines before the server's version line, then the packet.
            size_t packet = std::string::npos;
            while (packet == std::string::npos && readUntil(data.size() + 1)) {
                const size_t version = data.find("SSH-");
                const size_t end = version == std::string::npos ? std::string::npos : data.find('\n', version);
                if (end != std::string::npos)
                    packet = end + 1;
            }
            const auto number = [&](size_t at) {
                return (static_cast<uint32_t>(static_cast<unsigned char>(data[at])) << 24) | (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16)
                    | (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) | static_cast<uint32_t>(static_cast<unsigned char>(data[at + 3]));
            };
            // uint32 length, byte padding, byte 20 (KEXINIT), 16 bytes of
            // cookie, the key exchange methods, the host key methods.
            if (packet != std::string::npos && readUntil(packet + 4)) {
                const size_t length = number(packet);
                if (length < 65536 && readUntil(packet + 4 + length) && static_cast<unsigned char>(data[packet + 5]) == 20) {
                    size_t at = packet + 6 + 16;
                    const size_t kexLength = number(at);
                    at += 4 + kexLength;
                    if (at + 4 <= data.size()) {
                        const size_t keysLength = number(at);
                        if (at + 4 + keysLength <= data.size()) {
                            const std::string keys = data.substr(at + 4, keysLength);
                            onlyNewRsa = !keys.empty();
                            size_t start = 0;
                            while (start <= keys.size()) {
                                size_t end = keys.find(',', start);
                                if (end == std::string::npos)
                                    end = keys.size();
                                const std::string method = keys.substr(start, end - start);
                                onlyNewRsa = onlyNewRsa && (method == "rsa-sha2-256" || method == "rsa-sha2-512");
                                start = end + 1;
                            }
                        }
                    }
                }
            }
        }
    }
    if (fd >= 0)
        ::close(fd);
    return onlyNewRsa;
}

} // namespace ftptool
