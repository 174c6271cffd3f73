/*
 * Checks the text helpers: numbers read from the start of a text, formatting that ignores the
 * default locale, and appended decimals and six-decimal numbers that must match QString::number
 * and QString::asprintf character for character. It also checks path splitting and joining, and a
 * table of quoted keys and values read from a file. Each locale test switches the default to
 * German and sets it back to C at its end.
 */
#include "platform/StringTable.h"
#include "platform/Strings.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

TEST(Strings, NumericValuesReadWhatLeadsTheText)
{
    struct Case {
        const char* text;
        int intValue;
        double doubleValue;
    };
    // Only what leads the text counts, so "abc" is 0. The int stops at the first non-digit, so
    // "1e3" is 1 but the double is 1000, and "+3.75x" is 3 and 3.75. Out of range the int clamps
    // to 2147483647 or the lowest int, while the double keeps the whole value.
    const Case cases[] = {
        { "12abc", 12, 12 }, { "abc", 0, 0 }, { "  \t-7", -7, -7 }, { "+3.75x", 3, 3.75 },
        { "", 0, 0 }, { "99999999999", 2147483647, 99999999999.0 }, { "-99999999999", -2147483647 - 1, -99999999999.0 },
        { "1e3", 1, 1000 }, { "0.5", 0, 0.5 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lq::intValue(QString::fromLatin1(c.text)), c.intValue) << c.text;
        EXPECT_DOUBLE_EQ(lq::doubleValue(QString::fromLatin1(c.text)), c.doubleValue) << c.text;
    }
    // "YES" and a nonzero number after spaces read as true; "no" and a zero written with three
    // digits read as false.
    EXPECT_TRUE(lq::boolValue(u"YES"));
    EXPECT_TRUE(lq::boolValue(u" 007"));
    EXPECT_FALSE(lq::boolValue(u"no"));
    EXPECT_FALSE(lq::boolValue(u"000"));
}

TEST(Strings, FormattingIsCLocale)
{
    // German writes a comma for the decimal point; the expected strings hold a point, so neither
    // formatting nor reading may follow the default.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(QString::asprintf("%f %g %X %d", 0.5, 1.5, 255, -3), QStringLiteral("0.500000 1.5 FF -3"));
    EXPECT_DOUBLE_EQ(lq::doubleValue(u"0.25"), 0.25);
    QLocale::setDefault(QLocale::c());
}

TEST(Strings, AppendedDecimalsAreThoseQStringNumberWrites)
{
    QLocale::setDefault(QLocale(QLocale::German));
    for (const int value : { 0, 7, -5, 10, 1000000, -1024, INT_MAX, INT_MIN }) {
        QString text = QStringLiteral("top: ");
        lq::appendDecimal(text, value);
        EXPECT_EQ(text, QStringLiteral("top: ") + QString::number(value)) << value;
    }
    QLocale::setDefault(QLocale::c());
}

// Six decimals as "%f" writes them: ties of the exact binary value away
// from zero, a negative zero unsigned, a negative value that rounds to
// zero signed, and beyond whole numbers of 32 bits the general writer.
TEST(Strings, AppendedFixedNumbersAreThoseAsprintfWrites)
{
    QLocale::setDefault(QLocale(QLocale::German));
    std::vector<double> values { 0.0, -0.0, 1.0, -1.0, 0.5, 0.0078125, -0.0078125, 0.0234375, 5e-7, -5e-7, 4.9e-7, 1e-300,
        -1e-300, 5e-324, 0.9999995, 1.0000005, 0.1, 1.0 / 3, 2.0 / 3, 123456.75, 2147483647.9999995, 2147483648.0, -2147483648.5,
        1e20, -1e20, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("") };
    // Every colour component a byte gives, as floats; every tie of the
    // seventh decimal a power of two can hold; and values of every size.
    for (int byte = 0; byte <= 255; ++byte)
        values.push_back(static_cast<double>(static_cast<float>(byte / 255.0)));
    // Odd multiples of 1/128 have exactly seven decimals ending in 5 (1/128 = 0.0078125), so each
    // is a tie at the sixth decimal.
    for (int n = 1; n < 4096; n += 2)
        values.push_back(n / 128.0);
    quint64 state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A 64-bit linear congruential step from a fixed seed, so the 20000 values are the same on
        // every run and a failure repeats.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        // Signs alternate and the scale runs from 2^-32 to 2^31; i = 3, for example, gives a
        // negative value scaled by 2^-29.
        values.push_back((i % 2 ? -1 : 1) * std::ldexp(unit, i % 64 - 32));
        values.push_back(static_cast<double>(static_cast<float>(unit)));
    }
    for (const double value : values) {
        QString text = QStringLiteral("x=");
        lq::appendFixed(text, value);
        ASSERT_EQ(text, QStringLiteral("x=") + QString::asprintf("%f", value)) << value;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(Strings, PathHelpers)
{
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* withoutLast;
        const char* withoutExtension;
    };
    // A trailing slash is ignored, so "/tmp/" splits like "/tmp". A dot in a folder's name or at a
    // name's start makes no extension, and only the last dot counts, so "archive.tar.gz" has "gz".
    const Case cases[] = {
        { "/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp", "/tmp/scratch" },
        { "/tmp/archive.tar.gz", "archive.tar.gz", "gz", "/tmp", "/tmp/archive.tar" },
        { "/tmp/", "tmp", "", "/", "/tmp" },
        { "scratch", "scratch", "", "", "scratch" },
        { "/", "/", "", "/", "/" },
        { "dir.d/file", "file", "", "dir.d", "dir.d/file" },
        { "/home/.hidden", ".hidden", "", "/home", "/home/.hidden" },
    };
    for (const Case& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(lq::lastPathComponent(path), QString::fromLatin1(c.last)) << c.path;
        EXPECT_EQ(lq::pathExtension(path), QString::fromLatin1(c.extension)) << c.path;
        EXPECT_EQ(lq::stringByDeletingLastPathComponent(path), QString::fromLatin1(c.withoutLast)) << c.path;
        EXPECT_EQ(lq::stringByDeletingPathExtension(path), QString::fromLatin1(c.withoutExtension)) << c.path;
    }
    EXPECT_EQ(lq::stringByAppendingPathComponent(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(lq::stringByAppendingPathComponent(QStringLiteral("/"), QStringLiteral("b")), QStringLiteral("/b"));
    EXPECT_EQ(lq::stringByAppendingPathExtension(QStringLiteral("/a/b"), QStringLiteral("jpg")), QStringLiteral("/a/b.jpg"));
}

TEST(StringTable, ReadsQuotedEntriesAndSkipsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.strings"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One line of each kind the reader meets: a comment, spacing around "=", escaped quotes and
    // line feed, a Unicode escape beside raw UTF-8, a line without quotes, a value with no closing
    // quote, and a value of one space.
    file.write("// a comment\n"
               "\"OK\" = \"Okay\";\n"
               "  \"Quote\"=\"say \\\"hi\\\"\\n\";\n"
               "\"Bullet\" = \"\\u2022 \xc3\xa9\";\n"
               "garbage line\n"
               "\"Unterminated\" = \"oops\n"
               "\"Blank\" = \" \";\n");
    file.close();

    lq::StringTable table;
    ASSERT_TRUE(table.loadFile(path));
    EXPECT_EQ(table.value(QStringLiteral("OK"), QString()), QStringLiteral("Okay"));
    EXPECT_EQ(table.value(QStringLiteral("Quote"), QString()), QStringLiteral("say \"hi\"\n"));
    EXPECT_EQ(table.value(QStringLiteral("Bullet"), QString()), QStringLiteral("\u2022 \u00e9"));
    EXPECT_EQ(table.value(QStringLiteral("Blank"), QString()), QStringLiteral(" "));
    EXPECT_FALSE(table.contains(QStringLiteral("Unterminated")));
    // A missing file fails the load but keeps the entries already read, as the size of four shows.
    EXPECT_FALSE(table.loadFile(dir.filePath(QStringLiteral("missing.strings"))));
    EXPECT_EQ(table.size(), 4);
}
