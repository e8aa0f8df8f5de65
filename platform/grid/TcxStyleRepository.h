#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QString>

// A named look for grid parts: background, text colour, font.
struct TcxStyle {
    QColor Color;
    QColor TextColor; // invalid: the font's own colour
    QFont Font;
    bool AssignsFont = true;
};

// Which style each part of a grid view takes.
struct TcxStyleSheet {
    QString Caption;
    QMap<QString, QString> Styles; // part ("Content", "Header", ...) -> style name
};

class TcxStyleRepository : public QObject {
    Q_OBJECT
public:
    explicit TcxStyleRepository(QObject *owner = nullptr) : QObject(owner) {}

    QMap<QString, TcxStyle> Styles;
    QMap<QString, TcxStyleSheet> StyleSheets;

    const TcxStyle *Style(const QString &name) const;
    // The style a sheet gives a part, or nullptr.
    const TcxStyle *StyleFor(const QString &sheet, const QString &part) const;
};
