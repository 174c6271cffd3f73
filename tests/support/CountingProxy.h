#pragma once

// A relay on 127.0.0.1 in front of a test server that counts the
// connections made through it and can refuse those beyond a number open at
// once, as a server that takes one connection per client does: it accepts
// and drops them. A client that closed a connection before it opens the
// next has it counted as closed by then. For HTTP it also notes each request's time on the way:
// from its first byte to the first byte of its answer (or the end of its
// connection), which is when the server worked on it. It is a small Python
// program of its own, so that it relays while the test's thread waits.
#include "support/TestServers.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

class CountingProxy {
public:
    QTemporaryDir base;
    testservers::ServerProcess relay;
    int port = 0;
    QString why;

    // Relays to the port; 0 for "at most": no bound. A connection closed
    // still counts as open for "linger" milliseconds, as with a server that
    // notices a client gone only a moment later. Every connection after the
    // first has the server's first words held back for "greeting delay"
    // milliseconds, as a server slow to take further logins.
    bool start(int target, int atMost = 0, int lingerMilliseconds = 0, int greetingDelayMilliseconds = 0)
    {
        const QString script = base.path() + QStringLiteral("/relay.py");
        writeAll(script, R"(import socket, sys, threading
import time
target, at_most, port, linger = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]) / 1000.0
greeting_delay = int(sys.argv[5]) / 1000.0
lock = threading.Lock()
state = {'open': 0}
def say(word):
    sys.stdout.write(word + '\n'); sys.stdout.flush()
# A request starts with the client's first byte after an answer (or on a
# new connection); the answer starts with the server's first byte after it.
def note(exchange, asking, data):
    with lock:
        if asking and exchange['phase'] != 'asked':
            exchange.update(phase='asked', head=b'', since=time.monotonic_ns(), told=False)
        elif not asking and exchange['phase'] == 'asked':
            exchange['phase'] = 'answered'
            say('answer %d %d' % (exchange['id'], time.monotonic_ns()))
        if asking and not exchange['told']:
            exchange['head'] += data
            if b'\r\n' in exchange['head']:
                words = exchange['head'].split(b'\r\n', 1)[0].decode('latin-1').split(' ')
                say('request %d %d %s %s' % (exchange['id'], exchange['since'], words[0], words[1] if len(words) > 1 else '-'))
                exchange['told'] = True
def pump(a, b, exchange, asking, delay=0):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            if delay:
                time.sleep(delay)
                delay = 0
            note(exchange, asking, data)
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
# The clients open and not yet counted as closed, by number.
clients = {}
def closed(number):
    with lock:
        if clients.pop(number, None) is not None:
            state['open'] -= 1
            say('closed')
# A client that closed its end before it connects again counts as closed
# then, whether or not its relaying noticed yet (or read what it sent
# before it closed): the connection's state says the client's end closed.
CLOSED_BY_CLIENT = (7, 8, 9, 11)   # TCP_CLOSE, TCP_CLOSE_WAIT, TCP_LAST_ACK, TCP_CLOSING
def reap():
    for number, client in list(clients.items()):
        try:
            if client.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 104)[0] in CLOSED_BY_CLIENT:
                closed(number)
        except OSError:
            closed(number)
def serve(client, number):
    exchange = {'id': number, 'phase': 'answered', 'told': True}
    server = socket.create_connection(('127.0.0.1', target))
    # The port check at the start is the first connection, the client's own first the second.
    delay = greeting_delay if number > 2 else 0
    t = threading.Thread(target=pump, args=(server, client, exchange, False, delay)); t.start()
    pump(client, server, exchange, True); t.join()
    note(exchange, False, b'')
    # The port check at the start is no client's: it never lingers.
    time.sleep(linger if number > 1 else 0)
    closed(number)
    client.close(); server.close()
listener = socket.socket(); listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(('127.0.0.1', port)); listener.listen(64)
while True:
    client, _ = listener.accept()
    if linger == 0:
        reap()
    with lock:
        full = at_most > 0 and state['open'] >= at_most
        if not full:
            state['open'] += 1
            now = state['open']
    if full:
        client.close(); say('refused'); continue
    say('open %d' % now)
    state['number'] = state.get('number', 0) + 1
    with lock:
        clients[state['number']] = client
    threading.Thread(target=serve, args=(client, state['number']), daemon=True).start()
)");
        port = testservers::freePort();
        _arguments = { script, QString::number(target), QString::number(atMost), QString::number(port), QString::number(lingerMilliseconds),
            QString::number(greetingDelayMilliseconds) };
        return launch();
    }

    // Stops relaying, as a server that went away: nothing answers at the port.
    void stop() { relay.stop(); }
    // Relays again at the same port, as a server back up.
    bool startAgain()
    {
        relay.stop();
        return !_arguments.isEmpty() && launch();
    }

private:
    QStringList _arguments;

    bool launch()
    {
        if (!relay.start(QStringLiteral("/usr/bin/python3"), _arguments, log())
            || !testservers::waitForPort(port, relay.pid())) {
            why = QStringLiteral("the relay did not start: ") + QString::fromUtf8(readAll(log()));
            return false;
        }
        // The port check counts as open until it is closed and has lingered:
        // the first connection of a test must not meet it.
        for (int waited = 0; waited < 10000 && lines(QStringLiteral("closed")).isEmpty(); waited += 10)
            QThread::msleep(10);
        return true;
    }

public:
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

    // An HTTP request as it went through: its connection, method and path,
    // and when (in nanoseconds of one clock) it started and was answered.
    struct Exchange {
        int connection = 0;
        QString method;
        QString path;
        qint64 asked = 0;
        qint64 answered = 0;
        // Whether the server worked on the two at the same time.
        bool overlaps(const Exchange& other) const { return asked < other.answered && other.asked < answered; }
    };
    // Every request relayed, in the order they started.
    QList<Exchange> exchanges() const
    {
        QList<Exchange> all;
        for (const QString& line : lines(QStringLiteral("request "))) {
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.size() == 5)
                all.append({ words[1].toInt(), words[3], words[4], words[2].toLongLong(), 0 });
        }
        // A connection's answers come in the order of its requests.
        QMap<int, QList<qint64>> answers;
        for (const QString& line : lines(QStringLiteral("answer "))) {
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.size() == 3)
                answers[words[1].toInt()].append(words[2].toLongLong());
        }
        for (Exchange& exchange : all)
            exchange.answered = answers[exchange.connection].isEmpty() ? std::numeric_limits<qint64>::max() : answers[exchange.connection].takeFirst();
        std::stable_sort(all.begin(), all.end(), [](const Exchange& a, const Exchange& b) { return a.asked < b.asked; });
        return all;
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
