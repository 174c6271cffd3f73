// The orientation read from a picture file's bytes, over any bytes.
#include "FuzzSupport.h"

#include "platform/PictureOrientation.h"

#include <QImage>

void fuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so that a read past it is caught.
    const QByteArray bytes = fuzz::bytes(data, size);
    const lq::PictureOrientation orientation = lq::pictureOrientation(bytes);
    const int number = static_cast<int>(orientation);
    if (number < 1 || number > 8)
        fuzz::fail("an orientation outside 1 to 8", QString::number(number));
    // Standing a picture up keeps its pixels: the sides swap or stay.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QImage upright = lq::uprightImage(picture, orientation);
    if (upright.size() != lq::uprightSize(picture.size(), orientation))
        fuzz::fail("the upright picture is not of the upright size");
}
