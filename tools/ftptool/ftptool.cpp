// ftptool: the program's FTP and SFTP transfer tool, installed as "FTP" and
// "SFTP" (the name it is started under chooses the protocol).
//
// It reads one command per line on standard input and answers each with
// exactly one line on standard output, "+OK <command>" or "-ERR <failure>
// <server reply> <words>", after a first "+OK <protocol>" line. The
// failure is the tool's own word for what went wrong, whatever the
// protocol (publish/FtpToolProtocol.h, `Failure`); the server reply is the
// FTP reply code or the SFTP status (0 when there is none); the words are
// the server's own reply line, or the tool's. A failed PUT or DELETE
// leaves the session as it was: the next command may go on.
// Progress of a transfer comes as "+STAT <bytes> <how> PUT <path>" lines
// before the answer, at each percent of the file: over SFTP the bytes the
// server said it wrote ("confirmed"), over FTP those the server's end of
// the data connection acknowledged, which may still wait unread in its
// socket buffer ("sent"). Standard error is free text.
//
//   HOST <host>[:<port>]   the server
//   USERNAME <name>        the account (read here, never from the command line)
//   PASSWORD <password>
//   BASEDIR <path>         the remote base folder, URL-escaped components
//   BASEDIRISROOT          the base folder is absolute (else below the login folder)
//   LOCALFOLDER <path>     the working folder from now on: the local site the
//                          files are read from (an absolute path without its
//                          first "/", URL-escaped components). The program
//                          starts the tool while it still builds the site.
//   CONNECT                logs in. Over SFTP, a server whose host key is
//                          not known yet is not logged in to: the answer is
//                          "-ERR NewHostKey 0 <type> <key>", with the key's
//                          type as ssh names it (ED25519, ECDSA, RSA, DSA) and
//                          its blob in hexadecimal; nothing is stored.
//   TRUSTKEY <key>         the user trusts the key (hexadecimal, as NewHostKey
//                          gave it) the server offered in this session: it is
//                          added to the known-hosts file, and the next CONNECT
//                          goes through. Any other key is refused.
//   PUT <path> <temporary> sends the local file at <path> (URL-escaped, below
//                          the working folder) to the same path below the
//                          base folder, making missing folders. The file goes
//                          to the temporary name the program drew, in its
//                          folder (or over FTP the nearest folder above it an
//                          address can name), never over a name the server's
//                          folder holds (the folder is listed once a session,
//                          when the first file goes there); "+GONE <path>"
//                          says it was renamed over the file or removed,
//                          "+REPLACED PUT <path>" that the upload took the
//                          place of a file the server held there. It is
//                          renamed over the old one only once it arrived
//                          whole, and "+OK PUT" answers only once the server
//                          proved the arrival (see ArrivalProof: the size at
//                          the temporary name and under the file's name, a
//                          time that tells the upload from the old file where
//                          the server keeps one, the server's digest where it
//                          offers one). A server that refuses the rename has
//                          the old file moved aside and put back should the
//                          rename still fail; a put-back the server refuses
//                          leaves the old file aside, named by "+ASIDE
//                          <copy> <path>" and never removed but by PUTBACK.
//                          Otherwise the answer is
//                          "-ERR Unconfirmed 0 <what the server holds>" (see
//                          the protocol's words). A failed transfer removes
//                          its temporary file; one killed leaves it, and the
//                          program, which kept its name, discards it later.
//   DELETE <path> [<proofs> [<temporary>]]
//                          removes the remote file, and nothing else; one
//                          already gone counts as removed. With proofs
//                          ("<md5>:<size>[:<sha256>]", "," between them)
//                          only a file holding the bytes of one of them goes
//                          (its size, then the server's MD5 digest of it
//                          where its FEAT offers XMD5 or HASH with MD5, else
//                          the digest of its bytes read back whole, streamed,
//                          never held: a proof's SHA-256 where it has one,
//                          else its MD5);
//                          another stays: "-ERR NotOurs 0 <what it holds>",
//                          and one whose bytes could not be read back whole
//                          stays too: "-ERR NotReadBack 0 <why>". With a
//                          temporary name (the program's, on its record) the
//                          file is moved there first, checked there, and
//                          removed from there or moved back under its name
//                          (only where that holds nothing again); "+GONE
//                          <temporary>" once that name holds nothing of it
//   RESTORE <path> <temporary> [<proofs>]
//                          what a DELETE stopped part way left under its
//                          temporary name: removed where it holds the bytes
//                          of a proof, else put back under its name where
//                          that holds nothing; else it stays, "-ERR NotOurs"
//   DISCARD <path>         the same for a temporary file an earlier run
//                          never said "+GONE" of, and the name an old file
//                          was moved aside to for it
//   MARK <path>            reads the publication mark (its last name
//                          ".lq-publication"), 64 bytes of it at most:
//                          "+OK MARK NONE", "+OK MARK <id>" or "+OK MARK OTHER"
//   SETMARK <path> <id> <temporary>
//                          writes "<id>\n" to the temporary name the program
//                          drew beside the mark (its folders made where
//                          missing), reads it back, renames it over the mark
//                          as a PUT's upload is renamed (so whatever the
//                          mark's name holds, a link among them, is replaced,
//                          never written through) and reads the mark back:
//                          "+OK SETMARK" only when it holds that id
//   PUTBACK <copy> <path>  puts a file kept aside ("+ASIDE <copy> <path>",
//                          said when a rename left it aside and it could not
//                          be put back) under its name again, or removes the
//                          copy once the name holds a file again
//   TEST                   lists the base folder: "+OK TEST", or "+OK TEST MISSING"
//                          when the login works but the base folder (or a
//                          folder above it) does not exist yet (PUT makes it)
//   QUIT                   answers and ends
//   STOP                   the run was cancelled: the files given and not
//                          begun are answered at once as not made (no
//                          answer of its own)
//
// Paths holding "..", "." or empty components, NUL, or a line end over FTP,
// are refused. Bounds come from
// the environment: LUMENQUILL_STALL_SECONDS (a transfer that moves no byte
// that long ends, 60), LUMENQUILL_BASE_SECONDS and LUMENQUILL_SLOWEST_RATE
// (a request may take the base seconds, 120, plus its file's size at the
// slowest rate, 4096 bytes/s), LUMENQUILL_LISTING_BYTES and
// LUMENQUILL_LISTING_NAMES (a listing is read up to 8 MB and 100000
// names; a longer one is an error), LUMENQUILL_LISTING_REQUESTS (an SFTP
// listing takes up to 100000 requests and no longer in all than one
// request may; one that brings no name for the stall time ends too). SFTP host keys
// are checked against the file named by LUMENQUILL_KNOWN_HOSTS: a host seen
// for the first time is reported (NewHostKey) and added only once TRUSTKEY
// says the user trusts its key; a host whose key changed is refused. A
// known-hosts file that is no plain file of its own is left alone (see
// KnownHosts): CONNECT answers "-ERR KnownHostsUnusable 0 The known-hosts
// file … was left alone: …".
// A failed FTP command quotes the server's reply: of a reply of several
// lines, its first line, which carries the reply's message.
//
// NEW names the paths the record holds no file like: a PUT of one of them
// that follows is given to its session with the word "NEW" after its
// paths, as the program may write it itself.
//
// PUT, DELETE, DISCARD and RESTORE may come without waiting for their answers: the
// first connection serves the run, and while files wait up to three more
// open (fewer when the server refuses them), each taking files as they
// come. Each such answer comes right after "+ITEM <verb> <path>"
// naming its command, in the order the commands end (see ItemQueue for
// the order kept). Every other command is answered once the files before it
// are. Each FTP connection's requests run in libcurl's multi interface,
// driven by a loop of the tool's own that waits only on the sockets
// libcurl waits on (see perform): no step waits on a timer. A connection
// the server closed while it waited for commands (as one logged in while
// the program still built the site) is let go, and the next request logs
// in again. Over SFTP the
// tool speaks the protocol itself over a libssh2 channel: several sessions
// share each connection, every request goes out at once with its own id,
// and one thread a connection drives it from one poll.
//
// The parts: Sessions serves the commands over sessions of the protocol
// the tool was started for (Protocol): Session is what every protocol's
// sessions do alike (a file's sending under a temporary name, the proof
// of its arrival, ArrivalProof, removals, the mark, the test), FtpSession
// and SftpSession each protocol's own requests. SftpConnections shares the
// SSH connections among sessions, SftpChannel carries each connection's
// requests and replies; ItemQueue orders the files; CommandBatch sends FTP
// commands together; HostKeyCheck and KnownHosts check SSH host keys;
// LoginsDropped stops the logins no file needs at QUIT; ToolOutput and
// ToolSettings are the lines and settings of a run. What comes from
// outside is read by the readers of its own library (lq_ftptool_readers):
// ToolCommand the program's lines, RemoteNames their paths, ServerReplies,
// FtpListing and ServerDigest the FTP server's replies, listings and
// digests, SftpReplies and SftpPacket the SFTP server's packets.

#include "FtpSession.h"
#include "HostKeyCheck.h"
#include "RemoteNames.h"
#include "Session.h"
#include "Sessions.h"
#include "SftpSession.h"
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolSettings.h"
#include "publish/FtpToolProtocol.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ftptool;
namespace protocol = lq::ftptool;
using protocol::Failure;

int main(int argc, char** argv)
{
    const char* name = argc > 0 ? argv[0] : "FTP";
    const char* slash = std::strrchr(name, '/');
    const std::string program = slash ? slash + 1 : name;
    const Protocol& chosen = program == "SFTP" || program == "sftp" ? SftpSession::protocol() : FtpSession::protocol();
    if (argc > 1) {
        std::fputs("ftptool takes no arguments: commands come on standard input\n", stderr);
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    reply(answered(chosen.name));
    int status = 1;
    {
        Sessions sessions(chosen);
        // The paths the program said are new (NEW), as escaped.
        std::set<std::string> newPaths;
        std::string line;
        while (std::getline(std::cin, line)) {
            const ToolCommand command = ToolCommand::read(line);
            const std::string& verb = command.verb;
            const std::string& argument = command.argument;
            if (verb == protocol::Put || verb == protocol::Delete || verb == protocol::Discard || verb == protocol::Restore) {
                // The path orders the file among the others; one refused is
                // answered in its turn.
                const std::string first = argument.substr(0, argument.find(' '));
                std::vector<std::string> path;
                if (!splitPath(first, &path, false, chosen.carriesLineEnds))
                    path.clear();
                // A PUT to a path said to be new carries the word.
                const bool said = verb == protocol::Put && newPaths.count(first) > 0
                    && std::count(argument.begin(), argument.end(), ' ') == 1;
                sessions.add(verb, said ? argument + " " + std::string(protocol::New) : argument, std::move(path));
                continue;
            }

            // Cancel: nothing given and not begun starts any more.
            if (verb == protocol::Stop) {
                sessions.stopWaiting();
                continue;
            }

            // The other commands wait for every file given before them.
            sessions.drain();
            if (verb == protocol::New) {
                std::vector<std::string> paths;
                if (!readNewPaths(argument, chosen.carriesLineEnds, &paths) || paths.size() > protocol::NewPathsPerLine) {
                    reply(failure(Failure::Refused, "Refused paths: " + argument));
                } else {
                    newPaths.insert(paths.begin(), paths.end());
                    reply(answered(protocol::New));
                }
            } else if (verb == protocol::Host) {
                host = argument;
                reply(answered(protocol::Host));
            } else if (verb == protocol::Username) {
                user = argument;
                reply(answered(protocol::Username));
            } else if (verb == protocol::Password) {
                password = argument;
                reply(answered(protocol::Password));
            } else if (verb == protocol::BaseDir) {
                if (!splitPath(argument, &baseParts, true))
                    reply(failure(Failure::Refused, "Refused folder: " + argument));
                else
                    reply(answered(protocol::BaseDir));
            } else if (verb == protocol::LocalFolder) {
                std::vector<std::string> parts;
                std::string folder;
                if (splitPath(argument, &parts, false, true))
                    for (const std::string& part : parts)
                        folder += "/" + part;
                if (folder.empty())
                    reply(failure(Failure::Refused, "Refused local folder: " + argument));
                else if (::chdir(folder.c_str()) != 0)
                    reply(failure(Failure::Unreadable, "The folder " + folder + " cannot be read: " + std::strerror(errno)));
                else
                    reply(answered(protocol::LocalFolder));
            } else if (verb == protocol::BaseDirIsRoot) {
                baseIsRoot = true;
                reply(answered(protocol::BaseDirIsRoot));
            } else if (verb == protocol::Connect) {
                const std::string answer = sessions.runInFirst([](Session& session) { return session.connect(); });
                if (answer.rfind(protocol::Ok, 0) == 0)
                    sessions.loggedIn();
                reply(answer);
            } else if (verb == protocol::TrustKey) {
                if (!chosen.checksHostKeys || !HostKeyCheck::trust(argument))
                    reply(failure(Failure::Refused, "Not the key the server offered"));
                else
                    reply(answered(protocol::TrustKey));
            } else if (verb == protocol::Mark) {
                reply(sessions.runInFirst([&](Session& session) { return session.mark(argument); }));
            } else if (verb == protocol::SetMark) {
                reply(sessions.runInFirst([&](Session& session) { return session.setMark(argument); }));
            } else if (verb == protocol::PutBack) {
                reply(sessions.runInFirst([&](Session& session) { return session.putBack(argument); }));
            } else if (verb == protocol::Test) {
                reply(sessions.runInFirst([](Session& session) { return session.test(); }));
            } else if (verb == protocol::Quit) {
                reply(answered(protocol::Quit));
                status = 0;
                break;
            } else {
                reply(failure(Failure::UnknownCommand, "Unknown command " + verb));
            }
        }
    }
    curl_global_cleanup();
    return status;
}
