#pragma once

#include "publish/FileProof.h"
#include "publish/XmlD.h"

// A file of a digest tree, with the MD5 digest of its content (and, in a
// listing of the site, its SHA-256 digest, which a proof of the bytes a
// run sends carries beside the MD5).
//
// In the record of what a destination holds, a file is held one of three
// ways: with its digest (the destination confirmed those bytes), with its
// content unknown (the record held the file and a change of it was under
// way when a run stopped: it is the site's whatever it holds), or on proof
// (a run that stopped may have put it there while no record held the name:
// it is the site's only where the destination shows the bytes of one of
// its proofs, else it may be someone else's file).
class XmlF final : public XmlD {
public:
    explicit XmlF(Key key);

    static std::shared_ptr<XmlF> create();
    static XmlF* cast(XmlBase* object) { return dynamic_cast<XmlF*>(object); }

    QString elementName() const override;

    const QString& md5() const { return _md5; }
    void setMd5(const QString& md5) { _md5 = md5; }
    // "" where not known.
    const QString& sha256() const { return _sha256; }
    void setSha256(const QString& sha256) { _sha256 = sha256; }

    // The digest of a file a destination may hold with content nobody
    // knows: a change was under way when a run stopped. No content has it,
    // so the next publication sends the file again, or, when the site no
    // longer has it, removes it.
    static const QString& unknownContent();
    bool contentUnknown() const { return _md5 == unknownContent(); }

    // The file is held on proof: its content is unknown, and it is the
    // site's only where the destination holds the bytes of one of these.
    // Each proof is of bytes a run may have left at the name; none is
    // dropped for their number, since the oldest may be the very bytes the
    // destination holds. A proof goes only with what the destination
    // showed: the file's arrival with the site's bytes (setMd5 and
    // clearProofs, by XmlD::addFileMd5), its removal, or other bytes or a
    // folder at the name (the file leaves the record).
    bool heldOnProof() const { return !_proofs.isEmpty(); }
    const FileProofs& proofs() const { return _proofs; }
    // A run may send these bytes to the name: held on proof of them too
    // (each bytes once).
    void addProof(const FileProof& proof);
    void clearProofs() { _proofs.clear(); }

    void setAttributeTo(const QString& key, const QString& value) override;
    void appendAttributes(QString& xml) override;

private:
    QString _md5;
    QString _sha256;
    FileProofs _proofs;
};
