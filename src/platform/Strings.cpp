/*
 * Reads numbers and booleans leniently out of text, writes decimal numbers, and splits and joins
 * slash-separated paths. The readers skip leading blanks, read as far as the text makes sense,
 * answer 0 or false on nothing, and saturate instead of wrapping. The writers fill a fixed buffer
 * from its end. The path helpers ignore trailing slashes but keep a lone "/".
 */
#include "platform/Strings.h"

#include <cmath>

#include <QStringDecoder>

#include "platform/Scanner.h"

#include <climits>

namespace lq {

namespace {

qsizetype skipLeadingBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')
               || text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')))
        ++i;
    return i;
}

// Strips trailing slashes, keeping a lone "/".
QString withoutTrailingSlashes(const QString& path)
{
    qsizetype end = path.size();
    // end > 1 keeps the root, so "//" becomes "/" and "a//" becomes "a".
    while (end > 1 && path[end - 1] == QLatin1Char('/'))
        --end;
    return path.left(end);
}

} // namespace

long long longLongValue(QStringView text)
{
    qsizetype i = skipLeadingBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // The magnitude is unsigned so that LLONG_MIN's magnitude, one past LLONG_MAX, fits; the sign
    // is applied last.
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const unsigned digit = text[i].unicode() - '0';
        // After an overflow, the remaining digits are still consumed but ignored, and the result
        // saturates.
        if (magnitude > (ULLONG_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        if (overflow || magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1)
            return LLONG_MIN;
        // Negating LLONG_MAX+1 as a long long would overflow, so "-9223372036854775808" answers
        // LLONG_MIN directly.
        return magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN : -static_cast<long long>(magnitude);
    }
    if (overflow || magnitude > static_cast<unsigned long long>(LLONG_MAX))
        return LLONG_MAX;
    return static_cast<long long>(magnitude);
}

int intValue(QStringView text)
{
    // Clamps instead of truncating, so "99999999999" gives INT_MAX.
    return static_cast<int>(std::clamp<long long>(longLongValue(text), INT_MIN, INT_MAX));
}

double doubleValue(QStringView text)
{
    double value = 0;
    return parseCNumber(text.sliced(skipLeadingBlanks(text)), &value) > 0 ? value : 0.0;
}

float floatValue(QStringView text)
{
    return static_cast<float>(doubleValue(text));
}

bool boolValue(QStringView text)
{
    qsizetype i = skipLeadingBlanks(text);
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    // Leading zeros are skipped and only the next character decides: "007", "yes" and "True" are
    // true, while "000", "-0" and "" are false.
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const char16_t c = text[i].unicode();
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

void appendDecimal(QString& text, int value)
{
    // Twelve places hold a sign and the ten digits of any 32-bit int.
    char16_t digits[12];
    char16_t* start = std::end(digits);
    // The magnitude as unsigned, so that the smallest int has one too.
    unsigned int rest = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do {
        *--start = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        *--start = u'-';
    text.append(QStringView(start, std::end(digits)));
}

void appendFixed(QString& text, double value)
{
    // Beyond what the exact sum below holds, the general writer.
    if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0) {
        text += QString::asprintf("%f", value);
        return;
    }
    // The value is mantissa * 2^exponent exactly; a millionth of it is
    // counted in whole millionths, rounded as "%f" rounds.
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    // frexp gives a fraction in [0.5, 1), and scaling it by 2^53 makes it the exact mantissa. For
    // example, 1.5 gives fraction 0.75 and exponent 1, which become mantissa 0.75·2^53 and
    // exponent -52.
    const auto mantissa = static_cast<quint64>(std::ldexp(fraction, 53));
    exponent -= 53;
    // Below 2^31 the exponent is negative: the value has a fractional part
    // in binary, or is a whole number with trailing zero bits in its mantissa.
    constexpr quint64 million = 1000000;
    quint64 millionths = 0;
    // Since |value| < 2^31, the shift is at least 22 and the product fits 128 bits. Shifts of 128
    // or more only reach values far below half a millionth, which print as zero.
    if (exponent > -128) {
        const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * million;
        const int shift = -exponent;
        millionths = static_cast<quint64>(scaled >> shift);
        const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
        // A rest of at least half of 2^shift rounds up, so ties go up.
        if (rest >= (static_cast<unsigned __int128>(1) << (shift - 1)))
            ++millionths;
    }
    char16_t digits[32];
    char16_t* start = std::end(digits);
    quint64 rest = millionths;
    // Exactly six fractional digits, zero-padded, then at least one whole digit: 0.5 gives 500000
    // millionths, which print as "0.500000".
    for (int place = 0; place < 6; ++place) {
        *--start = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    }
    *--start = u'.';
    do {
        *--start = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        *--start = u'-';
    text.append(QStringView(start, std::end(digits)));
}

QString orEmpty(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString lastPathComponent(const QString& path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

QString pathExtension(const QString& path)
{
    const QString last = lastPathComponent(path);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // dot <= 0 covers both no dot and a leading dot, so ".profile" has no extension, while
    // "a.tar.gz" gives "gz".
    if (dot <= 0)
        return QString(QLatin1String(""));
    return last.mid(dot + 1);
}

QString stringByDeletingLastPathComponent(const QString& path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString(QLatin1String(""));
    // "/etc" gives "/", and a path with no slash gives an empty string.
    if (slash == 0)
        return QStringLiteral("/");
    return trimmed.left(slash);
}

QString stringByDeletingPathExtension(const QString& path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    const QString extension = pathExtension(trimmed);
    if (extension.isEmpty()) {
        // "name." loses its lone dot as well.
        const QString last = lastPathComponent(trimmed);
        // The size check leaves "." itself alone.
        if (last.size() > 1 && last.endsWith(QLatin1Char('.')))
            return trimmed.chopped(1);
        return trimmed;
    }
    return trimmed.chopped(extension.size() + 1);
}

QString stringByAppendingPathComponent(const QString& path, const QString& component)
{
    if (path.isEmpty())
        return component;
    if (component.isEmpty())
        return path;
    QString result = path;
    // Slashes at the join collapse into one, so "a/" plus "/b" gives "a/b", and a path of "/" gets
    // no second slash.
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    QString tail = component;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result + tail;
}

QString stringByAppendingPathExtension(const QString& path, const QString& extension)
{
    return withoutTrailingSlashes(path) + QLatin1Char('.') + extension;
}

QString fileNameFromUtf8(QByteArrayView bytes)
{
    // ConvertInitialBom drops a leading byte-order mark from the name.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace lq
