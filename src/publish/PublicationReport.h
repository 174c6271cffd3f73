#pragma once

#include "publish/FileFailure.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>

class XmlBom;
class XmlD;

// What a publication did, told in one line for the Activity log and the
// panel: "Published 3 files (5120 bytes) to <destination> and removed 2
// files there in 1.2 s" (or "in 37 ms"; the time the run worked, "(not
// counting 13.0 s waiting for your answer)" after it where a question sat
// open), or that nothing changed; after files that failed,
// what arrived all the same and the first reasons of the failures. File by
// file, it goes to the panel's details.
class PublicationReport {
public:
    // Starts the clock and counts the change set: its additions (with their
    // sizes below the local folder) and removals.
    void begin(XmlBom* bom, const QString& localFolder);
    // Counts another change set for the publication under way (the clock goes on).
    void count(XmlBom* bom, const QString& localFolder);
    // Removals that found another file than the one the site sent there,
    // left there: they are not counted as removed, and the line says so.
    void setLeft(const QStringList& paths) { _left = paths; }
    // The run waited that long for the user's answer to a question (a
    // server's host key): the time the line tells is the time the run
    // worked, and the line says how long it waited besides.
    void waitedForAnswer(qint64 nanoseconds);
    // The run put a file in the place of one the destination held under
    // the path: where the record of this site's publications there (none:
    // no record) names no file at the path, the file replaced was not the
    // site's (one the owner put there by other means), and the run's line
    // names it: "; replaced page7.html, which this site had not published
    // there".
    void replaced(const QString& path, const XmlD* record);
    QStringList replacedUnpublished() const { return _replacedUnpublished; }

    // The line of a publication where every file arrived.
    QString line(const QString& destination) const;
    // The line of one where the failed files did not arrive (or were not
    // removed): what did, then how many failed and the first reasons.
    QString line(const QString& destination, const FileFailures& failed) const;
    // The line of a publication that Cancel stopped: the files that
    // arrived (sent, or removed there) and that nothing more went.
    QString cancelledLine(const QString& destination, const QSet<QString>& sent, const QSet<QString>& removed) const;
    // The files that arrived before Cancel, one line each, as fileLines.
    QStringList arrivedFileLines(const QSet<QString>& sent, const QSet<QString>& removed) const;
    // The files sent and removed, one line each ("sent pictures/a.jpg
    // (5120 bytes)", "removed old.html"), less those that failed.
    QStringList fileLines(const FileFailures& failed = {}) const;

    // A publication's time as its line tells it: "1.2 s", "37 ms", "under 1 ms".
    static QString shownTime(qint64 nanoseconds);

    int files() const { return _files; }
    int removals() const { return _removals; }
    qint64 bytes() const { return _bytes; }

private:
    struct Change {
        QString path;
        bool removal = false;
        qint64 size = 0;
    };
    QString sentence(const QString& destination, int files, qint64 bytes, int removals) const;
    // "; replaced <files>, which this site had not published there", or "".
    QString replacedWords() const;
    static QString fileLine(const Change& change);
    static bool arrived(const Change& change, const QSet<QString>& sent, const QSet<QString>& removed);

    QElapsedTimer _clock;
    qint64 _waited = 0; // nanoseconds of the clock's spent waiting for the user's answers
    int _files = 0;
    int _removals = 0;
    qint64 _bytes = 0;
    QList<Change> _changes;
    QStringList _left;
    QStringList _replacedUnpublished;
};
