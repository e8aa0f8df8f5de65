#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The grid suite's translation file: an ini file with one section per language
// (sections in file order, counted from 0). Our grid stand-ins draw no built-in
// texts of their own (every caption, title and footer they show comes from the
// screen that uses them), so the file's translations have nowhere to go: only
// its languages are kept, and which one is selected.
class TcxLocalizer : public QObject {
    Q_OBJECT
public:
    explicit TcxLocalizer(QObject *owner = nullptr) : QObject(owner) {}

    void LoadFromFile(const QString &path); // raises when the file cannot be read
    QStringList Languages() const { return order_; }
    int Language() const { return language_; }
    void SetLanguage(int index); // beyond the file's languages: its last one
    bool Active = false;

private:
    QStringList order_;
    int language_ = -1;
};
