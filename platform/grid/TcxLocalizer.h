#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// The grid suite's own texts, translated from an ini file with one section per
// language (sections in file order, counted from 0).
class TcxLocalizer : public QObject {
    Q_OBJECT
public:
    explicit TcxLocalizer(QObject *owner = nullptr) : QObject(owner) {}

    void LoadFromFile(const QString &path); // raises when the file cannot be read
    QStringList Languages() const { return order_; }
    int Language() const { return language_; }
    void SetLanguage(int index); // beyond the file's languages: its last one
    bool Active = false;

    // The translation of a built-in text, or the text itself.
    QString Translate(const QString &key, const QString &builtIn) const;

private:
    QStringList order_;
    QHash<QString, QHash<QString, QString>> sections_;
    int language_ = -1;
};
