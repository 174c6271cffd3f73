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
