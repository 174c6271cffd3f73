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
    return bar < 0 ? _identity : _identity.mid(bar + 1);
}
