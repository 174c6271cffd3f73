// The lines between the program and its FTP and SFTP transfer tool, as
// each side reads them: the tool the program's commands (the verb, the
// paths and values they carry), the program the tool's failures.
#include "FuzzSupport.h"

#include "ftptool/RemoteNames.h"
#include "ftptool/ToolCommand.h"
#include "publish/FtpToolProtocol.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace protocol = lq::ftptool;

// Turns the bytes into text for a failure message, decoding them as UTF-8 with their size given,
// so a NUL byte does not end the text early.
QString shown(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A path that splits reads back the same once its names are escaped again,
// and holds no name that leads out of the base folder.
void checkPath(const std::string& path, bool lineEnds)
{
    std::vector<std::string> parts;
    // The false argument is passed through as it stands. A path the splitter refuses is not
    // checked further.
    if (!ftptool::splitPath(path, &parts, false, lineEnds))
        return;
    for (const std::string& part : parts) {
        // Each name taken must be one name below the base folder: not empty, not "." or "..", and
        // holding no slash or NUL.
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos || part.find('\0') != std::string::npos)
            fuzz::fail("a path taken holds a name that leads out of its folder", shown(path), shown(part));
        // Line ends are barred from names only when the reading is told not to allow them.
        if (!lineEnds && part.find_first_of("\r\n") != std::string::npos)
            fuzz::fail("a path taken holds a line end", shown(path));
    }
    std::vector<std::string> again;
    // Round trip: the names, escaped into one path, must split again into the same list. A path
    // that fails to split a second time counts as a mismatch too.
    if (!ftptool::splitPath(ftptool::escapedPath(parts), &again, false, lineEnds) || again != parts)
        fuzz::fail("a path's names escaped again read back otherwise", shown(path), shown(ftptool::escapedPath(parts)));
}

} // namespace

void fuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    // The tool reads its input a line at a time, up to each line feed.
    const std::string input(reinterpret_cast<const char*>(data), size);
    // With no line feed, find gives npos and substr keeps the whole input as the line. Unlike the
    // other readers, no byte is set aside to choose pieces.
    const std::string line = input.substr(0, input.find('\n'));
    const ftptool::ToolCommand command = ftptool::ToolCommand::read(line);
    if (command.verb.find(' ') != std::string::npos || command.verb.find('\n') != std::string::npos)
        fuzz::fail("a verb read holds a space or a line end", shown(line), shown(command.verb));
    // The command is rewritten with one space and a CRLF, so the reader must drop the line end.
    // The check applies only when the line held a space, since a line without one need not have
    // this written form.
    const ftptool::ToolCommand again = ftptool::ToolCommand::read(command.verb + " " + command.argument + "\r\n");
    if (line.find(' ') != std::string::npos && (again.verb != command.verb || again.argument != command.argument))
        fuzz::fail("a command written again reads otherwise", shown(line));
    // Every argument reader is tried twice, once refusing line ends in names and once allowing
    // them.
    for (const bool lineEnds : { false, true }) {
        checkPath(command.argument, lineEnds);
        std::vector<std::string> parts;
        std::vector<std::string> temporary;
        bool fresh = false;
        // The temporary name must be ours and sit in the file's own folder: every name but its
        // last matches the file's leading names. For example, parts {a, b, f.txt} with temporary
        // {a, b, t} passes, while {a, c, t} fails.
        if (ftptool::readPut(command.argument, lineEnds, &parts, &temporary, &fresh)
            && (!protocol::isTemporaryName(temporary.back()) || temporary.size() > parts.size()
                || !std::equal(temporary.begin(), temporary.end() - 1, parts.begin())))
            fuzz::fail("a PUT taken whose temporary name is not ours in its folder", shown(line));
        const std::string newWord = " " + std::string(protocol::New);
        // The argument must end in a space followed by the New word, and hold more than that
        // ending, so a bare " New" never counts.
        const bool saysNew = command.argument.size() > newWord.size()
            && command.argument.compare(command.argument.size() - newWord.size(), newWord.size(), newWord) == 0;
        if (fresh && !saysNew)
            fuzz::fail("a PUT taken as to a new name without the word saying so", shown(line));
        std::vector<std::string> newPaths;
        if (ftptool::readNewPaths(command.argument, lineEnds, &newPaths)) {
            std::string joined;
            for (const std::string& path : newPaths) {
                std::vector<std::string> pathParts;
                if (!ftptool::splitPath(path, &pathParts, false, lineEnds))
                    fuzz::fail("a NEW path taken that is no path below the base folder", shown(line));
                // Joining the paths with single spaces must give back the argument exactly, so
                // nothing is dropped, added or reordered.
                joined += (joined.empty() ? "" : " ") + path;
            }
            if (joined != command.argument)
                fuzz::fail("NEW paths taken that are not the line's, as given", shown(line));
        }
        // With the second argument true, the last name the removal takes must be one of ours.
        if (ftptool::readRemoval(command.argument, true, lineEnds, &parts) && !protocol::isTemporaryName(parts.back()))
            fuzz::fail("a DISCARD taken of a name not ours", shown(line));
        // A removal's name of ours, and a restore's, are ours in or above the file's folder.
        std::vector<ftptool::RemovalProof> proofs;
        std::vector<std::string> removalTemporary;
        // This reading overwrites the parts left by the reading above.
        const bool removal = ftptool::readRemoval(command.argument, false, lineEnds, &parts, nullptr, &proofs, &removalTemporary);
        std::vector<std::string> restoreParts;
        std::vector<std::string> restoreTemporary;
        std::vector<ftptool::RemovalProof> restoreProofs;
        const bool restore = ftptool::readRestore(command.argument, lineEnds, &restoreParts, &restoreTemporary, &restoreProofs);
        // The removal is checked only when it took a name of ours. Here the name may be shorter
        // than the file's path. For example, with file {a, b, f}, both {a, t} and {a, b, t} pass.
        for (const auto& [taken, file, ours] : { std::tuple { removal && !removalTemporary.empty(), &parts, &removalTemporary },
                 std::tuple { restore, &restoreParts, &restoreTemporary } })
            if (taken
                && (ours->empty() || !protocol::isTemporaryName(ours->back()) || ours->size() > file->size()
                    || !std::equal(ours->begin(), ours->end() - 1, file->begin())))
                fuzz::fail("a removal's name of ours taken that is not ours in or above its file's folder", shown(line));
        // A removal that names something of ours must also carry at least one proof.
        if (removal && !removalTemporary.empty() && proofs.empty())
            fuzz::fail("a removal's name of ours taken without proofs", shown(line));
    }
    std::vector<std::string> parts;
    std::string id;
    std::vector<std::string> markTemporary;
    // The temporary name must be exactly as long as the path and share its folder, so it sits
    // beside the mark. For example, parts {a, MarkName} with temporary {a, t} passes.
    if (ftptool::readSetMark(command.argument, &parts, &id, &markTemporary)
        && (!protocol::isMarkId(id) || parts.back() != protocol::MarkName || !protocol::isTemporaryName(markTemporary.back())
            || markTemporary.size() != parts.size() || !std::equal(markTemporary.begin(), markTemporary.end() - 1, parts.begin())))
        fuzz::fail("a SETMARK taken of another name or id, or a temporary name not ours beside the mark", shown(line));
    for (const bool lineEnds : { false, true }) {
        std::vector<std::string> copy;
        std::vector<std::string> file;
        // The set-aside copy follows the same in-or-above rule as a removal's name of ours,
        // checked under both line-end settings.
        if (ftptool::readPutBack(command.argument, lineEnds, &copy, &file)
            && (!protocol::isAsideName(copy.back()) || copy.size() > file.size() || !std::equal(copy.begin(), copy.end() - 1, file.begin())))
            fuzz::fail("a PUTBACK taken whose copy is not ours in or above its file's folder", shown(line));
    }
    // The id is searched for across the whole line. An empty result passes, but any id that is
    // found must be well formed.
    if (!protocol::markIdIn(line).empty() && !protocol::isMarkId(protocol::markIdIn(line)))
        fuzz::fail("a mark's id read is no id", shown(line));

    // The program's reading of a failure: what it takes apart, written
    // again, reads the same.
    const protocol::FailureAnswer answer = protocol::readFailure(line);
    // The words are part of the line, so they can never outgrow it.
    if (answer.words.size() > line.size())
        fuzz::fail("a failure's words longer than its line", shown(line));
    // The failure's name, its reply number and its words are joined with single spaces. Reading
    // that back must give the same three parts.
    const std::string written = std::string(protocol::failureName(answer.failure)) + " " + std::to_string(answer.reply) + " " + std::string(answer.words);
    const protocol::FailureAnswer reread = protocol::readFailure(written);
    if (reread.failure != answer.failure || reread.reply != answer.reply || reread.words != answer.words)
        fuzz::fail("a failure written again reads otherwise", shown(line), shown(written));
}
