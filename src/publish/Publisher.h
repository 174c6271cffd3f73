#pragma once

#include "publish/ChangeSet.h"
#include "publish/PublishRequest.h"
#include "publish/PublisherBase.h"

#include <memory>

class DocumentBase;
class PublishObserver;
class SendController;
class SiteBuilder;
class XmlBom;
class XmlD;

// The one road of a publication: takes a request made from the destination,
// has the site built, makes the change set (the generated folder listed
// against the last published tree, or against nothing to send every file)
// and hands both to the uploader, whose road for the request (WebDAV, FTP
// and SFTP, or a copy into a folder) takes them. Its observers
// (PublishObserver, held by the uploader) are told the whole publication:
// what stopped it before a road ran, then the road's stages, progress and
// ending.
class Publisher final : public PublisherBase {
public:
    Publisher(DocumentBase& document, SendController& uploader);
    ~Publisher() override;

    // What the site is built by before it is sent; none: it is sent as it is.
    void setSiteBuilder(SiteBuilder* builder) { _builder = builder; }
    // Who is told how publications go (not owned): the window's panels, a test's recorder.
    void addObserver(PublishObserver* observer);
    void removeObserver(PublishObserver* observer);

    void publish(const PublishRequest& request) override;
    void publishChanges(const PublishRequest& request) override;
    void testConnection(const PublishRequest& request) override;
    void sendChanges() override;

    // Sends the generated folder as it is, without a build, on the request's road.
    void send(const PublishRequest& request);

private:
    // Builds the site, then sends the request; a failed build goes to the observer.
    void buildThenSend(const PublishRequest& request);
    // The build of the run, then its listing (`rebuilds`: how many times the
    // site was built again because the listing found files of it changed
    // by someone else before the build began).
    void buildThenList(const PublishRequest& request, quint64 build, int rebuilds);
    // Once the build ended: the generated site listed off the window's
    // thread, then the request sent.
    void listThenSend(const PublishRequest& request, quint64 build, int rebuilds);
    // Sends the generated folder as listed (nothing: it could not be).
    void send(const PublishRequest& request, std::shared_ptr<XmlD> current);
    // The change set towards the current generated tree, against the record
    // of the request's destination; no change set, with the reason on the
    // uploader panel, when the folder cannot be listed.
    ChangeSet changeSet(const PublishRequest& request, std::shared_ptr<XmlD> current);

    DocumentBase& _document;
    SendController& _uploader;
    SiteBuilder* _builder = nullptr;
    // The last request sent, for Retry.
    PublishRequest _last;
    // Counts the builds asked for: only the newest one's end is taken.
    quint64 _builds = 0;
    // The change set of the last request sent.
    ChangeSet _changes;
};
