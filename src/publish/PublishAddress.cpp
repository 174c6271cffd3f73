/*
 * Turns what a user typed for a publish destination into its checked parts (host, port, folder,
 * user, password and a WebDAV address), or into an error message in the user's words. It also
 * builds from stored settings the short "place" strings that name a destination. fromWebDAV and
 * fromFtpHost both repair a sloppy scheme with asMeant, refuse empty text and control characters,
 * and parse with QUrl in tolerant mode. The helpers below set one form for a host's case, default
 * ports, escaping and "." or ".." names. Every message quotes an address through shown, which
 * drops its user and password first.
 */
#include "publish/PublishAddress.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString WebDAVExample = QStringLiteral("https://example.com/folder");

// The scheme before "://", in lower case; "" when the text begins with none.
QString schemeOf(const QString& typed)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch match = scheme.match(typed);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool holdsControlCharacter(const QString& text)
{
    // Any C0 control character (tab, CR and LF included) or DEL counts.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString bracketed(const QString& host)
{
    // QUrl::host gives an IPv6 address without brackets, and only such an address holds ':', so
    // "::1" becomes "[::1]" while "example.com" stays bare.
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

QString withoutOuterSlashes(QString path)
{
    // Only slashes are taken off, and only at the ends: "//a/b/" gives "a/b", and "/" gives "".
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The host as a place names it: in lower case, a name in its ASCII form,
// an IPv6 address in brackets.
QString placeHost(const QString& host)
{
    // Takes the host bracketed or bare. QUrl's fully encoded host is the ASCII form of an
    // international name; when QUrl refuses the host, host() is empty and the bare text in lower
    // case is used instead.
    const QString bare = host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')) ? host.mid(1, host.size() - 2) : host;
    QUrl url;
    url.setHost(bare);
    const QString ascii = url.host(QUrl::FullyEncoded).toLower();
    return bracketed(ascii.isEmpty() ? bare.toLower() : ascii);
}

// Each name of the path escaped one way; empty and "." names left out, ".."
// taking the name before it away. The names are given escaped.
QStringList placeNames(const QStringList& escapedNames)
{
    QStringList names;
    for (const QString& escaped : escapedNames) {
        // Decoding and then re-encoding gives one escaping: "%7e" and "~" both end as "~", and "a
        // b" as "a%20b". A leading ".." has no name to remove and is dropped, so ["", "..", "a",
        // ".", "b", "..", "c"] gives ["a", "c"].
        const QString name = QUrl::fromPercentEncoding(escaped.toUtf8());
        if (name.isEmpty() || name == QStringLiteral("."))
            continue;
        if (name == QStringLiteral("..")) {
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        names.append(QString::fromLatin1(QUrl::toPercentEncoding(name)));
    }
    return names;
}

QString placeUser(const QString& user)
{
    // The "@" comes only with a user, so an empty user adds nothing to a place.
    return user.isEmpty() ? QString() : QString::fromLatin1(QUrl::toPercentEncoding(user)) + QLatin1Char('@');
}

} // namespace

QString PublishAddress::asMeant(const QString& typed)
{
    static const QRegularExpression sloppy(QStringLiteral("^(\\s*)(https?|ftps?|sftp):([/\\\\]*)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = sloppy.match(typed);
    // "scheme://" as it should be, or a scheme with nothing after it.
    if (!match.hasMatch() || match.captured(3).startsWith(QStringLiteral("//")) || match.capturedEnd() == typed.size())
        return typed;
    return match.captured(1) + match.captured(2) + QStringLiteral("://") + typed.mid(match.capturedEnd());
}

// The typed address as a message quotes it: never with its password.
QString PublishAddress::shown(const QString& typed)
{
    return quoted(withoutCredentials(typed.trimmed()));
}

QString PublishAddress::portRefusal(const QString& typed)
{
    // Anything but a whole number from 1 to 65535 after trimming is refused: "", "0", "70000" and
    // "8o" all give the message, while "8080" gives "".
    bool number = false;
    const int port = typed.trimmed().toInt(&number);
    if (number && port > 0 && port < 65536)
        return QString();
    return quoted(typed.trimmed()) + QStringLiteral(" is no port: type a number from 1 to 65535, or choose the default port.");
}

PublishAddress PublishAddress::fromWebDAV(const QString& text)
{
    PublishAddress address;
    QString typed = asMeant(text.trimmed());
    if (typed.isEmpty()) {
        address._error = QStringLiteral("No WebDAV address is set: type the address of the server, such as ") + WebDAVExample + QLatin1Char('.');
        return address;
    }
    // FTP and SFTP schemes are refused with a message that names the setting to choose instead of
    // a bare scheme error.
    const QString scheme = schemeOf(typed);
    if (scheme == QStringLiteral("ftp") || scheme == QStringLiteral("ftps")) {
        address._error = shown(typed) + QStringLiteral(" is the address of an FTP server, which WebDAV cannot reach. "
                                                         "Choose \"FTP\" as the server type to publish over FTP.");
        return address;
    }
    if (scheme == QStringLiteral("sftp")) {
        address._error = shown(typed) + QStringLiteral(" is the address of an SFTP server, which WebDAV cannot reach. "
                                                         "Choose \"FTP\" as the server type and \"SFTP\" as its type.");
        return address;
    }
    if (holdsControlCharacter(typed)) {
        address._error = QStringLiteral("The WebDAV address holds a line break or another control character.");
        return address;
    }
    if (scheme.isEmpty())
        typed.prepend(QStringLiteral("http://"));
    else if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
        address._error = shown(text) + QStringLiteral(" is no WebDAV address: a WebDAV address begins with http:// or https://.");
        return address;
    }
    QUrl url(typed, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) {
        address._error = shown(text) + QStringLiteral(" names no server. Type an address such as ") + WebDAVExample + QLatin1Char('.');
        return address;
    }
    // QUrl would split at '?' or '#', so a folder name holding them must be typed escaped.
    if (url.hasQuery() || url.hasFragment()) {
        address._error = shown(text)
            + QStringLiteral(" holds \"?\" or \"#\", which end a WebDAV folder's address. Type them in a folder's name as %3F and %23.");
        return address;
    }
    // port(-1) is -1 when no port is typed; only an explicit 0 is refused here.
    if (url.port(-1) == 0) {
        address._error = shown(text) + QStringLiteral(" names port 0, which no server listens on.");
        return address;
    }
    if (!url.userInfo().isEmpty() || typed.section(QLatin1Char('/'), 2, 2).contains(QLatin1Char('@'))) {
        address._hasCredentials = true;
        address._user = url.userName(QUrl::FullyDecoded);
        address._password = url.password(QUrl::FullyDecoded);
    }
    // The user info is cleared so that the WebDAV address built below never holds the user or
    // password.
    url.setUserInfo(QString());
    address._host = bracketed(url.host());
    address._port = url.port(-1);
    address._folder = withoutOuterSlashes(url.path(QUrl::FullyDecoded));
    QString whole = url.toString(QUrl::FullyEncoded);
    // The requests add their own "/" and names.
    while (whole.endsWith(QLatin1Char('/')) && whole.count(QLatin1Char('/')) > 2)
        whole.chop(1);
    address._webDAV = whole;
    return address;
}

PublishAddress PublishAddress::fromFtpHost(const QString& text)
{
    PublishAddress address;
    const QString typed = asMeant(text.trimmed());
    if (typed.isEmpty()) {
        address._error = QStringLiteral("No FTP server is set: type its name, such as ftp.example.com.");
        return address;
    }
    if (holdsControlCharacter(typed)) {
        address._error = QStringLiteral("The FTP server's name holds a line break or another control character.");
        return address;
    }
    const QString scheme = schemeOf(typed);
    // http and https are accepted too, so a web address typed as the FTP server still gives its
    // host.
    const QStringList known = {QStringLiteral("ftp"), QStringLiteral("ftps"), QStringLiteral("sftp"), QStringLiteral("http"), QStringLiteral("https")};
    if (!scheme.isEmpty() && !known.contains(scheme)) {
        address._error = shown(typed) + QStringLiteral(" is no FTP server: type its name, such as ftp.example.com.");
        return address;
    }
    QUrl url(scheme.isEmpty() ? QStringLiteral("ftp://") + typed : typed, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
        address._error = shown(typed) + QStringLiteral(" names no FTP server: type its name, such as ftp.example.com, and its port in the Port field.");
        return address;
    }
    if (url.port(-1) == 0) {
        address._error = shown(typed) + QStringLiteral(" names port 0, which no server listens on.");
        return address;
    }
    // With no scheme, the '@' is looked for before the first '/', since that text is the
    // authority; with a scheme, in the third section.
    if (!url.userInfo().isEmpty() || typed.section(QLatin1Char('/'), 0, scheme.isEmpty() ? 0 : 2).contains(QLatin1Char('@'))) {
        address._hasCredentials = true;
        address._user = url.userName(QUrl::FullyDecoded);
        address._password = url.password(QUrl::FullyDecoded);
    }
    address._host = bracketed(url.host());
    address._port = url.port(-1);
    address._folder = withoutOuterSlashes(url.path(QUrl::FullyDecoded));
    return address;
}

QString PublishAddress::webDAVOfFtp(const QString& ftpHost, const QString& folder)
{
    const PublishAddress server = fromFtpHost(ftpHost);
    if (!server.isValid())
        return QString();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // setHost wants an IPv6 address bare, so the brackets added by fromFtpHost come off. A folder
    // given here wins over one typed after the host, and no port is set, so http's default
    // applies.
    url.setHost(server._host.startsWith(QLatin1Char('[')) ? server._host.mid(1, server._host.size() - 2) : server._host);
    const QString below = withoutOuterSlashes(folder.trimmed());
    url.setPath(QLatin1Char('/') + (below.isEmpty() ? server._folder : below));
    return url.toString();
}

QString PublishAddress::withoutCredentials(const QString& typed)
{
    const QString address = asMeant(typed);
    const qsizetype start = address.indexOf(QStringLiteral("://"));
    const qsizetype server = start < 0 ? 0 : start + 3;
    qsizetype end = address.indexOf(QLatin1Char('/'), server);
    if (end < 0)
        end = address.size();
    if (end == server)
        return address;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < server)
        return address;
    return address.left(server) + address.mid(at + 1);
}

QString PublishAddress::webDAVAddressOf(const QString& typed)
{
    return fromWebDAV(typed).webDAVAddress();
}

QString PublishAddress::folderExportDestination(const QString& exportFolder)
{
    // Stored folders are paths below home that begin with '/': with home "/home/a", "/Sites" gives
    // "/home/a/Sites".
    const QString home = QDir::homePath();
    // An export folder that is already a full path below the home folder stays as it is.
    if (exportFolder.startsWith(home + QLatin1Char('/')) || exportFolder == home)
        return exportFolder;
    return home + exportFolder;
}

bool PublishAddress::isFileAddress(const QString& storedFolder)
{
    return storedFolder.startsWith(QStringLiteral("file:"));
}

QString PublishAddress::relativeExportFolder(const QString& stored)
{
    // This is the reverse of folderExportDestination: "/home/a/Sites" gives "/Sites", home itself
    // gives "/", and "Sites" gives "/Sites".
    const QString home = QDir::homePath();
    QString relative = stored;
    if (relative == home)
        relative.clear();
    else if (relative.startsWith(home + QLatin1Char('/')))
        relative = relative.mid(home.size());
    if (!relative.startsWith(QLatin1Char('/')))
        relative.prepend(QLatin1Char('/'));
    return relative;
}

QString PublishAddress::webDAVPlace(const QString& typed, const QString& user)
{
    const PublishAddress address = fromWebDAV(typed);
    // An address fromWebDAV refuses is named by its trimmed text, with the user in front when
    // there is one.
    if (!address.isValid())
        return placeUser(user) + typed.trimmed();
    const QUrl url(address.webDAVAddress(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    const int port = url.port(-1);
    const bool defaultPort = (scheme == QStringLiteral("http") && port == 80) || (scheme == QStringLiteral("https") && port == 443);
    const QStringList names = placeNames(url.path(QUrl::FullyEncoded).split(QLatin1Char('/')));
    // A user typed into the address is the account's, as taking the address makes it.
    const QString account = address.hasCredentials() ? address.user() : user;
    return scheme + QStringLiteral("://") + placeUser(account) + placeHost(address.host())
        + (port < 0 || defaultPort ? QString() : QLatin1Char(':') + QString::number(port)) + QLatin1Char('/') + names.join(QLatin1Char('/'));
}

QString PublishAddress::ftpPlace(bool sftp, const QString& user, const QString& hostAndPort, const QString& folder)
{
    // A host fromFtpHost refuses is kept as typed in lower case. The port is always written, 21 or
    // 22 when none is given, so "h" and "h:21" give one place.
    const PublishAddress server = fromFtpHost(hostAndPort);
    const QString host = server.isValid() ? placeHost(server.host()) : hostAndPort.trimmed().toLower();
    const int port = server.isValid() && server.port() > 0 ? server.port() : (sftp ? 22 : 21);
    QStringList escaped;
    for (const QString& name : folder.split(QLatin1Char('/')))
        escaped.append(QString::fromLatin1(QUrl::toPercentEncoding(name)));
    // "%2F" first: the folder is below the server's root, not the login's.
    const QString root = folder.startsWith(QLatin1Char('/')) ? QStringLiteral("%2F") : QString();
    const QString account = server.isValid() && server.hasCredentials() ? server.user() : user;
    return (sftp ? QStringLiteral("sftp://") : QStringLiteral("ftp://")) + placeUser(account) + host + QLatin1Char(':') + QString::number(port)
        + QLatin1Char('/') + root + placeNames(escaped).join(QLatin1Char('/'));
}

QString PublishAddress::folderPlace(const QString& storedFolder)
{
    // A "file:" folder is read as its local path, any other as a path below home; cleanPath drops
    // a trailing slash, so with home "/home/a", "/Sites/" gives "~/Sites".
    const QString path = QDir::cleanPath(isFileAddress(storedFolder) ? QUrl(storedFolder).toLocalFile() : folderExportDestination(storedFolder));
    const QString home = QDir::cleanPath(QDir::homePath());
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}
