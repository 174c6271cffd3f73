#pragma once

// A road of a publication played by the test itself, driven through the
// publication's real run (PublicationRun): a destination held in memory
// (its files and its mark), a site folder on disk whose records are the
// program's own (DestinationRecords: sealed, under the destination), and a
// script that stops the run at any step, the way a kill, Cancel, a server's
// refusal or a failure would. What is stored is read back from the site
// folder, as the next run reads it.
#include "support/FakeDocument.h"

#include "model/core/DocumentBase.h"
#include "platform/ConfinedFolder.h"
#include "publish/ChangeSet.h"
#include "publish/DestinationRecords.h"
#include "publish/PublicationMark.h"
#include "publish/PublicationRun.h"
#include "publish/PublishDestination.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include <QCryptographicHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A site document that keeps its records in its folder, as the site document does.
class RecordsDocument : public FakeDocument {
public:
    explicit RecordsDocument(std::shared_ptr<lq::ConfinedFolder> site) { folder = std::move(site); }
    std::shared_ptr<XmlD> lastXmlD(const QString& destination, QString* refusal = nullptr, QString* mark = nullptr) override
    {
        const DestinationRecords::LastPublication last = DestinationRecords(folder).lastPublished(PublishDestination::named(destination), refusal);
        if (mark)
            *mark = last.mark;
        return last.tree;
    }
    void setLastXmlD(XmlD* tree, const QString& destination, const QString& mark) override
    {
        ++stores;
        if (tree)
            DestinationRecords(folder).storeLastPublished(PublishDestination::named(destination), *tree, mark);
    }
    // Every record stored so far.
    int stores = 0;
};

// The destination: its files by path, its mark's bytes (none: no mark),
// and the files whose bytes it would not give back. A folder is there
// while a file is below it; a name holds a file or a folder, never both.
struct ScriptedDestination {
    QMap<QString, QByteArray> files;
    std::optional<QByteArray> mark;
    QSet<QString> unreadable;

    bool operator==(const ScriptedDestination&) const = default;

    // Whether a folder stands at the path: a file is below it.
    bool holdsFolder(const QString& path) const
    {
        const auto below = files.lowerBound(path + QLatin1Char('/'));
        return below != files.cend() && below.key().startsWith(path + QLatin1Char('/'));
    }
    // The file that stands where the path needs a folder, or "".
    QString fileOnTheWay(const QString& path) const
    {
        for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash >= 0; slash = path.indexOf(QLatin1Char('/'), slash + 1))
            if (files.contains(path.left(slash)))
                return path.left(slash);
        return QString();
    }
};

// The road: each step the run asks for is made on the destination at once,
// and the script may stop the run at any of them.
class ScriptedRoad final : public PublicationRun::Road, public PublicationRun::Teller {
public:
    // The steps of a run, in the order they come.
    enum class Step {
        MarkRead,      // the destination's mark was read
        RecordBefore,  // the record of the new id was stored, before the mark is written
        MarkWritten,   // the destination shows the new id
        Started,       // a file's transfer or removal went to the destination
        Arrived,       // a file arrived (or was removed) at the destination
        End,           // every change was made, before the end is told
    };
    // How the script stops the run there.
    enum class Stop {
        None,
        Kill,      // the program is gone: nothing more is told or stored
        Cancel,    // Cancel: the run ends cancelled
        Refusal,   // the destination refuses the change of that file (it is
                   // not made); the run goes on
        Failure,   // the connection fails: the run ends stopped
    };

    ScriptedRoad(PublicationRun& run, ScriptedDestination& destination, const QMap<QString, QByteArray>& site)
        : _run(run)
        , _destination(destination)
        , _site(site)
    {
    }

    // Stops the run at the `count`th time the step comes (from 1).
    void stopAt(Step step, int count, Stop how)
    {
        _stopStep = step;
        _stopCount = count;
        _stopHow = how;
    }
    // Whether the run was stopped by the script, and whether it ended (was told its end).
    bool stopped() const { return _stoppedHere; }
    // How many times the run came to the step.
    int passed(Step step) const { return _passed.value(step); }
    bool ended() const { return _ended; }
    const PublicationRun::End& end() const { return _end; }

    // --- PublicationRun::Road --------------------------------------------------------
    void readMark() override
    {
        if (stopsAt(Step::MarkRead, QString()))
            return;
        _run.markRead(_destination.mark ? PublicationMark::read(*_destination.mark) : PublicationMark::Reading());
    }
    void readFolderMarks(const QList<ChangeSet::Folder>&) override { _run.folderMarksRead({}); }
    void changesSettled(const ChangeSet&, bool) override { }
    Preparation prepareChanges() override { return _run.changes().isEmpty() ? Preparation::Nothing : Preparation::Ready; }
    void writeMark(const QString& id) override
    {
        // The record of the new id is on disk now.
        if (stopsAt(Step::RecordBefore, QString()))
            return;
        _destination.mark = PublicationMark::contents(id);
        if (stopsAt(Step::MarkWritten, QString()))
            return;
        _run.markShown();
    }
    void applyChanges(const ChangeSet& changes) override
    {
        const auto filesOf = [](const XmlD* tree) {
            QList<std::pair<QString, const XmlF*>> files;
            if (tree)
                tree->forEachEntry([&](const DigestEntry& entry) {
                    if (entry.file)
                        files.append({ entry.path, entry.file });
                });
            return files;
        };
        const QList<std::pair<QString, const XmlF*>> removals = filesOf(changes.bom->removeFiles());
        const QList<std::pair<QString, const XmlF*>> sends = filesOf(changes.bom->addFiles());
        for (const auto& [path, file] : removals) {
            _run.underWay(path, true);
            if (stopsAt(Step::Started, path))
                return;
            if (_refused) {
                _refused = false;
                _run.failed(path, true, QStringLiteral("refused"));
                _run.untouched(path);
                continue;
            }
            // A folder at the name stays, as every road leaves it.
            if (_destination.holdsFolder(path)) {
                _run.failed(path, true, QStringLiteral("a folder is there"));
                continue;
            }
            // A file held on proof goes only where the destination holds its bytes.
            const auto there = _destination.files.constFind(path);
            if (there != _destination.files.cend() && file->heldOnProof()) {
                if (_destination.unreadable.contains(path)) {
                    _run.notReadBack(path, QStringLiteral("the read failed"));
                    continue;
                }
                const QString md5 = digestOf(*there);
                const bool proven = std::any_of(file->proofs().cbegin(), file->proofs().cend(),
                    [&](const FileProof& proof) { return proof.md5 == md5 && (proof.size < 0 || proof.size == there->size()); });
                if (!proven) {
                    _run.notOurs(path);
                    continue;
                }
            }
            _destination.files.remove(path);
            if (stopsAt(Step::Arrived, path))
                return;
            if (std::exchange(_refused, false)) {
                _run.failed(path, true, QStringLiteral("refused"));
                continue;
            }
            _run.removed(path);
        }
        for (const auto& [path, file] : sends) {
            _run.underWay(path, false);
            if (stopsAt(Step::Started, path))
                return;
            // Refused before anything reached the name: the road shows it untouched.
            if (_refused) {
                _refused = false;
                _run.failed(path, false, QStringLiteral("refused"));
                _run.untouched(path);
                continue;
            }
            // A file where its folder would be, or a folder at its name:
            // the server refuses it, as a real one does, and the road
            // tells no more than that it failed.
            if (!_destination.fileOnTheWay(path).isEmpty() || _destination.holdsFolder(path)) {
                _run.failed(path, false, QStringLiteral("another kind of entry is in the way"));
                continue;
            }
            _destination.files.insert(path, _site.value(path));
            if (stopsAt(Step::Arrived, path))
                return;
            // Made, and answered as refused all the same.
            if (std::exchange(_refused, false)) {
                _run.failed(path, false, QStringLiteral("refused"));
                continue;
            }
            _run.arrived(path, file->md5());
        }
        if (stopsAt(Step::End, QString()))
            return;
        _run.end({});
    }
    void endUnchanged() override { _run.end({}); }

    // --- PublicationRun::Teller ------------------------------------------------------
    void changesBegin(const ChangeSet&) override { }
    void fileStarted(const QString&, bool) override { }
    void fileAnswered(const QString&, bool, bool) override { }
    void fileFailed(const FileFailure&) override { }
    void runEnded(const PublicationRun::End& end) override
    {
        _ended = true;
        _end = end;
    }

    static QString digestOf(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

private:
    // Whether the script stops the run here; it then stops it as told.
    bool stopsAt(Step step, const QString& path)
    {
        ++_passed[step];
        if (step != _stopStep || _stoppedHere || ++_seen != _stopCount)
            return false;
        _stoppedHere = true;
        switch (_stopHow) {
        case Stop::None:
            _stoppedHere = false;
            return false;
        case Stop::Kill:
            // Nothing more is told: the program is gone.
            _run.forget();
            return true;
        case Stop::Cancel:
            _run.end({ .how = PublicationRun::How::Cancelled });
            return true;
        case Stop::Failure:
            _run.end({ .how = PublicationRun::How::Stopped, .message = QStringLiteral("the connection failed") });
            return true;
        case Stop::Refusal:
            // A file's change is refused and the run goes on; before any
            // file, the destination refuses the mark: the run stops.
            if (path.isEmpty()) {
                _run.end({ .how = PublicationRun::How::Stopped, .message = QStringLiteral("refused"), .retryHelps = false });
                return true;
            }
            _refused = true;
            return false;
        }
        return false;
    }

    PublicationRun& _run;
    ScriptedDestination& _destination;
    const QMap<QString, QByteArray>& _site;
    Step _stopStep = Step::End;
    int _stopCount = 0;
    Stop _stopHow = Stop::None;
    int _seen = 0;
    QMap<Step, int> _passed;
    bool _stoppedHere = false;
    bool _refused = false;
    bool _ended = false;
    PublicationRun::End _end;
};
