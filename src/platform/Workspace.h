#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace lq {

// Opens an address in the user's browser (or the application the system
// picks for its scheme). Only absolute addresses are opened: a relative one
// would be resolved against the program's working folder. Answers whether
// the address was handed on; when it was not, *why says why in words a
// user can read.
//
// The system's opener (xdg-open) starts the browser and ends with its
// outcome: when it ends in failure (the browser refused to start, as
// Chromium does for root), failedLater is called on the event loop with
// why, its own words among it.
//
// The handler replaces the system's desktop services (tests install one to
// see what would be opened); an empty handler restores them.
using OpenURLHandler = std::function<bool(const QUrl& url)>;
void setOpenURLHandler(OpenURLHandler handler);
bool openURL(const QUrl& url, QString* why = nullptr, std::function<void(const QString& why)> failedLater = {});

} // namespace lq
