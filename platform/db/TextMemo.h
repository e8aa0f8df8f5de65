#pragma once

#include <QHash>

#include <optional>

// What the data layer learned once about a statement text, kept so that it
// is not learned again: a rewrite of the text (the adapter's), or what the
// server answered about it (that it needs untyped strings, that it writes),
// so that it goes the right way at once instead of failing first (each
// failure a round trip and an error in the server's log). The one policy of
// every such memory: it belongs to one connection's session (PgSession, or
// the reading connection for what it alone sends) and goes with it, so that
// no other session, screen or thread sees it; the thread that uses the
// connection is its only user. It is small (the screens send a few dozen
// texts) and bounded, forgotten whole when full.
//
// A question about the text alone asked where no session is at hand (the
// parameter names of a query whose database is not connected yet, the
// filter's TQuery::ParamNamesOf, a short connection of the module's that
// settles a save) is answered afresh and not remembered: the answer is the
// same either way, reading a text again costs only that read, and a memory
// for the whole process would be the one shared thing left.
template <class Text, class Learned = bool>
class TextMemo {
public:
    std::optional<Learned> find(const Text &text) const
    {
        const auto it = learned_.constFind(text);
        return it == learned_.constEnd() ? std::nullopt : std::optional<Learned>(*it);
    }
    bool contains(const Text &text) const { return find(text).has_value(); }

    void add(const Text &text, Learned learned = Learned())
    {
        if (learned_.size() >= kMost)
            learned_.clear();
        learned_.insert(text, std::move(learned));
    }

private:
    static constexpr qsizetype kMost = 512;
    QHash<Text, Learned> learned_;
};
