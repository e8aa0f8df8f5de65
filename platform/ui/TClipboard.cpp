/*
 * Remembers the last text set and falls back to it when the system clipboard is absent or empty;
 * each text set is also passed to the observer.
 */
#include "TClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
std::function<void(const QString &)> &observer()
{
    static std::function<void(const QString &)> o;
    return o;
}
QString &lastText()
{
    static QString t;
    return t;
}
} // namespace

namespace TClipboard {

void SetAsText(const QString &text)
{
    lastText() = text;
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(text);
    if (observer())
        observer()(text);
}

QString AsText()
{
    QClipboard *c = QGuiApplication::clipboard();
    const QString t = c ? c->text() : QString();
    // An empty clipboard reads back the last text this module set.
    return t.isEmpty() ? lastText() : t;
}

void SetObserver(std::function<void(const QString &)> o) { observer() = std::move(o); }

} // namespace TClipboard
