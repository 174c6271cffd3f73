#include "publish/XmlD.h"

#include "platform/Escaping.h"
#include "platform/ExceptionFrame.h"
#include "publish/XmlF.h"

#include <QHash>

#include <algorithm>
#include <typeinfo>

namespace {

// A name on the way of a path met as the other kind of node (a file where
// the path needs a folder, a folder where it ends in a file): the path's
// node is entered beside it, and the other either stays, since the
// destination may still hold it (a run is about to make the change), or
// leaves the tree, since the destination showed the path's node there (it
// confirmed the file): the other cannot be there beside it.
enum class OtherKind { Stays, Leaves };

// The names of a path, as the tree enters them: split at each "/", an
// empty name between two of them kept, a "/" at the end dropped.
QStringList namesOnTheWay(const QString& path)
{
    QStringList names;
    QString rest = path;
    do {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        names.append(slash < 0 ? rest : rest.left(slash));
        rest = slash < 0 ? QString() : rest.mid(slash + 1);
    } while (!rest.isEmpty());
    return names;
}

// The first folder and the first file of a name in a folder, as
// folderNamed and fileNamed find them.
struct Named {
    XmlD* folder = nullptr;
    XmlF* file = nullptr;
};

// The children of a folder found by searching it, once for each name
// asked: enough for one path.
class NamesSearched {
public:
    Named named(XmlD* at, const QString& name)
    {
        Named found;
        for (const XmlBasePtr& child : at->children()) {
            if (child->name() != name)
                continue;
            if (!found.folder && XmlD::isFolderNode(child.get()))
                found.folder = static_cast<XmlD*>(child.get());
            else if (!found.file && XmlD::isFileNode(child.get()))
                found.file = static_cast<XmlF*>(child.get());
        }
        return found;
    }
    template <class Node>
    Node* enter(XmlD* at, const QString& name)
    {
        const std::shared_ptr<Node> node = Node::create();
        node->setName(name);
        at->addChild(node);
        return node.get();
    }
    void drop(XmlD* at, XmlBase* child) { at->removeChild(child); }
};

// The children of the folders of a tree by name and kind, each folder's
// read when a walk first enters it and kept as the walk changes it: the
// first folder and the first file of a name, as folderNamed and fileNamed
// find them. Many paths are entered without searching a folder's children
// once per path.
class NamesInFolders {
public:
    struct Names {
        QHash<QString, XmlD*> folders;
        QHash<QString, XmlF*> files;

        // A child of the folder, listed or just added to it.
        void add(const QString& name, XmlBase* child)
        {
            if (XmlD::isFolderNode(child) && !folders.contains(name))
                folders.insert(name, static_cast<XmlD*>(child));
            else if (XmlD::isFileNode(child) && !files.contains(name))
                files.insert(name, static_cast<XmlF*>(child));
        }
    };

    Names& of(XmlD* folder)
    {
        auto found = _names.find(folder);
        if (found == _names.end()) {
            Names names;
            for (const XmlBasePtr& child : folder->children())
                names.add(child->name(), child.get());
            found = _names.insert(folder, std::move(names));
        }
        return *found;
    }

    Named named(XmlD* at, const QString& name)
    {
        const Names& names = of(at);
        return { names.folders.value(name), names.files.value(name) };
    }

    // A new folder or file of that name, added to the folder and its names.
    template <class Node>
    Node* enter(XmlD* folder, const QString& name)
    {
        const std::shared_ptr<Node> node = Node::create();
        node->setName(name);
        folder->addChild(node);
        of(folder).add(name, node.get());
        return node.get();
    }

    // Takes the child out of the folder. The folder's names are read again
    // when next asked for, and those of the folders below the child are
    // forgotten before they go: a folder made later may take the place in
    // memory of one that went.
    void drop(XmlD* folder, XmlBase* child)
    {
        if (XmlD::isFolderNode(child))
            forgetBelow(static_cast<XmlD*>(child));
        _names.remove(folder);
        folder->removeChild(child);
    }

private:
    void forgetBelow(XmlD* folder)
    {
        _names.remove(folder);
        for (const XmlBasePtr& child : folder->children())
            if (XmlD::isFolderNode(child.get()))
                forgetBelow(static_cast<XmlD*>(child.get()));
    }

    QHash<XmlD*, Names> _names;
};

// The file node at the path below the tree, entered where missing with
// the folders on the way (`made` says whether it was); a node of the other
// kind met on the way stays or leaves as told. Nothing for an empty path.
template <class Names>
XmlF* enterFile(XmlD* tree, const QString& path, OtherKind others, Names& names, bool& made)
{
    made = false;
    if (path.isEmpty())
        return nullptr;
    const QStringList parts = namesOnTheWay(path);
    XmlD* at = tree;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString& part = parts[i];
        const Named here = names.named(at, part);
        if (here.file && others == OtherKind::Leaves)
            names.drop(at, here.file);
        at = here.folder ? here.folder : names.template enter<XmlD>(at, part);
    }
    const QString& name = parts.last();
    const Named here = names.named(at, name);
    if (here.folder && others == OtherKind::Leaves)
        names.drop(at, here.folder);
    if (here.file)
        return here.file;
    made = true;
    return names.template enter<XmlF>(at, name);
}

// The destination showed the file at the path with these bytes: it is
// held with their digest, no longer on proof.
template <class Names>
void enterArrived(XmlD* tree, const QString& path, const QString& md5, Names& names)
{
    if (md5.isNull())
        return;
    bool made = false;
    if (XmlF* file = enterFile(tree, path, OtherKind::Leaves, names, made)) {
        file->setMd5(md5);
        file->clearProofs();
    }
}

// A run may put the bytes of the proof at the path: a file held as the
// site's is held with its content unknown (the site's whatever it holds);
// one held on proof, or new to the tree, is held on this proof too.
// Whatever stands at a name on the way stays, with what shows it ours.
template <class Names>
void enterOnProof(XmlD* tree, const QString& path, const FileProof& proof, Names& names)
{
    bool made = false;
    XmlF* file = enterFile(tree, path, OtherKind::Stays, names, made);
    if (!file)
        return;
    const bool onProof = made || file->heldOnProof();
    file->setMd5(XmlF::unknownContent());
    if (onProof)
        file->addProof(proof);
}

} // namespace

XmlD::XmlD(Key key)
    : XmlBase(key)
{
    _have_children = true;
}

std::shared_ptr<XmlD> XmlD::create()
{
    return make<XmlD>();
}

QString XmlD::elementName() const
{
    return QStringLiteral("QZD");
}

bool XmlD::canYouBeMyParent(XmlBase* child)
{
    return lq::modelFrame(this, "canYouBeMyParent:", [&] {
        return XmlD::cast(child) != nullptr;
    });
}

bool XmlD::isFolderNode(const XmlBase* node)
{
    return node && typeid(*node) == typeid(XmlD);
}

bool XmlD::isFileNode(const XmlBase* node)
{
    return node && typeid(*node) == typeid(XmlF);
}

XmlD* XmlD::folderNamed(const QString& name) const
{
    for (const XmlBasePtr& child : children())
        if (isFolderNode(child.get()) && child->name() == name)
            return static_cast<XmlD*>(child.get());
    return nullptr;
}

XmlF* XmlD::fileNamed(const QString& name) const
{
    for (const XmlBasePtr& child : children())
        if (isFileNode(child.get()) && child->name() == name)
            return static_cast<XmlF*>(child.get());
    return nullptr;
}

XmlF* XmlD::fileAt(const QString& path) const
{
    const QStringList names = path.split(QLatin1Char('/'));
    const XmlD* folder = this;
    for (qsizetype i = 0; folder && i + 1 < names.size(); ++i)
        folder = folder->folderNamed(names[i]);
    return folder ? folder->fileNamed(names.last()) : nullptr;
}

bool XmlD::markContentUnknown(const QString& path)
{
    XmlF* file = fileAt(path);
    if (file)
        file->setMd5(XmlF::unknownContent());
    return file != nullptr;
}

void XmlD::holdOnProof(const QString& path, const FileProof& proof)
{
    lq::modelFrame(this, "holdOnProof", [&] {
        NamesSearched names;
        enterOnProof(this, path, proof, names);
    });
}

void XmlD::holdOnProofs(const QList<std::pair<QString, FileProof>>& proofs)
{
    lq::modelFrame(this, "holdOnProofs", [&] {
        NamesInFolders names;
        for (const auto& [path, proof] : proofs)
            enterOnProof(this, path, proof, names);
    });
}

void XmlD::holdFileAsIn(const QString& path, const XmlD* other)
{
    lq::modelFrame(this, "holdFileAsIn", [&] {
        const XmlF* before = other ? other->fileAt(path) : nullptr;
        if (!before) {
            removeFileMd5(path, QString());
            return;
        }
        NamesSearched names;
        bool made = false;
        XmlF* file = enterFile(this, path, OtherKind::Stays, names, made);
        if (!file)
            return;
        file->setMd5(before->md5());
        file->clearProofs();
        for (const FileProof& proof : before->proofs())
            file->addProof(proof);
    });
}

int XmlD::fileCount() const
{
    int count = 0;
    for (const XmlBasePtr& child : children()) {
        if (isFileNode(child.get()))
            ++count;
        else if (isFolderNode(child.get()))
            count += static_cast<XmlD*>(child.get())->fileCount();
    }
    return count;
}

QStringList XmlD::filePaths() const
{
    QStringList paths;
    forEachEntry([&](const DigestEntry& entry) {
        if (entry.file)
            paths.append(entry.path);
    });
    return paths;
}

QString XmlD::addressSegment(const QString& name)
{
    QString escaped = lq::urlEscape(name);
    escaped.replace(QLatin1Char('#'), QStringLiteral("%23"));
    escaped.replace(QLatin1Char('?'), QStringLiteral("%3F"));
    escaped.replace(QLatin1Char(';'), QStringLiteral("%3B"));
    escaped.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    escaped.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return escaped;
}

bool XmlD::isSafeName(const QString& name)
{
    return unsafeNameReason(name).isEmpty();
}

QString XmlD::unsafeNameReason(const QString& name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QStringLiteral("its name leads out of the folder");
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return QStringLiteral("its name leads out of the folder");
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Half of a character: no file name on disk holds one, and any
        // text made of it would name another file.
        if (c.isSurrogate())
            return QStringLiteral("its name is not text: it holds half of a character (U+")
                + QString::number(c.unicode(), 16).toUpper() + QLatin1Char(')');
    }
    return QString();
}

bool XmlD::isSafePath(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) { return isSafeName(part); });
}

QString XmlD::shownName(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0'));
        else if (c.isSurrogate() && !pair && !(c.isLowSurrogate() && i > 0 && name.at(i - 1).isHighSurrogate()))
            shown += QStringLiteral("\\u") + QString::number(c.unicode(), 16).toUpper();
        else
            shown += c;
    }
    return shown;
}

namespace {

// Whether the element reader would take the character apart from the
// name: markup, control and format characters (it drops them), line
// separators. Blanks are judged by where they stand.
bool needsReference(QChar c)
{
    switch (c.unicode()) {
    case '&': case '<': case '>': case '"':
        return true;
    default:
        break;
    }
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool isBlank(QChar c)
{
    return c.category() == QChar::Separator_Space;
}

void appendReference(QString& text, char32_t code)
{
    text += QStringLiteral("&#x") + QString::number(code, 16).toUpper() + QLatin1Char(';');
}

} // namespace

QString XmlD::escapedName(const QString& name)
{
    QString text;
    text.reserve(name.size() + 8);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, name.at(i + 1));
            if ((code & 0xFFFE) == 0xFFFE)
                appendReference(text, code);
            else
                text += name.mid(i, 2);
            ++i;
            continue;
        }
        const bool edge = i == 0 || i == name.size() - 1;
        const bool afterBlank = i > 0 && isBlank(name.at(i - 1));
        const bool nonCharacter = c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
        if (needsReference(c) || nonCharacter || (isBlank(c) && (edge || afterBlank)) || (edge && c == QLatin1Char('=')))
            appendReference(text, c.unicode());
        else
            text += c;
    }
    return text;
}

QString XmlD::nameFromEscaped(QStringView text)
{
    if (!text.contains(u"&#x", Qt::CaseInsensitive))
        return text.toString();
    QString name;
    name.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', at + 1)) {
        const qsizetype end = text.indexOf(u';', at);
        if (end < 0)
            break;
        if (end - at < 4 || end - at > 9 || text.at(at + 1) != u'#' || (text.at(at + 2) != u'x' && text.at(at + 2) != u'X'))
            continue;
        bool ok = false;
        const uint code = text.sliced(at + 3, end - at - 3).toUInt(&ok, 16);
        // Half of a character comes back as the half it was written for,
        // so that the name is refused as it is instead of read as other text.
        if (!ok || code == 0 || code > 0x10FFFF)
            continue;
        name += text.sliced(copied, at - copied);
        // By code point, as it stands: a conversion from UCS-4 would take
        // U+FEFF for a byte-order mark and drop it.
        if (QChar::requiresSurrogates(code)) {
            name += QChar(QChar::highSurrogate(code));
            name += QChar(QChar::lowSurrogate(code));
        } else {
            name += QChar(char16_t(code));
        }
        copied = end + 1;
        at = end;
    }
    name += text.sliced(copied);
    return name;
}

void XmlD::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        const QString name = this->name();
        if (name.isEmpty())
            return;
        xml += QLatin1String(" name=\"");
        xml += escapedName(name);
        xml += QLatin1Char('"');
    });
}

void XmlD::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        if (key == u"name")
            setName(nameFromEscaped(value));
        else
            XmlBase::setAttributeTo(key, value);
    });
}

QString XmlD::firstUnsafeName() const
{
    for (const XmlBasePtr& child : children()) {
        if (!isFileNode(child.get()) && !isFolderNode(child.get()))
            continue;
        const QString name = child->name();
        if (!isSafeName(name))
            return QLatin1Char('"') + shownName(name) + QLatin1Char('"');
        if (isFolderNode(child.get())) {
            const QString below = static_cast<const XmlD*>(child.get())->firstUnsafeName();
            if (!below.isEmpty())
                return name + QLatin1Char('/') + below;
        }
    }
    return QString();
}

void XmlD::forEachEntry(const std::function<void(const DigestEntry&)>& visit) const
{
    forEachEntryBelow(QString(), QString(), visit);
}

void XmlD::forEachEntryBelow(const QString& path, const QString& address, const std::function<void(const DigestEntry&)>& visit) const
{
    auto joined = [](const QString& folder, const QString& name) { return folder.isEmpty() ? name : folder + QLatin1Char('/') + name; };
    for (const XmlBasePtr& child : children()) {
        DigestEntry entry;
        entry.name = child->name();
        entry.path = joined(path, entry.name);
        entry.address = joined(address, addressSegment(entry.name));
        if (isFileNode(child.get())) {
            entry.file = static_cast<XmlF*>(child.get());
            visit(entry);
        } else if (isFolderNode(child.get())) {
            entry.folder = static_cast<XmlD*>(child.get());
            visit(entry);
            entry.folder->forEachEntryBelow(entry.path, entry.address, visit);
        }
    }
}

void XmlD::addFileMd5(const QString& path, const QString& md5)
{
    lq::modelFrame(this, "addFile:md5:", [&] {
        NamesSearched names;
        enterArrived(this, path, md5, names);
    });
}

void XmlD::addFilesMd5(const QList<std::pair<QString, QString>>& files)
{
    lq::modelFrame(this, "addFiles:", [&] {
        NamesInFolders names;
        for (const auto& [path, md5] : files)
            enterArrived(this, path, md5, names);
    });
}

void XmlD::removeFileMd5(const QString& path, const QString& /*md5*/)
{
    lq::modelFrame(this, "removeFile:md5:", [&] {
        if (path.isEmpty())
            return;
        // The file node at the path alone: a file met on the way, or a
        // folder of its name, is another node the destination may hold.
        const QStringList parts = namesOnTheWay(path);
        XmlD* folder = this;
        for (qsizetype i = 0; folder && i + 1 < parts.size(); ++i)
            folder = folder->folderNamed(parts[i]);
        if (XmlF* file = folder ? folder->fileNamed(parts.last()) : nullptr)
            folder->removeChild(file);
    });
}
