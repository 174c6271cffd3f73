#pragma once

// The FTP and SFTP tool's words (FtpToolProtocol.h) as the road writes and
// reads them in its lines.
#include <QString>

#include <string_view>

namespace lq::ftptoolwords {

// A word of the tool's line protocol.
inline QString word(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// "<verb> <argument>", a line for the tool.
inline QString command(std::string_view verb, const QString& argument = QString())
{
    return argument.isNull() ? word(verb) : word(verb) + QLatin1Char(' ') + argument;
}

} // namespace lq::ftptoolwords
