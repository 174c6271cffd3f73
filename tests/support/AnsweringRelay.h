#pragma once

// A relay in front of the WebDAV test server that answers some requests
// itself, as a server would that refuses or garbles them: the question a
// removal asks first, what a path is (a PROPFIND of it alone), and a MOVE;
// every other request goes to the server and its answer back. A small
// Python program of its own, which notes each request it was given.
#include "support/TestFiles.h"
#include "support/TestServers.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// The answers to a PROPFIND of one path alone (Depth 0) of the path told:
// "403", "401", "405", "500" (a refusal of that code, a page of words), "200"
// (a description of the path as a file, under a 200), "long" (the same
// under a 207, over 64 KB long), "other" (a 207 describing another path as
// a file); "moved" answers every MOVE with 201 and moves nothing; "held"
// gives a PUT of the path to the server, notes "held PUT <path>" once the
// server answered it, and holds that answer back for a minute; "pass" lets
// the server answer. A GET of the path told (a removal reading a file
// back) answered otherwise: "gzip" its bytes coded as gzip, unasked;
// "part" its first half under a 206; "endless" its bytes and then more,
// without end and without a length; "otherfile" the bytes and tag of the
// site's index.html; "notag" as the server answers it, without its ETag.
// "refused" answers a GET of the path with a 403; "redirect" answers a
// DELETE of the path with a 302; "created" answers a PUT of the path that
// replaced a file with 201, as a PUT that made one, as rclone's server
// answers every PUT. "swap" (see swapAfterTheLook)
// answers a GET of the path as the server does and then puts the owner's
// file on the disk under it; "swap locked" answers a GET without its ETag
// and, once a LOCK of the path was given, puts the owner's file under it
// after the next GET through the server, as another WebDAV client would,
// noting "swap answered <status>". The relay notes each request's If-Match
// and If headers ("DELETE /site/a.html If-Match: ...").
class AnsweringRelay {
public:
    QTemporaryDir base;
    testservers::ServerProcess relay;
    int port = 0;
    QString why;

    bool start(int target)
    {
        const QString script = base.path() + QStringLiteral("/relay.py");
        writeAll(script, R"PY(
import gzip, http.client, http.server, os, socketserver, sys, threading, time
target, port, control, log = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
lock = threading.Lock()
locked = False

def note(line):
    with lock, open(log, 'a') as f:
        f.write(line + '\n')

def described(href, pad=b''):
    return (b'<?xml version="1.0" encoding="utf-8"?>\n<D:multistatus xmlns:D="DAV:"><D:response xmlns:lp1="DAV:"><D:href>' + href
            + b'</D:href><D:propstat><D:prop><lp1:resourcetype/><lp1:getcontentlength>3</lp1:getcontentlength></D:prop>'
            + b'<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>' + pad + b'</D:multistatus>\n')

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def __getattr__(self, name):
        if name.startswith('do_'):
            return self.relay
        raise AttributeError(name)

    def answer(self, status, headers, body):
        self.send_response_only(status)
        for key, value in headers:
            self.send_header(key, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def garbled(self, mode):
        path = self.path.encode()
        if mode in ('403', '405', '500'):
            headers = [('Content-Type', 'text/html')] + ([('Allow', 'GET, PUT, DELETE')] if mode == '405' else [])
            self.answer(int(mode), headers, b'<html><body>Not for you.</body></html>')
        elif mode == '401':
            self.answer(401, [('WWW-Authenticate', 'Basic realm="test"'), ('Content-Type', 'text/html')], b'<html><body>Who are you?</body></html>')
        elif mode == '200':
            self.answer(200, [('Content-Type', 'text/xml')], described(path))
        elif mode == 'long':
            self.answer(207, [('Content-Type', 'text/xml')], described(path, b' ' * 70000))
        elif mode == 'other':
            self.answer(207, [('Content-Type', 'text/xml')], described(path.rsplit(b'/', 1)[0] + b'/other.txt'))

    def relay(self):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length else None
        conditions = ''.join(' %s: %s' % (key, self.headers[key]) for key in ('If-Match', 'If') if self.headers.get(key))
        note(self.command + ' ' + self.path + conditions)
        with open(control) as f:
            mode, _, rest = f.read().partition('\n')
        watched, _, disk = rest.partition('\n')
        global locked
        if mode == 'refused' and self.command == 'GET' and self.path == watched:
            note('answered ' + mode)
            self.answer(403, [('Content-Type', 'text/html')], b'<html><body>Not for you.</body></html>')
            return
        if mode == 'redirect' and self.command == 'DELETE' and self.path == watched:
            note('answered ' + mode)
            self.answer(302, [('Location', watched + '.moved'), ('Content-Type', 'text/html')], b'<html><body>Found</body></html>')
            return
        if mode == 'swap locked' and self.command == 'LOCK' and self.path == watched:
            locked = True
        if mode == 'moved' and self.command == 'MOVE':
            note('answered ' + mode)
            self.answer(201, [('Content-Type', 'text/html')], b'<html><body>Created</body></html>')
            return
        if mode in ('403', '401', '405', '500', '200', 'long', 'other') and self.command == 'PROPFIND' and self.path == watched \
                and self.headers.get('Depth') == '0':
            note('answered ' + mode)
            self.garbled(mode)
            return
        server = http.client.HTTPConnection('127.0.0.1', target)
        headers = {}
        for key, value in self.headers.items():
            if key.lower() in ('host', 'destination', 'if'):
                value = value.replace('127.0.0.1:%d' % port, '127.0.0.1:%d' % target)
            headers[key] = value
        server.request(self.command, self.path, body=body, headers=headers)
        reply = server.getresponse()
        data = reply.read()
        status, reason, replied = reply.status, reply.reason, reply.getheaders()
        server.close()
        if mode == 'held' and self.command == 'PUT' and self.path == watched:
            note('held PUT ' + self.path)
            time.sleep(60)
        if mode == 'created' and self.command == 'PUT' and self.path == watched and status in (200, 204):
            note('answered ' + mode)
            status, reason = 201, 'Created'
        reading = self.command == 'GET' and self.path == watched and status == 200
        if reading and mode in ('gzip', 'part', 'endless', 'otherfile', 'notag', 'swap locked'):
            note('answered ' + mode)
            if mode == 'gzip':
                data = gzip.compress(data)
                replied.append(('Content-Encoding', 'gzip'))
            elif mode == 'part':
                status, reason = 206, 'Partial Content'
                replied.append(('Content-Range', 'bytes 0-%d/%d' % (len(data) // 2 - 1, len(data))))
                data = data[:len(data) // 2]
            elif mode == 'otherfile':
                other = http.client.HTTPConnection('127.0.0.1', target)
                other.request('GET', watched.rsplit('/', 1)[0] + '/index.html', headers=headers)
                answer = other.getresponse()
                data, replied = answer.read(), answer.getheaders()
                other.close()
            elif mode in ('notag', 'swap locked'):
                replied = [(key, value) for key, value in replied if key.lower() != 'etag']
            elif mode == 'endless':
                self.send_response_only(status, reason)
                for key, value in replied:
                    if key.lower() not in ('transfer-encoding', 'connection', 'keep-alive', 'content-length'):
                        self.send_header(key, value)
                self.send_header('Connection', 'close')
                self.end_headers()
                self.close_connection = True
                try:
                    self.wfile.write(data)
                    for _ in range(16384):
                        self.wfile.write(b'x' * 65536)
                except OSError:
                    pass
                return
        self.send_response_only(status, reason)
        for key, value in replied:
            if key.lower() not in ('transfer-encoding', 'connection', 'keep-alive', 'content-length'):
                self.send_header(key, value)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()
        if reading and mode == 'swap':
            # The owner's file takes the name, with a time of its own.
            with open(disk, 'wb') as f:
                f.write(open(control + '.bytes', 'rb').read())
            os.utime(disk, (time.time() - 7200, time.time() - 7200))
            note('swapped ' + self.path)
            with open(control, 'w') as f:
                f.write('pass\n')
        if reading and mode == 'swap locked' and locked:
            owner = http.client.HTTPConnection('127.0.0.1', target)
            owner.request('PUT', watched, body=open(control + '.bytes', 'rb').read(),
                          headers={'Authorization': self.headers.get('Authorization', '')})
            note('swap answered %d' % owner.getresponse().status)
            owner.close()
            with open(control, 'w') as f:
                f.write('pass\n')

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

Server(('127.0.0.1', port), Handler).serve_forever()
)PY");
        set(QStringLiteral("pass"), QString());
        port = testservers::freePort();
        if (!relay.start(QStringLiteral("/usr/bin/python3"), { script, QString::number(target), QString::number(port), control(), log() },
                base.path() + QStringLiteral("/relay.out"))
            || !testservers::waitForPort(port, relay.pid())) {
            why = QStringLiteral("the relay did not start: ") + QString::fromUtf8(readAll(base.path() + QStringLiteral("/relay.out")));
            return false;
        }
        return true;
    }
    // How the next requests are answered: questions about the path (as
    // the request names it, "/site/page.html"), or every MOVE.
    void set(const QString& mode, const QString& path) { writeAll(control(), mode.toUtf8() + '\n' + path.toUtf8()); }
    // Once the path was read through the server ("swap": right after that
    // GET, on the disk at `disk`; "swap locked": after a GET that follows
    // a LOCK of it, by a PUT through the server), the owner's bytes take
    // its name, once; the relay then lets the server answer again.
    void swapAfterTheLook(const QString& mode, const QString& path, const QString& disk, const QByteArray& bytes)
    {
        writeAll(control() + QStringLiteral(".bytes"), bytes);
        writeAll(control(), mode.toUtf8() + '\n' + path.toUtf8() + '\n' + disk.toUtf8());
    }
    // The requests the relay was given ("DELETE /site/page.html"), and
    // "answered <mode>" for each it answered itself, a line each.
    QString said() const { return QString::fromUtf8(readAll(log())); }

private:
    QString control() const { return base.path() + QStringLiteral("/mode"); }
    QString log() const { return base.path() + QStringLiteral("/relay.log"); }
};
