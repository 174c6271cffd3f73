#pragma once

// The servers of the roads of a publication, each started on 127.0.0.1 by
// the test that needs it (support/TestServers.h: apache2 for WebDAV,
// pyftpdlib for FTP, sshd for SFTP), and where a destination on each is:
// the address, the account and the folder a user types for it, and the
// folder its files land in on this disk. The destination cases
// (DestinationRoadTest), the publisher's own cases and the window's
// publications all start and point their roads here.
#include "platform/SupportPaths.h"
#include "publish/XmlLocation.h"

#include "support/Roads.h"
#include "support/TestServers.h"

#include <QFile>
#include <QUrl>

#include <unistd.h>

class RoadServers {
public:
    // Starts the road's server as its members were told to answer; false,
    // with `why`, when it cannot run here. A folder needs no server.
    bool startServer(Road road)
    {
        switch (road) {
        case Road::Folder: return true;
        case Road::WebDAV: return webdav.start(false) || (why = webdav.why, false);
        case Road::FTP: return ftp.start() || (why = ftp.why, false);
        case Road::SFTP: return sftp.start() || (why = sftp.why, false);
        }
        return false;
    }

    // Starts the road's server; over SFTP the user trusted its host key at
    // its first connection.
    bool startServerTrusted(Road road)
    {
        if (!startServer(road))
            return false;
        if (road == Road::SFTP && !trustHostKeyAt(sftp.port)) {
            why = QStringLiteral("the server's host key could not be trusted");
            return false;
        }
        return true;
    }

    // The file of the host keys the user trusted.
    static QString knownHosts() { return lq::supportFolder() + QStringLiteral("/known_hosts"); }

    // Adds the SFTP server's key, as the server at the port on 127.0.0.1,
    // to the keys the user trusted.
    bool trustHostKeyAt(int port) const
    {
        const QByteArray key = sftp.hostKey();
        if (key.isEmpty())
            return false;
        QFile file(knownHosts());
        if (!file.open(QIODevice::Append))
            return false;
        file.write("127.0.0.1:" + QByteArray::number(port) + " 5 " + key.toHex() + "\n");
        return file.error() == QFileDevice::NoError;
    }

    // The port the road's server listens on (0 for a folder).
    int serverPort(Road road) const
    {
        switch (road) {
        case Road::Folder: return 0;
        case Road::WebDAV: return webdav.port;
        case Road::FTP: return ftp.port;
        case Road::SFTP: return sftp.port;
        }
        return 0;
    }

    // The road's test account, as the user types it.
    QString account(Road road) const { return road == Road::SFTP ? sftp.user : QStringLiteral("tester"); }
    static QString password() { return QStringLiteral("secret"); }
    // The destination's folder on an FTP or SFTP server, as the user types it.
    static QString folderOnTheServer() { return QStringLiteral("site"); }
    // The WebDAV address of the destination's folder, its host spelled as
    // given, reached on the port (the server's own when none is given).
    QString webdavAddress(const QString& host = QStringLiteral("127.0.0.1"), int port = 0) const
    {
        return QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(port ? port : webdav.port)
            + (webdav.accountFolders ? QStringLiteral("/files/site") : QStringLiteral("/site"));
    }

    // Points the destination at the road's server, as the Send tab stores
    // what the user typed: the host spelled as given, the account (the
    // road's test account when none is given), reached on the port (the
    // server's own when none is given), into its folder "site"; the folder
    // road into `exportFolder`.
    void destine(Road road, XmlLocation& where, const QString& host = QStringLiteral("127.0.0.1"), const QString& user = QString(), int port = 0) const
    {
        const QString account = user.isEmpty() ? this->account(road) : user;
        switch (road) {
        case Road::Folder:
            where.setServerType(XmlLocation::LocalFolder);
            where.setExportFolder(QUrl::fromLocalFile(exportFolder).toString());
            break;
        case Road::WebDAV:
            where.setServerType(XmlLocation::WebDAV);
            where.setLocation(webdavAddress(host, port));
            where.setUsername(account);
            where.setPassword(password());
            break;
        case Road::FTP:
        case Road::SFTP:
            where.setServerType(XmlLocation::FTPServer);
            where.setFtpType(road == Road::SFTP ? 1 : 0);
            where.setLocation(host + QLatin1Char(':') + QString::number(port ? port : serverPort(road)));
            where.setUsername(account);
            where.setPassword(password());
            where.setFtpFolder(folderOnTheServer());
            break;
        }
    }

    // Where the destination's files are on this disk: the folder "site" of
    // the account (the road's test account when none is given); the folder
    // road's `exportFolder`.
    QString served(Road road, const QString& user = QString()) const
    {
        switch (road) {
        case Road::Folder: return exportFolder;
        case Road::WebDAV:
            return (webdav.accountFolders ? webdav.accountRoot(user.isEmpty() ? QStringLiteral("tester") : user) : webdav.davRoot()) + QStringLiteral("/site");
        case Road::FTP: return ftp.root() + (user.isEmpty() || user == QStringLiteral("tester") ? QString() : QLatin1Char('/') + user) + QStringLiteral("/site");
        case Road::SFTP: return sftp.root() + QStringLiteral("/site");
        }
        return QString();
    }

    // Gives the files below the path on the server to the account the
    // server writes them as (the server's own account for WebDAV, the test
    // account for SFTP), as files the account put there itself.
    void ownedByTheServer(Road road, const QString& path) const
    {
        if (::geteuid() != 0)
            return;
        if (road == Road::WebDAV)
            testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), QStringLiteral("www-data:www-data"), path });
        if (road == Road::SFTP)
            testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), path });
    }

    QString why;
    // Where the folder road publishes.
    QString exportFolder;
    testservers::WebDAVServer webdav;
    testservers::FTPServer ftp;
    testservers::SFTPServer sftp;
};
