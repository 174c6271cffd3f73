#pragma once

#include <QString>

class XmlLocation;

// Which destination a site publishes to, told by one text: the server type
// and the place its kind names (the account's user, the server and its
// port, the folder; never the password), the same text for every spelling
// of one place (PublishAddress). Every record of what the program left at
// a destination is found by this text and states it inside, so a record is
// never taken for another destination's.
class PublishDestination {
public:
    PublishDestination() = default;
    // The destination the location names now.
    static PublishDestination of(const XmlLocation& where);
    // A destination told by its text as records and tests store it.
    static PublishDestination named(const QString& identity);

    const QString& identity() const { return _identity; }
    // The destination for a line the user reads: the place without the
    // server type's number and without the account's user.
    QString shown() const;
    bool isEmpty() const { return _identity.isEmpty(); }
    // An FTP or SFTP destination's text with its server's address (host
    // and port) taken out: the kind of server, the account and the folder,
    // the same for the folder reached through any address, which may be
    // this server reached another way or another server. "" for a
    // destination of another kind.
    QString withoutServer() const;
    friend bool operator==(const PublishDestination&, const PublishDestination&) = default;

private:
    QString _identity;
};
