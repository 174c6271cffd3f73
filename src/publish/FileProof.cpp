#include "publish/FileProof.h"

#include <QStringList>

#include <algorithm>

namespace lq {

QString proofText(const FileProofs& proofs)
{
    QStringList parts;
    for (const FileProof& proof : proofs)
        parts.append(proof.md5 + QLatin1Char(':') + QString::number(proof.size));
    return parts.join(QLatin1Char(','));
}

FileProofs proofsFrom(const QString& text)
{
    FileProofs proofs;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        bool number = false;
        const qint64 size = colon > 0 ? part.mid(colon + 1).toLongLong(&number) : -1;
        const QString md5 = part.left(colon);
        const bool hex = md5.size() == 32
            && std::all_of(md5.cbegin(), md5.cend(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
        if (!number || size < -1 || !hex)
            return {};
        proofs.append({ md5, size });
    }
    return proofs;
}

} // namespace lq
