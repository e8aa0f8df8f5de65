#pragma once

#include <QString>
#include <concepts>
#include <gtest/gtest.h>
#include <string>
#include <utility>

// Runs `call`, which must raise an E, and hands the exception to `check`. A call
// that raises nothing fails the test with `context`; another exception type
// leaves the test as any uncaught exception does.
template <typename E, typename Call, typename Check>
    requires std::invocable<Check, const E &>
void expectThrowsWith(Call &&call, Check &&check, const std::string &context = {})
{
    try {
        std::forward<Call>(call)();
    } catch (const E &e) {
        std::forward<Check>(check)(e);
        return;
    }
    ADD_FAILURE() << "nothing raised" << (context.empty() ? std::string() : ": " + context);
}

// The same, for an exception whose message is known word for word.
template <typename E, typename Call>
void expectThrowsWith(Call &&call, const QString &message, const std::string &context = {})
{
    expectThrowsWith<E>(
        std::forward<Call>(call), [&](const E &e) { EXPECT_EQ(e.Message(), message) << context; }, context);
}
