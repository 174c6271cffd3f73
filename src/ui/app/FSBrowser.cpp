/*
 * Fills a tree widget lazily with the visible folders under the home folder and keeps the
 * home-relative path of the selected row. The constructor wires row expansion to fill and
 * selection to pathOf. fill gives each new row one empty-text placeholder child, which expansion
 * swaps for the real subfolders. pathOf rebuilds a path by walking parents up to the _home row,
 * which loadColumnZero creates and fills. setPath walks the same tree name by name, expanding each
 * level so its placeholder is replaced before the level is searched.
 */
#include "ui/app/FSBrowser.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

FSBrowser::FSBrowser(QWidget* parent)
    : QWidget(parent)
    , _tree(new QTreeWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_tree);
    _tree->setHeaderHidden(true);
    _tree->setIconSize(QSize(16, 16));
    connect(_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // visibleSubNodes never returns an empty name, so a lone empty-text child can only be the
        // placeholder. Once that child is replaced, later expansions of the row read nothing
        // again.
        if (item->childCount() == 1 && item->child(0)->text(0).isEmpty()) {
            delete item->takeChild(0);
            // For a row two levels down, Sites then a, this reads homeFolder() followed by
            // "/Sites/a".
            fill(item, homeFolder() + pathOf(item));
        }
    });
    connect(_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A null current item, meaning no selection, reads as the home folder "/".
        _path = item ? pathOf(item) : QStringLiteral("/");
        Q_EMIT pathChanged(_path);
    });
    loadColumnZero();
}

QString FSBrowser::homeFolder()
{
    return QDir::homePath();
}

QStringList FSBrowser::visibleSubNodes(const QString& absolutePath)
{
    QStringList names;
    // Only directories are listed, sorted by name, without "." and ".."; the loop below drops
    // hidden names as well.
    const QFileInfoList entries = QDir(absolutePath).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Site documents are folders that count as one file: never a place to export to.
        if (entry.fileName().isEmpty() || entry.fileName().startsWith(QLatin1Char('.')) || !entry.isDir() || entry.isBundle()
            || entry.suffix() == QStringLiteral("lqxl"))
            continue;
        names.append(entry.fileName());
    }
    return names;
}

void FSBrowser::fill(QTreeWidgetItem* item, const QString& absolutePath)
{
    // One icon provider is shared by every call.
    static QFileIconProvider icons;
    for (const QString& name : visibleSubNodes(absolutePath)) {
        const QFileInfo info(absolutePath + QLatin1Char('/') + name);
        auto* child = new QTreeWidgetItem(QStringList{name});
        child->setIcon(0, icons.icon(info));
        if (info.isSymLink()) {
            QFont underlined = child->font(0);
            underlined.setUnderline(true);
            child->setFont(0, underlined);
        }
        // An unreadable folder is still listed but disabled, so it cannot be selected; it gets a
        // placeholder like any other row.
        if (!info.isReadable())
            child->setFlags(child->flags() & ~Qt::ItemIsEnabled);
        // A placeholder so the row can open; its folders are read on opening.
        child->addChild(new QTreeWidgetItem(QStringList{QString()}));
        item->addChild(child);
    }
}

QString FSBrowser::pathOf(QTreeWidgetItem* item) const
{
    QStringList parts;
    // The walk stops before the home row, so the home row gives no parts and the path "/". Sites
    // then a gives "/Sites/a".
    for (; item && item != _home; item = item->parent())
        parts.prepend(item->text(0));
    return QStringLiteral("/") + parts.join(QLatin1Char('/'));
}

void FSBrowser::loadColumnZero()
{
    // Signals are blocked so that clearing and re-selecting emit no pathChanged; _path is reset by
    // hand at the end instead.
    const QSignalBlocker block(_tree);
    _tree->clear();
    // The home folder itself is the top row ("/"), open on its folders: a
    // home without any shows that row still, never an empty box.
    static QFileIconProvider icons;
    _home = new QTreeWidgetItem(QStringList { QDir(homeFolder()).dirName() });
    _home->setIcon(0, icons.icon(QFileIconProvider::Folder));
    _tree->addTopLevelItem(_home);
    fill(_home, homeFolder());
    _home->setExpanded(true);
    _tree->setCurrentItem(_home);
    _path = QStringLiteral("/");
}

bool FSBrowser::setPath(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        // The home folder itself, its top row. Told as any other choice.
        const bool chosen = _tree->currentItem() == _home;
        _tree->setCurrentItem(_home);
        _path = QStringLiteral("/");
        if (chosen)
            Q_EMIT pathChanged(_path);
        return true;
    }
    QTreeWidgetItem* item = _home;
    for (const QString& part : parts) {
        QTreeWidgetItem* found = nullptr;
        // Expanding runs the lazy fill through itemExpanded before the children are searched. A
        // part that is not found returns false with the selection and _path as they were.
        item->setExpanded(true);
        for (int i = 0; i < item->childCount() && !found; ++i) {
            if (item->child(i)->text(0) == part)
                found = item->child(i);
        }
        if (!found)
            return false;
        item = found;
    }
    // When the row changes, the handler sets _path already; it is set here again for the case
    // where the row was already current and no signal fired.
    _tree->setCurrentItem(item);
    _path = pathOf(item);
    return true;
}
