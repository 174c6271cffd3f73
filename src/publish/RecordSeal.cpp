#include "publish/RecordSeal.h"

#include "platform/ConfinedFolder.h"
#include "platform/SupportPaths.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Magic = QByteArrayLiteral("Lumenquill record ");
constexpr qsizetype KeyBytes = 32;

bool isLowerHex(const QByteArray& text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The key's bytes from its file's text (64 lowercase hex digits and a line end).
std::optional<QByteArray> keyOf(const QByteArray& text)
{
    const QByteArray hex = text.trimmed();
    if (hex.size() != KeyBytes * 2 || !isLowerHex(hex))
        return std::nullopt;
    return QByteArray::fromHex(hex);
}

// Compares two seals in a time that tells nothing of where they differ.
bool sameSeal(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// The key in the file, when it is a key only this user could have written
// or read: a plain file of the user's own, with one name, that no one else
// may read or write. Anything else (a key another account could read, and
// so could seal records with) is no key of ours.
std::optional<QByteArray> ownKey(const lq::ConfinedFolder& support, const QString& name)
{
    const lq::FileDescriptor file = support.openForReading(name);
    struct stat status {};
    if (!file.isValid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & 077) != 0 || status.st_nlink != 1 || status.st_size > 1024)
        return std::nullopt;
    QByteArray text(static_cast<qsizetype>(status.st_size) + 1, Qt::Uninitialized);
    const ssize_t read = ::pread(file.get(), text.data(), static_cast<size_t>(text.size()), 0);
    if (read < 0)
        return std::nullopt;
    text.truncate(read);
    return keyOf(text);
}

} // namespace

RecordSeal::RecordSeal(QByteArray key)
    : _key(std::move(key))
{
}

QString RecordSeal::keyFileName()
{
    return QStringLiteral("records.key");
}

std::optional<RecordSeal> RecordSeal::ofUser(QString* why)
{
    QString error;
    const std::shared_ptr<lq::ConfinedFolder> support = lq::ConfinedFolder::open(lq::supportFolder(), &error);
    const auto failed = [&](const QString& what) -> std::optional<RecordSeal> {
        if (why)
            *why = what + (error.isEmpty() ? QString() : QStringLiteral(": ") + error);
        return std::nullopt;
    };
    if (!support)
        return failed(QStringLiteral("The support folder cannot be opened"));
    const QString name = keyFileName();
    for (int tries = 0; tries < 3; ++tries) {
        const lq::ConfinedFolder::Kind there = support->status(name).kind;
        if (there == lq::ConfinedFolder::Kind::File) {
            if (const std::optional<QByteArray> key = ownKey(*support, name))
                return RecordSeal(*key);
        }
        // Anything else in the key's place (a link, a damaged key, a key
        // others may read or write, or of another owner) is no key of ours:
        // a new one takes its place, and the records sealed under the old
        // one are no longer used.
        if (there != lq::ConfinedFolder::Kind::Missing && !support->remove(name, &error))
            return failed(QStringLiteral("The key of the publication records cannot be replaced"));
        QByteArray key(KeyBytes, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), KeyBytes / sizeof(quint32));
        // Written whole under a name of its own, then given the key's name
        // only where none is: two programs starting at once agree on one key.
        const QString pending = name + QLatin1Char('.') + QString::number(QRandomGenerator::system()->generate64(), 16);
        if (!support->writeFileAtomically(pending, key.toHex() + '\n', &error, { .ownerOnly = true, .durable = true }))
            return failed(QStringLiteral("The key of the publication records cannot be made"));
        const bool placed = support->rename(pending, name, lq::ConfinedFolder::Replace::Never, &error);
        QString ignored;
        if (!placed)
            support->remove(pending, &ignored);
        else
            return RecordSeal(key);
    }
    return failed(QStringLiteral("The key of the publication records cannot be read"));
}

QByteArray RecordSeal::mac(const QString& kind, const QByteArray& destination, const QByteArray& text) const
{
    QMessageAuthenticationCode code(QCryptographicHash::Sha256, _key);
    code.addData(kind.toUtf8() + '\n' + destination + '\n');
    code.addData(text);
    return code.result().toHex();
}

QByteArray RecordSeal::seal(const QString& kind, const QString& destination, const QByteArray& text) const
{
    const QByteArray where = QUrl::toPercentEncoding(destination);
    return Magic + kind.toUtf8() + '\n' + where + '\n' + mac(kind, where, text) + '\n' + text;
}

QString RecordSeal::destinationOf(const QByteArray& record)
{
    if (!record.startsWith(Magic))
        return QString();
    const qsizetype kindEnd = record.indexOf('\n', Magic.size());
    const qsizetype end = kindEnd < 0 ? -1 : record.indexOf('\n', kindEnd + 1);
    if (end < 0)
        return QString();
    return QString::fromUtf8(QByteArray::fromPercentEncoding(record.mid(kindEnd + 1, end - kindEnd - 1)));
}

RecordSeal::Verdict RecordSeal::open(const QString& kind, const QString& destination, const QByteArray& record, QByteArray* text) const
{
    if (!record.startsWith(Magic))
        return Verdict::Unsealed;
    // Three lines (kind, destination, seal), then the text.
    qsizetype at = Magic.size();
    QByteArrayList lines;
    for (int line = 0; line < 3; ++line) {
        const qsizetype end = record.indexOf('\n', at);
        if (end < 0)
            return Verdict::OtherSeal;
        lines.append(record.mid(at, end - at));
        at = end + 1;
    }
    const QByteArray body = record.mid(at);
    if (!sameSeal(lines[2], mac(QString::fromUtf8(lines[0]), lines[1], body)))
        return Verdict::OtherSeal;
    if (lines[0] != kind.toUtf8() || lines[1] != QUrl::toPercentEncoding(destination))
        return Verdict::OtherDestination;
    if (text)
        *text = body;
    return Verdict::Sealed;
}
