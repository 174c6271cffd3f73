#include "publish/PublicationRun.h"

#include "model/core/DocumentBase.h"
#include "platform/Log.h"
#include "publish/DestinationRecords.h"
#include "publish/TransferMessages.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include <QFileInfo>

#include <algorithm>

PublicationRun::PublicationRun()
{
    _storeTimer.setSingleShot(true);
    _storeTimer.callOnTimeout([this] { storeWaiting(); });
}

void PublicationRun::begin(Road& road, const ChangeSet& changes, const Records& records, const QString& id)
{
    forget();
    _sent.clear();
    _removed.clear();
    _failures.clear();
    _left.clear();
    _road = &road;
    _records = records;
    _changes = changes.kept();
    _recounted = false;
    _confirmed = false;
    _reading = PublicationMark::Reading();
    _newMark = PublicationMark::isId(id) ? id : PublicationMark::newId();
    _storedMark.clear();
    _markWritten = false;
    _recordBeforeStored = false;
    _applied = false;
    road.readMark();
}

void PublicationRun::forget()
{
    // What the destination confirmed stays told (sent, removedPaths) until
    // the next run begins.
    _road = nullptr;
    _record.reset();
    _stored.reset();
    _order.clear();
    _positions.clear();
    _heldAhead.clear();
    _furthestBegun = -1;
    _sizes.clear();
    _recordChanged = false;
    _unstored = 0;
    _storeTimer.stop();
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
    _record.reset();
    _recordChanged = false;
    _sent.clear();
    _removed.clear();
    _left.clear();
    // A file of the site the listing could not read is not sent, and says why.
    if (_changes.current)
        for (const FileFailure& unread : _changes.current->listingFailures())
            failed(unread.path, false, lq::unreadFileMessage(unread));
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
    // True of the destination under the old mark and under the new one.
    // Each change is held in it before the road may begin it, and what the
    // destination confirms is made to it, from here on.
    _stored = _changes.lastPublished ? std::dynamic_pointer_cast<XmlD>(_changes.lastPublished->copyWithZone()) : nullptr;
    if (!_stored)
        _stored = XmlD::create();
    store(_stored.get(), PublicationMark::ids(_newMark, _storedMark));
    _recordBeforeStored = true;
    _order = _changes.changesInOrder();
    _positions.clear();
    _positions.reserve(_order.size());
    for (qsizetype i = 0; i < _order.size(); ++i)
        _positions.insert(_order[i].path, i);
    _heldAhead = QList<bool>(_order.size(), false);
    _furthestBegun = -1;
    _sizes.clear();
    // The record of what the destination holds as the run goes: the last
    // one, each file marked as its change starts.
    _record = _changes.lastPublished ? std::dynamic_pointer_cast<XmlD>(_changes.lastPublished->copyWithZone()) : nullptr;
    if (!_record)
        _record = XmlD::create();
    _recordChanged = false;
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
    _applied = true;
    if (_records.teller)
        _records.teller->changesBegin(_changes);
    _road->applyChanges(_changes);
}

void PublicationRun::underWay(const QString& path, bool removal)
{
    if (!_road)
        return;
    // On disk before the road hands it on: a kill from now on leaves a
    // record that holds it as it may be.
    holdAhead(path);
    // From now on the destination may hold the file's old bytes, its new
    // ones or neither.
    if (_record) {
        ChangeSet::holdWhileChanging(*_record, { changeOf(path) }, _sizes);
        _recordChanged = true;
    }
    if (_records.teller)
        _records.teller->fileStarted(path, removal);
}

ChangeSet::Change PublicationRun::changeOf(const QString& path) const
{
    const qsizetype at = _positions.value(path, -1);
    // A file the change set does not send is held as one removed is.
    return at >= 0 ? _order[at] : ChangeSet::Change { path, true, QString(), QString() };
}

void PublicationRun::holdAhead(const QString& path)
{
    if (!_stored)
        return;
    const qsizetype at = _positions.value(path, -1);
    _furthestBegun = std::max(_furthestBegun, at);
    if (at >= 0 && _heldAhead[at])
        return;
    QList<ChangeSet::Change> held = takeAhead(at);
    if (at < 0)
        held.append(changeOf(path));
    ChangeSet::holdWhileChanging(*_stored, held, _sizes);
    // What was confirmed is stored with it.
    _storeTimer.stop();
    _unstored = 0;
    store(_stored.get(), _markWritten ? _storedMark : PublicationMark::ids(_newMark, _storedMark));
}

QList<ChangeSet::Change> PublicationRun::takeAhead(qsizetype first)
{
    QList<ChangeSet::Change> held;
    if (first < 0)
        return held;
    const qsizetype last = std::min(_order.size() - 1, std::max(first, _furthestBegun) + filesHeldAhead);
    for (qsizetype i = first; i <= last; ++i) {
        if (_heldAhead[i])
            continue;
        _heldAhead[i] = true;
        held.append(_order[i]);
        const QFileInfo local(_records.localFolder + QLatin1Char('/') + _order[i].path);
        if (!_order[i].removal && !_records.localFolder.isEmpty() && local.isFile())
            _sizes.insert(_order[i].path, local.size());
    }
    return held;
}

void PublicationRun::arrived(const QString& path, const QString& md5)
{
    if (!_road || !_record)
        return;
    _record->addFileMd5(path, md5);
    if (_stored)
        _stored->addFileMd5(path, md5);
    _recordChanged = true;
    _sent.insert(path);
    if (_records.teller)
        _records.teller->fileAnswered(path, false, true);
    storeSoon();
}

void PublicationRun::forget(const QString& path)
{
    _record->removeFileMd5(path, QString());
    if (_stored)
        _stored->removeFileMd5(path, QString());
    _recordChanged = true;
}

void PublicationRun::removed(const QString& path)
{
    if (!_road || !_record)
        return;
    forget(path);
    _removed.insert(path);
    if (_records.teller)
        _records.teller->fileAnswered(path, true, true);
    storeSoon();
}

void PublicationRun::failed(const QString& path, bool removal, const QString& why)
{
    if (!_road)
        return;
    const FileFailure failure { path, why };
    _failures.append(failure);
    if (_records.teller) {
        _records.teller->fileAnswered(path, removal, false);
        _records.teller->fileFailed(failure);
    }
}

void PublicationRun::untouched(const QString& path)
{
    if (!_road || !_record)
        return;
    const XmlD* before = _changes.lastPublished.get();
    _record->holdFileAsIn(path, before);
    if (_stored)
        _stored->holdFileAsIn(path, before);
    _recordChanged = true;
    storeSoon();
}

void PublicationRun::notOurs(const QString& path)
{
    if (!_road || !_record)
        return;
    forget(path);
    _left.append(path);
    if (_records.activity)
        _records.activity(lq::leftThereLine(path, _records.shown));
    if (_records.teller)
        _records.teller->fileAnswered(path, true, true);
    storeSoon();
}

void PublicationRun::notReadBack(const QString& path, const QString& why)
{
    failed(path, true, lq::notReadBackMessage(path, _records.shown, why));
}

void PublicationRun::storeSoon()
{
    // Only once the destination shows the run's id does a record hold it alone.
    if (!_markWritten)
        return;
    if (_unstored++ == 0)
        _sinceStored.start();
    if (_unstored >= filesPerStore || _sinceStored.elapsed() >= millisecondsPerStore) {
        storeWaiting();
        return;
    }
    if (!_storeTimer.isActive())
        _storeTimer.start(millisecondsPerStore);
}

void PublicationRun::storeWaiting()
{
    _storeTimer.stop();
    if (!_road || !_stored || _unstored == 0)
        return;
    _unstored = 0;
    // Every file whose change began is held as it may be; the next ones the
    // road begins are held with them now, so that it needs no store of
    // its own for them.
    if (_furthestBegun >= 0)
        ChangeSet::holdWhileChanging(*_stored, takeAhead(_furthestBegun + 1), _sizes);
    store(_stored.get(), _storedMark);
}

void PublicationRun::end(End end)
{
    if (!_road)
        return;
    _storeTimer.stop();
    end.changesBegun = _recordBeforeStored;
    // Everything went through: the destination holds the site as built.
    // Otherwise the record claims only what arrived, and keeps every file
    // the destination may still hold. A run that ended before its record
    // of the new id changed nothing, and stores nothing.
    end.whole = _recordBeforeStored && end.how == How::Through && _failures.isEmpty();
    XmlD* last = nullptr;
    if (end.whole && _changes.current) {
        last = _changes.current.get();
        store(last, _storedMark);
    } else if (_recordBeforeStored && _record && !_applied) {
        // Ended before any change was handed to the road: the destination
        // holds what the last record says, under either mark. The proofs of
        // bytes no file of this run was sent with go again.
        last = _record.get();
        store(last, PublicationMark::ids(_newMark, _storedMark));
    } else if (_recordBeforeStored && _record && _recordChanged) {
        last = _record.get();
        store(last, _storedMark);
    }
    // The record as the run leaves it goes to the log file, once a run:
    // the stores while it goes on hold no more than their last.
    if (last)
        lq::log(QStringLiteral("The record of the publication to ") + _records.shown + QStringLiteral(" as its run ended: ") + last->createXml());
    Teller* teller = _records.teller;
    forget();
    if (teller)
        teller->runEnded(end);
}

void PublicationRun::store(XmlD* tree, const QString& marks)
{
    if (tree && _records.document)
        _records.document->setLastXmlD(tree, _records.destination.identity(), marks);
}
