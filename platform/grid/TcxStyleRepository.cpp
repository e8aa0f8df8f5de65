/*
 * Resolves style names to the styles held here; StyleFor goes from the sheet to the part's style
 * name and then through Style, giving nullptr for an unknown sheet or style name.
 */
#include "TcxStyleRepository.h"

const TcxStyle *TcxStyleRepository::Style(const QString &name) const
{
    auto it = Styles.constFind(name);
    return it == Styles.constEnd() ? nullptr : &it.value();
}

const TcxStyle *TcxStyleRepository::StyleFor(const QString &sheet, const QString &part) const
{
    auto it = StyleSheets.constFind(sheet);
    if (it == StyleSheets.constEnd())
        return nullptr;
    return Style(it->Styles.value(part));
}
