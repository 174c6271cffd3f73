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
// the server answer.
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
import http.client, http.server, socketserver, sys, threading, time
target, port, control, log = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
lock = threading.Lock()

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
        note(self.command + ' ' + self.path)
        with open(control) as f:
            mode, _, watched = f.read().partition('\n')
        if mode == 'moved' and self.command == 'MOVE':
            note('answered ' + mode)
            self.answer(201, [('Content-Type', 'text/html')], b'<html><body>Created</body></html>')
            return
        if mode not in ('pass', 'moved', 'held') and self.command == 'PROPFIND' and self.path == watched and self.headers.get('Depth') == '0':
            note('answered ' + mode)
            self.garbled(mode)
            return
        server = http.client.HTTPConnection('127.0.0.1', target)
        headers = {}
        for key, value in self.headers.items():
            if key.lower() in ('host', 'destination'):
                value = value.replace('127.0.0.1:%d' % port, '127.0.0.1:%d' % target)
            headers[key] = value
        server.request(self.command, self.path, body=body, headers=headers)
        reply = server.getresponse()
        data = reply.read()
        if mode == 'held' and self.command == 'PUT' and self.path == watched:
            note('held PUT ' + self.path)
            time.sleep(60)
        self.send_response_only(reply.status, reply.reason)
        for key, value in reply.getheaders():
            if key.lower() not in ('transfer-encoding', 'connection', 'keep-alive', 'content-length'):
                self.send_header(key, value)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        server.close()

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
    // The requests the relay was given ("DELETE /site/page.html"), and
    // "answered <mode>" for each it answered itself, a line each.
    QString said() const { return QString::fromUtf8(readAll(log())); }

private:
    QString control() const { return base.path() + QStringLiteral("/mode"); }
    QString log() const { return base.path() + QStringLiteral("/relay.log"); }
};
