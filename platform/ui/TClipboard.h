#pragma once

#include <QString>
#include <functional>

// Plain text to and from the clipboard, through one seam tests can watch.
namespace TClipboard {
void SetAsText(const QString &text);
QString AsText();
// Tests: every SetAsText also goes here (nullptr to stop).
void SetObserver(std::function<void(const QString &)> observer);
} // namespace TClipboard
