#pragma once

#include <QObject>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <vector>

// Switches every translated form between the languages it knows; each form's own
// translation component follows the dispatcher's active language. Language 1 is
// the design language (Portuguese); the others come from compiled Qt Linguist
// files FilePrefix + "<code>.qm".
class TsiLangDispatcher : public QObject {
    Q_OBJECT
public:
    explicit TsiLangDispatcher(QObject *owner = nullptr);

    QStringList LangNames; // language 1 is LangNames[0]
    QStringList LangCodes; // file codes, same order; the first is the design language
    QString FilePrefix;    // where the translation files are, e.g. ":/i18n/app_"
    int NumOfLanguages() const { return int(LangNames.size()); }

    int ActiveLanguage() const { return active_; }
    // A number outside 1..NumOfLanguages selects language 1.
    void SetActiveLanguage(int language);
    QString Language() const { return LangNames.value(active_ - 1); }

    // The text in the active language; the design text when there is no
    // translation, or an empty one.
    QString Translate(const char *context, const QString &designText) const;

signals:
    void LanguageChanged(int language);

private:
    QTranslator *translator(int language) const;

    int active_ = 1;
    mutable std::vector<std::unique_ptr<QTranslator>> translators_;
    mutable std::vector<bool> loaded_;
};
