#pragma once

// Whether a file a removal finds at a destination is the one a stopped run
// sent there (see DELETE's proofs): what the server tells of it judged
// against the proofs, whatever the protocol. The size the server tells
// rules out a file no proof has the size of; the server's own digest of
// it, where it gives one, decides; otherwise its bytes read back whole,
// taken as they come through the digest and never held, decide. The bytes
// are checked against each proof by its SHA-256 where it has one, else by
// its MD5: where every proof the size leaves has a SHA-256, only that is
// taken (several times quicker here than MD5), where none has, only the
// MD5, and both where they are mixed. Bytes that
// could not be read back whole (the read failed, or brought more or fewer
// bytes than the server said the file holds) decide nothing: the file is
// then neither the run's nor someone else's, and stays on record.

#include "ToolCommand.h"

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

namespace ftptool {

class RemovalCheck {
public:
    enum class Verdict {
        Ours,        // the bytes of one of the proofs: the file may go
        NotOurs,     // other bytes: the file may be someone else's
        NotReadBack, // nothing told which: the file stays, and is asked about again
        Unknown,     // not decided yet: read its bytes back
    };

    explicit RemovalCheck(std::vector<RemovalProof> proofs);

    // The size the server tells of the file (-1: it tells none). A size
    // no proof has: NotOurs; else Unknown.
    Verdict bySize(long long size);
    // The server's MD5 digest of the file (32 hexadecimal digits, of a file
    // of the size told): Ours where a proof of that size (or of a size not
    // known) holds it, else NotOurs; Unknown for a reply that names no
    // digest.
    Verdict byServerDigest(const std::string& digest);
    // Whether every proof of the size told carries a SHA-256, so that the
    // server's SHA-256 of the file decides as its MD5 would.
    bool provenBySha256() const;
    // The server's SHA-256 digest of the file (64 hexadecimal digits):
    // Ours where a proof of the size told holds it, NotOurs where every
    // such proof carries another, else Unknown.
    Verdict byServerSha256(const std::string& digest);

    // Reading the file back: each piece of its bytes as it comes. False
    // once they passed what may prove anything (the size the server told,
    // or with none told every proof's size): the read ends there.
    bool take(const char* data, size_t size);
    // The read ended; `whole` when the server ended it, `failure` its
    // words when it did not.
    Verdict afterRead(bool whole, const std::string& failure = std::string());
    // The most bytes the read may bring before it ends (see take).
    long long mostBytes() const;
    // The bytes taken so far.
    long long bytesRead() const { return _read; }

    // What the file holds (NotOurs) or why it could not be told
    // (NotReadBack), in a few words.
    const std::string& words() const { return _words; }

private:
    using Context = std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)>;

    // The proofs the size told leaves (every one where none was told).
    std::vector<const RemovalProof*> proofsOfSize(long long size) const;
    // Starts the digests the proofs of the size told call for, once.
    void startDigests();

    std::vector<RemovalProof> _proofs;
    long long _sizeTold = -1;
    long long _read = 0;
    bool _passed = false;
    bool _started = false;
    bool _digestFailed = false;
    Context _md5;
    Context _sha256;
    std::string _words;
};

} // namespace ftptool
