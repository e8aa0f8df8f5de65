/*
 * Translates a report text through the module's language dispatcher, using the RelatoriosAfericao
 * section as the translation context.
 */
#include "TextoDosRelatorios.h"

#include "TsiLangDispatcher.h"
#include "U_Datamodule_Library.h"

QString TextoDosRelatorios(const QString &textoEmPortugues)
{
    if (!DataModule_Library || !DataModule_Library->siLangDispatcher_Main)
        return textoEmPortugues;
    return DataModule_Library->siLangDispatcher_Main->Translate("RelatoriosAfericao", textoEmPortugues);
}
