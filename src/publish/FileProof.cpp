/*
 * Turns proofs into comma-joined "md5:size[:sha256]" text, reads such text back, and checks one
 * file's digests and size against a proof. proofsFrom gives an empty list on any malformed part,
 * so a caller never gets a partial list.
 */
#include "publish/FileProof.h"


#include <QStringList>

#include <algorithm>

namespace lq {

QString proofText(const FileProofs& proofs)
{
    QStringList parts;
    for (const FileProof& proof : proofs)
        parts.append(proof.md5 + QLatin1Char(':') + QString::number(proof.size)
            + (proof.sha256.isEmpty() ? QString() : QLatin1Char(':') + proof.sha256));
    return parts.join(QLatin1Char(','));
}

FileProofs proofsFrom(const QString& text)
{
    FileProofs proofs;
    // Empty parts are skipped, so an empty text or a trailing comma gives no proof rather than
    // failing.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(QLatin1Char(':'));
        // One bad part empties the whole result: "abc" splits into one field and returns none.
        if (fields.size() < 2 || fields.size() > 3)
            return {};
        bool number = false;
        const qint64 size = fields[1].toLongLong(&number);
        const QString& md5 = fields[0];
        const bool hex = md5.size() == 32
            && std::all_of(md5.cbegin(), md5.cend(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
        const QString sha256 = fields.size() == 3 ? fields[2] : QString();
        // A size of -1 marks an unknown size and passes, while -2 is refused.
        if (!number || size < -1 || !hex || (fields.size() == 3 && !ContentDigest::isSha256(sha256)))
            return {};
        proofs.append({ md5, size, sha256 });
    }
    return proofs;
}

bool proves(const FileProof& proof, const ContentDigest::Hex& digests, qint64 size)
{
    // A proof of size -1 skips the size check.
    if (proof.size >= 0 && proof.size != size)
        return false;
    // Where the proof has a SHA-256, its MD5 is not compared at all.
    return proof.sha256.isEmpty() ? proof.md5 == digests.md5 : proof.sha256 == digests.sha256;
}

} // namespace lq
