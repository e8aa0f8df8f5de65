#pragma once

#include <QByteArray>
#include <QSet>

#include <mutex>

// Statement texts the driver learned something about from the server (that
// they need untyped strings, that they write), so that it goes the right way at
// once next time instead of failing first: each failure a round trip and an
// error in the server's log. Kept small: the screens have a few such texts.
class TextMemo {
public:
    bool Contains(const QByteArray &text) const
    {
        const std::lock_guard lock(mutex_);
        return texts_.contains(text);
    }
    void Add(const QByteArray &text)
    {
        const std::lock_guard lock(mutex_);
        if (texts_.size() >= kMost)
            texts_.clear();
        texts_.insert(text);
    }

private:
    static constexpr qsizetype kMost = 512;
    mutable std::mutex mutex_;
    QSet<QByteArray> texts_;
};
