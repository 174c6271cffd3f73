/*
 * Keeps the site folder's sealed records of destinations: each record is sealed under a kind
 * string and a destination text, and is opened again under the same pair through readSealed and
 * written through writeSealed. lastPublished first decides whether a destination's record was
 * adopted from an earlier release, since that decides the kind to open it under and whether a
 * leading mark line is looked for. It then parses the digest tree and refuses it on any failure,
 * with a user-facing reason. adoptEarlierRecord turns the unsealed earlier file into such a record
 * once and removes that file, while the records of temporary names reuse the same sealed reading
 * and writing. Every method does nothing, or answers nothing, when there is no site folder.
 */
#include "publish/DestinationRecords.h"

#include "platform/ConfinedFolder.h"
#include "platform/Log.h"
#include "publish/PublicationMark.h"
#include "publish/RecordSeal.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include <QCryptographicHash>

namespace {

// A record longer than this is no record of ours.
constexpr qint64 LongestRecord = 64 * 1024 * 1024;

// The two kinds a publication record is sealed under: a record sealed as one is opened here only
// under that one, so lastPublished has to find out which kind to ask for before reading.
const QString Publication = QStringLiteral("publication");
const QString EarlierPublication = QStringLiteral("publication of an earlier release");
// The first line of a record that holds the id of its publication's mark.
const QByteArray MarkLine = QByteArrayLiteral("mark ");

// Export and server records are sealed under different kinds, so one cannot be opened as the
// other.
QString kindOf(DestinationRecords::Temporaries which)
{
    return which == DestinationRecords::Temporaries::Export ? QStringLiteral("export temporaries") : QStringLiteral("server temporaries");
}

// Builds a refusal such as "The record of the last publication to X cannot be read (reason) and is
// not used: every file is sent and none is removed."
QString noRecord(const QString& shown, const QString& what)
{
    return QStringLiteral("The record of the last publication to ") + shown + QLatin1Char(' ') + what
        + QStringLiteral(" and is not used: every file is sent and none is removed.");
}

// Null unless the text parses and its root is a folder node, so a record whose root is a file
// counts as unreadable.
std::shared_ptr<XmlD> treeOf(const QByteArray& text)
{
    std::shared_ptr<XmlD> tree = std::dynamic_pointer_cast<XmlD>(XmlBase::createWithXmlRootDir(QString::fromUtf8(text), QString()));
    return tree && XmlD::isFolderNode(tree.get()) ? tree : nullptr;
}

} // namespace

DestinationRecords::DestinationRecords(std::shared_ptr<lq::ConfinedFolder> site)
    : _site(std::move(site))
{
}

QString DestinationRecords::recordsFolder()
{
    return QStringLiteral("lastboms");
}

QString DestinationRecords::recordName(const PublishDestination& destination)
{
    const QByteArray digest = QCryptographicHash::hash(destination.identity().toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return recordsFolder() + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".xmlbase");
}

QString DestinationRecords::earlierRecordName()
{
    return QStringLiteral("lastbom.xmlbase");
}

QString DestinationRecords::temporariesName(Temporaries which)
{
    return which == Temporaries::Export ? QStringLiteral("exporting.xmlbase") : QStringLiteral("leftovers.txt");
}

std::optional<QByteArray> DestinationRecords::readSealed(const QString& name, const QString& kind, const QString& destination,
    const QString& shown, QString* refusal) const
{
    // Each failure sets the refusal and answers nothing in one step.
    const auto refuse = [&](const QString& why) -> std::optional<QByteArray> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    // A missing file is no refusal: nothing is answered and the refusal stays untouched, which
    // callers tell apart by an empty reason.
    if (!_site || _site->status(name).kind == lq::ConfinedFolder::Kind::Missing)
        return std::nullopt;
    QString why;
    const std::optional<QByteArray> bytes = _site->readFile(name, LongestRecord, &why);
    if (!bytes)
        return refuse(noRecord(shown, QStringLiteral("cannot be read (") + why + QLatin1Char(')')));
    const std::optional<RecordSeal> seal = RecordSeal::ofUser(&why);
    if (!seal)
        return refuse(noRecord(shown, QStringLiteral("cannot be checked (") + why + QLatin1Char(')')));
    QByteArray text;
    // Only Sealed yields text; OtherSeal and Unsealed both fall through to the refusal below.
    switch (seal->open(kind, destination, *bytes, &text)) {
    case RecordSeal::Verdict::Sealed: return text;
    case RecordSeal::Verdict::OtherDestination: return refuse(noRecord(shown, QStringLiteral("names another destination")));
    case RecordSeal::Verdict::OtherSeal:
    case RecordSeal::Verdict::Unsealed: break;
    }
    return refuse(noRecord(shown, QStringLiteral("was not made by this user's copy of the program")));
}

bool DestinationRecords::writeSealed(const QString& name, const QString& kind, const QString& destination, const QByteArray& text,
    QString* why)
{
    if (!_site)
        return false;
    const std::optional<RecordSeal> seal = RecordSeal::ofUser(why);
    if (!seal)
        return false;
    // Written whole, for the owner alone, and flushed to disk.
    return _site->writeFileAtomically(name, seal->seal(kind, destination, text), why, { .ownerOnly = true, .durable = true });
}

DestinationRecords::LastPublication DestinationRecords::lastPublished(const PublishDestination& destination, QString* refusal) const
{
    if (!_site)
        return {};
    const QString name = recordName(destination);
    // A record of an earlier release, sealed when the site was first opened.
    QByteArray ignored;
    bool earlier = false;
    if (_site && _site->isFile(name)) {
        const std::optional<RecordSeal> seal = RecordSeal::ofUser();
        const std::optional<QByteArray> bytes = seal ? _site->readFile(name, LongestRecord) : std::nullopt;
        earlier = bytes && seal->open(EarlierPublication, destination.identity(), *bytes, &ignored) == RecordSeal::Verdict::Sealed;
    }
    QString why;
    std::optional<QByteArray> text
        = readSealed(name, earlier ? EarlierPublication : Publication, destination.identity(), destination.shown(), &why);
    if (!text) {
        if (!why.isEmpty()) {
            lq::log(why);
            if (refusal)
                *refusal = why;
        }
        return {};
    }
    // "mark <id>" first, then the tree.
    QString mark;
    // For "mark A B\n<xml>", end is 8, so mid(5, 3) gives "A B", and 9 bytes are removed before
    // parsing. An id that fails areRecordIds leaves the mark empty but is still stripped. With no
    // newline the whole text goes, and the empty tree is refused as unreadable.
    if (!earlier && text->startsWith(MarkLine)) {
        const qsizetype end = text->indexOf('\n');
        const QString id = QString::fromLatin1(text->mid(MarkLine.size(), end < 0 ? -1 : end - MarkLine.size()));
        mark = PublicationMark::areRecordIds(id) ? id : QString();
        text->remove(0, end < 0 ? text->size() : end + 1);
    }
    std::shared_ptr<XmlD> tree = treeOf(*text);
    if (!tree) {
        const QString why = noRecord(destination.shown(), QStringLiteral("cannot be read"));
        lq::log(why);
        if (refusal)
            *refusal = why;
        return {};
    }
    // A tree that names any path outside the site is refused whole, not pruned.
    if (const QString unsafe = tree->firstUnsafeName(); !unsafe.isEmpty()) {
        const QString why = QStringLiteral("The record of the last publication was set aside: it names ") + unsafe
            + QStringLiteral(", which is no file inside the site. Every file is sent and none is removed.");
        lq::log(why);
        if (refusal)
            *refusal = why;
        return {};
    }
    return { tree, mark };
}

QStringList DestinationRecords::heldMarks() const
{
    QStringList ids;
    const std::optional<RecordSeal> seal = _site ? RecordSeal::ofUser() : std::nullopt;
    if (!seal)
        return ids;
    // Each record is opened under the destination that its own bytes name, so every destination's
    // records count. Only Publication records carry a mark, so adopted earlier records add
    // nothing. A two-id line adds both ids.
    for (const QString& name : _site->names(recordsFolder())) {
        const QString path = recordsFolder() + QLatin1Char('/') + name;
        if (!name.endsWith(QStringLiteral(".xmlbase")) || !_site->isFile(path))
            continue;
        const std::optional<QByteArray> bytes = _site->readFile(path, LongestRecord);
        QByteArray text;
        if (!bytes || seal->open(Publication, RecordSeal::destinationOf(*bytes), *bytes, &text) != RecordSeal::Verdict::Sealed
            || !text.startsWith(MarkLine))
            continue;
        const qsizetype end = text.indexOf('\n');
        const QString held = QString::fromLatin1(text.mid(MarkLine.size(), end < 0 ? -1 : end - MarkLine.size()));
        if (PublicationMark::areRecordIds(held))
            ids += held.split(QLatin1Char(' '));
    }
    return ids;
}

bool DestinationRecords::wasPublished(const PublishDestination& destination) const
{
    // The earlier release's file counts even before adoptEarlierRecord has sealed it.
    return _site && (_site->isFile(recordName(destination)) || _site->isFile(earlierRecordName()));
}

bool DestinationRecords::storeLastPublished(const PublishDestination& destination, XmlD& tree, const QString& mark, QString* why)
{
    if (!_site || !_site->makeFolder(recordsFolder(), why, false, 0700))
        return false;
    // The mark line is written only for a valid id; otherwise the record is the XML alone and is
    // read back with an empty mark.
    const QByteArray text = (PublicationMark::areRecordIds(mark) ? MarkLine + mark.toLatin1() + '\n' : QByteArray()) + tree.createXml().toUtf8();
    return writeSealed(recordName(destination), Publication, destination.identity(), text, why);
}

QString DestinationRecords::adoptEarlierRecord(const PublishDestination& saved)
{
    const QString earlier = earlierRecordName();
    if (!_site || _site->status(earlier).kind == lq::ConfinedFolder::Kind::Missing)
        return QString();
    QString why;
    // A name that exists but is no file gives no bytes, hence no tree, and it is only removed.
    const std::optional<QByteArray> bytes = _site->isFile(earlier) ? _site->readFile(earlier, LongestRecord, &why) : std::nullopt;
    const std::shared_ptr<XmlD> tree = bytes ? treeOf(*bytes) : nullptr;
    QString line;
    // Sealed as the saved destination's only the first time this release
    // opens the site (it has no records of this release yet); holding no
    // mark, it never spares or removes a file (see LastPublication). One
    // found later is no record.
    if (tree && tree->firstUnsafeName().isEmpty() && !_site->exists(recordsFolder())) {
        // If the folder or the sealed record cannot be written, the earlier file is kept and the
        // reason is answered, so a later start can try again.
        if (_site->makeFolder(recordsFolder(), &why, false, 0700)
            && writeSealed(recordName(saved), EarlierPublication, saved.identity(), tree->createXml().toUtf8(), &why))
            line = QStringLiteral("The record of the last publication to ") + saved.shown()
                + QStringLiteral(" was kept by an earlier release, which left no mark there: the next publication sends every file "
                                 "once and removes nothing there.");
        else
            return QStringLiteral("The record of the last publication kept by an earlier release cannot be taken over: ") + why;
    }
    // Reached also when nothing was adopted (unreadable tree, unsafe name, or records folder
    // already present): the earlier file is removed either way, and then the folder is synced.
    if (!_site->remove(earlier, &why))
        return QStringLiteral("The record of the last publication kept by an earlier release cannot be removed: ") + why;
    _site->syncFolder();
    return line;
}

namespace {

// The same digest as the destination's record, with ".mark" in place of ".xmlbase", so each
// destination has one mark file beside its record.
QString markFileName(const PublishDestination& destination)
{
    QString name = DestinationRecords::recordName(destination);
    name.chop(QStringLiteral(".xmlbase").size());
    return name + QStringLiteral(".mark");
}

} // namespace

QString DestinationRecords::writeMarkFile(const PublishDestination& destination, const QString& id, QString* why)
{
    if (!_site) {
        if (why)
            *why = QStringLiteral("the site has no folder");
        return QString();
    }
    const QString name = markFileName(destination);
    // The records folder is made first because a first publication may not have created it yet;
    // unlike records, the mark is not written durably.
    if (!_site->makeFolder(recordsFolder(), why, false, 0700)
        || !_site->writeFileAtomically(name, PublicationMark::contents(id), why, { .ownerOnly = true }))
        return QString();
    return _site->pathOf(name);
}

void DestinationRecords::removeMarkFile(const PublishDestination& destination)
{
    QString ignored;
    if (_site)
        _site->remove(markFileName(destination), &ignored);
}

std::optional<QByteArray> DestinationRecords::temporaries(Temporaries which, const QString& destination, QString* refusal) const
{
    const QString name = temporariesName(which);
    QString why;
    // The destination text is also what the refusal shows; for the server record it is empty, as
    // that record holds every destination's lines.
    const std::optional<QByteArray> text = readSealed(name, kindOf(which), destination, destination, &why);
    // A missing record leaves the reason empty, so only a refused record is logged.
    if (!text && !why.isEmpty()) {
        const QString line = QStringLiteral("The record of temporary files \"") + name
            + QStringLiteral("\" was not made by this user's copy of the program for this destination and is not used: nothing is "
                             "removed for it.");
        lq::log(line);
        if (refusal)
            *refusal = line;
    }
    return text;
}

bool DestinationRecords::hasTemporaries(Temporaries which) const
{
    return _site && _site->status(temporariesName(which)).kind != lq::ConfinedFolder::Kind::Missing;
}

bool DestinationRecords::storeTemporaries(Temporaries which, const QString& destination, const QByteArray& text, QString* why)
{
    const QString name = temporariesName(which);
    // An empty text removes the record, and with no site folder there is nothing to remove, so it
    // counts as done.
    if (text.isEmpty())
        return !_site || _site->remove(name, why);
    return writeSealed(name, kindOf(which), destination, text, why);
}
