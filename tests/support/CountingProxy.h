#pragma once

// A relay on 127.0.0.1 in front of a test server that counts the
// connections made through it and can refuse those beyond a number open at
// once, as a server that takes one connection per client does: it accepts
// and drops them. It is a small Python program of its own, so that it
// relays while the test's thread waits.
#include "support/TestServers.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

class CountingProxy {
public:
    QTemporaryDir base;
    testservers::ServerProcess relay;
    int port = 0;
    QString why;

    // Relays to the port; 0 for "at most": no bound. A connection closed
    // still counts as open for "linger" milliseconds, as with a server that
    // notices a client gone only a moment later.
    bool start(int target, int atMost = 0, int lingerMilliseconds = 0)
    {
        const QString script = base.path() + QStringLiteral("/relay.py");
        writeAll(script, R"(import socket, sys, threading
import time
target, at_most, port, linger = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]) / 1000.0
lock = threading.Lock()
state = {'open': 0}
def say(word):
    sys.stdout.write(word + '\n'); sys.stdout.flush()
def pump(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
def serve(client):
    server = socket.create_connection(('127.0.0.1', target))
    t = threading.Thread(target=pump, args=(server, client)); t.start()
    pump(client, server); t.join()
    client.close(); server.close()
    time.sleep(linger)
    with lock:
        state['open'] -= 1
    say('closed')
listener = socket.socket(); listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(('127.0.0.1', port)); listener.listen(64)
while True:
    client, _ = listener.accept()
    with lock:
        full = at_most > 0 and state['open'] >= at_most
        if not full:
            state['open'] += 1
            now = state['open']
    if full:
        client.close(); say('refused'); continue
    say('open %d' % now)
    threading.Thread(target=serve, args=(client,), daemon=True).start()
)");
        port = testservers::freePort();
        if (!relay.start(QStringLiteral("/usr/bin/python3"), { script, QString::number(target), QString::number(atMost), QString::number(port), QString::number(lingerMilliseconds) }, log())
            || !testservers::waitForPort(port, relay.pid())) {
            why = QStringLiteral("the relay did not start: ") + QString::fromUtf8(readAll(log()));
            return false;
        }
        return true;
    }

    // Connections relayed, refused, and the most open at once (the port
    // check made at the start is not counted).
    int connections() const { return lines(QStringLiteral("open ")).size() - 1; }
    int refused() const { return lines(QStringLiteral("refused")).size(); }
    int mostOpen() const
    {
        int most = 0;
        for (const QString& line : lines(QStringLiteral("open ")))
            most = std::max(most, line.mid(5).toInt());
        return most;
    }

    // What the relay saw, a line a connection event, for a failure's words.
    QString logText() const { return QString::fromUtf8(readAll(log())); }

private:
    QString log() const { return base.path() + QStringLiteral("/relay.log"); }
    QStringList lines(const QString& start) const
    {
        return QString::fromUtf8(readAll(log())).split(QLatin1Char('\n')).filter(QRegularExpression(QLatin1Char('^') + start));
    }
};
