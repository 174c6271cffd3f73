/*
 * Turns the command line into a ToolArguments, one argument at a time, with each option's value
 * written right after its letter (as "-XDELETE"). The first refused argument stops the reading and
 * is named in the refusal. servesLines then tells whether the arguments ask for a run of request
 * lines.
 */
#include "curl/ToolArguments.h"

#include "curl/RequestLine.h"
#include "publish/WebDAVToolProtocol.h"

#include <algorithm>

namespace curltool {

namespace protocol = lq::webdavtool;

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    // rfind from position 0 can only match at the start, so "-Hx" gives 0 for "-H" and "x-H" does
    // not.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

ToolArguments ToolArguments::read(int argc, char** argv)
{
    ToolArguments taken;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Tested before any other "-u" prefix, so that "-u-" alone is taken and any "-u" with a
        // value is refused.
        if (arg == "-u-")
            taken.credentialFromInput = true;
        else if (startsWith(arg, "-u")) {
            // The rest of the command line is not read.
            taken.refusal = "credentials are read from standard input (-u-), never from the command line";
            return taken;
        } else if (startsWith(arg, "-X") && arg.size() > 2)
            taken.method = arg.substr(2);
        else if (startsWith(arg, "-H") && arg.size() > 2)
            taken.headers.push_back(arg.substr(2));
        else if (startsWith(arg, "-T") && arg.size() > 2)
            taken.upload = arg.substr(2);
        else if (startsWith(arg, "-o") && arg.size() > 2)
            taken.output = arg.substr(2);
        else if (arg == "-s")
            ;
        else if (arg == "-v")
            taken.verbose = true;
        else if (arg == "--digest")
            taken.digest = true;
        else if (arg == protocol::LinesOption)
            taken.lines = true;
        else if (arg == protocol::AsAnsweredOption)
            taken.asAnswered = true;
        else if (startsWith(arg, protocol::ConnectionsOption) && seconds(arg.substr(2)) > 0)
            taken.connections = std::min<long>(protocol::MostConnections, seconds(arg.substr(2)));
        else if ((startsWith(arg, "-y") || startsWith(arg, "-m")) && seconds(arg.substr(2)) > 0)
            (arg[1] == 'y' ? taken.stallSeconds : taken.wholeSeconds) = seconds(arg.substr(2));
        else if (!startsWith(arg, "-") && taken.address.empty())
            taken.address = arg;
        else {
            taken.refusal = "unknown argument " + arg;
            return taken;
        }
    }
    return taken;
}

bool ToolArguments::servesLines() const
{
    // A run of lines takes none of a single request's arguments, and its credential must come from
    // standard input.
    return lines && credentialFromInput && address.empty() && method.empty() && headers.empty() && upload.empty() && output.empty();
}

} // namespace curltool
