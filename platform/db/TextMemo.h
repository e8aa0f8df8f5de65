#pragma once

#include <QHash>

#include <mutex>
#include <optional>

// What the data layer learned once about a statement text, kept so that it
// is not learned again: a rewrite of the text (the adapter's), or what the
// server answered about it (that it needs untyped strings, that it writes),
// so that it goes the right way at once instead of failing first (each
// failure a round trip and an error in the server's log). The one policy of
// every such memory: what it learns depends on the text alone, so the whole
// process shares it; it is small (the screens send a few dozen texts) and
// bounded, forgotten whole when full; any thread may ask.
template <class Text, class Learned = bool>
class TextMemo {
public:
    std::optional<Learned> find(const Text &text) const
    {
        const std::lock_guard lock(mutex_);
        const auto it = learned_.constFind(text);
        return it == learned_.constEnd() ? std::nullopt : std::optional<Learned>(*it);
    }
    bool contains(const Text &text) const { return find(text).has_value(); }

    void add(const Text &text, Learned learned = Learned())
    {
        const std::lock_guard lock(mutex_);
        if (learned_.size() >= kMost)
            learned_.clear();
        learned_.insert(text, std::move(learned));
    }

private:
    static constexpr qsizetype kMost = 512;
    mutable std::mutex mutex_;
    QHash<Text, Learned> learned_;
};
