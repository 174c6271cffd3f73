#pragma once

#include "model/core/XmlBase.h"
#include "publish/FileFailure.h"
#include "publish/FileProof.h"

#include <functional>
#include <utility>

class XmlD;
class XmlF;

// One folder or file met on a walk over a digest tree.
struct DigestEntry {
    XmlD* folder = nullptr;   // the entry when it is a folder
    XmlF* file = nullptr;     // the entry when it is a file
    QString name;             // its own name
    QString path;             // the names below the walked folder, joined with "/"
    QString address;          // the same path as URL-escaped segments
};

// A folder of a digest tree; its children are its subfolders and files, in
// the order in which they were listed.
class XmlD : public XmlBase {
public:
    explicit XmlD(Key key);

    static std::shared_ptr<XmlD> create();
    static XmlD* cast(XmlBase* object) { return dynamic_cast<XmlD*>(object); }

    QString elementName() const override;
    bool canYouBeMyParent(XmlBase* child) override;
    // The name is written and read back exactly as the file has it:
    // leading, trailing and repeated blanks, tabs, quotes and every other
    // character a file name can hold (see escapedName).
    void appendAttributes(QString& xml) override;
    void setAttributeTo(const QString& key, const QString& value) override;

    // A name as the text of a "name" attribute, so that the element reader
    // (which unescapes every value the same way) and nameFromEscaped give
    // it back unchanged: every character the reader would take apart or
    // drop as a hexadecimal reference ("&#x9;"): the markup characters,
    // control and format characters, a blank or "=" at either end, a blank
    // after a blank. Other characters stand as they are.
    static QString escapedName(const QString& name);
    // The name an attribute's value stands for once the element reader has
    // unescaped it: the hexadecimal references escapedName writes are the
    // only ones left, and become their characters, each code point as it
    // is (U+FEFF too). (Trees stored by earlier versions wrote no such
    // reference; the reader alone reads them, as it did then.)
    static QString nameFromEscaped(QStringView text);
    // A name or path as a message shows it: control characters as escapes
    // ("\x09"), so that a name can neither break nor hide the line.
    static QString shownName(const QString& name);

    // What the listing of this folder (the root of a listed tree) could not
    // take: files that cannot be read, names that are not text. Never
    // written with the tree; a listing made anew has its own.
    const FileFailures& listingFailures() const { return _listingFailures; }
    void addListingFailure(const FileFailure& failure) { _listingFailures.append(failure); }

    // A folder may hold a file and a folder of one name: in the record of a
    // destination, a run about to put the one where the other is leaves
    // both on record until the destination shows which it holds.
    //
    // Enters the file at the slash-separated path (relative to this folder)
    // with its digest, making the folders on the way: the destination
    // holds those bytes there (or the tree lists a folder). A file already
    // there only takes the new digest (and is no longer held on proof). A
    // file of the name of a folder on the way, or a folder of the file's
    // name, cannot be there beside it and leaves the tree, with all below
    // it. Nothing happens for an empty path or a missing digest.
    void addFileMd5(const QString& path, const QString& md5);
    // The same for each path and digest in turn, with each folder's names
    // looked up once: a tree of thousands of files is made without
    // searching a folder's children once per file.
    void addFilesMd5(const QList<std::pair<QString, QString>>& files);
    // Takes the file at the path out of the tree (the digest is not
    // compared); emptied folders stay, and so does a file met on the way or
    // a folder of the file's name.
    void removeFileMd5(const QString& path, const QString& md5);

    // Node kinds are told apart by exact class: a file is exactly an XmlF,
    // a folder exactly an XmlD.
    static bool isFolderNode(const XmlBase* node);
    static bool isFileNode(const XmlBase* node);
    // The first child that is a folder (or file) node of that name.
    XmlD* folderNamed(const QString& name) const;
    XmlF* fileNamed(const QString& name) const;
    // The file at the slash-separated path below this folder, or nothing.
    XmlF* fileAt(const QString& path) const;
    // The file at the path, when the tree holds it, is held with content
    // nobody knows (XmlF::unknownContent); answers whether it was there.
    bool markContentUnknown(const QString& path);
    // A run may put the bytes of the proof at the path: a file the tree
    // holds as the site's is held with its content unknown; one held on
    // proof takes this proof too; a file it does not hold is entered on
    // this proof alone (XmlF::heldOnProof), making the folders on the way.
    // Whatever the tree holds at a name on the way stays as it is, a file
    // on proof with every one of its proofs: the run may be stopped before
    // the destination holds the path.
    void holdOnProof(const QString& path, const FileProof& proof);
    // On a proof of the MD5 and size alone, as proofs were before they
    // carried a SHA-256.
    void holdOnProof(const QString& path, const QString& md5, qint64 size) { holdOnProof(path, FileProof { md5, size, QString() }); }
    // The same for each path and proof in turn, with each folder's names
    // looked up once: a run of thousands of new files is held without
    // searching a folder's children once per file.
    void holdOnProofs(const QList<std::pair<QString, FileProof>>& proofs);
    // The file at the path is held again as the other tree holds it (its
    // digest, or its proofs), or leaves this tree where the other holds no
    // file there; folders stay.
    void holdFileAsIn(const QString& path, const XmlD* other);
    // The number of file nodes in this folder and all its subfolders.
    int fileCount() const;
    // The slash-separated paths of every file node below this folder, in tree order.
    QStringList filePaths() const;
    // Visits every folder and file node below this folder, depth first in
    // child order, each folder before its contents.
    void forEachEntry(const std::function<void(const DigestEntry&)>& visit) const;
    // A name as one segment of an address: every character a URL may not
    // hold is escaped, and so are the marks that would end the path or
    // split it ("/", "\\").
    static QString addressSegment(const QString& name);

    // Whether the name can stand for one file or folder inside the folder
    // that holds it: not empty, not "." or "..", and without "/", "\\" or
    // NUL, and whole characters only. A tree naming anything else could
    // reach outside or name another file. Every other character a file
    // name can hold is safe here; a road that cannot carry one (a line end
    // over FTP) says so for that file.
    static bool isSafeName(const QString& name);
    // Why the name is not safe (as a file's failure: "its name leads out of
    // the folder", "its name is not text: ..."), or "" when it is. A name
    // holding half of a character (a lone surrogate) is no text a file
    // name on disk can hold: it is refused rather than written as another.
    static QString unsafeNameReason(const QString& name);
    // Whether every "/"-separated component of the path is a safe name.
    static bool isSafePath(const QString& path);
    // The path of the first folder or file below this folder whose name is
    // not safe, with that name quoted; "" when every name is.
    QString firstUnsafeName() const;

private:
    FileFailures _listingFailures;

    void forEachEntryBelow(const QString& path, const QString& address, const std::function<void(const DigestEntry&)>& visit) const;
};
