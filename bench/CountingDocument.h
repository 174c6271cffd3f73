/*
 * Stands in for a document during layout: every override is a no-op or returns nothing, except
 * that the site comes from siteRoot, which the caller must set, and tracking rectangles are
 * counted in areas.
 */
#pragma once

// What the layout benchmarks share: a document that keeps nothing but the
// number of click areas, and elapsed time in milliseconds.

#include "model/core/DocumentBase.h"
#include "model/site/XmlSite.h"

#include <QElapsedTimer>

#include <memory>

namespace bench {

class CountingDocument : public DocumentBase {
public:
    void updateChangeCount(int) override {}
    void falseAlarm(bool) override {}
    bool testMode() override { return false; }
    XmlSite* site() override { return siteRoot; }
    // With siteRoot unset this returns an empty QString instead of serialising anything.
    QString siteText() override { return siteRoot ? siteRoot->createXml() : QString(); }
    XmlStyleSheet* defaultTemplate() override { return nullptr; }
    PageTemplate* defaultPageTemplate() override { return nullptr; }
    void layoutDidContentEditing() override {}
    void addTrackingDataForObjectDataRect(const QString&, const QString&, const lq::Rect&) override { ++areas; }
    // Clearing one object's tracking resets the whole count to zero, not only that object's areas.
    void clearTrackingDataForObject(const QString&) override { areas = 0; }
    void clearTrackingData() override { areas = 0; }
    void selectWebPageIndex(XmlAlbum*, int) override {}
    QList<std::shared_ptr<XmlBase>> webItems() override { return {}; }

    XmlSite* siteRoot = nullptr;
    int areas = 0;
};

inline double milliseconds(const QElapsedTimer& timer)
{
    // For example, 2,500,000 ns elapsed gives 2.5 ms.
    return double(timer.nsecsElapsed()) / 1.0e6;
}

} // namespace bench
