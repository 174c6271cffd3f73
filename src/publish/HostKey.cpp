/*
 * Turns the transfer tool's report of an unknown host key, "<type> <hex blob>", into a HostKey and
 * splits the server as typed into host and port. It also derives the SHA-256 fingerprint that is
 * shown to the user.
 */
#include "publish/HostKey.h"

#include <QCryptographicHash>
#include <QStringList>

HostKey HostKey::fromToolWords(const QString& words, const QString& server)
{
    const QStringList parts = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    HostKey key;
    key.type = parts[0];
    key.blob = QByteArray::fromHex(parts[1].toLatin1());
    // QByteArray::fromHex skips characters that are not hex digits, so the blob is encoded again
    // and compared with the lowercased input. For example, "ab1" or "abzz" does not round-trip and
    // gives an empty key.
    if (key.blob.isEmpty() || key.blob.toHex() != parts[1].toLatin1().toLower())
        return {};
    key.host = server;
    // "host:port", and "[address]:port" for an IPv6 address.
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    const bool bracketed = server.startsWith(QLatin1Char('['));
    // A port is split off only after "]" for a bracketed address, or when the last colon is also
    // the first one. A bare IPv6 address such as "fe80::1" therefore stays whole with port 22,
    // while "[::1]:2222" gives port 2222 and host "::1".
    if (colon > 0 && (bracketed ? server.at(colon - 1) == QLatin1Char(']') : server.indexOf(QLatin1Char(':')) == colon)) {
        bool ok = false;
        const int port = server.mid(colon + 1).toInt(&ok);
        if (ok && port > 0) {
            key.port = port;
            key.host = server.left(colon);
        }
    }
    if (key.host.startsWith(QLatin1Char('[')) && key.host.endsWith(QLatin1Char(']')))
        key.host = key.host.mid(1, key.host.size() - 2);
    return key;
}

QString HostKey::fingerprint() const
{
    const QByteArray digest = QCryptographicHash::hash(blob, QCryptographicHash::Sha256);
    return QStringLiteral("SHA256:") + QString::fromLatin1(digest.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}
