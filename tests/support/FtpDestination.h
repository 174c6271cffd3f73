#pragma once

// A site's destination pointed at an FTP or SFTP server on 127.0.0.1, into
// its folder "site", as the Send panel stores what the user typed.
#include "publish/XmlLocation.h"

#include <QString>

inline void destineToFtpOnLoopback(XmlLocation& where, bool sftp, int port, const QString& user, const QString& password)
{
    where.setServerType(XmlLocation::FTPServer);
    where.setFtpType(sftp ? 1 : 0);
    where.setLocation(QStringLiteral("127.0.0.1:") + QString::number(port));
    where.setUsername(user);
    where.setPassword(password);
    where.setFtpFolder(QStringLiteral("site"));
}
