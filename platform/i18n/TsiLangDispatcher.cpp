#include "TsiLangDispatcher.h"

void TsiLangDispatcher::SetActiveLanguage(int language)
{
    if (language < 1 || language > NumOfLanguages())
        language = 1;
    if (language == active_)
        return;
    active_ = language;
    emit LanguageChanged(active_);
}
