/*
 * Turns a location into its destination text, "<server type>|<place>", where the place comes from
 * the ServerKind of the location's server type. named() wraps a stored text unchanged, and
 * withoutServer() and shown() derive their texts from it by cutting at the first "|", the "://"
 * and the last "@" before the folder.
 */
#include "publish/PublishDestination.h"

#include "publish/ServerKind.h"
#include "publish/XmlLocation.h"

PublishDestination PublishDestination::of(const XmlLocation& where)
{
    return named(QString::number(where.serverType()) + QLatin1Char('|') + ServerKind::of(where.serverType()).place(where));
}

PublishDestination PublishDestination::named(const QString& identity)
{
    PublishDestination destination;
    destination._identity = identity;
    return destination;
}

QString PublishDestination::withoutServer() const
{
    const qsizetype bar = _identity.indexOf(QLatin1Char('|'));
    // With no "|", bar is -1, so the whole text is the place and the kept prefix is empty.
    const QString place = _identity.mid(bar + 1);
    const qsizetype scheme = place.indexOf(QStringLiteral("://"));
    if (scheme < 0 || (place.left(scheme) != QStringLiteral("ftp") && place.left(scheme) != QStringLiteral("sftp")))
        return QString();
    // "scheme://user@host:port/folder": the user (escaped, so holding no
    // "@" or "/") stays, the host and port go.
    const qsizetype folder = place.indexOf(QLatin1Char('/'), scheme + 3);
    if (folder < 0)
        return QString();
    const qsizetype at = place.lastIndexOf(QLatin1Char('@'), folder);
    const qsizetype server = at > scheme ? at + 1 : scheme + 3;
    return _identity.left(bar + 1) + place.left(server) + place.mid(folder);
}

QString PublishDestination::shown() const
{
    const qsizetype bar = _identity.indexOf(QLatin1Char('|'));
    QString place = bar < 0 ? _identity : _identity.mid(bar + 1);
    // "scheme://user@host/…": the user (escaped, so holding no "@" or "/") goes.
    const qsizetype server = place.indexOf(QStringLiteral("://"));
    if (server >= 0) {
        const qsizetype end = place.indexOf(QLatin1Char('/'), server + 3);
        const qsizetype at = place.lastIndexOf(QLatin1Char('@'), end < 0 ? -1 : end);
        if (at > server)
            place.remove(server + 3, at - server - 2);
    }
    return place;
}
