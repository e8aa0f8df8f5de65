#pragma once

#include <QObject>
#include <QStringList>

// Switches every translated form between the languages it knows; each form's own
// translation component follows the dispatcher's active language.
class TsiLangDispatcher : public QObject {
    Q_OBJECT
public:
    explicit TsiLangDispatcher(QObject *owner = nullptr) : QObject(owner) {}

    QStringList LangNames; // language 1 is LangNames[0]
    int NumOfLanguages() const { return int(LangNames.size()); }

    int ActiveLanguage() const { return active_; }
    // A number outside 1..NumOfLanguages selects language 1.
    void SetActiveLanguage(int language);
    QString Language() const { return LangNames.value(active_ - 1); }

signals:
    void LanguageChanged(int language);

private:
    int active_ = 1;
};
