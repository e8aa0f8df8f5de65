#pragma once

#include <utility>

// Runs its action when the scope it lives in ends, however it ends: what a
// step changed for its own time (controls disabled, a state left, a focus
// moved) is put back on the way out, thrown or not, without a
// catch (...) { restore; throw; } at every site.
template <class Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit()
    {
        if (armed_)
            action_();
    }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

    // The scope ended as it should and nothing is to be put back.
    void Dismiss() { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};
