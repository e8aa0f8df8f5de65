// Typed dates as the platform's date conversion reads them, on a fixed day so the
// century window gives the same answer every year.
#include "StrToDate.h"

#include <gtest/gtest.h>

namespace {

TEST(StrToDate, ReadsDayMonthAndYearInTheShortDateFormatsOrder)
{
    const struct {
        const char *typed;
        QDate today;
        QDate read; // invalid: refused
    } cases[] = {
        {"01/02/2024", QDate(2026, 12, 15), QDate(2024, 2, 1)},
        {"1/2/2024", QDate(2026, 12, 15), QDate(2024, 2, 1)},
        // Two-digit years fall in the hundred years that start 50 years before today.
        {"1/2/24", QDate(2026, 12, 15), QDate(2024, 2, 1)},
        {"1/2/76", QDate(2026, 12, 15), QDate(1976, 2, 1)},
        {"1/2/75", QDate(2026, 12, 15), QDate(2075, 2, 1)},
        {"1/2/51", QDate(2001, 6, 1), QDate(1951, 2, 1)},
        {"1/2/50", QDate(2001, 6, 1), QDate(2050, 2, 1)},
        {"5/6/7", QDate(2026, 12, 15), QDate(2007, 6, 5)},
        // No year: the current one.
        {"01/02", QDate(2026, 12, 15), QDate(2026, 2, 1)},
        {"29/2", QDate(2024, 1, 10), QDate(2024, 2, 29)},
        {"29/2", QDate(2026, 1, 10), QDate()},
        // Not dates.
        {"31/4/2024", QDate(2026, 12, 15), QDate()},
        {"0/4/2024", QDate(2026, 12, 15), QDate()},
        {"", QDate(2026, 12, 15), QDate()},
        {"12", QDate(2026, 12, 15), QDate()},
        {"1/2/3/4", QDate(2026, 12, 15), QDate()},
        {"1/2/024", QDate(2026, 12, 15), QDate()},
        {"1/2/20245", QDate(2026, 12, 15), QDate()},
        {"10-03-2024", QDate(2026, 12, 15), QDate()},
        {"1/2/", QDate(2026, 12, 15), QDate()},
        {"a/2/24", QDate(2026, 12, 15), QDate()},
        {"10/03/2024%", QDate(2026, 12, 15), QDate()},
    };
    for (const auto &c : cases) {
        QDate read(1900, 1, 1);
        const bool ok = TryStrToDate(QString::fromLatin1(c.typed), read, c.today);
        EXPECT_EQ(ok, c.read.isValid()) << c.typed;
        if (ok) {
            EXPECT_EQ(read, c.read) << c.typed;
        }
    }
}

TEST(StrToDate, FollowsTheFormatsOrderAndSeparator)
{
    TFormatSettings &fs = FormatSettings();
    const TFormatSettings saved = fs;
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.DateSeparator = QLatin1Char('-');
    QDate read;
    EXPECT_TRUE(TryStrToDate(QStringLiteral("24-2-1"), read, QDate(2026, 12, 15)));
    EXPECT_EQ(read, QDate(2024, 2, 1));
    EXPECT_TRUE(TryStrToDate(QStringLiteral("2-1"), read, QDate(2026, 12, 15))); // month and day
    EXPECT_EQ(read, QDate(2026, 2, 1));
    EXPECT_FALSE(TryStrToDate(QStringLiteral("24/2/1"), read, QDate(2026, 12, 15)));
    fs = saved;
}

} // namespace
