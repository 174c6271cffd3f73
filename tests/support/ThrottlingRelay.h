#pragma once

// A relay on 127.0.0.1 in front of a test server that passes what a client
// sends at no more than a number of bytes a second on each connection, as a
// slow line between a user and the server does; the server's answers pass
// at once. Like a line, it holds little of what it was sent: its receive
// buffer is small, so that what the client's end saw acknowledged is close
// to what reached the server. It is a small Python program of its own, so that it relays while
// the test's thread waits.
#include "support/TestFiles.h"
#include "support/TestServers.h"

#include <QTemporaryDir>

class ThrottlingRelay {
public:
    QTemporaryDir base;
    testservers::ServerProcess relay;
    int port = 0;
    QString why;

    bool start(int target, int bytesPerSecond)
    {
        const QString script = base.path() + QStringLiteral("/relay.py");
        writeAll(script, R"(import socket, sys, threading, time
target, port, rate = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
def pump(a, b, limited):
    began, passed = time.monotonic(), 0
    try:
        while True:
            data = a.recv(16384 if limited else 65536)
            if not data:
                break
            b.sendall(data)
            if limited:
                passed += len(data)
                ahead = passed / rate - (time.monotonic() - began)
                if ahead > 0:
                    time.sleep(ahead)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
def serve(client):
    try:
        server = socket.create_connection(('127.0.0.1', target))
    except OSError:
        client.close(); return
    t = threading.Thread(target=pump, args=(server, client, False), daemon=True); t.start()
    pump(client, server, True); t.join()
    client.close(); server.close()
listener = socket.socket(); listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
listener.bind(('127.0.0.1', port)); listener.listen(64)
while True:
    client, _ = listener.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
)");
        port = testservers::freePort();
        const QString log = base.path() + QStringLiteral("/relay.log");
        if (!relay.start(QStringLiteral("/usr/bin/python3"), { script, QString::number(target), QString::number(port), QString::number(bytesPerSecond) }, log)
            || !testservers::waitForPort(port, relay.pid())) {
            why = QStringLiteral("the relay did not start: ") + QString::fromUtf8(readAll(log));
            return false;
        }
        return true;
    }
};
