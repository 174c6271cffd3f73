#pragma once

#include <QList>
#include <QString>

// What shows that a file at a destination holds the bytes a publication
// sent there: their MD5 digest and their size (-1 where it was not known).
// A file the record of a destination holds on proof (see XmlF) is the
// site's only where the destination shows the bytes of one of its proofs.
struct FileProof {
    QString md5;
    qint64 size = -1;

    bool operator==(const FileProof&) const = default;
};

using FileProofs = QList<FileProof>;

namespace lq {

// The proofs as the record and the transfer tools write them: "<md5>:<size>"
// each, "," between them; and read back: a text of another shape (a digest
// that is not 32 lowercase hexadecimal digits, a size that is no number)
// gives none.
QString proofText(const FileProofs& proofs);
FileProofs proofsFrom(const QString& text);

} // namespace lq
