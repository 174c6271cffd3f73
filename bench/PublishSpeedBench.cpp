// Publishing a site to a server through the program's own road, as the
// publish panel does: the starter site built, 1,000 files of 2 KB added in
// five folders of the generated site, then the first publication, one after
// ten files changed and one with nothing changed. bench/publish-speed.py runs
// it beside the tools a user would pick instead.
//
//   lumenquill_bench_publish webdav <address> <user:password> <files folder>
//
// The files folder receives the generated site as it stood for the first
// publication ("first") and after the change ("changed"), for the peers to
// send the same files; prints one line per publication: "<what> <seconds>".

#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"
#include "pipeline/ProcessorQueue.h"
#include "publish/SendController.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 2 KB of text that differs from file to file and from round to round.
QByteArray smallFile(int number, int round)
{
    QByteArray bytes = "file " + QByteArray::number(number) + " round " + QByteArray::number(round) + "\n";
    while (bytes.size() < 2048)
        bytes += QByteArray::number(number * 7919 + bytes.size()) + ' ';
    return bytes.left(2048);
}

// The path of the numbered file below the generated site (and the files folder).
QString smallFilePath(int number)
{
    return QStringLiteral("data%1/file%2.txt").arg(number % 5).arg(number, 4, 10, QLatin1Char('0'));
}

// Publishes the changes since the last publication; the seconds it took, or -1.
double publish(MyDocument& document, const QString& homepage, SendController& controller, const QString& address, const QString& passPhrase)
{
    QElapsedTimer wall;
    wall.start();
    std::shared_ptr<XmlD> current = document.createXmlD(QString());
    // The record of the publications this bench sends: they name no destination.
    std::shared_ptr<XmlD> last = document.lastXmlD(QString());
    auto bom = XmlBom::createWithSourceDest(current.get(), last.get());
    bom->setRootSource(homepage);
    controller.startSendingLocationPathNamePassPhraseLastXmlDOpenURLDigest(bom.get(), address, homepage, passPhrase, current, QString(), 0);
    while (controller.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double seconds = wall.nsecsElapsed() / 1e9;
    if (controller.taskError()) {
        std::fprintf(stderr, "the publication failed: %s\n", qPrintable(controller.status2()));
        return -1;
    }
    controller.cancel();
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("LUMENQUILL_LIBEXEC"))
        qputenv("LUMENQUILL_LIBEXEC", QByteArray(LQ_BENCH_LIBEXEC));
    if (argc != 5 || std::strcmp(argv[1], "webdav") != 0) {
        std::fprintf(stderr, "usage: %s webdav <address> <user:password> <files folder>\n", argv[0]);
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[2]);
    const QString passPhrase = QString::fromLocal8Bit(argv[3]);
    const QString files = QString::fromLocal8Bit(argv[4]);

    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("Publish.lqxl"));
    MyDocument document;
    if (!document.newDocument(folder)) {
        std::fprintf(stderr, "cannot make the site: %s\n", qPrintable(document.lastError()));
        return 1;
    }
    DocumentSiteBuilder build(document);
    bool built = true;
    build.buildSite([] {}, [&](const QString& why) {
        std::fprintf(stderr, "the build failed: %s\n", qPrintable(why));
        built = false;
    }, {});
    while (!document.queue().processors().isEmpty())
        document.queue().processor();
    document.queue().stopProcessor();
    if (!built)
        return 1;
    const QString homepage = folder + QStringLiteral("/homepage/");
    constexpr int count = 1000;
    for (int i = 0; i < count; ++i) {
        const QByteArray bytes = smallFile(i, 0);
        if (!writeFile(homepage + smallFilePath(i), bytes)) {
            std::fprintf(stderr, "cannot write the files\n");
            return 1;
        }
    }

    const auto keep = [&](const QString& name) {
        return QProcess::execute(QStringLiteral("/bin/cp"), { QStringLiteral("-a"), folder + QStringLiteral("/homepage"), files + QLatin1Char('/') + name }) == 0;
    };
    SendController controller(&document);
    const QString site = folder + QStringLiteral("/homepage");
    if (!keep(QStringLiteral("first")))
        return 1;
    const double first = publish(document, site, controller, address, passPhrase);
    for (int i = 0; i < 10; ++i)
        writeFile(homepage + smallFilePath(i * 97), smallFile(i * 97, 1));
    if (!keep(QStringLiteral("changed")))
        return 1;
    const double changed = publish(document, site, controller, address, passPhrase);
    const double unchanged = publish(document, site, controller, address, passPhrase);
    std::printf("first %.3f\nchanged %.3f\nunchanged %.3f\n", first, changed, unchanged);
    return first < 0 || changed < 0 || unchanged < 0 ? 1 : 0;
}
