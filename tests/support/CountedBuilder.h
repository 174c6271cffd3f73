#pragma once

// A site builder for tests of the publication: the document's own build,
// counted, that can be told to fail or to wait.
#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"

#include <QString>

#include <functional>
#include <utility>

// The document's own build, counted; a reason given to `failWith` makes
// the next build fail with it, as a build that could not write does. While
// `hold` is set, a build begins only once `release` is called.
class CountedBuilder : public SiteBuilder {
public:
    explicit CountedBuilder(MyDocument& document)
        : _built(document)
    {
    }
    XmlLocation* destination() override { return _built.destination(); }
    QString generatedFolder() override { return _built.generatedFolder(); }
    void buildSite(std::function<void()> then, std::function<void(const QString&)> failed,
        std::function<void(const QString&)> stepLines) override
    {
        ++builds;
        if (!failWith.isEmpty()) {
            failed(failWith);
            return;
        }
        if (hold) {
            _held = [this, then = std::move(then), failed = std::move(failed), stepLines = std::move(stepLines)] {
                _built.buildSite(then, failed, stepLines);
            };
            return;
        }
        _built.buildSite(std::move(then), std::move(failed), std::move(stepLines));
    }
    void cancelBuild() override
    {
        _held = nullptr;
        _built.cancelBuild();
    }
    bool isBuilding() const override { return _held || _built.isBuilding(); }
    void release()
    {
        hold = false;
        if (std::function<void()> begin = std::exchange(_held, nullptr))
            begin();
    }

    int builds = 0;
    QString failWith;
    bool hold = false;

private:
    DocumentSiteBuilder _built;
    std::function<void()> _held;
};
