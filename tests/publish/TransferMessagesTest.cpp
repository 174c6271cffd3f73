// The table of failures in words, for the answers the test servers here
// cannot be made to give (ServerAnswersTest checks the ones they can): what
// each says, and whether it ends the run or only fails its file.
#include "publish/TransferMessages.h"
#include "publish/HostKey.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

using Protocol = lq::TransferOutcome::Protocol;
using Operation = lq::TransferOutcome::Operation;
using Failure = lq::ftptool::Failure;

} // namespace

TEST(TransferMessages, EachAnswerSaysWhatHappenedToWhichFileAndWhetherTheRestGoesOn)
{
    // Every road's failures come as the transfer tools' words; none when
    // the server answered.
    struct Case {
        Protocol protocol;
        Operation operation;
        std::optional<Failure> failure;
        int reply;
        const char* words;
        const char* text;
        bool endsRun;
        bool keptCopy = false;   // the server had the file before
    };
    const Case cases[] = {
        { Protocol::WebDAV, Operation::Send, std::nullopt, 405, "Method Not Allowed",
            "The server does not allow this request for \"a b.html\": it answered 405. The server said: \"Method Not Allowed\".", false },
        { Protocol::WebDAV, Operation::Send, std::nullopt, 409, "Conflict",
            "The server cannot store \"a b.html\" there: a folder of its path is missing, or a folder stands where the file goes. The server said: "
            "\"Conflict\".",
            false },
        { Protocol::WebDAV, Operation::Send, std::nullopt, 302, "Found",
            "The server answered the request for \"a b.html\" with a redirect (302) instead of storing it: check the address. The server said: \"Found\".",
            false },
        { Protocol::WebDAV, Operation::Remove, std::nullopt, 423, "Locked", "The server did not accept \"a b.html\": it answered 423. The server said: \"Locked\".",
            false },
        // A removal answered with a redirect removed nothing, and stored nothing either.
        { Protocol::WebDAV, Operation::Remove, std::nullopt, 302, "Found",
            "The server answered the request to remove \"a b.html\" with a redirect (302) instead of removing it, so it was left as it is: check the "
            "address. The server said: \"Found\".",
            false },
        { Protocol::WebDAV, Operation::Connect, Failure::ConnectionLost, 0, "Recv failure: Connection reset by peer", "The connection to the server broke off.", true },
        { Protocol::WebDAV, Operation::Send, Failure::ConnectionLost, 0, "Empty reply from server",
            "The connection to the server broke off during the request for \"a b.html\".", true },
        { Protocol::WebDAV, Operation::Connect, Failure::SecureConnectionFailed, 0, "SSL connect error",
            "No secure connection could be made with the server: SSL connect error.", true },
        { Protocol::WebDAV, Operation::Connect, std::nullopt, 401, "Unauthorized",
            "The server does not take Digest authentication: untick \"Digest\" and publish again. The server said: \"Unauthorized\".", true },
        { Protocol::FTP, Operation::Send, Failure::StoppedPartWay, 452, "452 Insufficient storage space in system.",
            "The server's disk is full: \"a b.html\" was not stored. The server said: \"Insufficient storage space in system\".", false },
        { Protocol::FTP, Operation::Send, Failure::ServerRefused, 552, "552 Exceeded storage allocation.",
            "The server's disk is full: \"a b.html\" was not stored. The server said: \"Exceeded storage allocation\".", false },
        { Protocol::FTP, Operation::Send, Failure::StoppedPartWay, 0, "Send failure: Broken pipe",
            "The server stopped taking \"a b.html\" part way, and kept the copy it had before: its disk may be full, or it takes no file this large.",
            false, true },
        { Protocol::FTP, Operation::Send, Failure::StoppedPartWay, 0, "Send failure: Broken pipe",
            "The server stopped taking \"a b.html\" part way, so it was not stored: its disk may be full, or it takes no file this large.", false },
        // A server that takes only TLS logins, whatever libcurl made of its reply.
        { Protocol::FTP, Operation::Connect, Failure::TimedOut, 421, "421 Sorry, cleartext sessions are not accepted on this server.",
            "The server accepts only encrypted (FTPS) connections, which Lumenquill does not offer, so nothing was sent. Choose SFTP as the FTP type "
            "if the server offers it. The server said: \"Sorry, cleartext sessions are not accepted on this server\".",
            true },
        { Protocol::FTP, Operation::Connect, Failure::LoginRefused, 530, "530 Non-anonymous sessions must use encryption.",
            "The server accepts only encrypted (FTPS) connections, which Lumenquill does not offer, so nothing was sent. Choose SFTP as the FTP type "
            "if the server offers it. The server said: \"Non-anonymous sessions must use encryption\".",
            true },
        { Protocol::FTP, Operation::Connect, Failure::LoginRefused, 534, "534 Policy requires SSL.",
            "The server accepts only encrypted (FTPS) connections, which Lumenquill does not offer, so nothing was sent. Choose SFTP as the FTP type "
            "if the server offers it. The server said: \"Policy requires SSL\".",
            true },
        { Protocol::FTP, Operation::Remove, Failure::ServerRefused, 550, "550 Permission denied.",
            "The server does not let this account remove \"a b.html\". The server said: \"Permission denied\".", false },
        { Protocol::FTP, Operation::Connect, Failure::ConnectionLost, 421, "421 Too many connections.", "The connection to the server broke off. The server said: \"Too many connections\".",
            true },
        { Protocol::SFTP, Operation::Send, Failure::ServerRefused, 15, "Upload failed: Quota exceeded (15/-31)",
            "The server's disk is full: \"a b.html\" was not stored. The server answered \"quota exceeded\" (SFTP status 15).", false },
        { Protocol::SFTP, Operation::Send, Failure::DiskFull, 14, "Upload failed: (14/-31)",
            "The server's disk is full: \"a b.html\" was not stored. The server answered \"disk full\" (SFTP status 14).", false },
        { Protocol::SFTP, Operation::Send, Failure::ServerRefused, 4, "Upload failed: Operation failed (4/-31)",
            "The server did not accept \"a b.html\". The server answered \"failure\" (SFTP status 4).", false },
        { Protocol::SFTP, Operation::Send, Failure::Missing, 2, "Upload failed: No such file or directory (2/-31)",
            "The server has no folder for \"a b.html\". The server answered \"no such file\" (SFTP status 2).", false },
        // A write the server refused part way: libssh2 keeps its status to itself.
        { Protocol::SFTP, Operation::Send, Failure::StoppedPartWay, 0, "Error in the SSH layer",
            "The server stopped taking \"a b.html\" part way, so it was not stored: its disk may be full, or it takes no file this large.", false },
        { Protocol::SFTP, Operation::Send, Failure::StoppedPartWay, 0, "Error in the SSH layer",
            "The server stopped taking \"a b.html\" part way, and kept the copy it had before: its disk may be full, or it takes no file this large.",
            false, true },
        { Protocol::SFTP, Operation::Send, Failure::AccessDenied, 3, "Upload failed: Permission denied (3/-31)",
            "The server does not let this account write \"a b.html\": its folder is not writable. The server answered \"permission denied\" "
            "(SFTP status 3).",
            false },
        // The folder took the file under a temporary name: the server's rule on names refused this one.
        { Protocol::SFTP, Operation::Send, Failure::NameRefused, 3, "Attempt to rename failed",
            "The server refused the name \"a b.html\": it took the file into its folder under a temporary name, but would not store it under this one. "
            "The server answered \"permission denied\" (SFTP status 3).",
            false },
        { Protocol::FTP, Operation::Send, Failure::NameRefused, 550, "550 a b.html: Forbidden filename",
            "The server refused the name \"a b.html\": it took the file into its folder under a temporary name, but would not store it under this one. "
            "The server said: \"a b.html: Forbidden filename\".",
            false },
        { Protocol::SFTP, Operation::Send, Failure::Other, 0, "Something new", "The transfer of \"a b.html\" failed: Something new.", false },
        { Protocol::FTP, Operation::Connect, Failure::Other, 0, "Something new", "The transfer failed: Something new.", true },
    };
    // Each case runs through the same fixed outcome fields, so the expected texts differ only by
    // what the table sets: protocol, operation, tool failure, reply, words and keptCopy.
    for (const Case& c : cases) {
        // The cases carry no numbers, so each failure is tagged with the expected text of the case
        // that produced it.
        SCOPED_TRACE(c.text);
        lq::TransferOutcome outcome;
        outcome.protocol = c.protocol;
        outcome.operation = c.operation;
        outcome.toolFailure = c.failure;
        outcome.reply = c.reply;
        outcome.words = QString::fromUtf8(c.words);
        // A Connect outcome has no file, so its message names none; compare the last two cases,
        // "The transfer failed: Something new." against "The transfer of \"a b.html\" failed:
        // Something new.".
        outcome.file = c.operation == Operation::Connect ? QString() : QStringLiteral("a b.html");
        // Set for every case so the outcome is whole; none of the expected texts in this table
        // quotes the host.
        outcome.host = QStringLiteral("example.org:2121");
        // With usedDigest true and the server offering only "Basic " on every case, the 401
        // Connect case expects the advice to untick "Digest" rather than a plain refusal.
        outcome.usedDigest = true;
        outcome.offeredAuth = QStringLiteral("Basic ");
        // Only the StoppedPartWay cases show it: the same words give "so it was not stored" when
        // false and "and kept the copy it had before" when true.
        outcome.keptCopy = c.keptCopy;
        // describeTransfer is the one call under test; its text is compared whole, so any change
        // of wording in a message must be made here too.
        const lq::TransferMessage message = lq::describeTransfer(outcome);
        EXPECT_EQ(message.text, QString::fromUtf8(c.text));
        EXPECT_EQ(message.endsRun, c.endsRun);
        // Retrying cannot make a server take what it refuses by policy.
        if (message.text.contains(QStringLiteral("FTPS")))
            EXPECT_FALSE(message.retryHelps);
    }
}

// One outcome is reused and changed step by step, so fields set early, such as host and
// knownHosts, stay set for the later checks.
TEST(TransferMessages, AChangedHostKeySaysWhereTheKnownOneIsAndOffersNoRetry)
{
    lq::TransferOutcome outcome;
    outcome.protocol = Protocol::SFTP;
    outcome.operation = Operation::Connect;
    outcome.toolFailure = Failure::HostKeyChanged;
    outcome.host = QStringLiteral("example.org:22");
    // The message must quote this path, and the line to look for is the host and port followed by
    // a space, as in "example.org:22 ".
    outcome.knownHosts = QStringLiteral("/home/me/.local/share/Lumenquill/known_hosts");
    const lq::TransferMessage message = lq::describeTransfer(outcome);
    EXPECT_TRUE(message.text.contains(QStringLiteral("in /home/me/.local/share/Lumenquill/known_hosts, on the line that starts with \"example.org:22 \"")))
        << message.text.toStdString();
    // A changed key ends the run and offers no retry, since sending again would meet the same key.
    EXPECT_TRUE(message.endsRun);
    EXPECT_FALSE(message.retryHelps);
    // A certificate over https, and a name with a line end shown as an escape.
    outcome.protocol = Protocol::WebDAV;
    // Operation is still Connect here; only the protocol, the tool failure and its words change
    // before the certificate message is checked.
    outcome.toolFailure = Failure::CertificateRefused;
    outcome.words = QStringLiteral("SSL certificate problem: self-signed certificate");
    EXPECT_TRUE(lq::describeTransfer(outcome).text.startsWith(QStringLiteral("The server's certificate is not one this computer trusts")));
    // With the tool failure cleared, the WebDAV reply 507 alone must give the disk full text, as
    // the FTP 452 and 552 replies do in the first table.
    outcome.operation = Operation::Send;
    outcome.toolFailure.reset();
    outcome.reply = 507;
    // The line end in the name must come out as the four characters \x0a (the C++ literal doubles
    // the backslash), so the name stays on one line of the message.
    outcome.file = QStringLiteral("two\nlines.html");
    EXPECT_TRUE(lq::describeTransfer(outcome).text.startsWith(QStringLiteral("The server's disk is full: \"two\\x0alines.html\" was not stored.")))
        << lq::describeTransfer(outcome).text.toStdString();
}

// failureSummary joins a run's per-file failures into one closing text; the three checks cover
// many, one and none.
TEST(TransferMessages, TheEndOfARunCountsTheFailedFilesAndNamesTheFirst)
{
    FileFailures failures;
    // Five entries, p1.html to p5.html, with reasons "Reason 1." to "Reason 5.".
    for (int i = 1; i <= 5; ++i)
        failures.append({ QStringLiteral("p%1.html").arg(i), QStringLiteral("Reason %1.").arg(i) });
    // The count comes first, then the reasons of the first three files, then "And N more." for the
    // rest: 5 failures minus 3 shown gives "And 2 more.".
    EXPECT_EQ(lq::failureSummary(failures),
        QStringLiteral("5 file(s) could not be sent or removed; the details name each. Reason 1. Reason 2. Reason 3. And 2 more."));
    // A single failure gets the same lead sentence and its reason, with no "And" tail.
    EXPECT_EQ(lq::failureSummary({ failures.first() }), QStringLiteral("1 file(s) could not be sent or removed; the details name each. Reason 1."));
    // An empty list gives an empty string, not a sentence with a count of 0.
    EXPECT_EQ(lq::failureSummary({}), QString());
}

// HostKey::fromToolWords reads the tool's "TYPE hex" words against the server as the user wrote
// it, and yields an empty key when the words are not a new key.
TEST(TransferMessages, ANewHostKeyIsShownAsSshShowsIt)
{
    struct Case {
        const char* words;
        const char* server;
        const char* host;   // "" when the words are not a new key
        // Without a port in the server, as in "example.org", the key gets 22.
        int port;
        const char* type;
    };
    // The bracketed "[::1]:2200" must split into host "::1" and port 2200; an odd count of hex
    // digits, a non-hex digit, other words and a type with no key must all give an empty key.
    const Case cases[] = {
        { "ED25519 0011ff", "example.org", "example.org", 22, "ED25519" },
        { "RSA 0011ff", "example.org:2222", "example.org", 2222, "RSA" },
        { "ECDSA 0011ff", "[::1]:2200", "::1", 2200, "ECDSA" },
        { "ED25519 0011f", "example.org", "", 0, "" },
        { "ED25519 00zz", "example.org", "", 0, "" },
        { "Login denied", "example.org", "", 0, "" },
        { "ED25519", "example.org", "", 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const HostKey key = HostKey::fromToolWords(QString::fromLatin1(c.words), QString::fromLatin1(c.server));
        // A host whose first character is the terminator marks the cases expected to give an empty
        // key; the rest are then checked field by field.
        EXPECT_EQ(key.isEmpty(), *c.host == 0);
        if (key.isEmpty())
            continue;
        EXPECT_EQ(key.host, QString::fromLatin1(c.host));
        EXPECT_EQ(key.port, c.port);
        EXPECT_EQ(key.type, QString::fromLatin1(c.type));
        // Every accepted case carries the same hex, so toolKey must give back the digits exactly
        // as the tool wrote them.
        EXPECT_EQ(key.toolKey(), QStringLiteral("0011ff"));
    }
    // The SHA-256 of the three bytes 00 11 ff, in base64 without its padding.
    const HostKey key = HostKey::fromToolWords(QStringLiteral("ED25519 0011ff"), QStringLiteral("example.org:2222"));
    EXPECT_EQ(key.fingerprint(), QStringLiteral("SHA256:2h06j0I+Xb5LSj70wLYa6BX0mqYLOxrLmQMi5VIjEj0"));
    EXPECT_FALSE(key.fingerprint().endsWith(QLatin1Char('=')));
    // The question must name the host and port in words and quote the type together with the
    // fingerprint, in that order.
    const QString question = lq::hostKeyQuestion(key);
    EXPECT_TRUE(question.contains(QStringLiteral("example.org on port 2222"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("ED25519 key fingerprint is ") + key.fingerprint())) << question.toStdString();
    // A refused new key must say both that nothing was sent and that the key was not stored.
    const QString refused = lq::untrustedHostKeyMessage(key);
    EXPECT_TRUE(refused.contains(QStringLiteral("nothing was sent and the key was not stored"))) << refused.toStdString();
}

// unconfirmedSendMessage turns a short note of what the server holds after a send into a sentence;
// each case pairs one such note with its full expected text.
TEST(TransferMessages, AnArrivalNotProvenSaysWhatTheServerHoldsInstead)
{
    const QString file = QStringLiteral("files/page.html");
    const struct {
        const char* found;
        QString says;
    } cases[] = {
        { "temporary 12 bytes",
            QStringLiteral("The server said it stored \"files/page.html\" but held 12 bytes of it before it took its name, not the file sent; it is sent again "
                           "at the next publication.") },
        { "taken",
            QStringLiteral("\"files/page.html\" was not sent: the server already holds a file under the temporary name chosen for it, which was left as it is; "
                           "it is sent again at the next publication.") },
        { "3 bytes",
            QStringLiteral("The server said it stored \"files/page.html\" but holds 3 bytes under its name, not the file sent; it is sent again at the next "
                           "publication.") },
    };
    // The note is printed on failure, since the expected texts are long and alike.
    for (const auto& one : cases)
        EXPECT_EQ(lq::unconfirmedSendMessage(file, QString::fromLatin1(one.found)), one.says) << one.found;
}

// The words of the FTP and SFTP tool's protocol as the program reads them:
// a failure's answer taken apart, and the publication mark's id.
namespace protocol = lq::ftptool;

// readFailure splits the rest of a tool's failure line into a failure name, a reply number and
// free words.
TEST(FtpToolProtocol, AFailureAnswerIsItsWordItsReplyAndItsWords)
{
    const struct {
        const char* rest;
        Failure failure;
        int reply;
        const char* words;
    } cases[] = {
        { "ServerRefused 550 550 Permission denied.", Failure::ServerRefused, 550, "550 Permission denied." },
        { "NewHostKey 0 ED25519 00ff", Failure::NewHostKey, 0, "ED25519 00ff" },
        { "Unconfirmed 0 other file", Failure::Unconfirmed, 0, "other file" },
        { "TimedOut 0", Failure::TimedOut, 0, "" },
        { "Other 0 Something new", Failure::Other, 0, "Something new" },
        // A tool of another kind says its words alone.
        { "Something went wrong", Failure::Other, 0, "Something went wrong" },
        { "Refused x words", Failure::Other, 0, "Refused x words" },
        { "Refused 12345678901 words", Failure::Other, 0, "Refused 12345678901 words" },
        { "", Failure::Other, 0, "" },
    };
    for (const auto& c : cases) {
        // Each case checks all three parts, so a line that parses only in part still has to fall
        // back as a whole.
        const protocol::FailureAnswer answer = protocol::readFailure(c.rest);
        EXPECT_EQ(answer.failure, c.failure) << c.rest;
        EXPECT_EQ(answer.reply, c.reply) << c.rest;
        EXPECT_EQ(answer.words, c.words) << c.rest;
    }
    // Each index of FailureNames is cast straight to a Failure, so the loop relies on the enum
    // counting from 0 in the table's order; failureNamed must then give back every name
    // failureName makes.
    for (size_t i = 0; i < std::size(protocol::FailureNames); ++i) {
        const auto failure = static_cast<Failure>(i);
        EXPECT_EQ(protocol::failureNamed(protocol::failureName(failure)), failure) << protocol::failureName(failure);
    }
}

// markIdIn accepts a mark's content only as exactly 32 lower-case hex digits, with at most one
// newline after them, and returns an empty string otherwise.
TEST(FtpToolProtocol, AMarkHoldsAnIdOnlyAsItIsWritten)
{
    const std::string id = "0123456789abcdef0123456789abcdef";
    // One trailing newline is allowed and dropped, as is none at all.
    EXPECT_EQ(protocol::markIdIn(id + "\n"), id);
    EXPECT_EQ(protocol::markIdIn(id), id);
    // Two newlines, a trailing space, 31 digits and upper-case digits are each refused, so the id
    // is never trimmed or folded to lower case.
    EXPECT_EQ(protocol::markIdIn(id + "\n\n"), "");
    EXPECT_EQ(protocol::markIdIn(id + " "), "");
    EXPECT_EQ(protocol::markIdIn(id.substr(1) + "\n"), "");
    EXPECT_EQ(protocol::markIdIn("0123456789ABCDEF0123456789ABCDEF"), "");
    // The mark's name counts whether it stands alone or as the last part of a folder path, but
    // only as the whole name: a longer name ending in ".old" is not a mark.
    EXPECT_TRUE(protocol::isMarkPath(".lq-publication"));
    EXPECT_TRUE(protocol::isMarkPath("a/.lq-publication"));
    EXPECT_FALSE(protocol::isMarkPath("a/.lq-publication.old"));
    // asideName keeps the temporary name's stem and puts ".old" where ".tmp" stood.
    EXPECT_EQ(protocol::asideName(".lq-00112233445566ff.tmp"), ".lq-00112233445566ff.old");
}

// A run of "Every file" is sent whole again by its Retry: each headline
// that says Retry sends what did not arrive says so instead; one that only
// says what to do before Retry, and a line that is no headline, stay.
TEST(TransferMessages, AfterEveryFileTheHeadlineSaysRetrySendsEveryFileAgain)
{
    // changesOnly is the headline when Retry sends only what did not arrive; everyFile is the
    // headline expected after choosing "Every file".
    struct Case {
        const char* what;
        Operation operation;
        std::optional<Failure> failure;
        int reply;
        const char* changesOnly;
        const char* everyFile;
    };
    // The rewrite is more than a suffix swap: "once the server answers again" loses its "again" as
    // well, and the login case, which names no Retry sending, must come out unchanged.
    const Case cases[] = {
        { "the connection lost", Operation::Send, Failure::ConnectionLost, 0, "The publication stopped; Retry sends what did not arrive",
            "The publication stopped; Retry sends every file again" },
        { "no server answering", Operation::Connect, Failure::NoConnection, 0,
            "The publication stopped; once the server answers again, Retry sends what did not arrive",
            "The publication stopped; once the server answers, Retry sends every file again" },
        { "a file refused", Operation::Send, std::nullopt, 403, "The publication stopped; once the account may write there, Retry sends what did not arrive",
            "The publication stopped; once the account may write there, Retry sends every file again" },
        { "a full disk", Operation::Send, std::nullopt, 507, "The publication stopped; once the server has room, Retry sends what did not arrive",
            "The publication stopped; once the server has room, Retry sends every file again" },
        { "a login refused", Operation::Connect, std::nullopt, 401,
            "The publication stopped; correct the user name or password in the Send tab, then press Retry",
            "The publication stopped; correct the user name or password in the Send tab, then press Retry" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lq::TransferOutcome outcome;
        // WebDAV for every case, so a reply with no tool failure is read as an HTTP status, such
        // as 403 or 507.
        outcome.protocol = Protocol::WebDAV;
        outcome.operation = c.operation;
        outcome.toolFailure = c.failure;
        outcome.reply = c.reply;
        outcome.file = QStringLiteral("a b.html");
        const lq::TransferMessage message = lq::describeTransfer(outcome);
        // An ASSERT here stops the whole test at the first case offering no retry, since its
        // headline checks would say nothing.
        ASSERT_TRUE(message.retryHelps);
        EXPECT_EQ(message.retryHeadline, QString::fromUtf8(c.changesOnly));
        // Without "Every file" the headline is passed through as describeTransfer gave it.
        EXPECT_EQ(lq::retryHeadlineForChoice(message.retryHeadline, false), QString::fromUtf8(c.changesOnly));
        EXPECT_EQ(lq::retryHeadlineForChoice(message.retryHeadline, true), QString::fromUtf8(c.everyFile));
    }
    // The plain headline from retryHeadline() must take the every-file form as well.
    EXPECT_EQ(lq::retryHeadlineForChoice(lq::retryHeadline(), true), QStringLiteral("The publication stopped; Retry sends every file again"));
    // A line that is not a headline, such as a count of files left, is returned as it is even when
    // "Every file" is chosen.
    EXPECT_EQ(lq::retryHeadlineForChoice(QStringLiteral("3 file(s) left"), true), QStringLiteral("3 file(s) left"));
}
