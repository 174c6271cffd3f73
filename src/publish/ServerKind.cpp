/*
 * Keeps one table row for each server type the publish panel knows. Each row holds the type's tab
 * and title, its road and address form, a bit set of the fields it stores, and three functions. A
 * publication finds its row by type with of(), which returns a row that refuses to publish for any
 * type not in the table. The panel walks the rows with count() and at(), or finds one by its tab.
 * A row's fillRequest sets the request's addresses or its error, place gives the text that
 * identifies a destination, and siteAddress gives where the site is seen.
 */
#include "publish/ServerKind.h"

#include "application/MyApplication.h"
#include "model/core/XmlBase.h"
#include "platform/Escaping.h"
#include "platform/SupportPaths.h"
#include "publish/PublishAddress.h"
#include "publish/XmlLocation.h"

#include <QSettings>
#include <QUrl>

namespace {

using Road = PublishRequest::Road;
using Form = ServerKind::AddressForm;

// Joined as "user:password" for the request's pass phrase; an empty user and password give ":".
QString accountOf(const XmlLocation& where)
{
    return where.username() + QLatin1Char(':') + where.password();
}

// The .Mac service's WebDAV and home page addresses for the account and folder.
void macAddresses(XmlLocation& where, PublishRequest& request)
{
    const MyApplication& app = MyApplication::shared();
    // With no WebDAV host set, the request gets only a title and an error and no base URL, so it
    // carries the reason instead of an address.
    if (app.macWebDAVHost().isEmpty()) {
        request.errorTitle = QStringLiteral("The .Mac service is not set up");
        request.error = QStringLiteral("The .Mac service no longer exists. To publish to a server that works the same way, set its host names as "
                                       "\"MacWebDAVHost\" and \"MacHomePageHost\" in ")
            + lq::userDefaults()->fileName() + QStringLiteral("; otherwise choose WebDAV, Folder or FTP as the server type.");
        return;
    }
    const QString user = lq::urlEscape(where.username());
    const QString folder = lq::urlEscape(where.location());
    request.baseURL = QStringLiteral("http://") + app.macWebDAVHost() + QLatin1Char('/') + user + QStringLiteral("/Sites/") + folder;
    // The home page address stays empty when no home-page host is set; otherwise it is the
    // account's folder, ending in a slash.
    request.openURL = app.macHomePageHost().isEmpty()
        ? QString()
        : QStringLiteral("http://") + app.macHomePageHost() + QLatin1Char('/') + user + QLatin1Char('/') + folder + QLatin1Char('/');
    request.passPhrase = accountOf(where);
}

void webDAVAddresses(XmlLocation& where, PublishRequest& request)
{
    // On refusal, takeAddress has already written its reason into request.error (and may have set
    // destinationChanged); only the title is added here, and baseURL stays empty.
    if (!where.takeAddress(where.location(), true, &request.destinationChanged, &request.error)) {
        request.errorTitle = QStringLiteral("The WebDAV address cannot be used");
        return;
    }
    request.baseURL = PublishAddress::webDAVAddressOf(where.location());
    request.passPhrase = accountOf(where);
    request.digest = where.digest();
}

void ftpSettings(XmlLocation& where, PublishRequest& request)
{
    if (!where.takeAddress(where.location(), false, &request.destinationChanged, &request.error)) {
        request.errorTitle = QStringLiteral("The FTP server cannot be used");
        return;
    }
    // The Port field is checked only when the default port is off (ftpDefault() is 0) and the
    // field holds more than blanks; portRefusal's text then follows "The Port field holds ".
    if (where.ftpDefault() == 0 && !where.ftpPort().trimmed().isEmpty()) {
        if (const QString refusal = PublishAddress::portRefusal(where.ftpPort()); !refusal.isEmpty()) {
            request.errorTitle = QStringLiteral("The FTP server cannot be used");
            request.error = QStringLiteral("The Port field holds ") + refusal;
            return;
        }
    }
    // FTP gets no URL: the request keeps a pointer to the location itself, so the location has to
    // live as long as the request uses it.
    request.location = &where;
}

void exportFolder(XmlLocation& where, PublishRequest& request)
{
    // A folder chosen outside the home folder is stored as a file address.
    const QString stored = where.exportFolder();
    // A stored file address becomes a local path; any other stored text goes through
    // folderExportDestination.
    request.folder = PublishAddress::isFileAddress(stored) ? QUrl(stored).toLocalFile() : PublishAddress::folderExportDestination(stored);
}

// Leaves every address empty, so a request for an unknown type carries only the reason.
void unknownType(XmlLocation&, PublishRequest& request)
{
    request.errorTitle = QStringLiteral("The destination cannot be used");
    request.error = QStringLiteral("The site's server type is not one this version knows; choose WebDAV, Folder or FTP.");
}

QString addressTyped(const XmlLocation& where)
{
    return where.location();
}

// The .Mac folder of the account, as the WebDAV address it is published to.
QString macPlace(const XmlLocation& where)
{
    // With no host set, the place is still built from the escaped user and folder, so different
    // accounts and folders still give different texts.
    const QString host = MyApplication::shared().macWebDAVHost();
    const QString folder = QStringLiteral("/") + lq::urlEscape(where.username()) + QStringLiteral("/Sites/") + lq::urlEscape(where.location());
    return PublishAddress::webDAVPlace((host.isEmpty() ? QStringLiteral("http://mac.invalid") : QStringLiteral("http://") + host) + folder,
        where.username());
}

// The account is part of the place: many services give each account its
// own folder under one address.
QString webDAVPlace(const XmlLocation& where)
{
    return PublishAddress::webDAVPlace(where.location(), where.username());
}

// The user is part of the place: a folder below another login's home is another folder.
QString ftpPlace(const XmlLocation& where)
{
    return PublishAddress::ftpPlace(where.ftpType() != 0, where.username(), where.transferHost(), where.ftpFolder());
}

QString folderPlace(const XmlLocation& where)
{
    return PublishAddress::folderPlace(where.exportFolder());
}

QString unknownPlace(const XmlLocation& where)
{
    return where.location();
}

// The account's home page, with the location as a folder.
QString macHomePage(const XmlLocation& where)
{
    // Empty when the user or the home-page host is missing. Host "h", user "ann" and location
    // "site" give "h/ann/site/"; an empty location gives "h/ann/".
    if (where.username().isEmpty() || XmlLocation::macHomePageHost().isEmpty())
        return QStringLiteral("");
    QString url = XmlLocation::macHomePageHost() + QLatin1Char('/') + where.username() + QLatin1Char('/');
    if (!where.location().isEmpty())
        url += where.location() + QLatin1Char('/');
    return url;
}

QString unknownAddress(const XmlLocation&)
{
    return QStringLiteral("");
}

// Bits 1 and 2 together (3): the kinds whose tab keeps a user, a password and an address field.
constexpr int AccountAndAddress = ServerKind::Account | ServerKind::Address;

// In the order of XmlLocation::ServerType.
const ServerKind Kinds[] = {
    { XmlLocation::MacAccount, "mac", ".Mac", Road::WebDAV, Form::MacFolder, AccountAndAddress | ServerKind::UserWithoutDomain, true,
        macAddresses, macPlace, macHomePage },
    { XmlLocation::WebDAV, "webdav", "WebDAV", Road::WebDAV, Form::WebDAV, AccountAndAddress | ServerKind::Digest, false, webDAVAddresses,
        webDAVPlace, addressTyped },
    { XmlLocation::LocalFolder, "folder", "Folder", Road::Folder, Form::None, ServerKind::ExportFolder, false, exportFolder, folderPlace,
        unknownAddress },
    { XmlLocation::FTPServer, "ftp", "FTP", Road::FTP, Form::FtpHost, AccountAndAddress | ServerKind::FtpSettings, false, ftpSettings,
        ftpPlace, unknownAddress },
};

// Returned by of() for any type not in Kinds; its fillRequest only sets an error, and road None
// makes testable() false.
const ServerKind Unknown = { -1, "", "", Road::None, Form::None, 0, false, unknownType, unknownPlace, unknownAddress };

} // namespace

// Scans by type value, not by position, so the table's order matters only to count() and at().
const ServerKind& ServerKind::of(int type)
{
    for (const ServerKind& kind : Kinds) {
        if (kind.type == type)
            return kind;
    }
    return Unknown;
}

// No row in Kinds has an empty tab, so "" or any other unknown tab gives nullptr.
const ServerKind* ServerKind::withTab(const QString& tab)
{
    for (const ServerKind& kind : Kinds) {
        if (tab == QLatin1String(kind.tab))
            return &kind;
    }
    return nullptr;
}

int ServerKind::count()
{
    return int(std::size(Kinds));
}

// There is no bounds check, so index must be 0 to count() - 1, that is 0 to 3.
const ServerKind& ServerKind::at(int index)
{
    return Kinds[index];
}
