// The one number formatting of grid footers and report texts.
#include "FormatFloat.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatFloat, FormatsAsDisplayFormatsDo)
{
    const struct {
        const char *format;
        double value;
        const char *text;
    } cases[] = {
        // report pictures
        {"0.0 Cº", -18, "-18,0 Cº"},
        {"0.0 Cº", 4.25, "4,3 Cº"},
        {"0.0 Cº", -0.04, "0,0 Cº"}, // rounds to zero: no sign
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0.5, "0,50"},
        {"#.##", 0.5, ",5"},
        {"0.##", 2, "2"},
        {"0.##", 2.5, "2,5"},
        {"000", 7, "007"},
        {"0", -3.6, "-4"},
        {"Total: 0", 12, "Total: 12"},
        {"0 itens", 3, "3 itens"},
        // grid footers: a comma anywhere in the number groups thousands
        {"Total:,0", 1234, "Total:1.234"},
        {"Total:,0", 1234567, "Total:1.234.567"},
        {"Total:,0", 0, "Total:0"},
        {"Total:,0", 999, "Total:999"},
        {"#,##0.00", 1234.5, "1.234,50"},
        // sections
        {"0.00;(0.00);zero", -3.5, "(3,50)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"'R$ '#,##0.00;('R$ '#,##0.00)", -3.5, "(R$ 3,50)"},
        {"0.00;-0.00;'zero'", 0, "zero"},
        {"0.00;;'zero'", -1, "-1,00"}, // an empty negative section: the positive one, signed
        // no format: as a field shows its value
        {"", 2.5, "2,5"},
        {"", 950001, "950001"},
        {"", -0.5, "-0,5"},
        {"", 1.0 / 3, "0,333333333333333"},
        {"", 1e20, "1e+20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text))
            << c.format << " " << c.value;
}

} // namespace
