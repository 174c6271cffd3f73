#pragma once

// A relay in front of the WebDAV test server that can answer the read of
// the publication's mark as a hostile server would, or close idle
// connections; a small Python program of its own.
#include "support/TestFiles.h"
#include "support/TestServers.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A relay on 127.0.0.1 in front of the WebDAV server. A connection whose
// first request reads the publication's mark gets the reply the relay is
// set to give, as a hostile server would give it; with "pass" (and
// "idle"), and on every other connection, the server answers. "idle"
// closes a connection that was quiet for a second, as a server whose time
// for a kept-alive connection ran out; "drop" closes every connection
// without an answer, as a server not up yet. The hostile replies: "endless" (a
// 2xx reply that begins with the mark the relay is given and never ends),
// "long" (the same, 1 MB long), "trickled status line" (a status line a
// byte at a time that never ends), "trickled headers" (header lines a byte at
// a time, without end), "trickled mark" (the mark, a byte every quarter of
// a second), "endless missing" and "endless refusal" (404 and 401 replies
// whose pages never end).
class MarkRelay {
public:
    QTemporaryDir base;
    testservers::ServerProcess relay;
    int port = 0;
    QString why;

    bool start(int target)
    {
        const QString script = base.path() + QStringLiteral("/relay.py");
        writeAll(script, R"PY(
import socket, sys, threading, time
target, port, control, log = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
lock = threading.Lock()

def note(line):
    with lock, open(log, 'a') as f:
        f.write(line + '\n')

def close(*sockets):
    for s in sockets:
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

def trickle(connection, data, pause):
    for byte in data:
        connection.sendall(bytes([byte]))
        time.sleep(pause)

def endless(connection, head, filler):
    connection.sendall(head)
    while True:
        connection.sendall(filler)

def hostile(connection, mode, mark):
    if mode == 'endless':
        endless(connection, b'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n' + mark, b'x' * 65536)
    elif mode == 'long':
        body = mark + b'x' * 1000000
        connection.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n' % len(body) + body)
    elif mode == 'trickled status line':
        while True:
            trickle(connection, b'HTTP/1.1 200 OK ', 0.2)
    elif mode == 'trickled headers':
        connection.sendall(b'HTTP/1.1 200 OK\r\n')
        while True:
            trickle(connection, b'X-Wait: 1\r\n', 0.2)
    elif mode == 'trickled mark':
        connection.sendall(b'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n\r\n' % len(mark))
        trickle(connection, mark, 0.25)
    elif mode == 'endless missing':
        endless(connection, b'HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n', b'<p>Not here.</p>' * 4096)
    elif mode == 'endless refusal':
        endless(connection, b'HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm="test"\r\nContent-Type: text/html\r\n\r\n',
                b'<p>Who are you?</p>' * 4096)
    # The rest waits until the client closes the connection.
    while connection.recv(65536):
        pass

def relay(client, head, idle):
    server = socket.create_connection(('127.0.0.1', target))
    server.sendall(head)
    last = [time.monotonic()]
    done = threading.Event()
    def pump(a, b):
        try:
            while True:
                data = a.recv(65536)
                if not data:
                    break
                last[0] = time.monotonic()
                b.sendall(data)
        except OSError:
            pass
        close(a, b)
        done.set()
    for a, b in ((server, client), (client, server)):
        threading.Thread(target=pump, args=(a, b), daemon=True).start()
    while not done.wait(0.05):
        if idle and time.monotonic() - last[0] > 1:
            note('closed an idle connection')
            close(client, server)
    client.close()
    server.close()

def serve(client):
    head = b''
    while b'\r\n\r\n' not in head:
        data = client.recv(65536)
        if not data:
            client.close()
            return
        head += data
    with open(control, 'rb') as f:
        mode, _, mark = f.read().partition(b'\n')
    mode = mode.decode()
    if mode == 'drop':
        note('drop: closed a connection without an answer')
        client.close()
        return
    words = head.split(b'\r\n', 1)[0].split(b' ')
    if mode not in ('pass', 'idle') and words[0] == b'GET' and words[1].endswith(b'/.lq-publication'):
        started = time.monotonic()
        try:
            hostile(client, mode, mark)
        except OSError:
            pass
        note('%s: the client closed the connection after %.1f s' % (mode, time.monotonic() - started))
        client.close()
        return
    relay(client, head, mode == 'idle')

listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(('127.0.0.1', port))
listener.listen(16)
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
)PY");
        set(QStringLiteral("pass"));
        port = testservers::freePort();
        if (!relay.start(QStringLiteral("/usr/bin/python3"), { script, QString::number(target), QString::number(port), control(), log() },
                base.path() + QStringLiteral("/relay.out"))
            || !testservers::waitForPort(port, relay.pid())) {
            why = QStringLiteral("the relay did not start: ") + QString::fromUtf8(readAll(base.path() + QStringLiteral("/relay.out")));
            return false;
        }
        return true;
    }
    // The reply to the next reads of the mark; a hostile one begins with `mark`.
    void set(const QString& mode, const QByteArray& mark = QByteArray()) { writeAll(control(), mode.toUtf8() + '\n' + mark); }
    // What the relay did, a line an event.
    QString said() const { return QString::fromUtf8(readAll(log())); }

private:
    QString control() const { return base.path() + QStringLiteral("/mode"); }
    QString log() const { return base.path() + QStringLiteral("/relay.log"); }
};
