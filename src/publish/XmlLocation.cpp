/*
 * Holds a publishing destination: its server type, the address, user, password and port fields,
 * and a kept account for each other kind of server ("Mac", "WebDAV", "FTP", "SFTP"), so that
 * switching type brings back what was typed for each. The live fields belong to the kind
 * accountKindInUse names, and the other kinds' accounts sit in _kept. chooseServerType moves
 * accounts between the two and must be used for a change of type, since addressFor and
 * accountKindInUse read the current types. When written, a user and password typed into an address
 * move into the account fields. Kept accounts are written as attributes named field plus kind,
 * such as "usernameFTP", and setKeptAttribute splits them back.
 */
#include "publish/XmlLocation.h"

#include "application/MyApplication.h"
#include "platform/Escaping.h"
#include "platform/ExceptionFrame.h"
#include "publish/PublishAddress.h"
#include "publish/ServerKind.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Text that is no whole number ("", "12x", or out of int range) reads as 0; blanks around it are
// ignored, so " 3 " gives 3.
int integerOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Writes ` key="value"` with the value escaped; the key goes in as it is.
void appendText(QString& xml, const char* key, const QString& value)
{
    xml += QLatin1Char(' ') + QLatin1String(key) + QStringLiteral("=\"") + lq::escape(value) + QLatin1Char('"');
}

void appendNumber(QString& xml, const char* key, int value)
{
    xml += QLatin1Char(' ') + QLatin1String(key) + QStringLiteral("=\"") + QString::number(value) + QLatin1Char('"');
}

// The fields of a kept account, as the beginnings of their attributes' names.
const QString KeptLocation = QStringLiteral("location");
const QString KeptUser = QStringLiteral("username");
const QString KeptPassword = QStringLiteral("password");
const QString KeptPort = QStringLiteral("port");

// Only FTP and SFTP accounts carry a port field and keep their address as a host; WebDAV and Mac
// ones do not.
bool hasPort(const QString& kind)
{
    return kind == QStringLiteral("FTP") || kind == QStringLiteral("SFTP");
}

// The port a kind of server listens on unless told otherwise.
QString defaultPortOf(const QString& kind)
{
    // Every kind other than SFTP, FTP included, gives "21".
    return kind == QStringLiteral("SFTP") ? QStringLiteral("22") : QStringLiteral("21");
}

// What was typed for FTP taken for SFTP, or the other way: the same
// fields, the port following the type only where it was the other's
// default (typed in the port field or after the server's name).
XmlLocation::Account followingTheType(XmlLocation::Account typed, const QString& from, const QString& to)
{
    // FTP to SFTP gives was "21" and now "22": a port field of " 21 " becomes "22", while "2121"
    // stays.
    const QString was = defaultPortOf(from);
    const QString now = defaultPortOf(to);
    if (typed.port.trimmed() == was)
        typed.port = now;
    // The location is rewritten only when it parses as a server with no credentials, its port is
    // the old default, and the text itself ends in ":21". So "host:21" becomes "host:22", while
    // "host" stays as it is.
    if (const PublishAddress server = PublishAddress::fromFtpHost(typed.location);
        server.isValid() && !server.hasCredentials() && server.port() == was.toInt() && typed.location.trimmed().endsWith(QLatin1Char(':') + was))
        typed.location = typed.location.trimmed().chopped(was.size()) + now;
    return typed;
}

} // namespace

XmlLocation::XmlLocation(Key key)
    : XmlBase(key)
{
}

std::shared_ptr<XmlLocation> XmlLocation::create()
{
    return make<XmlLocation>();
}

// A new site publishes to a local folder beside its file, stored as a file URL.
std::shared_ptr<XmlLocation> XmlLocation::forNewSite(const QString& siteFolder)
{
    auto where = create();
    where->setServerType(LocalFolder);
    where->setExportFolder(QUrl::fromLocalFile(newSiteExportFolder(siteFolder)).toString());
    return where;
}

QString XmlLocation::newSiteExportFolder(const QString& siteFolder)
{
    const QFileInfo site(QDir::cleanPath(siteFolder));
    // For "/a/My Site.qz" this is "/a/My Site"; completeBaseName drops only the last suffix.
    const QString named = site.absolutePath() + QLatin1Char('/') + site.completeBaseName();
    // If that is taken, "/a/My Site 2" is tried, then "/a/My Site 3", and so on. The link test
    // also catches a dangling link, which exists() does not see.
    QString folder = named;
    // Never into something that is there already: it is not this site's.
    for (int counter = 2; QFileInfo::exists(folder) || QFileInfo(folder).isSymLink(); ++counter)
        folder = named + QLatin1Char(' ') + QString::number(counter);
    return folder;
}

QString XmlLocation::elementName() const
{
    return QStringLiteral("QZlocation");
}

// A location holds only attributes; it accepts no child element.
bool XmlLocation::canYouBeMyParent(XmlBase* child)
{
    return false;
}

void XmlLocation::setAttributeTo(const QString& key, const QString& value)
{
    // Damaged numbers read as 0 rather than failing the read. An unknown key is tried as a kept
    // account's attribute before the base class gets it.
    lq::modelFrame(this, "setAttribute:to:", [&] {
        if (key == QStringLiteral("serverType"))
            setServerType(integerOf(value));
        else if (key == QStringLiteral("exportType"))
            setExportType(integerOf(value));
        else if (key == QStringLiteral("location"))
            setLocation(value);
        else if (key == QStringLiteral("username"))
            setEncodedUsername(value);
        else if (key == QStringLiteral("password"))
            setEncodedPassword(value);
        else if (key == QStringLiteral("exportFolder"))
            setExportFolder(value);
        else if (key == QStringLiteral("digest"))
            setDigest(integerOf(value));
        else if (key == QStringLiteral("ftpApp"))
            setFtpApp(integerOf(value));
        else if (key == QStringLiteral("ftpType"))
            setFtpType(integerOf(value));
        else if (key == QStringLiteral("ftpPort"))
            setFtpPort(value);
        else if (key == QStringLiteral("ftpDefault"))
            setFtpDefault(integerOf(value));
        else if (key == QStringLiteral("ftpFolder"))
            setFtpFolder(value);
        else if (!setKeptAttribute(key, value))
            XmlBase::setAttributeTo(key, value);
    });
}

void XmlLocation::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        XmlBase::appendAttributes(xml);
        // A user and password typed into the address are stored as the account, never in it.
        Account inUse = fields();
        // Credentials in the address move into inUse only where its user and password are both
        // empty, so typed fields win. The location is written without them either way.
        const QString location = storedAddress(accountKindInUse(), _location, &inUse);
        appendText(xml, "location", location);
        // Encoded under the same keys that setEncodedUsername and setEncodedPassword decode with
        // when the attribute is read back.
        appendText(xml, "username", MyApplication::shared().encodeStringForKey(inUse.username, QStringLiteral("username")));
        appendText(xml, "password", MyApplication::shared().encodeStringForKey(inUse.password, QStringLiteral("password")));
        appendNumber(xml, "serverType", _serverType);
        appendNumber(xml, "exportType", _exportType);
        appendText(xml, "exportFolder", exportFolder());
        appendNumber(xml, "digest", _digest);
        appendNumber(xml, "ftpApp", _ftpApp);
        appendNumber(xml, "ftpType", _ftpType);
        // Escaped like every other text: a folder name may hold quotes and ampersands.
        appendText(xml, "ftpPort", _ftpPort);
        appendNumber(xml, "ftpDefault", _ftpDefault);
        appendText(xml, "ftpFolder", _ftpFolder);
        appendKeptAccounts(xml);
    });
}

void XmlLocation::appendKeptAccounts(QString& xml)
{
    const MyApplication& app = MyApplication::shared();
    for (const QString& kind : accountKinds()) {
        // For the kind in use, account() gives the live fields, so that account is written a
        // second time here, under its suffixed names.
        Account kept = account(kind);
        kept.location = storedAddress(kind, kept.location, &kept);
        // A kind with an empty account writes no attributes at all.
        if (kept.isEmpty())
            continue;
        xml += QLatin1Char(' ') + KeptLocation + kind + QStringLiteral("=\"") + lq::escape(kept.location) + QLatin1Char('"');
        xml += QLatin1Char(' ') + KeptUser + kind + QStringLiteral("=\"") + lq::escape(app.encodeStringForKey(kept.username, KeptUser))
            + QLatin1Char('"');
        xml += QLatin1Char(' ') + KeptPassword + kind + QStringLiteral("=\"")
            + lq::escape(app.encodeStringForKey(kept.password, KeptPassword)) + QLatin1Char('"');
        // Only FTP and SFTP get a port attribute.
        if (hasPort(kind))
            xml += QLatin1Char(' ') + KeptPort + kind + QStringLiteral("=\"") + lq::escape(kept.port) + QLatin1Char('"');
    }
}

// Splits a key into a field and a kind: "passwordSFTP" gives field "password" and kind "SFTP". The
// first prefix that matches decides. A suffix that names no kind returns false at once, so the
// caller hands the key to the base class; a bare prefix gives kind "" and is refused.
bool XmlLocation::setKeptAttribute(const QString& key, const QString& value)
{
    for (const QString& field : { KeptLocation, KeptUser, KeptPassword, KeptPort }) {
        if (!key.startsWith(field))
            continue;
        const QString kind = key.mid(field.size());
        if (!accountKinds().contains(kind))
            return false;
        // The entry is made by the first of its fields that is read.
        Account& kept = _kept[kind];
        if (field == KeptLocation)
            kept.location = value;
        else if (field == KeptUser)
            kept.username = MyApplication::shared().decodeStringForKey(value, KeptUser);
        else if (field == KeptPassword)
            kept.password = MyApplication::shared().decodeStringForKey(value, KeptPassword);
        else
            kept.port = value;
        return true;
    }
    return false;
}

// Only WebDAV, FTP and SFTP addresses are parsed; a Mac address, or one that holds no credentials,
// comes back unchanged. Credentials fill the account only where its user and password are both
// empty. The address is returned trimmed and without them.
QString XmlLocation::storedAddress(const QString& kind, const QString& address, Account* account)
{
    if (kind != QStringLiteral("WebDAV") && !hasPort(kind))
        return address;
    const PublishAddress typed = kind == QStringLiteral("WebDAV") ? PublishAddress::fromWebDAV(address) : PublishAddress::fromFtpHost(address);
    if (!typed.isValid() || !typed.hasCredentials())
        return address;
    if (account->username.isEmpty() && account->password.isEmpty()) {
        account->username = typed.user();
        account->password = typed.password();
    }
    return PublishAddress::withoutCredentials(address.trimmed());
}

// --- The account of each kind of server -------------------------------------------

const QStringList& XmlLocation::accountKinds()
{
    // The order in which kept accounts are written.
    static const QStringList kinds { QStringLiteral("Mac"), QStringLiteral("WebDAV"), QStringLiteral("FTP"), QStringLiteral("SFTP") };
    return kinds;
}

QString XmlLocation::accountKind(int serverType, int ftpType)
{
    switch (serverType) {
    case MacAccount: return QStringLiteral("Mac");
    case WebDAV: return QStringLiteral("WebDAV");
    // An ftpType of 0 is FTP, and any other value is SFTP.
    case FTPServer: return ftpType == 0 ? QStringLiteral("FTP") : QStringLiteral("SFTP");
    // Server types with no account, such as a local folder, give "".
    default: return QString();
    }
}

QString XmlLocation::accountKindInUse() const
{
    // Once chooseServerType has run, _fieldsKind names whose account the live fields hold.
    if (_fieldsKind)
        return *_fieldsKind;
    const QString chosen = accountKind(_serverType, _ftpType);
    const Account typed = fields();
    // With no account kind and something in the fields (a folder destination read from a file),
    // the kind is worked out. A kept account equal to the fields names it first; failing that,
    // "://" in the location means WebDAV, and otherwise _ftpType picks FTP or SFTP.
    if (!chosen.isEmpty() || typed.isEmpty())
        return chosen;
    // A folder destination as read from a file: the fields are those of the
    // server whose kept account they are, or whose address they hold.
    for (auto kept = _kept.begin(); kept != _kept.end(); ++kept) {
        if (kept.value() == typed)
            return kept.key();
    }
    return _location.contains(QStringLiteral("://")) ? QStringLiteral("WebDAV") : accountKind(FTPServer, _ftpType);
}

XmlLocation::Account XmlLocation::account(const QString& kind) const
{
    if (kind.isEmpty())
        return {};
    // Any kind other than the one in use reads its kept copy, which is empty when none is kept.
    return kind == accountKindInUse() ? fields() : _kept.value(kind);
}

void XmlLocation::keepAccount(const QString& kind, const Account& account)
{
    if (kind.isEmpty())
        return;
    // The kind in use goes to the live fields, since account() reads those for it and never looks
    // in _kept.
    if (kind == accountKindInUse())
        setFields(account);
    else
        _kept.insert(kind, account);
}

// The FTP folder belongs to no account and stays as it is.
void XmlLocation::setFields(const Account& account)
{
    _location = account.location;
    _username = account.username;
    _password = account.password;
    _ftpPort = account.port;
}

// The address a switch to the kind should start from. For the kind in use, or for "", it is the
// live location. Otherwise it is the kind's kept location when one was typed, else one derived
// from the current address. The FTP folder goes along in every case.
XmlLocation::Address XmlLocation::addressFor(const QString& kind) const
{
    const QString inUse = accountKindInUse();
    const Address kept { _location, _ftpFolder };
    if (kind == inUse || kind.isEmpty())
        return kept;
    if (const Account own = _kept.value(kind); !own.location.isEmpty())
        return { own.location, _ftpFolder };
    const auto hostForm = [](const QString& kind) { return hasPort(kind); };
    Address made { QString(), _ftpFolder };
    if (inUse == QStringLiteral("WebDAV")) {
        PublishAddress typed = PublishAddress::fromWebDAV(_location);
        // A WebDAV location that does not parse as a URL is tried as a bare host; if neither
        // parses, the location stays empty.
        if (!typed.isValid())
            typed = PublishAddress::fromFtpHost(_location);
        if (!typed.isValid())
            return made;
        if (kind == QStringLiteral("Mac")) {
            made.location = typed.folder();
            return made;
        }
        // FTP and SFTP take the host, and the URL's folder only where no FTP folder is set.
        made.location = typed.host();
        if (made.ftpFolder.trimmed().isEmpty())
            made.ftpFolder = typed.folder();
        return made;
    }
    // From a host form, Mac takes the server folder, WebDAV a URL built from host and folder, and
    // the other host form the host without its port.
    if (hostForm(inUse)) {
        if (kind == QStringLiteral("Mac"))
            made.location = _ftpFolder;
        else if (kind == QStringLiteral("WebDAV"))
            made.location = PublishAddress::webDAVOfFtp(_location, _ftpFolder);
        else if (const PublishAddress server = PublishAddress::fromFtpHost(_location); server.isValid())
            made.location = server.host();   // the other protocol has a port of its own
        return made;
    }
    // From a .Mac folder, which names no server.
    if (inUse == QStringLiteral("Mac") && hostForm(kind) && made.ftpFolder.trimmed().isEmpty())
        made.ftpFolder = _location;
    return made;
}

void XmlLocation::chooseServerType(int serverType, int ftpType)
{
    const QString from = accountKindInUse();
    const QString to = accountKind(serverType, ftpType);
    // Taken before the types change, because addressFor works out the kind in use from _serverType
    // and _ftpType.
    const Address carried = addressFor(to);
    _serverType = serverType;
    _ftpType = ftpType;
    // A folder has no account: the fields stay those of their server.
    if (to.isEmpty() || to == from) {
        _fieldsKind = from;
        return;
    }
    // The outgoing fields are kept under their kind. The chosen kind's account is then taken out,
    // so _kept never holds the kind in use.
    if (!from.isEmpty())
        _kept.insert(from, fields());
    _fieldsKind = to;
    Account back = _kept.take(to);
    // FTP and SFTP share the FTP tab's fields: the one chosen there for the
    // first time keeps what the user typed for the other (a server often
    // takes the same account both ways), with the port following the type
    // where it was the other's default, and the folder on the server.
    if (back.isEmpty() && hasPort(from) && hasPort(to)) {
        setFields(followingTheType(_kept.value(from), from, to));
        return;
    }
    // A kept account with no location takes the carried one, and the carried FTP folder replaces
    // the current one.
    if (back.location.isEmpty())
        back.location = carried.location;
    setFields(back);
    _ftpFolder = carried.ftpFolder;
}

QString XmlLocation::exportFolder() const
{
    // An unset folder reads as the home folder, and appendAttributes writes that value.
    return _exportFolder.isEmpty() ? QDir::homePath() : _exportFolder;
}

QString XmlLocation::effectiveFtpPort() const
{
    // The port field counts only when ftpDefault is 0 and the field is not empty; otherwise the
    // answer is "21", whatever the server type.
    return (_ftpDefault != 0 || _ftpPort.isEmpty()) ? QStringLiteral("21") : _ftpPort;
}

QString XmlLocation::encodedUsername() const
{
    return MyApplication::shared().encodeStringForKey(_username, QStringLiteral("username"));
}

QString XmlLocation::encodedPassword() const
{
    return MyApplication::shared().encodeStringForKey(_password, QStringLiteral("password"));
}

void XmlLocation::setEncodedUsername(const QString& stored)
{
    setUsername(MyApplication::shared().decodeStringForKey(stored, QStringLiteral("username")));
}

void XmlLocation::setEncodedPassword(const QString& stored)
{
    setPassword(MyApplication::shared().decodeStringForKey(stored, QStringLiteral("password")));
}

QString XmlLocation::macHomePageHost()
{
    const QString host = MyApplication::shared().macHomePageHost();
    return host.isEmpty() ? QString() : QStringLiteral("http://") + host;
}

QString XmlLocation::transferHost() const
{
    const QString host = _location.trimmed();
    const QString port = _ftpPort.trimmed();
    // Location "host", port "2121" and ftpDefault 0 give "host:2121". A location already holding
    // any colon is returned as it is.
    if (_ftpDefault != 0 || port.isEmpty() || host.contains(QLatin1Char(':')))
        return host;
    return host + QLatin1Char(':') + port;
}

QString XmlLocation::baseURL() const
{
    // How the site's address is made depends on the server type, through ServerKind.
    return lq::modelFrame(this, "baseURL", [&] { return ServerKind::of(_serverType).siteAddress(*this); });
}

bool XmlLocation::takeAddress(const QString& typed, bool webDAV, bool* changed, QString* error)
{
    *changed = false;
    // Text that does not parse returns false with the parser's error, and nothing changes.
    const PublishAddress address = webDAV ? PublishAddress::fromWebDAV(typed) : PublishAddress::fromFtpHost(typed);
    if (!address.isValid()) {
        *error = address.error();
        return false;
    }
    QString kept = typed.trimmed();
    // Unlike storedAddress, credentials in the address replace the user and password even when
    // some are already typed.
    if (address.hasCredentials()) {
        // The account goes where accounts are kept, never into the address.
        setUsername(address.user());
        setPassword(address.password());
        kept = PublishAddress::withoutCredentials(kept);
    }
    // In the FTP form, a whole address is split: the location keeps only the host, a port in it
    // goes to the port field with the default turned off, and its folder part to the FTP folder.
    if (!webDAV && (kept.contains(QStringLiteral("://")) || kept.contains(QLatin1Char('/')))) {
        // The FTP form holds a server: the rest of a whole address goes to its fields.
        kept = address.host();
        if (address.port() > 0) {
            setFtpPort(QString::number(address.port()));
            setFtpDefault(0);
        }
        if (!address.folder().isEmpty())
            setFtpFolder(address.folder());
    }
    // Credentials alone count as a change even when the location text stays the same, because the
    // account changed.
    if (kept != _location || address.hasCredentials()) {
        setLocation(kept);
        *changed = true;
    }
    return true;
}
