#pragma once

#include "TsiLangDispatcher.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The translation component of one form: remembers the design (Portuguese)
// texts of the form and of its named components (widgets, menu items, and any
// object with a "Caption" property, such as a grid column), and shows them in the
// dispatcher's language whenever it changes. Contexts are looked up in order,
// the form's own first, then those of the forms it derives from.
class TsiLang : public QObject {
    Q_OBJECT
public:
    TsiLang(QWidget *form, TsiLangDispatcher *dispatcher, const QStringList &contexts);

    // Takes the design texts of the form as it now stands and shows them in the
    // active language. Call once the form's components exist.
    void Attach();
    void Retranslate();

    // A text the form's code shows (a message), in the active language.
    QString Text(const QString &designText) const;

private:
    struct DesignTexts {
        QString text;
        QString hint;
    };
    QString translate(const QString &designText) const;
    void remember(QObject *object);

    QPointer<QWidget> form_;
    QPointer<TsiLangDispatcher> dispatcher_;
    QList<QByteArray> contexts_;
    QHash<QObject *, DesignTexts> design_;
};
