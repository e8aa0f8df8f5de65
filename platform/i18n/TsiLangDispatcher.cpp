/*
 * Keeps the active language number and loads one QTranslator per language lazily, on its first
 * lookup, caching both the translator and whether its file loaded.
 */
#include "TsiLangDispatcher.h"

TsiLangDispatcher::TsiLangDispatcher(QObject *owner) : QObject(owner) {}

void TsiLangDispatcher::SetActiveLanguage(int language)
{
    // A number out of range falls back to language 1, and the signal fires only when the language
    // actually changes.
    if (language < 1 || language > NumOfLanguages())
        language = 1;
    if (language == active_)
        return;
    active_ = language;
    emit LanguageChanged(active_);
}

QTranslator *TsiLangDispatcher::translator(int language) const
{
    // Language 1 is the design language and has no translator; nullptr makes Translate return the
    // design text.
    if (language <= 1 || language > LangCodes.size())
        return nullptr;
    // Both vectors are indexed by language number, so their slots 0 and 1 stay empty.
    if (translators_.size() < size_t(language + 1)) {
        translators_.resize(size_t(language + 1));
        loaded_.resize(size_t(language + 1), false);
    }
    if (!translators_[language]) {
        translators_[language] = std::make_unique<QTranslator>();
        // Language 2 loads FilePrefix + LangCodes[1] + ".qm". A failed load is remembered in
        // loaded_ and is never retried.
        loaded_[language] = translators_[language]->load(FilePrefix + LangCodes[language - 1] + QStringLiteral(".qm"));
    }
    return loaded_[language] ? translators_[language].get() : nullptr;
}

QString TsiLangDispatcher::Translate(const char *context, const QString &designText) const
{
    const QTranslator *t = translator(active_);
    if (!t || designText.isEmpty())
        return designText;
    const QString translated = t->translate(context, designText.toUtf8().constData());
    // An entry with no translation comes back empty from QTranslator, and then the design text is
    // shown.
    return translated.isEmpty() ? designText : translated;
}
