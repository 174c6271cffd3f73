#include "publish/PublicationRun.h"

#include "model/core/DocumentBase.h"
#include "publish/DestinationRecords.h"
#include "publish/XmlD.h"

void PublicationRun::begin(Road& road, const ChangeSet& changes, const Records& records, const QString& id)
{
    forget();
    _sent.clear();
    _removed.clear();
    _road = &road;
    _records = records;
    _changes = changes.kept();
    _recounted = false;
    _confirmed = false;
    _reading = PublicationMark::Reading();
    _newMark = PublicationMark::isId(id) ? id : PublicationMark::newId();
    _storedMark.clear();
    _markWritten = false;
    road.readMark();
}

void PublicationRun::forget()
{
    // What the destination confirmed stays told (sent, removedPaths) until
    // the next run begins.
    _road = nullptr;
    _record.reset();
    _recordChanged = false;
}

void PublicationRun::markRead(const PublicationMark::Reading& reading)
{
    if (!_road)
        return;
    _reading = reading;
    QString why;
    _confirmed = _changes.confirm(reading, _records.shown, &why);
    // The id the destination shows, which the record confirmed.
    _storedMark = _confirmed ? reading.id : QString();
    if (!why.isEmpty() && _records.activity)
        _records.activity(why);
    _recounted = !_confirmed;
    // The record of what the destination confirms begins as the last one,
    // a copy of its own: the change set's tree stays what the run began from.
    _record = _changes.lastPublished ? std::dynamic_pointer_cast<XmlD>(_changes.lastPublished->copyWithZone()) : nullptr;
    if (!_record)
        _record = XmlD::create();
    _recordChanged = false;
    _sent.clear();
    _removed.clear();
    // Before any change, the marks of the folders the run sends into or
    // removes from: another publication's folder is left alone.
    const QList<ChangeSet::Folder> folders = _changes.isEmpty() ? QList<ChangeSet::Folder>() : _changes.changedFolders();
    if (folders.isEmpty()) {
        folderMarksRead({});
        return;
    }
    _road->readFolderMarks(folders);
}

void PublicationRun::folderMarksRead(const QHash<QString, PublicationMark::Reading>& marks)
{
    if (!_road)
        return;
    Road& road = *_road;
    if (!marks.isEmpty()) {
        // A mark this site left (its record of a publication into that folder holds its id) is its own.
        const QStringList own = _records.document ? DestinationRecords(_records.document->siteFolder()).heldMarks() : QStringList();
        const QStringList left = _changes.leaveForeignFolders(marks, own);
        for (const QString& folder : left)
            if (_records.activity)
                _records.activity(PublicationMark::leftAloneLine(_records.shown, XmlD::shownName(folder)));
        _recounted = _recounted || !left.isEmpty();
    }
    road.changesSettled(_changes, _recounted);
    switch (road.prepareChanges()) {
    case Road::Preparation::Failed:
        return;
    case Road::Preparation::Nothing:
        road.endUnchanged();
        return;
    case Road::Preparation::Ready:
        break;
    }
    // True of the destination under the old mark and under the new one:
    // whatever the run changes, this record claims no content of it and
    // forgets none of the files.
    store(_changes.recordBeforeChanges().get(), PublicationMark::ids(_newMark, _storedMark));
    road.writeMark(_newMark);
}

void PublicationRun::markShown()
{
    if (!_road)
        return;
    _storedMark = _newMark;
    _markWritten = true;
    // The old record no longer matches the mark: the run ends by storing one.
    _recordChanged = true;
    if (_records.debug)
        _records.debug(PublicationMark::fileName() + QStringLiteral(" shows the run's id ") + _newMark + QStringLiteral(": the changes begin"));
    _road->applyChanges();
}

void PublicationRun::underWay(const QString& path)
{
    if (_record && _record->markContentUnknown(path))
        _recordChanged = true;
}

void PublicationRun::arrived(const QString& path, const QString& md5)
{
    if (!_record)
        return;
    _record->addFileMd5(path, md5);
    _recordChanged = true;
    _sent.insert(path);
}

void PublicationRun::removed(const QString& path)
{
    if (!_record)
        return;
    _record->removeFileMd5(path, QString());
    _recordChanged = true;
    _removed.insert(path);
}

void PublicationRun::storeWhole()
{
    if (_road && _changes.current)
        store(_changes.current.get(), _storedMark);
    forget();
}

void PublicationRun::storeConfirmed()
{
    if (_road && _record && _recordChanged)
        store(_record.get(), _storedMark);
    forget();
}

void PublicationRun::store(XmlD* tree, const QString& marks)
{
    if (tree && _records.document)
        _records.document->setLastXmlD(tree, _records.destination.identity(), marks);
}
