/*
 * Reads PDFs back with poppler's pdftotext and pdfinfo, so tests can check written output as text,
 * page count, page size in points, or words with their boxes. Each query starts a fresh process
 * through run and parses its standard output with regular expressions. Nothing is cached, so every
 * call reads the file again.
 */
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

// Reads PDFs back with poppler's command-line tools.
namespace PdfProbe {

inline QString run(const QString &program, const QStringList &args)
{
    // Only standard output is collected. Whatever the tool writes to stderr is dropped, so a tool
    // that fails shows up as empty text.
    QProcess p;
    p.start(program, args);
    // Waits at most 30 seconds for the tool to exit before reading what it printed.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (1-based), or of every page when page is 0.
inline QString Text(const QString &pdf, int page = 0)
{
    // -layout keeps the physical arrangement of the text. The trailing "-" below sends the text to
    // standard output instead of a file.
    QStringList args{QStringLiteral("-layout")};
    // The same number for -f (first page) and -l (last page) extracts that single page.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

inline QString Info(const QString &pdf) { return run(QStringLiteral("pdfinfo"), {pdf}); }

inline int Pages(const QString &pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Info(pdf));
    // -1 when the output has no "Pages:" line.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page size in points, as pdfinfo reports it.
inline QSizeF PageSize(const QString &pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(Info(pdf));
    // An empty QSizeF when no "Page size" line in points is found.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

struct Word {
    int page;
    QString text;
    double xMin, yMin, xMax, yMax; // points from the page's top-left corner
};

// Every word with its box.
inline std::vector<Word> Words(const QString &pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<Word> words;
    // Counts the "<page " tags seen so far, so each word carries the 1-based page it follows.
    int page = 0;
    // The alternation matches either a page opening tag or a whole word element. One global scan
    // therefore sees both in document order, which is what makes the page counter right.
    static const QRegularExpression token(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // The -bbox output is markup, so these entities are turned back into characters before
        // words are compared.
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        words.push_back({page, text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

inline const Word *Find(const std::vector<Word> &words, const QString &text, int page = 0)
{
    // Returns the first match in document order, and page 0 accepts any page. The pointer points
    // into words and is valid only while that vector lives unchanged.
    for (const Word &w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}

// 72 points to the inch divided by 25.4 mm to the inch, about 2.835 points a millimetre.
constexpr double kPtPerMm = 72.0 / 25.4;

} // namespace PdfProbe
