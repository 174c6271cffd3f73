#pragma once

// Real servers for the publishing tests, started as child processes on
// 127.0.0.1 (free ports) and stopped by their process id: apache2 with
// mod_dav (WebDAV, basic or digest authentication), pyftpdlib (FTP) and
// OpenSSH's sshd with internal-sftp (SFTP). A server that cannot start says
// why in `why`; the tests then skip.
#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace testservers {

// A port on 127.0.0.1 that nobody listens on now.
inline int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

inline bool answers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

inline bool waitForPort(int port, pid_t pid, int milliseconds = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (answers(port))
            return true;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid)
            return false;
        QThread::msleep(20);
    }
    return false;
}

// A foreground server run as our own child; stopped with SIGTERM (then
// SIGKILL) and reaped.
class ServerProcess {
public:
    ~ServerProcess() { stop(); }

    bool start(const QString& program, const QStringList& arguments, const QString& log)
    {
        std::vector<QByteArray> storage { program.toLocal8Bit() };
        for (const QString& argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& item : storage)
            argv.push_back(item.data());
        argv.push_back(nullptr);
        const QByteArray logPath = log.toLocal8Bit();
        _pid = ::fork();
        if (_pid == 0) {
            ::setpgid(0, 0);
            const int out = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            const int in = ::open("/dev/null", O_RDONLY);
            ::dup2(in, 0);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return _pid > 0;
    }

    pid_t pid() const { return _pid; }

    void stop()
    {
        if (_pid <= 0)
            return;
        // The server's own children (apache's workers, sshd's sessions) are in its group.
        ::kill(-_pid, SIGTERM);
        ::kill(_pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                ::kill(-_pid, SIGKILL);
                _pid = -1;
                return;
            }
            QThread::msleep(10);
        }
        ::kill(-_pid, SIGKILL);
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

private:
    pid_t _pid = -1;
};

inline bool runQuietly(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// apache2 serving <base>/dav with WebDAV, user "tester" / "secret"; over
// https with a certificate of its own (which no system trusts) when asked.
// With accountFolders (basic authentication), a second user "visitor" /
// "secret", and each account has a folder of its own under one address,
// as many WebDAV services give: "/files/..." is <dav>/accounts/<user>/...
class WebDAVServer {
public:
    QTemporaryDir base;
    ServerProcess server;
    int port = 0;
    QString why;
    bool https = false;
    bool accountFolders = false;
    // MOVE refused (403), as a server that renames no file.
    bool refusesMove = false;

    // Where "/files/..." of the account lands.
    QString accountRoot(const QString& user) const { return davRoot() + QStringLiteral("/accounts/") + user; }

    QString davRoot() const { return base.path() + QStringLiteral("/dav"); }
    QString address() const { return QStringLiteral("127.0.0.1:") + QString::number(port); }
    // The address with its scheme, as a user types it.
    QString url() const { return (https ? QStringLiteral("https://") : QStringLiteral("http://")) + address(); }
    QString accessLog() const { return QString::fromUtf8(readAll(base.path() + QStringLiteral("/logs/access.log"))); }
    // The request lines once apache has logged every request it answered:
    // it writes a request's line after the answer is sent, so a client can
    // be done before the last line is there. The log is read again until it
    // holds still for a while.
    QStringList requestsOnceLogged() const
    {
        const QString log = base.path() + QStringLiteral("/logs/access.log");
        qint64 size = QFileInfo(log).size();
        for (int still = 0, rounds = 0; still < 6 && rounds < 400; ++rounds) {
            QThread::msleep(50);
            const qint64 now = QFileInfo(log).size();
            still = now == size ? still + 1 : 0;
            size = now;
        }
        return requests();
    }
    // The request lines of the access log ("PUT /x.html 201"), in order.
    QStringList requests() const
    {
        QStringList lines;
        for (const QString& line : accessLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype open = line.indexOf(QLatin1Char('"'));
            const qsizetype close = line.lastIndexOf(QLatin1Char('"'));
            if (open < 0 || close <= open)
                continue;
            const QStringList request = line.mid(open + 1, close - open - 1).split(QLatin1Char(' '));
            const QString status = line.mid(close + 2).section(QLatin1Char(' '), 0, 0);
            if (request.size() >= 2)
                lines.append(request[0] + QLatin1Char(' ') + request[1] + QLatin1Char(' ') + status);
        }
        return lines;
    }

    bool start(bool digest, bool overHttps = false)
    {
        const QString apache = QStringLiteral("/usr/sbin/apache2");
        const QString modules = QStringLiteral("/usr/lib/apache2/modules");
        if (!QFileInfo(apache).isExecutable() || !QFileInfo(modules + QStringLiteral("/mod_dav_fs.so")).exists()) {
            why = QStringLiteral("apache2 with mod_dav is not installed (package apache2)");
            return false;
        }
        https = overHttps;
        if (https && !QFileInfo(modules + QStringLiteral("/mod_ssl.so")).exists()) {
            why = QStringLiteral("apache2 has no mod_ssl");
            return false;
        }
        const QString b = base.path();
        ::chmod(b.toLocal8Bit().constData(), 0755);
        for (const char* folder : { "dav", "logs", "lock", "run" })
            QDir().mkpath(b + QLatin1Char('/') + QLatin1String(folder));
        const bool root = ::geteuid() == 0;
        if (root)
            runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("www-data:www-data"), b + QStringLiteral("/dav"), b + QStringLiteral("/lock") });
        const QString realm = QStringLiteral("test");
        if (digest) {
            const QByteArray hash = QCryptographicHash::hash("tester:test:secret", QCryptographicHash::Md5).toHex();
            writeAll(b + QStringLiteral("/users"), "tester:test:" + hash + "\n");
        } else {
            const QByteArray secret = QByteArray("{SHA}") + QCryptographicHash::hash("secret", QCryptographicHash::Sha1).toBase64();
            writeAll(b + QStringLiteral("/users"), "tester:" + secret + "\n" + (accountFolders ? "visitor:" + secret + "\n" : QByteArray()));
        }
        if (accountFolders) {
            for (const char* user : { "tester", "visitor" })
                QDir().mkpath(accountRoot(QLatin1String(user)));
            if (root)
                runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), QStringLiteral("www-data:www-data"), b + QStringLiteral("/dav") });
        }
        port = freePort();
        QString conf;
        conf += QStringLiteral("ServerRoot \"") + b + QStringLiteral("\"\nServerName 127.0.0.1\nListen 127.0.0.1:") + QString::number(port) + QLatin1Char('\n');
        conf += QStringLiteral("PidFile \"") + b + QStringLiteral("/run/httpd.pid\"\nDefaultRuntimeDir \"") + b + QStringLiteral("/run\"\n");
        conf += QStringLiteral("Mutex file:") + b + QStringLiteral("/run default\nErrorLog \"") + b + QStringLiteral("/logs/error.log\"\nLogLevel warn\n");
        conf += QStringLiteral("LogFormat \"%h %u \\\"%r\\\" %>s %b\" short\nCustomLog \"") + b + QStringLiteral("/logs/access.log\" short\n");
        if (root)
            conf += QStringLiteral("User www-data\nGroup www-data\n");
        for (const char* module : { "mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic", "auth_digest", "dav", "dav_fs" })
            conf += QStringLiteral("LoadModule ") + QLatin1String(module) + QStringLiteral("_module ") + modules + QStringLiteral("/mod_") + QLatin1String(module) + QStringLiteral(".so\n");
        if (accountFolders) {
            // The account, known once it authenticated, chooses the folder.
            conf += QStringLiteral("LoadModule rewrite_module ") + modules + QStringLiteral("/mod_rewrite.so\nRewriteEngine On\n"
                                                                                        "RewriteCond %{LA-U:REMOTE_USER} ^(tester|visitor)$\n"
                                                                                        "RewriteRule ^/files/(.*)$ /accounts/%1/$1 [PT]\n");
        }
        if (https) {
            if (!runQuietly(QStringLiteral("/usr/bin/openssl"), { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                    QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), b + QStringLiteral("/key.pem"),
                    QStringLiteral("-out"), b + QStringLiteral("/cert.pem") })) {
                why = QStringLiteral("openssl could not make a certificate");
                return false;
            }
            conf += QStringLiteral("LoadModule socache_shmcb_module ") + modules + QStringLiteral("/mod_socache_shmcb.so\nLoadModule ssl_module ") + modules
                + QStringLiteral("/mod_ssl.so\nSSLEngine on\nSSLCertificateFile \"") + b + QStringLiteral("/cert.pem\"\nSSLCertificateKeyFile \"") + b
                + QStringLiteral("/key.pem\"\n");
        }
        conf += QStringLiteral("StartServers 1\nServerLimit 2\nThreadsPerChild 16\nMaxRequestWorkers 32\nMinSpareThreads 1\nMaxSpareThreads 32\n");
        conf += QStringLiteral("DavLockDB \"") + b + QStringLiteral("/lock/DavLock\"\nDocumentRoot \"") + b + QStringLiteral("/dav\"\n");
        conf += QStringLiteral("<Directory />\n  AllowOverride None\n</Directory>\n<Directory \"") + b + QStringLiteral("/dav\">\n  Dav On\n");
        if (digest)
            conf += QStringLiteral("  AuthType Digest\n  AuthDigestProvider file\n");
        else
            conf += QStringLiteral("  AuthType Basic\n");
        conf += QStringLiteral("  AuthName \"") + realm + QStringLiteral("\"\n  AuthUserFile \"") + b + QStringLiteral("/users\"\n");
        if (refusesMove)
            conf += QStringLiteral("  <LimitExcept MOVE>\n    Require valid-user\n  </LimitExcept>\n  <Limit MOVE>\n    Require all denied\n  </Limit>\n</Directory>\n");
        else
            conf += QStringLiteral("  Require valid-user\n</Directory>\n");
        writeAll(b + QStringLiteral("/httpd.conf"), conf.toUtf8());
        if (!server.start(apache, { QStringLiteral("-f"), b + QStringLiteral("/httpd.conf"), QStringLiteral("-DFOREGROUND") }, b + QStringLiteral("/logs/console.log"))
            || !waitForPort(port, server.pid())) {
            why = QStringLiteral("apache2 did not start: ") + QString::fromUtf8(readAll(b + QStringLiteral("/logs/console.log")))
                + QString::fromUtf8(readAll(b + QStringLiteral("/logs/error.log")));
            return false;
        }
        return true;
    }
};

// pyftpdlib serving <base>/ftp, user "tester" / "secret"; a second user,
// "visitor" / "secret", has <base>/ftp/visitor as home. It may be told to
// let the account only read one folder (as a server refuses writes where
// the account has no right to them), and to refuse every file of one name
// with "451 Requested action aborted: local error in processing" (or with
// words of the test's own after the 451) when it is stored under that
// name, or renamed to it.
class FTPServer {
public:
    QTemporaryDir base;
    ServerProcess server;
    int port = 0;
    QString why;
    QString readOnlyFolder;   // below the root; "" for none
    QString refusedName;      // a file name every STOR of which fails; "" for none
    QString refusalWords = QStringLiteral("Requested action aborted: local error in processing.");
    // How the server answers besides: "" as pyftpdlib does; "421 cleartext"
    // or "534 tls" to USER, as a server that takes only TLS logins; "552
    // lines" to every STOR, a full disk told in a reply of several lines
    // whose last line holds only timings; "digest" offers XSHA256 in FEAT
    // and answers it with the file's SHA-256; "hash" offers HASH with SHA-1
    // its default and SHA-256 to be chosen with OPTS HASH (draft-bryan-ftp-hash),
    // and answers HASH with the file's digest under the algorithm chosen;
    // "xmd5" offers XMD5 and answers it with the file's MD5; "refused
    // digest" offers XSHA256 and answers it with 500, "short digest" answers
    // it with the file's MD5; "empty listing"
    // answers a listing (LIST, NLST, MLSD) of a folder that is not there as
    // that of an empty folder, with 226, as vsftpd does; "no time" offers
    // neither MLST nor MDTM in FEAT and refuses MDTM, as a server that
    // tells no file's time; "idle" closes a control connection that sent
    // nothing for a second, with 421; "nocase" finds every name without
    // regard to case, as Windows hosts and many NAS do, serves each
    // connection on a thread of its own and takes a second and a half to
    // remove a file.
    QString answers;
    // The most connections the server takes from one address at once, as
    // pyftpdlib's max_cons_per_ip (0: no bound); one more is answered 421
    // and closed.
    int connectionsPerAddress = 0;
    // A name whose rename into place is answered only once the file
    // `heldUntil` was renamed into place and its connection went on to
    // another command or closed (or a minute passed): its file ends after
    // one sent later on another connection. The server then serves each
    // connection on a thread of its own.
    QString heldName;
    QString heldUntil;
    // Whether the server can be told to read uploads slowly (limitUploads).
    bool throttled = false;
    // Whether the log holds every command a client sends, each as a line
    // "[<user>]@<address>:<port> command <VERB> <argument>".
    bool logCommands = false;

    // The most bytes a second the server reads of each upload that starts
    // from now on (0: no bound), as pyftpdlib's ThrottledDTPHandler: a large
    // file then takes seconds. Only for a server started `throttled`, whose
    // data connections hold little the server has not read (a receive
    // buffer of 64 KB).
    void limitUploads(int bytesPerSecond) const
    {
        writeAll(base.path() + QStringLiteral("/upload-rate"), QByteArray::number(bytesPerSecond));
    }

    // Makes the server lie about every file of the name it is told to
    // rename to: "nothing" answers the rename as done and drops the file,
    // "kept" answers it as done and keeps the file under its first name,
    // "elsewhere" stores it with its spaces made "_", "short" keeps only its
    // first half; "tab" stores, renames to and tells the size and time of
    // any name with its tabs made "_" (the name told is not read then);
    // "flip" changes a byte of every stored file that holds the name told
    // in its bytes; "norename" refuses every rename with 550, as an account
    // without the right to rename; "noreplace" refuses with 550 a rename to
    // a name that holds a file, as servers that never rename over a file
    // do; "nooverwrite" refuses with 550 a STOR or a rename onto a name
    // that holds a file (a link among them), as proftpd's "AllowOverwrite
    // off" does; "refuseonto" refuses with 550 every rename onto the name
    // told, as proftpd's PathDenyFilter does for the names it denies;
    // "appears" answers the rename as done and drops the file, while the
    // file told by appearBeside appears beside it as the upload of a file
    // holding the name in its bytes ends (an owner's own file, put there
    // meanwhile); "swap" puts the file told by appearBeside beside the next
    // file holding the name in its bytes that the server sends or gives a
    // digest of, once that answer went, as an owner's hand may between a
    // look at a file and its removal, and tells the truth again;
    // "slowread" holds the next sending of a file holding the name in its
    // bytes for three seconds, and tells the truth again; "noread" refuses
    // with 550 to send any file holding the name in its bytes; "" tells
    // the truth again. Read at every command.
    void lieAbout(const QString& name, const QString& lie) const
    {
        writeAll(base.path() + QStringLiteral("/lie-name"), name.toUtf8());
        writeAll(base.path() + QStringLiteral("/lie"), lie.toUtf8());
    }
    // The file that appears under the lie "appears" or "swap": its name,
    // beside the upload or the file read, and its bytes.
    void appearBeside(const QString& name, const QByteArray& bytes) const
    {
        writeAll(base.path() + QStringLiteral("/appears"), name.toUtf8() + '\n' + bytes);
    }

    QString root() const { return base.path() + QStringLiteral("/ftp"); }
    QString log() const { return QString::fromUtf8(readAll(base.path() + QStringLiteral("/ftpd.log"))); }

    bool start()
    {
        const QString python = QStringLiteral("/usr/bin/python3");
        if (!QFileInfo(python).isExecutable() || !runQuietly(python, { QStringLiteral("-c"), QStringLiteral("import pyftpdlib") })) {
            why = QStringLiteral("pyftpdlib is not installed (package python3-pyftpdlib)");
            return false;
        }
        const QString b = base.path();
        QDir().mkpath(root());
        lieAbout(QString(), QString());
        limitUploads(0);
        writeAll(b + QStringLiteral("/log-commands"), logCommands ? QByteArray("1") : QByteArray());
        port = freePort();
        writeAll(b + QStringLiteral("/ftpd.py"),
            "import sys, logging\n"
            "from pyftpdlib.authorizers import DummyAuthorizer\n"
            "from pyftpdlib.handlers import FTPHandler\n"
            "from pyftpdlib.servers import FTPServer\n"
            "import os, hashlib\n"
            "port, root, readonly, refused, words, answers, lies = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7]\n"
            "per_address, held, held_until, throttled = int(sys.argv[8]), sys.argv[9], sys.argv[10], sys.argv[11] == '1'\n"
            "import threading\n"
            "renamed = set()\n"
            "renaming = threading.Condition()\n"
            "auth = DummyAuthorizer()\n"
            "auth.add_user('tester', 'secret', root, perm='elradfmwMT')\n"
            "os.makedirs(root + '/visitor', exist_ok=True)\n"
            "auth.add_user('visitor', 'secret', root + '/visitor', perm='elradfmwMT')\n"
            "if readonly:\n"
            "    os.makedirs(os.path.join(root, readonly), exist_ok=True)\n"
            "    auth.override_perm('tester', os.path.join(root, readonly), perm='elr', recursive=True)\n"
            "def told():\n"
            "    return open(lies + '/lie').read(), open(lies + '/lie-name', 'rb').read().decode()\n"
            "def untabbed(path):\n"
            "    return path.replace('\\t', '_') if told()[0] == 'tab' else path\n"
            "from pyftpdlib.filesystems import AbstractedFS\n"
            "class NoCaseFS(AbstractedFS):\n"
            "    def ftp2fs(self, ftppath):\n"
            "        path = AbstractedFS.ftp2fs(self, ftppath)\n"
            "        rel = os.path.relpath(path, self.root)\n"
            "        if rel == '.' or rel.startswith('..'):\n"
            "            return path\n"
            "        current = self.root\n"
            "        for part in rel.split(os.sep):\n"
            "            try:\n"
            "                part = next((n for n in sorted(os.listdir(current)) if n.lower() == part.lower()), part)\n"
            "            except OSError:\n"
            "                pass\n"
            "            current = os.path.join(current, part)\n"
            "        return current\n"
            "class Handler(FTPHandler):\n"
            "    proto_cmds = dict(FTPHandler.proto_cmds)\n"
            "    proto_cmds['XSHA256'] = dict(perm=None, auth=True, arg=True, help='Syntax: XSHA256 <SP> file-name (digest).')\n"
            "    proto_cmds['XMD5'] = dict(perm=None, auth=True, arg=True, help='Syntax: XMD5 <SP> file-name (digest).')\n"
            "    proto_cmds['HASH'] = dict(perm=None, auth=True, arg=True, help='Syntax: HASH <SP> file-name (digest).')\n"
            "    algorithm = 'SHA-1'\n"
            "    offered = {'digest': ' XSHA256', 'hash': ' HASH SHA-1*;SHA-256;MD5', 'xmd5': ' XMD5', 'refused digest': ' XSHA256', 'short digest': ' XSHA256'}\n"
            "    def ftp_FEAT(self, line):\n"
            "        if answers == 'no time':\n"
            "            self.push('211-Features supported:\\r\\n SIZE\\r\\n211 End FEAT.\\r\\n')\n"
            "            return\n"
            "        if answers not in self.offered:\n"
            "            return FTPHandler.ftp_FEAT(self, line)\n"
            "        self.push('211-Features supported:\\r\\n' + self.offered[answers] + '\\r\\n SIZE\\r\\n MDTM\\r\\n211 End FEAT.\\r\\n')\n"
            "    def ftp_OPTS(self, line):\n"
            "        words = line.split()\n"
            "        if answers == 'hash' and len(words) == 2 and words[0].upper() == 'HASH' and words[1].upper() in ('SHA-1', 'SHA-256', 'MD5'):\n"
            "            self.algorithm = words[1].upper()\n"
            "            self.respond('200 ' + self.algorithm)\n"
            "            return\n"
            "        return FTPHandler.ftp_OPTS(self, line)\n"
            "    def digest(self, path, name):\n"
            "        digest = hashlib.new(name)\n"
            "        with open(self.fs.ftp2fs(path), 'rb') as f:\n"
            "            for block in iter(lambda: f.read(1 << 20), b''):\n"
            "                digest.update(block)\n"
            "        return digest.hexdigest()\n"
            "    def swapped(self, file):\n"
            "        lie, name = told()\n"
            "        if lie != 'swap' or name.encode() not in open(file, 'rb').read():\n"
            "            return\n"
            "        other, data = open(lies + '/appears', 'rb').read().split(b'\\n', 1)\n"
            "        open(os.path.join(os.path.dirname(file), other.decode()), 'wb').write(data)\n"
            "        open(lies + '/lie', 'w').write('')\n"
            "        self.log('swapped in ' + other.decode())\n"
            "    def ftp_XSHA256(self, path):\n"
            "        if answers == 'refused digest':\n"
            "            return self.respond('500 Command \"XSHA256\" not understood.')\n"
            "        self.respond('250 ' + self.digest(path, 'md5' if answers == 'short digest' else 'sha256'))\n"
            "        self.swapped(self.fs.ftp2fs(path))\n"
            "    def ftp_XMD5(self, path):\n"
            "        if answers != 'xmd5':\n"
            "            return self.respond('500 Command \"XMD5\" not understood.')\n"
            "        self.respond('250 ' + self.digest(path, 'md5'))\n"
            "        self.swapped(self.fs.ftp2fs(path))\n"
            "    def ftp_HASH(self, path):\n"
            "        if answers != 'hash':\n"
            "            return self.respond('500 Command \"HASH\" not understood.')\n"
            "        size = os.path.getsize(self.fs.ftp2fs(path))\n"
            "        name = {'SHA-1': 'sha1', 'SHA-256': 'sha256', 'MD5': 'md5'}[self.algorithm]\n"
            "        self.respond('213 ' + self.algorithm + ' 0-' + str(max(size - 1, 0)) + ' ' + self.digest(path, name) + ' ' + path)\n"
            "        self.swapped(self.fs.ftp2fs(path))\n"
            "    def ftp_RETR(self, file):\n"
            "        lie, name = told()\n"
            "        holds = lie in ('slowread', 'noread') and os.path.isfile(file) and name.encode() in open(file, 'rb').read()\n"
            "        if holds and lie == 'noread':\n"
            "            return self.respond('550 Permission denied.')\n"
            "        if holds:\n"
            "            open(lies + '/lie', 'w').write('')\n"
            "            time.sleep(3)\n"
            "        return FTPHandler.ftp_RETR(self, file)\n"
            "    def on_file_sent(self, file):\n"
            "        self.swapped(file)\n"
            "        return FTPHandler.on_file_sent(self, file)\n"
            "    def listing(self, path, command):\n"
            "        if answers == 'empty listing' and not os.path.exists(path):\n"
            "            self.log('listed the missing folder ' + path + ' as empty')\n"
            "            self.push_dtp_data(b'', cmd=command)\n"
            "            return path\n"
            "        return getattr(FTPHandler, 'ftp_' + command)(self, path)\n"
            "    def ftp_LIST(self, path):\n"
            "        return self.listing(path, 'LIST')\n"
            "    def ftp_NLST(self, path):\n"
            "        return self.listing(path, 'NLST')\n"
            "    def ftp_MLSD(self, path):\n"
            "        return self.listing(path, 'MLSD')\n"
            "    def ftp_SIZE(self, path):\n"
            "        return FTPHandler.ftp_SIZE(self, untabbed(path))\n"
            "    def ftp_DELE(self, path):\n"
            "        if answers == 'nocase':\n"
            "            time.sleep(1.5)\n"
            "        return FTPHandler.ftp_DELE(self, path)\n"
            "    def ftp_MDTM(self, path):\n"
            "        if answers == 'no time':\n"
            "            return self.respond('502 Command \"MDTM\" not implemented.')\n"
            "        return FTPHandler.ftp_MDTM(self, untabbed(path))\n"
            "    def on_file_received(self, file):\n"
            "        lie, name = told()\n"
            "        if lie == 'flip':\n"
            "            data = open(file, 'rb').read()\n"
            "            if name.encode() in data:\n"
            "                open(file, 'wb').write(data[:-1] + (b'x' if data[-1:] != b'x' else b'y'))\n"
            "        if lie == 'appears' and name.encode() in open(file, 'rb').read():\n"
            "            other, data = open(lies + '/appears', 'rb').read().split(b'\\n', 1)\n"
            "            open(os.path.join(os.path.dirname(file), other.decode()), 'wb').write(data)\n"
            "        return FTPHandler.on_file_received(self, file)\n"
            "    def ftp_USER(self, line):\n"
            "        if answers == '421 cleartext':\n"
            "            self.respond('421 Sorry, cleartext sessions are not accepted on this server.')\n"
            "            self.close_when_done()\n"
            "            return\n"
            "        if answers == '534 tls':\n"
            "            self.respond('534 This server requires TLS')\n"
            "            return\n"
            "        return FTPHandler.ftp_USER(self, line)\n"
            "    def ftp_STOR(self, file, mode='w'):\n"
            "        file = untabbed(file)\n"
            "        if answers == '552 lines':\n"
            "            self.respond('552-Disk full - please upload later\\r\\n552 0.003 seconds (measured here), 1.21 Mbytes per second')\n"
            "            return\n"
            "        if refused and os.path.basename(file) == refused:\n"
            "            self.respond('451 ' + words)\n"
            "            return\n"
            "        if told()[0] == 'nooverwrite' and os.path.lexists(file):\n"
            "            self.respond('550 Overwrite permission denied.')\n"
            "            return\n"
            "        return FTPHandler.ftp_STOR(self, file, mode)\n"
            "    def ftp_RNTO(self, path):\n"
            "        if held and os.path.basename(path) == held:\n"
            "            with renaming:\n"
            "                renaming.wait_for(lambda: held_until in renamed, timeout=60)\n"
            "        self.renamed_last = os.path.basename(path)\n"
            "        return self.rename_to(path)\n"
            "    def went_on(self):\n"
            "        last = getattr(self, 'renamed_last', None)\n"
            "        if last:\n"
            "            self.renamed_last = None\n"
            "            with renaming:\n"
            "                renamed.add(last)\n"
            "                renaming.notify_all()\n"
            "    def pre_process_command(self, line, cmd, arg):\n"
            "        self.last_heard = time.monotonic()\n"
            "        if cmd not in ('RNTO', 'SIZE', 'MDTM', 'MLST', 'XSHA256'):\n"
            "            self.went_on()\n"
            "        return FTPHandler.pre_process_command(self, line, cmd, arg)\n"
            "    def on_disconnect(self):\n"
            "        self.went_on()\n"
            "        return FTPHandler.on_disconnect(self)\n"
            "    def rename_to(self, path):\n"
            "        path = untabbed(path)\n"
            "        if refused and os.path.basename(path) == refused:\n"
            "            self._rnfr = None\n"
            "            self.respond('451 ' + words)\n"
            "            return\n"
            "        lie, name = open(lies + '/lie').read(), open(lies + '/lie-name', 'rb').read().decode()\n"
            "        if (lie == 'nooverwrite' and os.path.lexists(path)) or (lie == 'refuseonto' and os.path.basename(path) == name):\n"
            "            self._rnfr = None\n"
            "            self.respond('550 ' + os.path.basename(path) + ': Forbidden filename' if lie == 'refuseonto' else '550 Overwrite permission denied.')\n"
            "            return\n"
            "        if lie == 'norename' or (lie == 'noreplace' and os.path.exists(path)):\n"
            "            self._rnfr = None\n"
            "            self.respond('550 Not enough privileges.' if lie == 'norename' else '550 Cannot create a file when that file already exists.')\n"
            "            return\n"
            "        if lie and self._rnfr and os.path.basename(path) == name:\n"
            "            if lie == 'kept':\n"
            "                self._rnfr = None\n"
            "                self.respond('250 Renaming ok.')\n"
            "                return\n"
            "            if lie in ('nothing', 'appears'):\n"
            "                os.remove(self._rnfr)\n"
            "                self._rnfr = None\n"
            "                self.respond('250 Renaming ok.')\n"
            "                return\n"
            "            if lie == 'elsewhere':\n"
            "                path = os.path.join(os.path.dirname(path), name.replace(' ', '_'))\n"
            "            if lie == 'short':\n"
            "                os.truncate(self._rnfr, os.path.getsize(self._rnfr) // 2)\n"
            "        return FTPHandler.ftp_RNTO(self, path)\n"
            "Handler.authorizer = auth\n"
            "if answers == 'nocase':\n"
            "    Handler.abstracted_fs = NoCaseFS\n"
            "if throttled:\n"
            "    from pyftpdlib.handlers import ThrottledDTPHandler\n"
            "    import socket\n"
            "    class Throttled(ThrottledDTPHandler):\n"
            "        def __init__(self, sock, cmd_channel):\n"
            "            self.read_limit = int(open(lies + '/upload-rate').read() or '0')\n"
            "            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)\n"
            "            ThrottledDTPHandler.__init__(self, sock, cmd_channel)\n"
            "    Handler.dtp_handler = Throttled\n"
            "Handler.auth_failed_timeout = 0.1\n"
            "import time\n"
            "def close_when_idle(self):\n"
            "    if not self.connected:\n"
            "        return\n"
            "    if time.monotonic() - self.last_heard < 1 or self.data_channel is not None:\n"
            "        self.ioloop.call_later(0.1, self.close_when_idle)\n"
            "        return\n"
            "    self.log('Idle connection closed.')\n"
            "    self.respond('421 Control connection timed out.')\n"
            "    self.close_when_done()\n"
            "def on_login_watched(self, username):\n"
            "    self.ioloop.call_later(0.1, self.close_when_idle)\n"
            "if answers == 'idle':\n"
            "    Handler.close_when_idle = close_when_idle\n"
            "    Handler.on_login = on_login_watched\n"
            "if open(lies + '/log-commands').read() == '1':\n"
            "    unlogged = Handler.pre_process_command\n"
            "    def logged_command(self, line, cmd, arg):\n"
            "        self.log(('command %s %s' % (cmd, arg or '')).rstrip())\n"
            "        return unlogged(self, line, cmd, arg)\n"
            "    Handler.pre_process_command = logged_command\n"
            "logging.basicConfig(level=logging.INFO, stream=sys.stderr)\n"
            "from pyftpdlib.servers import ThreadedFTPServer\n"
            "server = (ThreadedFTPServer if held or answers == 'nocase' else FTPServer)(('127.0.0.1', port), Handler)\n"
            "server.max_cons_per_ip = per_address\n"
            "server.serve_forever()\n");
        if (!server.start(python, { QStringLiteral("-W"), QStringLiteral("ignore"), b + QStringLiteral("/ftpd.py"), QString::number(port), root(),
                                      readOnlyFolder, refusedName, refusalWords, answers, b, QString::number(connectionsPerAddress), heldName, heldUntil,
                                      throttled ? QStringLiteral("1") : QStringLiteral("0") },
                b + QStringLiteral("/ftpd.log"))
            || !waitForPort(port, server.pid())) {
            why = QStringLiteral("pyftpdlib did not start: ") + log();
            return false;
        }
        return true;
    }
};

// OpenSSH's sshd with internal-sftp for the account "lqsftptest" / "secret",
// whose home (and start folder) is <base>/sftp. Needs root (the account).
class SFTPServer {
public:
    QTemporaryDir base;
    ServerProcess server;
    int port = 0;
    QString why;
    QString user = QStringLiteral("lqsftptest");

    QString root() const { return base.path() + QStringLiteral("/sftp"); }
    QString log() const { return QString::fromUtf8(readAll(base.path() + QStringLiteral("/sshd.log"))); }

    // Whether the sessions go through the relay that can lie (set before start).
    bool relayed = false;
    // The type of the server's only host key, as ssh-keygen names it (set
    // before start).
    QString hostKeyType = QStringLiteral("ed25519");
    // Whether the SFTP server logs each file it opens and closes, in the
    // order it takes the requests, to filesLog() (set before start; not
    // for a relayed server): OpenSSH's own SFTP server in place of sshd's
    // built-in one.
    bool logsFiles = false;
    QString filesLog() const { return QString::fromUtf8(readAll(base.path() + QStringLiteral("/files.log"))); }

    // As FTPServer::lieAbout ("nothing" and "elsewhere"), for a relayed
    // server: OpenSSH's own SFTP server behind a relay that rewrites the
    // client's renames of that name; "failclose" answers the close of every
    // file whose written bytes hold the name with a failure (a close names
    // only a handle), as a server that could not keep what it was sent;
    // "notime" refuses every change of a file's attributes, as a server
    // that keeps no time set on its files; "ignoretime" answers every
    // change of attributes as done and changes nothing; "slowwrite" holds
    // each write whose bytes hold the name for over a second;
    // "emptyreaddir" answers every reading of a folder with no names and
    // no end; "version6" says the server speaks SFTP version 6;
    // "dropafter" ends each session after 24 requests, as a server that
    // drops connections;
    // "dripreaddir" answers every reading of a folder itself, with one new
    // name after half a second and never an end;
    // "nooverwrite" refuses to open for writing, or rename onto, a name
    // that holds a file (a link among them), as proftpd's SFTP module with
    // "AllowOverwrite off"; "refuseonto" refuses every rename onto the name
    // told, as proftpd's PathDenyFilter;
    // "norename" refuses every rename
    // (it goes to a folder the account cannot write), "noposix" refuses
    // only "posix-rename@openssh.com", so that a rename over a file there is
    // refused as OpenSSH's plain rename refuses it; "swap" puts the bytes
    // told by appearAt at the path told there as the first file holding
    // the name in its bytes that was opened only to be read is closed, as
    // an owner's hand may between a look at a file and its removal;
    // "checkfile" offers the
    // "check-file" extension and answers its "check-file-name" with the
    // file's MD5, as ProFTPD's SFTP module does, noting the path in
    // checked(); "slowread" holds for three seconds the first read of a
    // file holding the name in its bytes, opened only to be read;
    // "noread" refuses (permission denied) to open such a file only to be
    // read; "shortread" gives at most 20000 bytes a read, whatever was
    // asked, as a server with a bound of its own on a read, and counts the
    // reads asked in readsAsked(). Lies may be given together ("nothing
    // notime"). Read at every session.
    void lieAbout(const QString& name, const QString& lie) const
    {
        writeAll(base.path() + QStringLiteral("/lie-name"), name.toUtf8());
        writeAll(base.path() + QStringLiteral("/lie"), lie.toUtf8());
    }
    // The paths the lie "checkfile" gave a digest of, a line each.
    QString checked() const { return QString::fromUtf8(readAll(base.path() + QStringLiteral("/checked"))); }
    // The reads asked of the server under the lie "shortread" since it started.
    qint64 readsAsked() const { return readAll(base.path() + QStringLiteral("/reads")).size(); }
    // What the lie "swap" puts where: the file's path on this disk, and its bytes.
    void appearAt(const QString& path, const QByteArray& bytes) const
    {
        writeAll(base.path() + QStringLiteral("/appears"), path.toUtf8() + '\n' + bytes);
    }

    bool start()
    {
        const QString sshd = QStringLiteral("/usr/sbin/sshd");
        if (!QFileInfo(sshd).isExecutable()) {
            why = QStringLiteral("sshd is not installed (package openssh-server)");
            return false;
        }
        if (::geteuid() != 0) {
            why = QStringLiteral("the SFTP server needs root to make its test account");
            return false;
        }
        const QString b = base.path();
        ::chmod(b.toLocal8Bit().constData(), 0755);
        QDir().mkpath(root());
        if (!runQuietly(QStringLiteral("/usr/bin/id"), { user }))
            runQuietly(QStringLiteral("/usr/sbin/useradd"), { QStringLiteral("-M"), QStringLiteral("-d"), root(), QStringLiteral("-s"), QStringLiteral("/bin/sh"), user });
        runQuietly(QStringLiteral("/usr/sbin/usermod"), { QStringLiteral("-d"), root(), user });
        if (!runQuietly(QStringLiteral("/usr/sbin/chpasswd"), {}, (user + QStringLiteral(":secret\n")).toUtf8())) {
            why = QStringLiteral("could not make the SFTP test account");
            return false;
        }
        runQuietly(QStringLiteral("/bin/chown"), { user + QLatin1Char(':'), root() });
        QDir().mkpath(QStringLiteral("/run/sshd"));
        if (!runQuietly(QStringLiteral("/usr/bin/ssh-keygen"), { QStringLiteral("-q"), QStringLiteral("-t"), hostKeyType, QStringLiteral("-N"), QString(),
                QStringLiteral("-f"), b + QStringLiteral("/host_key"), QStringLiteral("-C"), QStringLiteral("test-host") })) {
            why = QStringLiteral("ssh-keygen failed");
            return false;
        }
        lieAbout(QString(), QString());
        // The relay runs as the account: what it notes goes to a file of the account's.
        for (const QString& noted : { QStringLiteral("/checked"), QStringLiteral("/reads") }) {
            writeAll(b + noted, QByteArray());
            runQuietly(QStringLiteral("/bin/chown"), { user + QLatin1Char(':'), b + noted });
        }
        if (logsFiles) {
            writeAll(b + QStringLiteral("/files.log"), QByteArray());
            runQuietly(QStringLiteral("/bin/chown"), { user + QLatin1Char(':'), b + QStringLiteral("/files.log") });
        }
        // The relay: SFTP packets from the client pass to the real server,
        // and its answers back, except what the lies told change: a rename
        // (type 18, or the "posix-rename@openssh.com" request of type 200)
        // of the named file becomes a removal of its source (type 13) or a
        // rename to another name, a change of attributes (type 9) goes to a
        // path that is not there or changes nothing, and the relay answers
        // a folder's reading (type 12) itself.
        writeAll(b + QStringLiteral("/relay.py"),
            "import hashlib, os, struct, subprocess, sys, threading, time\n"
            "root, lies = sys.argv[1], sys.argv[2]\n"
            "lie, name = open(lies + '/lie').read(), open(lies + '/lie-name', 'rb').read()\n"
            "told = lie.split()\n"
            "server = subprocess.Popen(['/usr/lib/openssh/sftp-server', '-d', root], stdin=subprocess.PIPE, stdout=subprocess.PIPE)\n"
            "failing = set()\n"
            "opening = {}\n"
            "reading = {}\n"
            "swapping = ['swap' in told]\n"
            "slowing = ['slowread' in told]\n"
            "out = threading.Lock()\n"
            "def take(fd, n):\n"
            "    data = b''\n"
            "    while len(data) < n:\n"
            "        more = os.read(fd, n - len(data))\n"
            "        if not more:\n"
            "            return None\n"
            "        data += more\n"
            "    return data\n"
            "def text(body, at):\n"
            "    size = struct.unpack('>I', body[at:at + 4])[0]\n"
            "    return body[at + 4:at + 4 + size], at + 4 + size\n"
            "def packed(data):\n"
            "    return struct.pack('>I', len(data)) + data\n"
            "def answer(body):\n"
            "    data = packed(body)\n"
            "    with out:\n"
            "        while data:\n"
            "            data = data[os.write(1, data):]\n"
            "def answers():\n"
            "    fd = server.stdout.fileno()\n"
            "    while True:\n"
            "        head = take(fd, 4)\n"
            "        body = take(fd, struct.unpack('>I', head)[0]) if head else None\n"
            "        if body is None:\n"
            "            break\n"
            "        if body[0] == 2 and 'version6' in told:\n"
            "            body = bytes([2]) + struct.pack('>I', 6) + body[5:]\n"
            "        if body[0] == 2 and 'checkfile' in told:\n"
            "            body = body + packed(b'check-file') + packed(b'md5')\n"
            "        if body[0] == 102 and body[1:5] in opening:\n"
            "            reading[text(body, 5)[0]] = opening[body[1:5]]\n"
            "        answer(body)\n"
            "passing = threading.Thread(target=answers)\n"
            "passing.start()\n"
            "taken = 0\n"
            "while True:\n"
            "    head = take(0, 4)\n"
            "    body = take(0, struct.unpack('>I', head)[0]) if head else None\n"
            "    if body is None:\n"
            "        break\n"
            "    taken += 1\n"
            "    if 'dropafter' in told and taken > 24:\n"
            "        os._exit(0)\n"
            "    if body[0] == 5 and slowing[0] and text(body, 5)[0] in reading:\n"
            "        with open(reading[text(body, 5)[0]], 'rb') as f:\n"
            "            holds = name in f.read()\n"
            "        if holds:\n"
            "            slowing[0] = False\n"
            "            time.sleep(3)\n"
            "    if body[0] == 5 and 'shortread' in told:\n"
            "        handle, at = text(body, 5)\n"
            "        body = body[:at + 8] + struct.pack('>I', min(struct.unpack('>I', body[at + 8:at + 12])[0], 20000))\n"
            "        open(lies + '/reads', 'ab').write(b'r')\n"
            "    if body[0] == 3 and 'noread' in told:\n"
            "        path, at = text(body, 5)\n"
            "        if struct.unpack('>I', body[at:at + 4])[0] == 1 and os.path.isfile(path) and name in open(path, 'rb').read():\n"
            "            answer(bytes([101]) + body[1:5] + struct.pack('>I', 3) + packed(b'Permission denied') + packed(b''))\n"
            "            continue\n"
            "    if body[0] == 3 and (swapping[0] or slowing[0]):\n"
            "        path, at = text(body, 5)\n"
            "        if struct.unpack('>I', body[at:at + 4])[0] == 1:\n"
            "            opening[body[1:5]] = path\n"
            "    if body[0] == 4 and swapping[0] and text(body, 5)[0] in reading:\n"
            "        with open(reading[text(body, 5)[0]], 'rb') as f:\n"
            "            holds = name in f.read()\n"
            "        if holds:\n"
            "            swapping[0] = False\n"
            "            where, data = open(lies + '/appears', 'rb').read().split(b'\\n', 1)\n"
            "            open(where, 'wb').write(data)\n"
            "    if body[0] == 200 and 'checkfile' in told and text(body, 5)[0] == b'check-file-name':\n"
            "        path, at = text(body, 5 + 4 + len(b'check-file-name'))\n"
            "        try:\n"
            "            digest = hashlib.md5()\n"
            "            with open(path, 'rb') as f:\n"
            "                for block in iter(lambda: f.read(1 << 20), b''):\n"
            "                    digest.update(block)\n"
            "            answer(bytes([201]) + body[1:5] + packed(b'md5') + digest.digest())\n"
            "            open(lies + '/checked', 'ab').write(path + b'\\n')\n"
            "        except OSError:\n"
            "            answer(bytes([101]) + body[1:5] + struct.pack('>I', 2) + packed(b'No such file') + packed(b''))\n"
            "        continue\n"
            "    if body[0] == 12 and 'emptyreaddir' in told:\n"
            "        answer(bytes([104]) + body[1:5] + struct.pack('>I', 0))\n"
            "        continue\n"
            "    if body[0] == 12 and 'dripreaddir' in told:\n"
            "        time.sleep(0.5)\n"
            "        dripped = ('drip%d.html' % taken).encode()\n"
            "        answer(bytes([104]) + body[1:5] + struct.pack('>I', 1) + packed(dripped) + packed(dripped) + struct.pack('>I', 0))\n"
            "        continue\n"
            "    if body[0] == 3 and 'nooverwrite' in told:\n"
            "        path, at = text(body, 5)\n"
            "        if struct.unpack('>I', body[at:at + 4])[0] & 2 and os.path.lexists(path):\n"
            "            answer(bytes([101]) + body[1:5] + struct.pack('>I', 3) + packed(b'Overwrite permission denied') + packed(b''))\n"
            "            continue\n"
            "    if body[0] in (18, 200) and ('nooverwrite' in told or 'refuseonto' in told):\n"
            "        at = 5\n"
            "        if body[0] == 200:\n"
            "            request, at = text(body, at)\n"
            "        if body[0] == 18 or request == b'posix-rename@openssh.com':\n"
            "            start = at\n"
            "            old, at = text(body, at)\n"
            "            new, end = text(body, at)\n"
            "            if ('nooverwrite' in told and os.path.lexists(new)) or ('refuseonto' in told and new.rpartition(b'/')[2] == name):\n"
            "                body = body[:at] + packed(b'/etc/.lq-refused') + body[end:]\n"
            "    if body[0] == 6 and ('failclose' in told or 'slowwrite' in told):\n"
            "        handle, at = text(body, 5)\n"
            "        data, at = text(body, at + 8)\n"
            "        if name in data and 'failclose' in told:\n"
            "            failing.add(handle)\n"
            "        if name in data and 'slowwrite' in told:\n"
            "            time.sleep(1.2)\n"
            "    if body[0] == 4 and text(body, 5)[0] in failing:\n"
            "        body = bytes([4]) + body[1:5] + packed(b'not a handle')\n"
            "    if body[0] == 18 and 'norename' in told:\n"
            "        old, at = text(body, 5)\n"
            "        body = bytes([18]) + body[1:5] + packed(old) + packed(b'/etc/.lq-refused')\n"
            "    if body[0] == 200 and ('norename' in told or 'noposix' in told) and text(body, 5)[0] == b'posix-rename@openssh.com':\n"
            "        request, at = text(body, 5)\n"
            "        old, at = text(body, at)\n"
            "        body = bytes([200]) + body[1:5] + packed(request) + packed(old) + packed(b'/etc/.lq-refused')\n"
            "    if body[0] == 18 and lie:\n"
            "        ident = body[1:5]\n"
            "        old, at = text(body, 5)\n"
            "        new, at = text(body, at)\n"
            "        folder, _, base = new.rpartition(b'/')\n"
            "        if base == name and 'nothing' in told:\n"
            "            body = bytes([13]) + ident + packed(old)\n"
            "        elif base == name and 'elsewhere' in told:\n"
            "            body = bytes([18]) + ident + packed(old) + packed(folder + b'/' + base.replace(b' ', b'_')) + body[at:]\n"
            "    if body[0] == 200 and lie and text(body, 5)[0] == b'posix-rename@openssh.com':\n"
            "        ident = body[1:5]\n"
            "        request, at = text(body, 5)\n"
            "        old, at = text(body, at)\n"
            "        new, at = text(body, at)\n"
            "        folder, _, base = new.rpartition(b'/')\n"
            "        if base == name and 'nothing' in told:\n"
            "            body = bytes([13]) + ident + packed(old)\n"
            "        elif base == name and 'elsewhere' in told:\n"
            "            body = bytes([200]) + ident + packed(request) + packed(old) + packed(folder + b'/' + base.replace(b' ', b'_'))\n"
            "    if body[0] == 9 and 'notime' in told:\n"
            "        path, at = text(body, 5)\n"
            "        body = bytes([9]) + body[1:5] + packed(b'/no such file') + body[at:]\n"
            "    if body[0] == 9 and 'ignoretime' in told:\n"
            "        path, at = text(body, 5)\n"
            "        body = bytes([9]) + body[1:5] + packed(path) + struct.pack('>I', 0)\n"
            "    server.stdin.write(packed(body))\n"
            "    server.stdin.flush()\n"
            "server.stdin.close()\n"
            "server.wait()\n"
            "passing.join()\n");
        port = freePort();
        const QString conf = QStringLiteral("ListenAddress 127.0.0.1\nPort ") + QString::number(port) + QStringLiteral("\nHostKey ") + b
            + QStringLiteral("/host_key\nPidFile ") + b + QStringLiteral("/sshd.pid\nStrictModes no\nPubkeyAuthentication no\nPasswordAuthentication yes\n"
                                                            "KbdInteractiveAuthentication no\nUsePAM no\nPermitRootLogin no\nAllowUsers ")
            + user + QStringLiteral("\nAllowTcpForwarding no\nX11Forwarding no\nPrintMotd no\nSubsystem sftp internal-sftp\nForceCommand ")
            + (relayed ? QStringLiteral("/usr/bin/python3 ") + b + QStringLiteral("/relay.py ") + root() + QLatin1Char(' ') + b
            : logsFiles ? QStringLiteral("/usr/lib/openssh/sftp-server -d ") + root() + QStringLiteral(" -e -l INFO 2>>") + b + QStringLiteral("/files.log")
                       : QStringLiteral("internal-sftp -d ") + root())
            + QStringLiteral("\nLogLevel VERBOSE\n");
        writeAll(b + QStringLiteral("/sshd_config"), conf.toUtf8());
        if (!server.start(sshd, { QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), b + QStringLiteral("/sshd_config") }, b + QStringLiteral("/sshd.log"))
            || !waitForPort(port, server.pid())) {
            why = QStringLiteral("sshd did not start: ") + log();
            return false;
        }
        return true;
    }

    // The server's host key, as the server sends it.
    QByteArray hostKey() const
    {
        const QList<QByteArray> fields = readAll(base.path() + QStringLiteral("/host_key.pub")).split(' ');
        return fields.size() >= 2 ? QByteArray::fromBase64(fields[1]) : QByteArray();
    }

    // Adds the server's key to the program's known-hosts file the way the
    // transfer tool does once the user trusted it: "127.0.0.1:<port>", the
    // key's type by libcurl's number (5, ED25519) and the key in hexadecimal.
    bool trustHostKey(const QString& knownHosts) const
    {
        const QByteArray key = hostKey();
        if (key.isEmpty())
            return false;
        QFile file(knownHosts);
        if (!file.open(QIODevice::Append))
            return false;
        file.write("127.0.0.1:" + QByteArray::number(port) + " 5 " + key.toHex() + "\n");
        return file.error() == QFileDevice::NoError;
    }
};

} // namespace testservers
