#!/usr/bin/python3
"""The proof of a large file before its removal, beside curl fetching it.

A file the program's record holds on proof (a stopped run may have sent
it) goes only once the server showed its bytes are the ones sent: the FTP
and SFTP tool moves it to a name of its own, takes the server's MD5 of it
where the server gives one (ProFTPD's mod_digest) or reads it back whole,
then removes it; the WebDAV tool reads it back and removes it naming what
it read. This times that removal of a 100 MB file (LQ_BENCH_MEGABYTES)
beside curl fetching the same file from the same server, on pyftpdlib,
vsftpd and ProFTPD with mod_digest (FTP), OpenSSH's sshd (SFTP) and apache2
(WebDAV), each on 127.0.0.1, and prints both times, their ratio and the
goal: the read-back at most 1.5 times curl's time. The read-back is timed
as a removal on a proof of other bytes of the file's size (the file is
read whole, then left where it is); the removal of the run's bytes, which
adds the server's own removal of the file, beside it; and curl's fetch
piped into md5sum, the same work done by a shell, which tells how much of
the time is the digest's on a machine as loaded as it is. The median of
LQ_BENCH_RUNS runs (5); LQ_BENCH_SERVERS picks servers by name. The
proofs are those the program writes, "<md5>:<size>:<sha256>", which the
tools check by the SHA-256 alone; LQ_BENCH_PROOFS=md5 times proofs of
records an earlier version wrote, "<md5>:<size>", checked by the MD5.

    LQ_JOBS=3 bench/build.sh
    bench/read-back.py [folder holding the tools FTP, SFTP and curl]

(by default build/bench/libexec/lumenquill). vsftpd, ProFTPD and sshd log in
with the bench's local account (bench/build.sh makes it), so they need root.
"""
import hashlib, os, shutil, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_servers import Apache, LocalAccount, Proftpd, PyFtpdlib, Sshd, Vsftpd  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', 'build', 'bench', 'libexec', 'lumenquill')
MEGABYTES = int(os.environ.get('LQ_BENCH_MEGABYTES', 100))
RUNS = int(os.environ.get('LQ_BENCH_RUNS', 5))
# The servers measured, by the names the table gives them (all by default).
SERVERS = os.environ.get('LQ_BENCH_SERVERS', 'pyftpdlib vsftpd proftpd sshd apache2').split()
# The proofs the removals are given: with the SHA-256 (as the program writes them) or the MD5 alone.
MD5_PROOFS = os.environ.get('LQ_BENCH_PROOFS', 'sha256') == 'md5'
GOAL = 1.5
TEMPORARY = '.lq-00000000000b0b0b.tmp'


def digesting_proftpd(base, account, program):
    """ProFTPD with mod_digest loaded from its unpacked package: it offers
    HASH and XMD5 in its FEAT, as many hosting servers do."""
    modules = os.path.join(os.path.dirname(os.path.dirname(program)), 'lib', 'proftpd')
    server = Proftpd(base, account, program, ['ModulePath %s' % modules, 'LoadModule mod_digest.c', 'DigestEngine on'])
    server.name = 'proftpd + mod_digest'
    return server


def write_file(path, owner):
    """The file of MEGABYTES, random bytes; its MD5 and SHA-256 digests and size."""
    digest = hashlib.md5()
    sha256 = hashlib.sha256()
    block = os.urandom(1 << 20)
    with open(path, 'wb') as f:
        for i in range(MEGABYTES):
            piece = block[:-8] + i.to_bytes(8, 'big')
            f.write(piece)
            digest.update(piece)
            sha256.update(piece)
    if owner:
        shutil.chown(path, owner, owner)
    return digest.hexdigest(), sha256.hexdigest(), MEGABYTES << 20


class FtpTool:
    """The FTP or SFTP tool logged in to the server, its commands timed."""

    def __init__(self, program, server, folder, known_hosts):
        env = dict(os.environ, LUMENQUILL_KNOWN_HOSTS=known_hosts)
        self.process = subprocess.Popen([program], cwd=tempfile.gettempdir(), env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.process.stdout.readline()
        for line in ('HOST 127.0.0.1:%d' % server.port, 'USERNAME ' + server.user, 'PASSWORD ' + server.password, 'BASEDIR ' + folder, 'CONNECT'):
            answer = self.ask(line)
            # The bench's own server: its key is trusted as a user who said yes.
            if line == 'CONNECT' and answer.startswith('-ERR NewHostKey '):
                self.ask('TRUSTKEY ' + answer.split()[-1])
                answer = self.ask('CONNECT')
            if not answer.startswith('+OK'):
                sys.exit('%s: %s: %s' % (program, line, answer))

    def ask(self, line):
        self.process.stdin.write((line + '\n').encode())
        self.process.stdin.flush()
        while True:
            answer = self.process.stdout.readline().decode().strip()
            if answer.startswith('+OK') or answer.startswith('-ERR') or not answer:
                return answer

    def quit(self):
        self.ask('QUIT')
        self.process.wait()


def time_ftp_removal(tool, path, proof, removes):
    """The tool's DELETE of the file on the proof given: the run's bytes
    (removes), or other bytes of the same size (read whole, then left)."""
    start = time.monotonic()
    answer = tool.ask('DELETE %s %s %s' % (path, proof, TEMPORARY))
    took = time.monotonic() - start
    if not answer.startswith('+OK DELETE' if removes else '-ERR NotOurs 0 The server holds another file of %d bytes' % (MEGABYTES << 20)):
        sys.exit('DELETE %s: %s' % (path, answer))
    return took


def time_webdav_removal(server, url, proof, removes):
    tool = subprocess.Popen([os.path.join(TOOLS, 'curl'), '-u-', '--lines'], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    tool.stdin.write(('%s:%s\n' % (server.user, server.password)).encode())
    tool.stdin.flush()
    start = time.monotonic()
    tool.stdin.write(('DELETE 600 %s %s\n' % (url, proof)).encode())
    tool.stdin.flush()
    lines = []
    while True:
        line = tool.stdout.readline().decode().strip()
        lines.append(line)
        if line.startswith('status ') or not line:
            break
    took = time.monotonic() - start
    tool.stdin.close()
    tool.wait()
    if lines[-1] != ('status 0' if removes else 'status 1') or (not removes and not any(line.startswith('failure: NotOurs') for line in lines)):
        sys.exit('DELETE %s: %s' % (url, ' | '.join(lines)))
    return took


def time_curl(arguments):
    start = time.monotonic()
    subprocess.run(['curl', '-s', '-S', '-o', '/dev/null'] + arguments, check=True)
    return time.monotonic() - start


def time_curl_digest(arguments):
    """curl fetching the file into md5sum: the fetch and the digest the
    read-back does, as a shell would, on a machine as loaded as it is."""
    start = time.monotonic()
    fetch = subprocess.Popen(['curl', '-s', '-S', '-o', '-'] + arguments, stdout=subprocess.PIPE)
    subprocess.run(['md5sum'], stdin=fetch.stdout, stdout=subprocess.DEVNULL, check=True)
    fetch.stdout.close()
    if fetch.wait() != 0:
        sys.exit('curl %s failed' % ' '.join(arguments))
    return time.monotonic() - start


def measure(server, base, known_hosts):
    """The medians of the read-back (a proof of other bytes of the file's
    size: the file is read whole, then left), of the removal (the run's
    bytes: read whole, or taken from the server's digest, then removed),
    and of curl's fetch of the file."""
    folder = 'readback'
    server.make_folder(folder)
    path = os.path.join(server.root(), folder, 'large.bin')
    kept = os.path.join(base, 'large.bin')
    digest, sha256, size = write_file(kept, None)
    proof = '%s:%d' % (digest, size) if MD5_PROOFS else '%s:%d:%s' % (digest, size, sha256)
    other = '%s:%d' % ('0' * 32, size) if MD5_PROOFS else '%s:%d:%s' % ('0' * 32, size, '0' * 64)
    readings, removals, fetches, digested = [], [], [], []
    scheme = server.scheme
    tool = FtpTool(os.path.join(TOOLS, 'SFTP' if scheme == 'sftp' else 'FTP'), server, folder, known_hosts) if scheme != 'webdav' else None
    for _ in range(RUNS):
        shutil.copyfile(kept, path)
        if server.owner:
            shutil.chown(path, server.owner, server.owner)
        # Sent by an earlier run, a while ago: a WebDAV server tags it for good.
        os.utime(path, (time.time() - 3600, time.time() - 3600))
        if scheme == 'webdav':
            url = server.url(folder + '/large.bin')
            fetches.append(time_curl(['-u', '%s:%s' % (server.user, server.password), url]))
            digested.append(time_curl_digest(['-u', '%s:%s' % (server.user, server.password), url]))
            readings.append(time_webdav_removal(server, url, other, False))
            removals.append(time_webdav_removal(server, url, proof, True))
        else:
            if scheme == 'sftp':
                arguments = ['-k', '-u', '%s:%s' % (server.user, server.password), 'sftp://127.0.0.1:%d%s' % (server.port, path)]
            else:
                arguments = ['-u', '%s:%s' % (server.user, server.password), 'ftp://127.0.0.1:%d/%s/large.bin' % (server.port, folder)]
            fetches.append(time_curl(arguments))
            digested.append(time_curl_digest(arguments))
            readings.append(time_ftp_removal(tool, 'large.bin', other, False))
            removals.append(time_ftp_removal(tool, 'large.bin', proof, True))
        if os.path.exists(path):
            sys.exit('%s: the file is still there after its removal' % server.name)
    if tool:
        tool.quit()
    os.remove(kept)
    return statistics.median(readings), statistics.median(removals), statistics.median(fetches), statistics.median(digested)


def main():
    if not os.path.exists(os.path.join(TOOLS, 'FTP')):
        sys.exit('no tools in %s: run bench/build.sh first' % TOOLS)
    base = tempfile.mkdtemp(prefix='lq-readback-')
    os.chmod(base, 0o755)
    known_hosts = os.path.join(base, 'known_hosts')
    os.makedirs(os.path.join(base, 'home'))
    account = LocalAccount(os.path.join(base, 'home')) if os.geteuid() == 0 else None
    proftpd = os.path.join(HERE, '..', 'build', 'bench', 'proftpd', 'usr', 'sbin', 'proftpd')
    servers = []
    made = lambda name: os.makedirs(os.path.join(base, name)) or os.path.join(base, name)  # noqa: E731
    servers.append(PyFtpdlib(made('pyftpdlib'), 'bench', 'secret'))
    if account:
        servers.append(Vsftpd(made('vsftpd'), account))
        if os.path.exists(proftpd):
            servers.append(digesting_proftpd(made('proftpd'), account, os.path.abspath(proftpd)))
        servers.append(Sshd(made('sshd'), account))
    servers.append(Apache(made('apache'), 'bench', 'secret'))
    load = os.getloadavg()
    print('Removal of a file held on proof (%d MB, proofs of %s) beside curl fetching it, median of %d runs; load %.1f %.1f %.1f'
          % (MEGABYTES, 'MD5 alone' if MD5_PROOFS else 'SHA-256', RUNS, load[0], load[1], load[2]))
    print('%-22s %12s %12s %12s %8s %6s %14s' % ('server', 'read back', 'removed', 'curl fetch', 'ratio', 'goal', 'curl | md5sum'))
    try:
        for server in servers:
            if server.name.split()[0] not in SERVERS:
                continue
            server.start()
            try:
                reading, removal, fetch, fetch_digested = measure(server, base, known_hosts)
            finally:
                server.stop()
            ratio = reading / fetch
            print('%-22s %10.2f s %10.2f s %10.2f s %7.2fx %5.1fx %12.2f s%s'
                  % (server.name, reading, removal, fetch, ratio, GOAL, fetch_digested, '' if ratio <= GOAL else '  over the goal'))
    finally:
        if account:
            account.lock()
        shutil.rmtree(base, ignore_errors=True)
    load = os.getloadavg()
    print('load at the end %.1f %.1f %.1f' % load)


if __name__ == '__main__':
    main()
