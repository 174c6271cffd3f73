#pragma once

// The build of a site as every publication and preview has it made: the
// document's DocumentSiteBuilder, through the document's own queue. It is
// asked for when made and made ready from the event loop a moment later
// (`waitUntilReady` runs the loop until then); `wait` runs the event loop
// until it ended.
#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"
#include "support/EventLoop.h"

#include <QString>

class SiteBuildRun {
public:
    explicit SiteBuildRun(MyDocument& document)
        : _builder(document)
    {
        _builder.buildSite([this] { ended = published = true; },
            [this](const QString& reason) {
                ended = true;
                why = reason;
            },
            {});
    }

    // Whether the build ended with a site that may be published; `why` says why not.
    bool wait(int limitMilliseconds = 300000)
    {
        processEventsUntil([this] { return ended; }, limitMilliseconds);
        return published;
    }
    // Runs the event loop until the build's scripts are queued (or it ended
    // without any), for a test that then drives the queue itself.
    bool waitUntilReady(MyDocument& document, int limitMilliseconds = 60000)
    {
        return processEventsUntil([&] { return ended || !document.queue().processors().isEmpty(); }, limitMilliseconds);
    }
    void cancel() { _builder.cancelBuild(); }
    DocumentSiteBuilder& builder() { return _builder; }

    bool ended = false;
    bool published = false;
    QString why;

private:
    DocumentSiteBuilder _builder;
};
