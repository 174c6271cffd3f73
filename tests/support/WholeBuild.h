#pragma once

// What a whole build makes of a site, to compare the builds that take over
// what earlier builds made with: the site saved, copied with its files'
// times into a fresh folder without any generated site or record of a
// build, opened there and built as a publication builds it.
#include "document/BuiltSiteStates.h"
#include "document/GeneratedSiteFolder.h"
#include "document/MyDocument.h"
#include "pipeline/BuildLedger.h"
#include "support/SiteBuildRun.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

// Builds the document's site as a publication does.
inline void buildAsPublished(MyDocument& on)
{
    SiteBuildRun run(on);
    EXPECT_TRUE(run.wait()) << run.why.toStdString();
}

// Every file below the folder (hidden ones included) with its bytes.
inline QMap<QString, QByteArray> filesWithBytesBelow(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), readAll(path));
    }
    return files;
}

// What a whole build makes of the document's site (in `folder`) as it is
// now, in the fresh folder.
inline QMap<QString, QByteArray> wholeBuildOf(MyDocument& on, const QString& folder, const QString& fresh)
{
    EXPECT_TRUE(on.saveFileWithComment(folder, QStringLiteral("compared"))) << on.lastError().toStdString();
    QDir(fresh).removeRecursively();
    EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), folder, fresh }), 0);
    QStringList records = BuildLedger::recordNames();
    records << GeneratedSiteFolder::homepage() << GeneratedSiteFolder::lastBuild() << GeneratedSiteFolder::newBuild()
            << MyDocument::generatedSiteDigests << BuiltSiteStates::fileName();
    for (const QString& record : records) {
        const QString path = fresh + QLatin1Char('/') + record;
        if (!QFile::remove(path))
            QDir(path).removeRecursively();
    }
    MyDocument whole;
    EXPECT_TRUE(whole.readFromFile(fresh)) << whole.lastError().toStdString();
    buildAsPublished(whole);
    EXPECT_TRUE(whole.exportPreparation().outputs().takenOver().isEmpty());
    EXPECT_EQ(whole.exportPreparation().ledger().pagesReused(), 0);
    return filesWithBytesBelow(fresh + QStringLiteral("/homepage"));
}
