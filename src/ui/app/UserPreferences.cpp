/*
 * Copies the user defaults into the application object and the process-wide input and transfer
 * bounds, brings older settings up to date, and writes the settings back. checkForPrefsUpdate goes
 * by app.prefsVersion(), which only readPreferences fills from "Version", so the read has to come
 * first. The write records currentVersion in place of the stored version, so each migration step
 * runs once. Both limit readers use the same pattern: start from the limit type's own values,
 * replace each bound with a positive stored number times its unit, then install the whole set in
 * one call.
 */
#include "ui/app/UserPreferences.h"

#include "application/MyApplication.h"
#include "platform/InputLimits.h"
#include "platform/UserDefaults.h"
#include "publish/TransferLimits.h"

#include <algorithm>
#include <climits>
#include <type_traits>

namespace UserPreferences {

namespace {
// One key for both serverAddress and setServerAddress, so what one writes the other reads.
const QString serverKey = QStringLiteral("ServerAddress");
// Floor for both picture sizes: a stored 0 or 500 becomes 1024, and a stored 3000 stays 3000.
constexpr int smallestPictureLimit = 1024;
} // namespace

void readPreferences(lq::UserDefaults& defaults, MyApplication& app)
{
    app.setDeveloper(defaults.integerForKey(QStringLiteral("Developer")));
    app.setPrefsVersion(defaults.integerForKey(QStringLiteral("Version")));
    app.setCheckForUpdates(defaults.integerForKey(QStringLiteral("CheckForUpdates")));
    // Any nonzero number turns the browser launch on, not just 1.
    app.setAutoLaunchBrowser(defaults.integerForKey(QStringLiteral("autoLaunchBrowser")) != 0);
    app.setEnableRTL(defaults.integerForKey(QStringLiteral("enableRTL")));
    app.setImportCaptions(defaults.integerForKey(QStringLiteral("importCaptions")));
    app.setEnableBeforeAfter(defaults.integerForKey(QStringLiteral("enableBeforeAfter")));
    app.setMaxPictureWidth(std::max(smallestPictureLimit, defaults.integerForKey(QStringLiteral("MaxPictureWidth"))));
    app.setMaxPictureHeight(std::max(smallestPictureLimit, defaults.integerForKey(QStringLiteral("MaxPictureHeight"))));
    // Set by hand in the settings file; never written back.
    app.setMacWebDAVHost(defaults.stringForKey(QStringLiteral("MacWebDAVHost")).trimmed());
    app.setMacHomePageHost(defaults.stringForKey(QStringLiteral("MacHomePageHost")).trimmed());
    // The bounds are read again on every call, so a change to the settings file takes effect at
    // the next read.
    readInputLimits(defaults);
    readTransferLimits(defaults);
}

void readInputLimits(const lq::UserDefaults& defaults)
{
    // Each bound is a setting of its own; a missing or unusable one keeps
    // its default, one past its most is held there.
    lq::InputLimits limits;
    // A missing or unusable setting gives 0 through value_or, and any number of 0 or less (INT_MIN
    // is the range's floor) leaves the default in place. A positive one is multiplied in qint64,
    // so 2047 times a megabyte cannot overflow int: "MaxPropertyListExpansionKB" 2048 gives 2048 *
    // 1024 = 2097152.
    const auto take = [&](const char* key, qint64& bound, qint64 unit, int most) {
        const int value = defaults.integerInRange(QLatin1String(key), INT_MIN, most).value_or(0);
        if (value > 0)
            bound = qint64(value) * unit;
    };
    // Past a terabyte, a thousandfold or what one piece of memory can hold,
    // a bound bounds nothing.
    take("MaxArchiveMemberMB", limits.archiveMemberBytes, lq::InputLimits::megabyte, 1024 * 1024);
    take("MaxArchiveRatio", limits.archiveRatio, 1, 1000000);
    take("MaxDocumentFileMB", limits.documentTextBytes, lq::InputLimits::megabyte, 2047);
    take("MaxPictureFileMB", limits.pictureFileBytes, lq::InputLimits::megabyte, 2047);
    take("MaxPropertyListMB", limits.propertyListBytes, lq::InputLimits::megabyte, 2047);
    take("MaxPropertyListExpansionKB", limits.propertyListExpansion, 1024, 2047 * 1024);
    // All six bounds are installed together, after every key was read.
    lq::setInputLimits(limits);
}

void readTransferLimits(const lq::UserDefaults& defaults)
{
    lq::TransferLimits limits;
    // The fields can differ in type, so bound is taken as auto& and the qint64 product is cast to
    // the field's own type.
    const auto take = [&](const char* key, auto& bound, qint64 unit, int most) {
        const int value = defaults.integerInRange(QLatin1String(key), INT_MIN, most).value_or(0);
        if (value > 0)
            bound = static_cast<std::remove_reference_t<decltype(bound)>>(qint64(value) * unit);
    };
    // 86400 seconds, the most either time setting may hold.
    constexpr int day = 24 * 60 * 60;
    take("TransferStallSeconds", limits.stallSeconds, 1, day);
    take("TransferBaseSeconds", limits.baseSeconds, 1, day);
    // 4 here gives 4 * 1024 = 4096 bytes a second.
    take("TransferSlowestKBPerSecond", limits.slowestBytesPerSecond, 1024, 1024 * 1024);
    take("MaxListingMB", limits.listingBytes, lq::InputLimits::megabyte, 2047);
    take("MaxListingNames", limits.listingNames, 1, 100000000);
    take("MaxListingRequests", limits.listingRequests, 1, 100000000);
    lq::setTransferLimits(limits);
}

// A stored version of 0 turns on both the browser launch and the update check; 3 sets only the
// update check; 6 changes neither. The settings are written in every case, so "Version" becomes
// currentVersion.
void checkForPrefsUpdate(lq::UserDefaults& defaults, MyApplication& app)
{
    const int stored = app.prefsVersion();
    if (stored < 1)
        app.setAutoLaunchBrowser(true);
    if (stored < 5)
        app.setCheckForUpdates(1);
    // The older versions' crash logs lived where this system keeps none.
    writePreferences(defaults, app);
}

void writePreferences(lq::UserDefaults& defaults, const MyApplication& app)
{
    defaults.setInteger(QStringLiteral("Developer"), app.developer());
    defaults.setInteger(QStringLiteral("Version"), currentVersion);
    defaults.setInteger(QStringLiteral("CheckForUpdates"), app.checkForUpdates());
    defaults.setInteger(QStringLiteral("autoLaunchBrowser"), app.autoLaunchBrowser() ? 1 : 0);
    defaults.setInteger(QStringLiteral("enableRTL"), app.enableRTL());
    defaults.setInteger(QStringLiteral("importCaptions"), app.importCaptions());
    defaults.setInteger(QStringLiteral("enableBeforeAfter"), app.enableBeforeAfter());
    // Flushed once, after every key is set.
    defaults.synchronize();
}

QString serverAddress(const lq::UserDefaults& defaults)
{
    // Spaces around the stored address are dropped on reading as well as on writing, so a value
    // edited by hand reads the same way.
    return defaults.stringForKey(serverKey).trimmed();
}

void setServerAddress(lq::UserDefaults& defaults, const QString& address)
{
    defaults.setString(serverKey, address.trimmed());
    defaults.synchronize();
}

} // namespace UserPreferences
