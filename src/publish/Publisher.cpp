#include "publish/Publisher.h"

#include "model/core/DocumentBase.h"
#include "publish/PublishObserver.h"
#include "publish/SendController.h"
#include "publish/SiteBuilder.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"

Publisher::Publisher(DocumentBase& document, SendController& uploader)
    : _document(document)
    , _uploader(uploader)
{
    _uploader.setRetryHandler([this] {
        // What the stopped run was asked to do: "Every file" sends every
        // file again, "Only the changes" what the record does not hold.
        PublishRequest again = _last;
        // The destination as it is now: a revert may have read it anew, and
        // the user may have corrected the account or the address the
        // failure named. Its records are those of the place the location names then.
        XmlLocation* where = _builder ? _builder->destination() : nullptr;
        if (again.location && where) {
            again.location = where;
            again.destination = PublishDestination::of(*where);
        } else if (again.road == PublishRequest::Road::WebDAV && where) {
            const PublishRequest now = PublishRequest::fromLocation(*where, again.pathName, again.changesOnly);
            if (now.destinationChanged)
                _document.updateChangeCount(DocumentBase::ChangeDone);
            if (now.road == again.road && now.isValid()) {
                again.baseURL = now.baseURL;
                again.passPhrase = now.passPhrase;
                again.openURL = now.openURL;
                again.digest = now.digest;
                again.destination = now.destination;
            }
        }
        send(again);
    });
}

Publisher::~Publisher()
{
    _uploader.setRetryHandler({});
}

void Publisher::addObserver(PublishObserver* observer)
{
    _uploader.addObserver(observer);
}

void Publisher::removeObserver(PublishObserver* observer)
{
    _uploader.removeObserver(observer);
}

ChangeSet Publisher::changeSet(const PublishRequest& request, std::shared_ptr<XmlD> current)
{
    QString error;
    QString notice;
    _changes = SendController::changesFromListing(&_document, std::move(current), request.destination, !request.changesOnly, &error, &notice);
    _uploader.setNotice(notice);
    if (!_changes.bom)
        _uploader.showStartError(error);
    return _changes;
}

void Publisher::publish(const PublishRequest& request)
{
    buildThenSend(request);
}

void Publisher::publishChanges(const PublishRequest& request)
{
    PublishRequest changes = request;
    changes.changesOnly = true;
    buildThenSend(changes);
}

void Publisher::sendChanges()
{
    XmlLocation* where = _builder ? _builder->destination() : nullptr;
    if (!where)
        return;
    const PublishRequest request = PublishRequest::fromLocation(*where, _builder->generatedFolder(), true);
    if (request.destinationChanged)
        _document.updateChangeCount(DocumentBase::ChangeDone);
    if (request.road == PublishRequest::Road::Folder) {
        _uploader.observers().tell([](PublishObserver& observer) { observer.destinationNeeded(); });
        return;
    }
    if (!request.isValid()) {
        _uploader.observers().tell([&](PublishObserver& observer) { observer.publicationRefused(request.errorTitle, request.error); });
        return;
    }
    _uploader.setSending(true);
    publishChanges(request);
}

void Publisher::buildThenSend(const PublishRequest& request)
{
    _last = request;
    if (!_builder) {
        send(request);
        return;
    }
    // The run begins with the build, so that Cancel stops it there too.
    const quint64 build = ++_builds;
    _uploader.beginBuild([this] {
        if (_builder)
            _builder->cancelBuild();
    });
    // The transfer tool loads while the site builds.
    if (UploadRoad* road = _uploader.roadFor(request.road))
        road->prepareToSend(request);
    buildThenList(request, build, 0);
}

void Publisher::buildThenList(const PublishRequest& request, quint64 build, int rebuilds)
{
    _builder->buildSiteToList(
        [this, request, build, rebuilds] {
            if (build != _builds || !_uploader.isBuilding())
                return;
            listThenSend(request, build, rebuilds);
        },
        [this, build](const QString& why) {
            if (build != _builds || !_uploader.isBuilding())
                return;
            _uploader.buildFailed(why);
            _uploader.observers().tell([&](PublishObserver& observer) { observer.buildFailed(why); });
        },
        // What the build made goes to the run's details, not to the Activity log.
        [this](const QString& line) {
            if (const QString made = line.trimmed(); !made.isEmpty())
                _uploader.debug(made);
        });
}

void Publisher::testConnection(const PublishRequest& request)
{
    _uploader.test(request);
}

void Publisher::listThenSend(const PublishRequest& request, quint64 build, int rebuilds)
{
    // The run stays in its build, and says so, while the generated site is
    // listed off the window's thread: Cancel meanwhile drops the listing
    // too. The road tells "Calculating Changes" once it compares.
    _document.createXmlDAside(&_uploader, [this, request, build, rebuilds](std::shared_ptr<XmlD> current) {
        if (build != _builds || !_uploader.isBuilding())
            return;
        // Files of the site someone else changed before the build began,
        // which the build took for its own, are made again before anything
        // is sent; that build looks at every file, so once is enough.
        if (_document.takeGeneratedSiteChanged() && _builder && rebuilds < 2) {
            buildThenList(request, build, rebuilds + 1);
            return;
        }
        _uploader.buildEnded();
        send(request, std::move(current));
    });
}

void Publisher::send(const PublishRequest& request)
{
    if (!_uploader.roadFor(request.road)) {
        _last = request;
        return;
    }
    send(request, _document.createXmlD(QString()));
}

void Publisher::send(const PublishRequest& request, std::shared_ptr<XmlD> current)
{
    _last = request;
    if (!_uploader.roadFor(request.road))
        return;
    const ChangeSet changes = changeSet(request, std::move(current));
    if (!changes.bom)
        return;
    _uploader.send(request, changes);
}
