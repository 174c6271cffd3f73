#pragma once

// A picture of the screen made small enough to keep in the source tree: its
// colours brought down to a palette of 256 at most, and written as a PNG of
// that palette at the strongest compression. The colours that cover much of
// the picture (a window's greys, a field's white, the selection's blue) keep
// their own entries, so flat areas and text stay exactly as they were; the
// rest (the soft edges of letters, photographs) are shared by median cut,
// each pixel taking its nearest entry, without dithering.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace palettepicture {

struct Counted {
    QRgb colour;
    qint64 count;
};

inline int channel(QRgb colour, int which)
{
    return which == 0 ? qRed(colour) : which == 1 ? qGreen(colour) : qBlue(colour);
}

// The channel along which the box's colours spread the widest, and how wide.
inline std::pair<int, int> widestChannel(const std::vector<Counted>& box)
{
    int widest = 0;
    int spread = -1;
    for (int which = 0; which < 3; ++which) {
        int low = 255;
        int high = 0;
        for (const Counted& entry : box) {
            low = std::min(low, channel(entry.colour, which));
            high = std::max(high, channel(entry.colour, which));
        }
        if (high - low > spread) {
            spread = high - low;
            widest = which;
        }
    }
    return { widest, spread };
}

// The colours' mean, weighted by how many pixels have each.
inline QRgb meanOf(const std::vector<Counted>& box)
{
    double red = 0, green = 0, blue = 0, total = 0;
    for (const Counted& entry : box) {
        red += double(qRed(entry.colour)) * double(entry.count);
        green += double(qGreen(entry.colour)) * double(entry.count);
        blue += double(qBlue(entry.colour)) * double(entry.count);
        total += double(entry.count);
    }
    if (total <= 0)
        return qRgb(0, 0, 0);
    return qRgb(int(red / total + 0.5), int(green / total + 0.5), int(blue / total + 0.5));
}

// Median cut of the colours into at most `entries` boxes; each box's mean.
inline QList<QRgb> medianCut(std::vector<Counted> colours, int entries)
{
    QList<QRgb> palette;
    if (colours.empty() || entries <= 0)
        return palette;
    std::vector<std::vector<Counted>> boxes;
    boxes.push_back(std::move(colours));
    while (int(boxes.size()) < entries) {
        // The box whose pixels spread the most, weighted by how many it holds.
        int chosen = -1;
        double largest = 0;
        for (int index = 0; index < int(boxes.size()); ++index) {
            if (boxes[index].size() < 2)
                continue;
            qint64 pixels = 0;
            for (const Counted& entry : boxes[index])
                pixels += entry.count;
            const double weight = double(widestChannel(boxes[index]).second) * double(pixels);
            if (weight > largest) {
                largest = weight;
                chosen = index;
            }
        }
        if (chosen < 0)
            break;
        std::vector<Counted>& box = boxes[chosen];
        const int along = widestChannel(box).first;
        std::sort(box.begin(), box.end(), [along](const Counted& a, const Counted& b) { return channel(a.colour, along) < channel(b.colour, along); });
        qint64 total = 0;
        for (const Counted& entry : box)
            total += entry.count;
        // Split where half the pixels lie on either side, leaving one colour at least on each.
        qint64 seen = 0;
        size_t cut = 1;
        for (size_t index = 0; index + 1 < box.size(); ++index) {
            seen += box[index].count;
            cut = index + 1;
            if (seen * 2 >= total)
                break;
        }
        std::vector<Counted> upper(box.begin() + qsizetype(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    for (const std::vector<Counted>& box : boxes)
        palette.append(meanOf(box));
    return palette;
}

inline int distance(QRgb a, QRgb b)
{
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    // The eye tells green apart best and blue least.
    return 3 * red * red + 4 * green * green + 2 * blue * blue;
}

// The picture with 256 colours at most, as described at the top.
inline QImage withPalette(const QImage& picture)
{
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < opaque.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    std::vector<Counted> colours;
    colours.reserve(size_t(counts.size()));
    for (auto entry = counts.cbegin(); entry != counts.cend(); ++entry)
        colours.push_back({ entry.key(), entry.value() });
    std::sort(colours.begin(), colours.end(), [](const Counted& a, const Counted& b) {
        return a.count != b.count ? a.count > b.count : a.colour < b.colour;
    });

    QList<QRgb> palette;
    if (colours.size() <= 256) {
        for (const Counted& entry : colours)
            palette.append(entry.colour);
    } else {
        // A colour of a thousandth of the picture or more keeps its own entry (96 at most).
        const qint64 large = std::max<qint64>(qint64(opaque.width()) * opaque.height() / 1000, 16);
        size_t kept = 0;
        while (kept < colours.size() && kept < 96 && colours[kept].count >= large)
            palette.append(colours[kept++].colour);
        palette.append(medianCut(std::vector<Counted>(colours.begin() + qsizetype(kept), colours.end()), 256 - int(kept)));
    }

    QHash<QRgb, uchar> entryOf;
    for (int index = 0; index < palette.size(); ++index)
        entryOf.insert(palette[index], uchar(index));
    for (const Counted& entry : colours) {
        if (entryOf.contains(entry.colour))
            continue;
        int nearest = 0;
        int best = distance(entry.colour, palette[0]);
        for (int index = 1; index < palette.size() && best > 0; ++index) {
            const int d = distance(entry.colour, palette[index]);
            if (d < best) {
                best = d;
                nearest = index;
            }
        }
        entryOf.insert(entry.colour, uchar(nearest));
    }

    QImage indexed(opaque.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < opaque.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
        uchar* to = indexed.scanLine(y);
        for (int x = 0; x < opaque.width(); ++x)
            to[x] = entryOf.value(from[x] | 0xff000000u);
    }
    return indexed;
}

// Writes the picture with its palette as a PNG; false when it could not be written.
inline bool save(const QImage& picture, const QString& file)
{
    QImageWriter writer(file, "png");
    // For PNG the lowest quality is the strongest compression; nothing is lost.
    writer.setQuality(0);
    return writer.write(withPalette(picture));
}

} // namespace palettepicture
