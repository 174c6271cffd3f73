#pragma once

#include <QString>

// A destination's address as the user typed it into the publish panel: a
// WebDAV address ("https://host:8080/folder", or without its scheme), or an
// FTP or SFTP server ("host", "host:2121", "[::1]:21", or a whole address
// whose host, port and path are taken). A user and password found in it
// are taken out: the address it answers never holds them, since addresses
// end up on command lines that every local user can read.
class PublishAddress {
public:
    // "http://" or "https://" and a server; "ftp://" and "sftp://" are
    // refused with a reason that names the FTP server type.
    static PublishAddress fromWebDAV(const QString& typed);
    // A host with its port; a whole address ("ftp://host:2121/folder") gives
    // its host, port and folder.
    static PublishAddress fromFtpHost(const QString& typed);
    // A WebDAV address of an FTP or SFTP server: "http://host/" and the folder.
    static QString webDAVOfFtp(const QString& ftpHost, const QString& folder);
    // An address with whatever stands before "@" in its server part taken out.
    static QString withoutCredentials(const QString& address);
    // The address with its scheme as the user meant it: "http:/host",
    // "http:host" and "http:\\host" are "http://host" (for http, https,
    // ftp, ftps and sftp).
    static QString asMeant(const QString& typed);
    // Why a port typed into a field cannot be used ("" when it can: a
    // number from 1 to 65535, spaces around it aside).
    static QString portRefusal(const QString& typed);

    // The WebDAV base address of a location as typed: an explicit "http://"
    // or "https://" stays, anything else is a host (and path) reached over
    // "http://". Never a user or password; "" for an address that cannot
    // be used (fromWebDAV tells why).
    static QString webDAVAddressOf(const QString& typed);

    // --- A folder destination -----------------------------------------------------
    // The folder a folder export goes to: the home folder followed by the
    // location's export folder (which begins with "/").
    static QString folderExportDestination(const QString& exportFolder);
    // Whether a stored export folder is a file address ("file:///srv/site"):
    // a folder chosen outside the home folder.
    static bool isFileAddress(const QString& storedFolder);
    // The export folder relative to the home folder, beginning with "/",
    // whether it was stored relative or as an absolute path under home.
    static QString relativeExportFolder(const QString& stored);

    // --- One text for one place ---------------------------------------------------
    // The place a destination names, as one text whatever the spelling: the
    // scheme and host in lower case (a host in its ASCII form), no default
    // port, each folder's name escaped one way, no empty, "." or trailing
    // component; the account's user before the host. Never a password.
    // A WebDAV folder ("https://ann@host.example/site").
    static QString webDAVPlace(const QString& typed, const QString& user);
    // An FTP or SFTP server's folder: the folder below the login's own
    // ("ftp://ann@host.example:21/site") or, beginning with "/", below the
    // server's root ("sftp://ann@host.example:22/%2Fsrv/site").
    static QString ftpPlace(bool sftp, const QString& user, const QString& hostAndPort, const QString& folder);
    // A folder on this computer: below the home folder as "~/Sites/site",
    // elsewhere as its absolute path.
    static QString folderPlace(const QString& storedFolder);

    // Why the typed text cannot be used; "" when it can.
    const QString& error() const { return _error; }
    bool isValid() const { return _error.isEmpty(); }

    // The WebDAV address: scheme, host, port and path, escaped, with no
    // trailing "/" after the path and never a user or password.
    const QString& webDAVAddress() const { return _webDAV; }
    // The server's name as a host field shows it: IPv6 addresses in brackets, no port.
    const QString& host() const { return _host; }
    // The port that was typed; -1 when none.
    int port() const { return _port; }
    // The path below the server, without its leading and trailing "/", unescaped.
    const QString& folder() const { return _folder; }

    // The user and password typed into the address, unescaped.
    bool hasCredentials() const { return _hasCredentials; }
    const QString& user() const { return _user; }
    const QString& password() const { return _password; }

private:
    static QString shown(const QString& typed);

    QString _error;
    QString _webDAV;
    QString _host;
    int _port = -1;
    QString _folder;
    bool _hasCredentials = false;
    QString _user;
    QString _password;
};
