#pragma once

// What each road of a publication can do for a destination case, declared
// once per road, and what each case needs of its road, declared beside the
// case. A case a road cannot meet is skipped there with the road's reason;
// the cases themselves read the same on every road.
//
//     LQ_NEEDS(KilledTransfers, AKillWhileTheOldFileIsAsideNeverDeletesItsLastCopy, Can::MoveTheOldFileAside);
//     TEST_P(KilledTransfers, AKillWhileTheOldFileIsAsideNeverDeletesItsLastCopy)
//
// LQ_SUITE_NEEDS states what every case of a suite needs. A road that
// should meet a case and does not yet is a known fault of the road, not a
// capability: LQ_KNOWN_FAULT names it, and goes once the road is mended.
#include "support/Roads.h"

#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What a road may be able to do for a case.
enum class Can {
    // The road reaches a server over connections: one that can be away,
    // refuse them, close them, or be tested.
    Connect,
    // The server asks for an account and its password.
    Accounts,
    // The server has a second account at the same address.
    SeveralAccounts,
    // The destination is reached by a host name, which the user may spell
    // another way.
    HostName,
    // The destination spelled another way is reached without a question.
    AnotherSpellingUnasked,
    // The server's log names each command it was asked.
    LogEachCommand,
    // The server logs each session, so a case can count them.
    CountSessions,
    // The road sends through a helper tool of the program's own.
    Tool,
    // The road's tool is the FTP and SFTP tool: a case may give it its
    // commands by hand and read its talk in the debug log.
    FTPTool,
    // Several sessions of the tool share one connection.
    SessionsShareAConnection,
    // The server can be told to end each session after a few requests.
    EndSessionsPartWay,
    // The server can be told to close a connection that said nothing for a while.
    CloseAnIdleConnection,
    // The road's tool can be killed part way through the change set.
    KillPartWay,
    // Cancel stops the road part way through the change set.
    CancelPartWay,
    // The second program the tests start and kill (site_helper) publishes
    // on this road.
    PublishFromASecondProgram,
    // Each file goes to a temporary name of ours and is renamed onto its own.
    RenameIntoPlace,
    // The road asks the server for a rename that takes an old file's place
    // in one step.
    AskARenameOverAFile,
    // Where a rename will not replace a file, the road moves the old one
    // aside first.
    MoveTheOldFileAside,
    // The server can be told to refuse renames.
    RefuseARename,
    // The server can be told never to overwrite a file.
    RefuseOverwriting,
    // The server can be told to refuse one file, with words of its own.
    RefuseOneFile,
    // A folder of the destination can be made one the account may not write.
    KeepOutOfAFolder,
    // The server writes as an account other than the test's own, which a
    // file's mode can keep out.
    WriteAsAnotherAccount,
    // The server can be told to say it stored a file it did not (it holds
    // none, or holds it under another name).
    TellUntruths,
    // The server can be told to keep half of a file it says it stored.
    KeepHalfAFile,
    // The server can be told to fail the close of a file.
    FailAClose,
    // The server offers a digest of a file it holds.
    DigestOfAFile,
    // The server can be told to put an owner's file under a name right
    // after it answered a read of a file (or of its digest), as an owner's
    // hand may between a look at a file and its removal.
    SwapAfterTheLook,
    // The server can be told to give the MD5 digest of a file it holds,
    // which a removal asks before it reads a byte back.
    Md5OfAFile,
    // The server can be told to refuse to give the bytes of a file.
    RefuseARead,
};
inline constexpr std::size_t CanCount = static_cast<std::size_t>(Can::RefuseARead) + 1;

// A road's answer for one capability: yes, or no with why not.
struct Answer {
    bool can;
    const char* whyNot;
};
inline constexpr Answer Yes { true, nullptr };
constexpr Answer No(const char* why)
{
    return { false, why };
}

struct Capability {
    Can what;
    Answer answer;
};

// The folder road: the program copies the site into a folder on this computer.
inline constexpr Capability FolderRoadCan[] = {
    { Can::Connect, No("a folder is written on this computer, without a server or connections") },
    { Can::Accounts, No("a folder asks for no account or password") },
    { Can::SeveralAccounts, No("a folder has no accounts") },
    { Can::HostName, No("a folder is reached by its path, with no host name to spell another way") },
    { Can::AnotherSpellingUnasked, Yes },
    { Can::LogEachCommand, No("a folder has no server to log what it is asked") },
    { Can::CountSessions, No("a folder is written without connections") },
    { Can::Tool, No("the folder road copies within the program and starts no tool") },
    { Can::FTPTool, No("a folder is written without the FTP and SFTP tool") },
    { Can::SessionsShareAConnection, No("a folder is written without connections") },
    { Can::EndSessionsPartWay, No("a folder is written without sessions") },
    { Can::CloseAnIdleConnection, No("a folder has no connection a server could close") },
    { Can::KillPartWay, No("the folder road copies within the program, with no tool of its own to kill part way") },
    { Can::CancelPartWay, Yes },
    { Can::PublishFromASecondProgram, Yes },
    { Can::RenameIntoPlace, Yes },
    { Can::AskARenameOverAFile, No("the folder road renames on this computer, with no server to ask") },
    { Can::MoveTheOldFileAside, No("the folder road renames over the old file on this computer and never moves it aside") },
    { Can::RefuseARename, No("the folder road renames on this computer, which cannot be told to refuse a rename") },
    { Can::RefuseOverwriting, No("a folder on this computer cannot be told to refuse overwriting a file") },
    { Can::RefuseOneFile, No("a folder on this computer cannot be told to refuse one file, and has no words of a server to quote") },
    { Can::KeepOutOfAFolder, No("the folder road writes as the test's own account, which a folder the test made cannot keep out") },
    { Can::WriteAsAnotherAccount, No("the folder road writes as the test's own account, root, which no file's mode keeps out") },
    { Can::TellUntruths, No("a folder is written on this computer, with no server to say what it stored") },
    { Can::KeepHalfAFile, No("a folder is written on this computer, with no server to keep half of a file") },
    { Can::FailAClose, No("a folder is written on this computer, with no server to fail a close") },
    { Can::DigestOfAFile, No("a folder is written on this computer, with no server to offer a digest") },
    { Can::SwapAfterTheLook, No("a folder is read and written on this computer, with no server to put a file in between a look and a removal") },
    { Can::Md5OfAFile, No("a folder is read on this computer, with no server to give a digest") },
    { Can::RefuseARead, No("the folder road reads as the test's own account, root, which no file's mode keeps out") },
};

// The WebDAV road: our curl tool to apache2 with mod_dav.
inline constexpr Capability WebDAVRoadCan[] = {
    { Can::Connect, Yes },
    { Can::Accounts, Yes },
    { Can::SeveralAccounts, Yes },
    { Can::HostName, Yes },
    { Can::AnotherSpellingUnasked, Yes },
    { Can::LogEachCommand, Yes },
    { Can::CountSessions, No("apache2 here logs each request, not the sessions the FTP and SFTP servers log") },
    { Can::Tool, Yes },
    { Can::FTPTool, No("the WebDAV road's tool speaks commands and words of its own, not the FTP and SFTP tool's") },
    { Can::SessionsShareAConnection, No("the WebDAV road sends its requests without sessions") },
    { Can::EndSessionsPartWay, No("only the SFTP relay here can be told to end each session after a few requests") },
    { Can::CloseAnIdleConnection, Yes },
    { Can::KillPartWay, Yes },
    { Can::CancelPartWay, Yes },
    { Can::PublishFromASecondProgram, No("the second program killed here publishes into a folder only") },
    { Can::RenameIntoPlace,
        No("the WebDAV road sends each file in one PUT, which the server keeps apart until it is whole, and renames nothing") },
    { Can::AskARenameOverAFile, No("the WebDAV road writes each file with one PUT and renames nothing") },
    { Can::MoveTheOldFileAside, No("the WebDAV road writes each file with one PUT and moves no old file aside") },
    { Can::RefuseARename, No("the WebDAV road writes each file with one PUT and renames nothing") },
    { Can::RefuseOverwriting, No("apache2 here cannot be told to refuse overwriting a file") },
    { Can::RefuseOneFile, No("only the FTP server here can be told to refuse one file") },
    { Can::KeepOutOfAFolder, Yes },
    { Can::WriteAsAnotherAccount, Yes },
    { Can::TellUntruths, No("apache2 here cannot be told to answer otherwise than it does") },
    { Can::KeepHalfAFile, No("apache2 here cannot be told to answer otherwise than it does") },
    { Can::FailAClose, No("apache2 here cannot be told to answer otherwise than it does") },
    { Can::DigestOfAFile, No("apache2 here offers no digest of a file") },
    { Can::SwapAfterTheLook, Yes },
    { Can::Md5OfAFile, No("WebDAV has no request for a file's digest: a removal reads the file back") },
    { Can::RefuseARead, Yes },
};

// The FTP road: the FTP tool to pyftpdlib.
inline constexpr Capability FTPRoadCan[] = {
    { Can::Connect, Yes },
    { Can::Accounts, Yes },
    { Can::SeveralAccounts, Yes },
    { Can::HostName, Yes },
    { Can::AnotherSpellingUnasked, Yes },
    { Can::LogEachCommand, Yes },
    { Can::CountSessions, Yes },
    { Can::Tool, Yes },
    { Can::FTPTool, Yes },
    { Can::SessionsShareAConnection, No("an FTP connection carries one session: sessions sharing a connection are an SFTP matter") },
    { Can::EndSessionsPartWay, No("only the SFTP relay here can be told to end each session after a few requests") },
    { Can::CloseAnIdleConnection, Yes },
    { Can::KillPartWay, Yes },
    { Can::CancelPartWay, Yes },
    { Can::PublishFromASecondProgram, No("the second program killed here publishes into a folder only") },
    { Can::RenameIntoPlace, Yes },
    { Can::AskARenameOverAFile, No("FTP has no rename asked to replace a file: a rename that replaces a file is asked of SFTP servers") },
    { Can::MoveTheOldFileAside, Yes },
    { Can::RefuseARename, Yes },
    { Can::RefuseOverwriting, Yes },
    { Can::RefuseOneFile, Yes },
    { Can::KeepOutOfAFolder, Yes },
    { Can::WriteAsAnotherAccount, No("pyftpdlib here writes as the test's own account, root, which no file's mode keeps out") },
    { Can::TellUntruths, Yes },
    { Can::KeepHalfAFile, Yes },
    { Can::FailAClose, No("only the SFTP relay here can be told to fail the close of a file") },
    { Can::DigestOfAFile, Yes },
    { Can::SwapAfterTheLook, Yes },
    { Can::Md5OfAFile, Yes },
    { Can::RefuseARead, Yes },
};

// The SFTP road: the SFTP tool to OpenSSH's sshd, through a relay that can
// be told to answer otherwise where a case asks for it.
inline constexpr Capability SFTPRoadCan[] = {
    { Can::Connect, Yes },
    { Can::Accounts, Yes },
    { Can::SeveralAccounts, No("the SFTP server here has one account") },
    { Can::HostName, Yes },
    { Can::AnotherSpellingUnasked, No("SFTP asks about the server's host key for each spelling of its name") },
    { Can::LogEachCommand, No("the SFTP server here logs its sessions and the requests on files, not each command") },
    { Can::CountSessions, Yes },
    { Can::Tool, Yes },
    { Can::FTPTool, Yes },
    { Can::SessionsShareAConnection, Yes },
    { Can::EndSessionsPartWay, Yes },
    { Can::CloseAnIdleConnection, No("the SFTP server here cannot be told to close an idle connection") },
    { Can::KillPartWay, Yes },
    { Can::CancelPartWay, Yes },
    { Can::PublishFromASecondProgram, No("the second program killed here publishes into a folder only") },
    { Can::RenameIntoPlace, Yes },
    { Can::AskARenameOverAFile, Yes },
    { Can::MoveTheOldFileAside, Yes },
    { Can::RefuseARename, Yes },
    { Can::RefuseOverwriting, Yes },
    { Can::RefuseOneFile, No("only the FTP server here can be told to refuse one file") },
    { Can::KeepOutOfAFolder, Yes },
    { Can::WriteAsAnotherAccount, Yes },
    { Can::TellUntruths, Yes },
    { Can::KeepHalfAFile, No("only the FTP server here can be told to keep half of a file") },
    { Can::FailAClose, Yes },
    { Can::DigestOfAFile, No("SFTP servers offer no digest of a file") },
    { Can::SwapAfterTheLook, Yes },
    { Can::Md5OfAFile, Yes },
    { Can::RefuseARead, Yes },
};

// Whether a road's declaration answers every capability once, in the order of Can.
constexpr bool answersEachCapability(std::span<const Capability> road)
{
    if (road.size() != CanCount)
        return false;
    for (std::size_t i = 0; i < road.size(); ++i) {
        if (road[i].what != static_cast<Can>(i) || (!road[i].answer.can && !road[i].answer.whyNot))
            return false;
    }
    return true;
}
static_assert(answersEachCapability(FolderRoadCan), "the folder road answers each capability once, in the order of Can");
static_assert(answersEachCapability(WebDAVRoadCan), "the WebDAV road answers each capability once, in the order of Can");
static_assert(answersEachCapability(FTPRoadCan), "the FTP road answers each capability once, in the order of Can");
static_assert(answersEachCapability(SFTPRoadCan), "the SFTP road answers each capability once, in the order of Can");

// What the road can do.
inline std::span<const Capability> capabilitiesOf(Road road)
{
    switch (road) {
    case Road::Folder: return FolderRoadCan;
    case Road::WebDAV: return WebDAVRoadCan;
    case Road::FTP: return FTPRoadCan;
    case Road::SFTP: return SFTPRoadCan;
    }
    return {};
}

// Why the road cannot do it, or nothing when it can.
inline const char* whyRoadCannot(Road road, Can what)
{
    const Answer answer = capabilitiesOf(road)[static_cast<std::size_t>(what)].answer;
    return answer.can ? nullptr : answer.whyNot;
}

namespace roadcases {

// A case's declaration: what it needs, or a known fault of one road.
struct Declaration {
    std::string suite;
    std::string testCase;   // "*": every case of the suite
    std::vector<Can> needs;
    std::optional<Road> faultyRoad;
    const char* fault = nullptr;
};

inline std::vector<Declaration>& declarations()
{
    static std::vector<Declaration> all;
    return all;
}

inline bool declareNeeds(const char* suite, const char* testCase, std::initializer_list<Can> needs)
{
    declarations().push_back({ suite, testCase, needs, std::nullopt, nullptr });
    return true;
}

inline bool declareKnownFault(const char* suite, const char* testCase, Road road, const char* fault)
{
    declarations().push_back({ suite, testCase, {}, road, fault });
    return true;
}

} // namespace roadcases

// Why the road cannot meet the case of the suite (as its declarations say:
// first what the suite needs, then what the case needs, then a known fault
// of the road), or nothing when it can.
inline std::optional<std::string> whyRoadCannotMeet(const std::string& suite, const std::string& testCase, Road road)
{
    const auto& all = roadcases::declarations();
    for (const bool wholeSuite : { true, false }) {
        for (const roadcases::Declaration& declared : all) {
            if (declared.suite != suite || (declared.testCase == "*") != wholeSuite || (!wholeSuite && declared.testCase != testCase))
                continue;
            for (Can need : declared.needs) {
                if (const char* why = whyRoadCannot(road, need))
                    return std::string(why);
            }
        }
    }
    for (const roadcases::Declaration& declared : all) {
        if (declared.suite == suite && (declared.testCase == "*" || declared.testCase == testCase) && declared.faultyRoad == road)
            return std::string("a known fault of the road, still to be mended: ") + declared.fault;
    }
    return std::nullopt;
}

// The declarations that name no case of a suite on a road: a misspelt
// name would leave its case running where it should not.
inline std::vector<std::string> declarationsOfNoCase()
{
    std::vector<std::string> unknown;
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    for (const roadcases::Declaration& declared : roadcases::declarations()) {
        bool found = false;
        for (int s = 0; s < tests.total_test_suite_count() && !found; ++s) {
            const ::testing::TestSuite& suite = *tests.GetTestSuite(s);
            // "Roads/Suite", and "Case/Road", as the instantiation names them.
            const std::string name = suite.name();
            if (name.substr(name.find('/') + 1) != declared.suite)
                continue;
            for (int t = 0; t < suite.total_test_count() && !found; ++t) {
                const std::string test = suite.GetTestInfo(t)->name();
                found = declared.testCase == "*" || test.substr(0, test.find('/')) == declared.testCase;
            }
        }
        if (!found)
            unknown.push_back(declared.suite + '.' + declared.testCase);
    }
    return unknown;
}

// What the case needs of its road, declared beside it.
#define LQ_NEEDS(Suite, Case, ...) \
    [[maybe_unused]] static const bool lqNeeds_##Suite##_##Case = ::roadcases::declareNeeds(#Suite, #Case, { __VA_ARGS__ })
// What every case of the suite needs of its road.
#define LQ_SUITE_NEEDS(Suite, ...) \
    [[maybe_unused]] static const bool lqSuiteNeeds_##Suite = ::roadcases::declareNeeds(#Suite, "*", { __VA_ARGS__ })
// A road that should meet the case and does not yet: named as a fault of
// the road, skipped there with why, until the road is mended.
#define LQ_KNOWN_FAULT(Suite, Case, road, why) \
    [[maybe_unused]] static const bool lqKnownFault_##Suite##_##Case##_##road = ::roadcases::declareKnownFault(#Suite, #Case, Road::road, why)
