/*
 * Keeps the one set of bounds in force and turns it into the options and environment the transfer
 * tools read.
 */
#include "publish/TransferLimits.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace lq {

namespace {

TransferLimits& limitsInForce()
{
    // Created with the struct's defaults on first use; references taken from transferLimits() see
    // every later set.
    static TransferLimits limits;
    return limits;
}

} // namespace

int TransferLimits::wholeSeconds(qint64 bytes) const
{
    // With the defaults, a 40 MB body takes 41943040 / 4096 = 10240 seconds, plus 120 gives 10360;
    // the sum is capped at the int maximum.
    const qint64 rate = std::max<qint64>(1, slowestBytesPerSecond);
    const qint64 seconds = qint64(std::max(1, baseSeconds)) + std::max<qint64>(0, bytes) / rate;
    return int(std::min<qint64>(seconds, std::numeric_limits<int>::max()));
}

QStringList TransferLimits::requestArguments(qint64 bytes) const
{
    return { QStringLiteral("-y") + QString::number(std::max(1, stallSeconds)), QStringLiteral("-m") + QString::number(wholeSeconds(bytes)) };
}

QHash<QString, QString> TransferLimits::toolEnvironment() const
{
    // Each value is held to at least 1, as in requestArguments, so a zero setting never reaches a
    // tool.
    return { { QStringLiteral("LUMENQUILL_STALL_SECONDS"), QString::number(std::max(1, stallSeconds)) },
        { QStringLiteral("LUMENQUILL_BASE_SECONDS"), QString::number(std::max(1, baseSeconds)) },
        { QStringLiteral("LUMENQUILL_SLOWEST_RATE"), QString::number(std::max<qint64>(1, slowestBytesPerSecond)) },
        { QStringLiteral("LUMENQUILL_LISTING_BYTES"), QString::number(std::max<qint64>(1, listingBytes)) },
        { QStringLiteral("LUMENQUILL_LISTING_NAMES"), QString::number(std::max(1, listingNames)) },
        { QStringLiteral("LUMENQUILL_LISTING_REQUESTS"), QString::number(std::max(1, listingRequests)) } };
}

const TransferLimits& transferLimits()
{
    return limitsInForce();
}

void setTransferLimits(const TransferLimits& limits)
{
    limitsInForce() = limits;
}

} // namespace lq
