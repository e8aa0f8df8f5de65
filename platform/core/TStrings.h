/*
 * Holds a list of text lines in which every mutating call ends by firing OnChange once, after the
 * change, so the owner sees the new contents; reading never fires it. The lines convert to and
 * from one text with CRLF endings, and can be searched as name=value pairs matched by name without
 * regard to case.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A list of text lines that tells its owner when it changes (a query's SQL, a
// database's parameter list).
class TStrings {
public:
    std::function<void()> OnChange;

    void Add(const QString &line)
    {
        lines_.append(line);
        changed();
    }
    void Clear()
    {
        lines_.clear();
        changed();
    }
    int Count() const { return int(lines_.size()); }
    const QString &operator[](int i) const { return lines_.at(i); }
    void Set(int i, const QString &line)
    {
        lines_[i] = line;
        changed();
    }
    const QStringList &Lines() const { return lines_; }
    void Assign(const QStringList &lines)
    {
        lines_ = lines;
        changed();
    }

    // Every line followed by a line break, as the platform joins them.
    QString Text() const
    {
        QString t;
        for (const QString &l : lines_)
            t += l + QStringLiteral("\r\n");
        return t;
    }
    void SetText(const QString &text)
    {
        QString t = text;
        // Both CRLF and a bare LF end a line, and one trailing break adds no empty last line:
        // "a\r\nb\r\n" gives the two lines a and b.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList lines = t.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty() && t.endsWith(QLatin1Char('\n')))
            lines.removeLast();
        // An empty text gives no lines rather than one empty line.
        if (t.isEmpty())
            lines.clear();
        lines_ = lines;
        changed();
    }

    // name=value lines
    QString Value(const QString &name) const
    {
        for (const QString &l : lines_) {
            // The first '=' splits the name from the value, so "a=b=c" has name a and value b=c;
            // the first matching line wins.
            const int eq = l.indexOf(QLatin1Char('='));
            if (eq >= 0 && l.left(eq).compare(name, Qt::CaseInsensitive) == 0)
                return l.mid(eq + 1);
        }
        return {};
    }
    int IndexOfName(const QString &name) const
    {
        for (int i = 0; i < lines_.size(); ++i) {
            const int eq = lines_[i].indexOf(QLatin1Char('='));
            if (eq >= 0 && lines_[i].left(eq).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

private:
    void changed()
    {
        if (OnChange)
            OnChange();
    }
    QStringList lines_;
};
