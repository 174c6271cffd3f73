#include "pipeline/BuildOutputs.h"

#include "model/site/XmlPhoto.h"
#include "platform/ConfinedFolder.h"
#include "platform/ImageFiles.h"
#include "platform/Log.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <utility>

#include <QSet>

namespace {

using Kind = lq::ConfinedFolder::Kind;

const QByteArray recordHeading = QByteArrayLiteral("lumenquill build outputs 2\n");
const QString generatedFolder = QStringLiteral("homepage");

// The name below "homepage" of a name below the site folder; "" for one outside it.
QString belowGenerated(const QString& name)
{
    const QString prefix = generatedFolder + QLatin1Char('/');
    if (!name.startsWith(prefix) || name.size() == prefix.size() || !lq::ConfinedFolder::unsafeName(name).isEmpty())
        return QString();
    return name.mid(prefix.size());
}

// The state of a plain file as a changed file always changes it: size,
// permissions, times, device and inode ("" for anything but a plain file).
QByteArray stateText(const lq::ConfinedFolder::Status& status)
{
    if (status.kind != Kind::File)
        return QByteArray();
    return QByteArray::number(status.size) + '.' + QByteArray::number(status.mode) + '.'
        + QByteArray::number(status.modifiedNanoseconds) + '.' + QByteArray::number(static_cast<qint64>(status.device)) + '.'
        + QByteArray::number(static_cast<qint64>(status.inode)) + '.' + QByteArray::number(status.changedNanoseconds);
}

} // namespace

BuildOutputs::Inputs::Inputs(const QByteArray& run, const QString& step)
{
    add(run);
    add(step);
}

BuildOutputs::Inputs& BuildOutputs::Inputs::add(const QByteArray& value)
{
    // Each value with its length, so that no two sequences of values give the same bytes.
    _digest.addData(QByteArray::number(value.size()) + ':');
    _digest.addData(value);
    return *this;
}

BuildOutputs::Inputs& BuildOutputs::Inputs::addFile(const lq::ConfinedFolder& site, const QString& name)
{
    add(name);
    return add(stateText(site.status(name)));
}

BuildOutputs::Inputs& BuildOutputs::Inputs::addPhotoFiles(const lq::ConfinedFolder& site, const XmlPhoto& photo)
{
    const int number = photo.imageSeqNumber();
    addFile(site, photo.pictureName()).addFile(site, XmlPhoto::thumbnailName(number));
    return addFile(site, XmlPhoto::fullSizeName(number)).addFile(site, XmlPhoto::iconName(number));
}

BuildOutputs::BuildOutputs()
{
    _pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

BuildOutputs::~BuildOutputs()
{
    finishWrites();
}

QString BuildOutputs::fileName()
{
    return QStringLiteral("homepage.outputs");
}

void BuildOutputs::begin(std::shared_ptr<lq::ConfinedFolder> site, const QString& lastBuild, const QByteArray& run)
{
    abandon();
    _made.clear();
    _takenOver.clear();
    if (!site || run.isEmpty())
        return;
    _pages.begin(run);
    _site = std::move(site);
    _lastBuild = lastBuild;
    _run = run;
    constexpr qint64 bound = 64 * 1024 * 1024;
    if (_site->status(_lastBuild).kind != Kind::Folder)
        return;
    const std::optional<QByteArray> record = _site->readFile(fileName(), bound);
    if (!record || !record->startsWith(recordHeading))
        return;
    const QList<QByteArray> lines = record->mid(recordHeading.size()).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3)
            continue;
        const QByteArray inputs = QByteArray::fromHex(fields[0]);
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2]));
        if (inputs.isEmpty() || fields[1].isEmpty() || belowGenerated(generatedFolder + QLatin1Char('/') + name).isEmpty())
            continue;
        _last[inputs].push_back({ name, fields[1] });
    }
}

void BuildOutputs::abandon()
{
    finishWrites();
    _pages.abandon();
    _site.reset();
    _lastBuild.clear();
    _run.clear();
    _last.clear();
    _next.clear();
    _kept.clear();
    _writers.clear();
}

BuildOutputs::Inputs BuildOutputs::inputs(const QString& step) const
{
    return Inputs(_run, step);
}

bool BuildOutputs::takeOver(const QByteArray& inputs)
{
    if (!_site)
        return false;
    const auto found = _last.constFind(inputs);
    if (found == _last.cend() || found->empty())
        return false;
    for (const Output& output : *found)
        if (_kept.value(output.name) != output.state
            && stateText(_site->status(_lastBuild + QLatin1Char('/') + output.name)) != output.state)
            return false;
    // The outputs stay where they are, untouched (their state on disk, and
    // the digests kept for it, stay valid), and are put in place with the
    // rest of the last build; whatever the new build holds under their
    // names goes, and their folders are made in it.
    for (const Output& output : *found) {
        const QString target = generatedFolder + QLatin1Char('/') + output.name;
        QString why;
        const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
        if (!_site->makeFolder(target.left(slash), &why) || (_site->status(target).exists() && !_site->remove(target, &why))) {
            lq::log(QStringLiteral("The last build's ") + output.name + QStringLiteral(" is made again: ") + why);
            return false;
        }
        _kept.insert(output.name, output.state);
    }
    std::vector<Output> taken;
    for (const Output& output : *found)
        taken.push_back({ output.name, QByteArray() });
    noteWriter(inputs, taken);
    for (const Output& output : *found)
        _takenOver.append(output.name);
    return true;
}

void BuildOutputs::noteMade(const QByteArray& inputs, const QStringList& names)
{
    if (!_site)
        return;
    std::vector<Output> claimed;
    std::vector<Output> made;
    for (const QString& name : names) {
        const QString below = belowGenerated(name);
        if (below.isEmpty())
            continue;
        _made.append(below);
        // What was kept under the name is written over.
        _kept.remove(below);
        claimed.push_back({ below, QByteArray() });
        // What the step did not write it does not make from these inputs.
        if (_site->isFile(name))
            made.push_back(claimed.back());
    }
    noteWriter(inputs, claimed);
    _next[inputs] = std::move(made);
}

void BuildOutputs::noteWriter(const QByteArray& inputs, const std::vector<Output>& outputs)
{
    for (const Output& output : outputs) {
        // Outputs another step wrote over (or took away) are not what that
        // step's inputs make.
        const auto writer = _writers.constFind(output.name);
        if (writer != _writers.cend() && *writer != inputs)
            _next.remove(*writer);
        _writers.insert(output.name, inputs);
    }
    _next[inputs] = outputs;
}

bool BuildOutputs::writeImageAside(const QByteArray& inputs, const QString& name, const QImage& image, double jpegFactor)
{
    return makeImageAside(inputs, name, [image] { return image; }, jpegFactor);
}

bool BuildOutputs::makeImageAside(const QByteArray& inputs, const QString& name, std::function<QImage()> make, double jpegFactor)
{
    return makeImageAside(inputs, QStringList { name }, std::move(make), jpegFactor, {});
}

bool BuildOutputs::makeImageAside(const QByteArray& inputs, const QStringList& names, std::function<QImage()> make,
                                  double jpegFactor, std::function<void()> done)
{
    if (!_site || names.isEmpty())
        return false;
    {
        // A few images wait for a core at most, so that the pictures of a
        // large site are never all held (or decoded) at once.
        QMutexLocker locked(&_lock);
        while (_pending >= 2 * _pool.maxThreadCount())
            _written.wait(&_lock);
        ++_pending;
    }
    _pool.start([this, site = _site, names, make = std::move(make), jpegFactor, done = std::move(done)] {
        QString why;
        // The bytes follow the first name's extension.
        const QByteArray bytes = lq::imageFileData(make(), names.first(), jpegFactor);
        bool written = !bytes.isEmpty();
        if (!written)
            why = QStringLiteral("the picture cannot be encoded");
        QString failed = names.first();
        for (const QString& name : names) {
            const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
            written = written && (slash <= 0 || site->makeFolder(name.left(slash), &why)) && site->writeFileAtomically(name, bytes, &why);
            if (!written) {
                failed = name;
                break;
            }
        }
        if (done)
            done();
        QMutexLocker locked(&_lock);
        if (!written)
            _writeFailures.append(QStringLiteral("cannot write ") + site->pathOf(failed) + QStringLiteral(": ") + why);
        --_pending;
        _written.wakeAll();
    });
    // What the step noted before stays noted with what it writes here.
    std::vector<Output> noted = _next.value(inputs);
    for (const QString& name : names) {
        const QString below = belowGenerated(name);
        if (below.isEmpty())
            continue;
        _made.append(below);
        _kept.remove(below);
        noteWriter(inputs, { { below, QByteArray() } });
        std::erase_if(noted, [&](const Output& output) { return output.name == below; });
        noted.push_back({ below, QByteArray() });
        _next[inputs] = noted;
    }
    return true;
}

bool BuildOutputs::keeps(const QString& name) const
{
    return _kept.contains(name);
}

QString BuildOutputs::placeOf(const QString& name) const
{
    const QString below = belowGenerated(name);
    return !below.isEmpty() && _kept.contains(below) ? _lastBuild + QLatin1Char('/') + below : name;
}

QStringList BuildOutputs::finishWrites()
{
    QMutexLocker locked(&_lock);
    while (_pending > 0)
        _written.wait(&_lock);
    return std::exchange(_writeFailures, QStringList());
}

QByteArray BuildOutputs::line(const QByteArray& inputs, const Output& output)
{
    return inputs.toHex() + ' ' + output.state + ' ' + output.name.toUtf8().toPercentEncoding("/") + '\n';
}

bool BuildOutputs::record(QString* error)
{
    if (!_site)
        return true;
    QByteArray text = recordHeading;
    for (auto it = _next.cbegin(); it != _next.cend(); ++it) {
        // Each output with its state in place; an entry one of whose
        // outputs is gone is left out.
        QByteArray lines;
        bool whole = !it->empty();
        for (const Output& output : *it) {
            const QByteArray state = stateText(_site->status(generatedFolder + QLatin1Char('/') + output.name));
            whole = whole && !state.isEmpty();
            lines += line(it.key(), { output.name, state });
        }
        if (whole)
            text += lines;
    }
    lq::WriteOptions options;
    options.durable = true;
    const std::shared_ptr<lq::ConfinedFolder> site = _site;
    abandon();
    return site->writeFileAtomically(fileName(), text, error, options);
}
