#pragma once

#include <QLabel>

class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(const QString &caption = {}, QWidget *parent = nullptr) : QLabel(caption, parent) {}
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
};
