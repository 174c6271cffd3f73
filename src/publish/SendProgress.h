#pragma once

#include <QHash>
#include <QList>
#include <QString>

// How far the sending of a publication is, as its panel tells it: one
// share, the same on the bar and in the text, of the bytes to send: those
// of the files the server answered, and of the files under way as far as
// the tool can tell (the bytes the server said it wrote, or those its end
// of the connection received, or at least those sent); the text names the
// measure. The files left are those not answered yet, the removals
// included, whatever the number of files under way at once; the file named
// is one under way. After a failure or Cancel the share is that of the
// files that arrived.
class SendProgress {
public:
    // What the bytes of a file under way count, the surest first.
    enum class Measure {
        Confirmed, // the server said it wrote them
        Received,  // the server's end of the connection acknowledged them
        Sent,      // they were handed to the connection
    };

    // A new run, counting its files as they are added.
    void begin(Measure measure);
    void addFile(const QString& path, qint64 bytes);
    void addRemoval(const QString& path);
    // The file's request went to the tool: it may be under way from now on.
    void started(const QString& path, bool removal);
    // The tool moved that many bytes of the file, as the measure says; the
    // text tells the least sure measure of the run from then on.
    void moved(const QString& path, qint64 bytes, Measure measure);
    // The server answered the file's request: it arrived (or was removed),
    // or failed.
    void answered(const QString& path, bool removal, bool arrived);

    // The share, 0 to 100: of the bytes to send (of the files that arrived
    // when no byte is to be sent).
    int percent() const;
    // The share of the files that arrived (bytes, else files).
    int arrivedPercent() const;
    int filesLeft() const;
    // "<n> file(s) left".
    QString stage() const;
    // "Sending <path>; 30% of 40.0 MB received by the server" (or
    // "confirmed by the server", "sent"), "Removing <path>", or "" while no
    // file is under way.
    QString detail() const;
    // A size as the text shows it: "512 bytes", "4.0 KB", "40.0 MB".
    static QString shownSize(qint64 bytes);
    static QString measureWords(Measure measure);

private:
    struct File {
        QString path;
        qint64 bytes = 0;
        qint64 moved = 0;
        bool removal = false;
        bool open = false;
        bool answered = false;
    };
    static QString key(const QString& path, bool removal);
    int share(qint64 doneBytes, int doneFiles) const;
    // A file to name once the one named was answered: the last one bytes
    // moved for, else the first still open.
    QString nextNamed() const;

    Measure _measure = Measure::Confirmed;
    QHash<QString, File> _files;
    // The files whose requests went to the tool and are not answered, in
    // the order they went.
    QList<QString> _open;
    QString _named;
    QString _lastMoved;
    qint64 _bytesToSend = 0;
    qint64 _bytesArrived = 0;
    qint64 _bytesMoving = 0;
    int _total = 0;
    int _answered = 0;
    int _arrived = 0;
};
