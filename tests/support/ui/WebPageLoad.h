#pragma once

// Waits for a web preview's page to finish loading, in the event loop: the
// wait sleeps until the engine has something to tell (the page's end of
// loading, or its page process ending) instead of polling, so that on a busy
// machine the test does not take the time the engine's processes need.
#include "ui/widgets/PreviewWidgets.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>

#include <gtest/gtest.h>

// True once the page last given to the view has loaded. The signals are
// connected before the view is asked, so that a load that ends in between
// is not missed; a load that ended before the wait began counts. False when
// the limit passes or the page's process ends first (said in the failure).
inline bool waitForPageLoaded(lq::WebPreviewWidget& view, int limitMilliseconds)
{
    QEventLoop loop;
    QString ended;
    QObject::connect(&view, &lq::WebPreviewWidget::pageLoaded, &loop, &QEventLoop::quit);
    QObject::connect(view.page(), &QWebEnginePage::renderProcessTerminated, &loop,
        [&](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
            ended = QStringLiteral("the page's process ended (status %1, code %2)").arg(int(status)).arg(code);
            loop.quit();
        });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limitMilliseconds);
    while (!view.isLoaded() && ended.isEmpty() && limit.isActive())
        loop.exec();
    if (!ended.isEmpty())
        ADD_FAILURE() << ended.toStdString();
    return view.isLoaded();
}
