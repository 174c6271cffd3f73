#pragma once

#include "publish/FileProof.h"
#include "publish/XmlD.h"

// A file of a digest tree, with the MD5 digest of its content.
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

    // The digest of a file a destination may hold with content nobody
    // knows: a change was under way when a run stopped. No content has it,
    // so the next publication sends the file again, or, when the site no
    // longer has it, removes it.
    static const QString& unknownContent();
    bool contentUnknown() const { return _md5 == unknownContent(); }

    // The file is held on proof: its content is unknown, and it is the
    // site's only where the destination holds the bytes of one of these.
    bool heldOnProof() const { return !_proofs.isEmpty(); }
    const FileProofs& proofs() const { return _proofs; }
    // A run may send these bytes to the name: held on proof of them too
    // (the most recent `mostProofs` are kept).
    void addProof(const FileProof& proof);
    void clearProofs() { _proofs.clear(); }
    static constexpr int mostProofs = 4;

    void setAttributeTo(const QString& key, const QString& value) override;
    void appendAttributes(QString& xml) override;

private:
    QString _md5;
    FileProofs _proofs;
};
