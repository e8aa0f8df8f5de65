/*
 * Lays buttons and dividers out in one row, packed to the left by a trailing stretch.
 */
#pragma once

#include <QHBoxLayout>
#include <QWidget>

// A row of tool-bar buttons and dividers, left to right.
class TToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TToolBar(QWidget *parent = nullptr) : QWidget(parent), row_(new QHBoxLayout(this))
    {
        row_->setContentsMargins(0, 0, 0, 0);
        row_->setSpacing(0);
        row_->addStretch(1);
    }
    // Inserting at count() - 1 keeps the stretch last: the first Add goes to index 0, the next to
    // 1.
    void Add(QWidget *w) { row_->insertWidget(row_->count() - 1, w); }
    void AddDivider()
    {
        auto *gap = new QWidget(this);
        gap->setFixedWidth(8);
        Add(gap);
    }

private:
    QHBoxLayout *row_;
};
