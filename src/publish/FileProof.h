#pragma once

#include "platform/ContentDigest.h"

#include <QList>
#include <QString>

// What shows that a file at a destination holds the bytes a publication
// sent there: their MD5 digest, their size (-1 where it was not known) and
// their SHA-256 digest ("" in a proof made before it was taken). A file the
// record of a destination holds on proof (see XmlF) is the site's only
// where the destination shows the bytes of one of its proofs: by their
// SHA-256 where the proof has one, else by their MD5.
struct FileProof {
    QString md5;
    qint64 size = -1;
    QString sha256;

    bool operator==(const FileProof&) const = default;
};

using FileProofs = QList<FileProof>;

namespace lq {

// The proofs as the record and the transfer tools write them:
// "<md5>:<size>:<sha256>" each ("<md5>:<size>" for one without SHA-256), ","
// between them; and read back: a text of another shape (an MD5 that is not
// 32 lowercase hexadecimal digits, a size that is no number, a SHA-256 that
// is not 64 of them) gives none.
QString proofText(const FileProofs& proofs);
FileProofs proofsFrom(const QString& text);

// Whether bytes of these digests and size are those of the proof: of its
// size (where known), and of its SHA-256 where it has one, else of its MD5.
bool proves(const FileProof& proof, const ContentDigest::Hex& digests, qint64 size);

} // namespace lq
