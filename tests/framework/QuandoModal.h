#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Acts on a window that a call under test shows modally: polls from inside the
// modal loop until `pronto` holds, then runs `age` once. When the window never
// comes, the destructor says so (if it was expected) and closes every visible
// top-level window, so that a wrong road never leaves a test hanging.
class QuandoModal {
public:
    QuandoModal(std::function<bool()> pronto, std::function<void()> age, bool esperado = true)
        : esperado_(esperado), timer_(std::make_unique<QTimer>())
    {
        timer_->setInterval(5);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, pronto = std::move(pronto), age = std::move(age)] {
            if (++tentativas_ > 2000) { // about ten seconds: give up and unblock the loop
                timer_->stop();
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible())
                        w->close();
                return;
            }
            if (!pronto())
                return;
            timer_->stop();
            executado_ = true;
            age();
        });
        timer_->start();
    }
    ~QuandoModal()
    {
        timer_->stop();
        if (esperado_ && !executado_)
            ADD_FAILURE() << "the expected modal window never appeared";
    }
    bool Executado() const { return executado_; }

private:
    bool esperado_;
    bool executado_ = false;
    int tentativas_ = 0;
    std::unique_ptr<QTimer> timer_;
};
