/*
 * Moves theme archives between a private temporary folder and a site. Unpacking goes through
 * lq::unzipInto into the object's QTemporaryDir and notes whether the theme file came out and
 * which files below "bitmaps2/" and "files/" are carried. `readTheme` then builds the theme
 * element from that file, and `convertLegacy` fills the same kind of folder by converting an old
 * theme. Installing first recovers any change that was interrupted, then stages the carried files
 * the site lacks into a SiteJournal change and commits it. Exporting copies the theme file,
 * "bitmaps2" and the ticked files out of the site into another temporary folder and zips them into
 * an archive that replaces the target only when whole.
 */
#include "document/ThemeArchive.h"

#include "document/SiteJournal.h"

#include "model/core/ElementFiles.h"
#include "model/core/XmlBase.h"
#include "model/files/XmlFile.h"
#include "model/files/XmlFolder.h"
#include "theme/XmlLegacyTheme.h"
#include "theme/XmlTheme.h"
#include "platform/ConfinedFolder.h"
#include "platform/FileHelpers.h"
#include "platform/Log.h"
#include "platform/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>


namespace {

// The theme's file name, both at the top of an archive and in the site folder.
const QString themeFile = QStringLiteral("theme.xmlbase");

// What a theme brings besides its templates.
bool isCarried(const QString& path)
{
    // The trailing slash matters: "bitmaps2/a.png" is carried, while "bitmaps2" itself or
    // "bitmaps2x/a.png" is not.
    return path.startsWith(QStringLiteral("bitmaps2/")) || path.startsWith(QStringLiteral("files/"));
}

void collectChecked(XmlBase* node, const QString& folder, QStringList& paths)
{
    for (const XmlBasePtr& child : node->children()) {
        if (auto* subfolder = XmlFolder::cast(child.get())) {
            // Paths grow with each folder's name, so a tree holding folder "pics" with "a.png"
            // gives "files/pics/a.png".
            collectChecked(subfolder, folder + QLatin1Char('/') + subfolder->foldername(), paths);
        } else if (auto* file = XmlFile::cast(child.get())) {
            // Only files whose check is nonzero are taken.
            if (file->check() != 0)
                paths.append(folder + QLatin1Char('/') + file->filename());
        }
    }
}

} // namespace

std::unique_ptr<ThemeArchive> ThemeArchive::unpack(const QString& archive)
{
    std::unique_ptr<ThemeArchive> unpacked = unpackFiles(archive);
    if (unpacked)
        unpacked->readTheme();
    return unpacked;
}

std::unique_ptr<ThemeArchive> ThemeArchive::unpackFiles(const QString& archive)
{
    // Built with `new` because the constructor is private and std::make_unique cannot reach it.
    std::unique_ptr<ThemeArchive> unpacked(new ThemeArchive);
    // QTemporaryDir makes its folder when constructed, and isValid is false if that failed.
    if (!unpacked->_folder.isValid()) {
        lq::log(QStringLiteral("no temporary folder to unpack the theme ") + archive);
        return nullptr;
    }
    const std::optional<QStringList> files = lq::unzipInto(archive, unpacked->_folder.path());
    // On refusal the partly unpacked folder goes away with `unpacked`, since QTemporaryDir removes
    // its folder on destruction by default.
    if (!files)
        return nullptr;
    for (const QString& file : *files) {
        if (file == themeFile)
            unpacked->_themeUnpacked = true;
        else if (isCarried(file) && QFileInfo(unpacked->_folder.filePath(file)).isFile())
            unpacked->_carried.append(file);
    }
    return unpacked;
}

void ThemeArchive::readTheme()
{
    // Reads the theme at most once. Without a theme file, `_theme` stays empty.
    if (_themeUnpacked && !_theme)
        _theme = std::dynamic_pointer_cast<XmlTheme>(lq::createWithFile(_folder.filePath(themeFile)));
}

std::unique_ptr<ThemeArchive> ThemeArchive::convertLegacy(const QString& file, DocumentBase* document)
{
    // A file whose tree is not a legacy theme casts to null and gives nothing.
    auto legacy = std::dynamic_pointer_cast<XmlLegacyTheme>(lq::createWithFile(file));
    std::unique_ptr<ThemeArchive> converted(new ThemeArchive);
    if (!legacy || !converted->_folder.isValid())
        return nullptr;
    const QString folder = converted->_folder.path();
    // Pictures are unpacked and the root set before the save, and the document is lent only for
    // the save and taken back after it, whether or not the save succeeded.
    legacy->unpackToDirectory(folder);
    legacy->setRootDir(folder);
    legacy->setDocument(document);
    const QString written = converted->_folder.filePath(themeFile);
    const bool saved = lq::saveToFile(*legacy, written);
    legacy->setDocument(nullptr);
    if (!saved)
        return nullptr;
    // Read back from the file just written, so the theme is built as one from an archive would be.
    converted->_theme = std::dynamic_pointer_cast<XmlTheme>(lq::createWithFile(written));
    if (!converted->_theme)
        return nullptr;
    // The listing is recursive. Links are left out along with anything outside "bitmaps2/" and
    // "files/".
    for (const QString& path : lq::folderEntries(folder, true)) {
        const QFileInfo entry(converted->_folder.filePath(path));
        if (isCarried(path) && entry.isFile() && !entry.isSymLink())
            converted->_carried.append(path);
    }
    return converted;
}

std::optional<QStringList> ThemeArchive::installInto(lq::ConfinedFolder& site, QString* error) const
{
    const auto fail = [&](const QString& why) -> std::optional<QStringList> {
        lq::log(QStringLiteral("could not install the theme: ") + why);
        if (error)
            *error = why;
        return std::nullopt;
    };
    QString why;
    // What a killed change left is finished or removed first.
    if (!SiteJournal::recover(site, &why))
        return fail(why);
    SiteJournal change(site, SiteJournal::themeStagingPrefix);
    if (!change.begin(&why))
        return fail(why);
    // With an empty `below`, each file is staged at its own path below the site.
    const std::optional<QStringList> kept = stageInto(change, QString(), &why);
    if (!kept)
        return fail(why);
    if (!change.commit(&why))
        return fail(QStringLiteral("its files could not be written: ") + why);
    return kept;
}

std::optional<QStringList> ThemeArchive::stageInto(SiteJournal& change, const QString& below, QString* error) const
{
    const auto fail = [&](const QString& why) -> std::optional<QStringList> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const lq::ConfinedFolder& site = change.folder();
    QStringList kept;
    QStringList wanted;
    for (const QString& file : _carried) {
        QString unsafe;
        // A Refused place fails the whole stage before anything is copied. Missing files are
        // wanted, and any other kind is kept and not copied.
        const lq::ConfinedFolder::Kind there = site.status(file, &unsafe).kind;
        if (there == lq::ConfinedFolder::Kind::Refused)
            return fail(QStringLiteral("its ") + file + QStringLiteral(" would be written outside the website: ") + unsafe);
        if (there == lq::ConfinedFolder::Kind::Missing)
            wanted.append(file);
        else
            kept.append(file);
    }
    QString why;
    for (const QString& file : wanted) {
        // For example, with `below` "theme", "files/a.png" is staged as "theme/files/a.png" and
        // added as the new site file "files/a.png".
        const QString staged = below.isEmpty() ? file : below + QLatin1Char('/') + file;
        if (!change.stageCopy(_folder.filePath(file), staged, &why))
            return fail(QStringLiteral("its ") + file + QStringLiteral(" could not be copied: ") + why);
        change.addNewFile(staged, file);
    }
    return kept;
}

QStringList ThemeArchive::checkedFiles(XmlBase* filesTree)
{
    QStringList paths;
    // A null tree gives an empty list. Paths start at "files" rather than at the root's own name.
    if (filesTree)
        collectChecked(filesTree, QStringLiteral("files"), paths);
    return paths;
}

bool ThemeArchive::write(const QString& archive, const lq::ConfinedFolder& site, XmlBase* filesTree, QString* error)
{
    return write(archive, site, checkedFiles(filesTree), error);
}

bool ThemeArchive::write(const QString& archive, const lq::ConfinedFolder& site, const QStringList& files, QString* error)
{
    // What goes in is copied out of the site into a private folder and
    // packed from there.
    const QTemporaryDir packing(QDir::tempPath() + QStringLiteral("/lumenquill-theme-export-XXXXXX"));
    QString why;
    // `done` carries the first failure through every later step, each of which runs only while it
    // is still true.
    bool done = packing.isValid() && site.copyOut(themeFile, packing.filePath(themeFile), &why);
    QStringList members { themeFile };
    // The theme's pictures and the ticked files go whole or the export
    // fails: one that is a link (or lies below one) is never followed, and
    // the theme is not written without it.
    const auto reachable = [&](const QString& name) {
        // Only Link and Refused fail. A missing name counts as reachable, so a site without
        // "bitmaps2" passes here and is skipped by the isFolder test.
        QString refusal;
        const lq::ConfinedFolder::Status status = site.status(name, &refusal);
        if (status.kind == lq::ConfinedFolder::Kind::Link)
            why = QStringLiteral("cannot pack ") + site.pathOf(name) + QStringLiteral(": ") + site.pathOf(name)
                + QStringLiteral(" is a link, which is never followed");
        else if (status.kind == lq::ConfinedFolder::Kind::Refused)
            why = QStringLiteral("cannot pack ") + site.pathOf(name) + QStringLiteral(": ") + refusal;
        else
            return true;
        return false;
    };
    // `reachable` runs only after the theme file is copied, and its answer becomes `done`.
    if (done && (done = reachable(QStringLiteral("bitmaps2"))) && site.isFolder(QStringLiteral("bitmaps2"))) {
        done = site.copyOut(QStringLiteral("bitmaps2"), packing.filePath(QStringLiteral("bitmaps2")), &why);
        members.append(QStringLiteral("bitmaps2"));
    }
    for (const QString& file : files) {
        if (!done)
            break;
        // Parent folders are made in the packing folder first; "files/pics/a.png" needs
        // "files/pics" there.
        done = reachable(file) && QDir().mkpath(QFileInfo(packing.filePath(file)).path())
            && site.copyOut(file, packing.filePath(file), &why);
        // A member is listed even when its copy failed, but with `done` false nothing is zipped.
        members.append(file);
    }
    // Built beside its place and moved there whole, so that a failure never
    // leaves half an archive, nor adds to an archive that was there before.
    // The place is the user's choice, outside the site.
    done = done && lq::zipInPlaceOf(archive, [&](const QString& building) {
        for (const QString& member : members)
            if (!lq::zipAdd(building, packing.path(), member, member == QStringLiteral("bitmaps2")))
                return false;
        return true;
    }, &why);
    if (!done) {
        lq::log(QStringLiteral("could not export the theme into ") + archive + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        if (error)
            *error = why.isEmpty() ? QStringLiteral("writing ") + archive + QStringLiteral(" failed") : why;
    }
    return done;
}
