/*
 * Builds a request from a location: the road and destination first, then the server kind's own
 * fields.
 */
#include "publish/PublishRequest.h"

#include "publish/ServerKind.h"
#include "publish/XmlLocation.h"

PublishRequest PublishRequest::fromLocation(XmlLocation& where, const QString& pathName, bool changesOnly)
{
    PublishRequest request;
    request.pathName = pathName;
    request.changesOnly = changesOnly;
    const ServerKind& kind = ServerKind::of(where.serverType());
    request.road = kind.road;
    request.destination = PublishDestination::of(where);
    kind.fillRequest(where, request);
    return request;
}
