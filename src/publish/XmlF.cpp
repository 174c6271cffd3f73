/*
 * Reads and writes a file node of a digest tree as element attributes: md5, an optional sha256 and
 * an optional proof list, added after the folder node's own attributes such as the name. Reading a
 * proof attribute replaces every proof held before. Writing leaves out sha256 and proof when they
 * are empty, so only md5 is always written.
 */
#include "publish/XmlF.h"

#include "platform/ContentDigest.h"
#include "platform/Escaping.h"
#include "platform/ExceptionFrame.h"

XmlF::XmlF(Key key)
    : XmlD(key)
{
}

std::shared_ptr<XmlF> XmlF::create()
{
    return make<XmlF>();
}

const QString& XmlF::unknownContent()
{
    // One static string is built once, and every call returns a reference to that same object.
    static const QString unknown = QStringLiteral("unknown");
    return unknown;
}

QString XmlF::elementName() const
{
    return QStringLiteral("QZF");
}

void XmlF::addProof(const FileProof& proof)
{
    if (!_proofs.contains(proof))
        _proofs.append(proof);
}

void XmlF::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        if (key == QStringLiteral("md5")) {
            setMd5(value);
        } else if (key == QStringLiteral("sha256")) {
            // A value that isSha256 refuses is dropped, so the digest reads as unknown ("") rather
            // than holding text that is no SHA-256.
            setSha256(lq::ContentDigest::isSha256(value) ? value : QString());
        } else if (key == QStringLiteral("proof")) {
            // The attribute holds the whole list, so earlier proofs go first; addProof then drops
            // any repeat within the list.
            _proofs.clear();
            for (const FileProof& proof : lq::proofsFrom(value))
                addProof(proof);
        } else {
            XmlD::setAttributeTo(key, value);
        }
    });
}

void XmlF::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        XmlD::appendAttributes(xml);
        // Digests are hexadecimal text; escaped all the same, since a tree
        // file may have been written by anyone.
        xml += QStringLiteral(" md5=\"") + lq::escape(_md5) + QLatin1Char('"');
        if (!_sha256.isEmpty())
            xml += QStringLiteral(" sha256=\"") + _sha256 + QLatin1Char('"');
        if (!_proofs.isEmpty())
            xml += QStringLiteral(" proof=\"") + lq::proofText(_proofs) + QLatin1Char('"');
    });
}
