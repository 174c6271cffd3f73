/*
 * Keeps the built site's listing from one session to the next, tied to one build record. store
 * reads the record and hands it to sealedBeside, which writes the states as text naming the
 * record's SHA-256 hex digest and seals that text under the user's key; write then puts the sealed
 * bytes in place atomically. read runs the other way: it takes the digest of the record as it is
 * now, reads the sealed file within a size bound and opens it, and fromText refuses any text that
 * names another digest. The text is a heading, then "record", "listed" and "top" lines, then one
 * line per entry: seven numeric status fields and a percent-encoded name.
 */
#include "document/BuiltSiteStates.h"

#include "pipeline/BuildRecordSeal.h"
#include "pipeline/SiteBuildRecord.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

using Kind = lq::ConfinedFolder::Kind;

const QString sealKind = QStringLiteral("generated site states");
const QString sealName = QStringLiteral("homepage");
const QByteArray heading = QByteArrayLiteral("lumenquill generated site states 1\n");
// A site of a hundred thousand files keeps about ten megabytes.
constexpr qint64 statesBound = qint64(256) << 20;
// The build's record is a few lines.
constexpr qint64 recordBound = 4096;

// Seven space-separated decimal fields, in the order statusFrom reads them back; the kind is
// written as its enum number.
QByteArray statusText(const lq::ConfinedFolder::Status& status)
{
    return QByteArray::number(int(status.kind)) + ' ' + QByteArray::number(status.size) + ' ' + QByteArray::number(uint(status.mode))
        + ' ' + QByteArray::number(status.modifiedNanoseconds) + ' ' + QByteArray::number(status.changedNanoseconds) + ' '
        + QByteArray::number(quint64(status.device)) + ' ' + QByteArray::number(quint64(status.inode));
}

// The status of the seven fields from `first` on, or nothing when one is no number or no kind of entry.
std::optional<lq::ConfinedFolder::Status> statusFrom(const QList<QByteArray>& fields, qsizetype first)
{
    // Fields after the seventh are not looked at here; each caller checks its own count.
    if (fields.size() < first + 7)
        return std::nullopt;
    // Each parse reports on its own, so one bad field refuses the whole status.
    bool read[7] = {};
    const int kind = fields[first].toInt(&read[0]);
    lq::ConfinedFolder::Status status;
    status.size = fields[first + 1].toLongLong(&read[1]);
    status.mode = mode_t(fields[first + 2].toUInt(&read[2]));
    status.modifiedNanoseconds = fields[first + 3].toLongLong(&read[3]);
    status.changedNanoseconds = fields[first + 4].toLongLong(&read[4]);
    status.device = dev_t(fields[first + 5].toULongLong(&read[5]));
    status.inode = ino_t(fields[first + 6].toULongLong(&read[6]));
    for (const bool one : read)
        if (!one)
            return std::nullopt;
    // Kinds outside File..Other are refused, and so are modes beyond the permission bits 07777.
    if (kind < int(Kind::File) || kind > int(Kind::Other) || status.size < 0 || status.mode > 07777)
        return std::nullopt;
    status.kind = Kind(kind);
    // As a look on disk gives it: milliseconds, rounded down.
    const qint64 nanoseconds = status.modifiedNanoseconds;
    // Rounds toward minus infinity, so -1 ns gives -((1+999999)/1000000) = -1 ms and 1500000 ns
    // gives 1 ms.
    const qint64 milliseconds = nanoseconds >= 0 ? nanoseconds / 1000000 : -((-nanoseconds + 999999) / 1000000);
    status.modified = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    return status;
}

} // namespace

QString BuiltSiteStates::fileName()
{
    return QStringLiteral("homepage.states");
}

std::optional<QByteArray> BuiltSiteStates::recordDigest(const lq::ConfinedFolder& site)
{
    // A missing or empty record gives no digest, so no states can match it.
    const std::optional<QByteArray> record = site.readFile(SiteBuildRecord::fileName(), recordBound);
    if (!record || record->isEmpty())
        return std::nullopt;
    return digestOf(*record);
}

QByteArray BuiltSiteStates::digestOf(const QByteArray& record)
{
    // Hex, so the digest sits in a text line and compares byte for byte with the "record" line.
    return QCryptographicHash::hash(record, QCryptographicHash::Sha256).toHex();
}

QByteArray BuiltSiteStates::text(const QByteArray& record) const
{
    // `record` here is the digest that sealedBeside passes in, not the record's own bytes.
    QByteArray text = heading + "record " + record + "\nlisted " + QByteArray::number(listedAt) + "\ntop " + statusText(top) + '\n';
    text.reserve(text.size() + entries.size() * 96);
    for (const lq::ConfinedFolder::Entry& entry : entries)
        text += statusText(entry.status) + ' ' + entry.name.toUtf8().toPercentEncoding() + '\n';
    return text;
}

std::optional<BuiltSiteStates> BuiltSiteStates::fromText(const QByteArray& text, const QByteArray& record)
{
    if (!text.startsWith(heading) || !text.endsWith('\n'))
        return std::nullopt;
    // The heading and the final newline are cut first, so there is no empty last line: "record
    // d\nlisted 5\ntop …\n" gives exactly three lines.
    const QList<QByteArray> lines = text.sliced(heading.size(), text.size() - heading.size() - 1).split('\n');
    if (lines.size() < 3 || lines[0] != "record " + record || !lines[1].startsWith("listed ") || !lines[2].startsWith("top "))
        return std::nullopt;
    BuiltSiteStates states;
    bool read = false;
    // sliced(7) skips "listed ".
    states.listedAt = lines[1].sliced(7).toLongLong(&read);
    // Field 0 is the word "top"; the status starts at field 1 and must be a folder's.
    const std::optional<lq::ConfinedFolder::Status> top = statusFrom(lines[2].split(' '), 1);
    if (!read || !top || top->kind != Kind::Folder)
        return std::nullopt;
    states.top = *top;
    states.entries.reserve(lines.size() - 3);
    for (qsizetype i = 3; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        const std::optional<lq::ConfinedFolder::Status> status = statusFrom(fields, 0);
        // Exactly eight fields are allowed: the seven status fields and the name.
        if (!status || fields.size() != 8)
            return std::nullopt;
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[7]));
        // Names are relative paths; an empty name or one with a leading or trailing '/' refuses
        // the whole listing.
        if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('/')))
            return std::nullopt;
        states.entries.append({ name, status->kind, *status });
    }
    return states;
}

bool BuiltSiteStates::store(lq::ConfinedFolder& site, const BuildRecordSeal& seal, QString* error) const
{
    const std::optional<QByteArray> record = site.readFile(SiteBuildRecord::fileName(), recordBound);
    if (!record || record->isEmpty()) {
        if (error)
            *error = QStringLiteral("the build was not recorded");
        return false;
    }
    const std::optional<QByteArray> sealed = sealedBeside(*record, seal, error);
    return sealed && write(site, *sealed, error);
}

std::optional<QByteArray> BuiltSiteStates::sealedBeside(const QByteArray& record, const BuildRecordSeal& seal, QString* error) const
{
    // The seal returns empty bytes when the key cannot seal, and that is taken as failure.
    const QByteArray sealed = seal.seal(sealKind, sealName, text(digestOf(record)));
    if (sealed.isEmpty()) {
        if (error)
            *error = QStringLiteral("the user's key cannot seal them");
        return std::nullopt;
    }
    return sealed;
}

bool BuiltSiteStates::write(lq::ConfinedFolder& site, const QByteArray& sealed, QString* error)
{
    // Lost in a crash, they cost a look at every file: not forced to the disk.
    return site.writeFileAtomically(fileName(), sealed, error);
}

std::optional<BuiltSiteStates> BuiltSiteStates::read(const lq::ConfinedFolder& site, const BuildRecordSeal& seal)
{
    const std::optional<QByteArray> record = recordDigest(site);
    if (!record)
        return std::nullopt;
    // Reads at most statesBound, 256 MiB; anything beyond that bound gives nothing.
    const std::optional<QByteArray> sealed = site.readFile(fileName(), statesBound);
    if (!sealed)
        return std::nullopt;
    const std::optional<QByteArray> text = seal.open(sealKind, sealName, *sealed);
    // A seal that does not open, or text naming another record's digest, gives nothing.
    return text ? fromText(*text, *record) : std::nullopt;
}
