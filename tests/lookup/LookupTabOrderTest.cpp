// Keyboard order of the lookup dialogs: Tab runs through the search panel's
// controls, then to the result grid, as the dialogs were laid out.
#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"

#include "QtPrinters.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The names of the controls Tab reaches from the window itself, in order, once round.
QStringList ordemDoTab(QWidget *janela)
{
    QStringList nomes;
    QWidget *w = janela;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() && w->window() == janela)
            nomes << w->objectName();
        w = w->nextInFocusChain();
    } while (w != janela);
    return nomes;
}

TEST(LookupTabOrder, PanelControlsThenTheGrid)
{
    TF_PesquisaGlobal global;
    TF_PesquisaGlobal2 global2;
    TF_PesquisaGlobal5 global5;
    const struct {
        QWidget *janela;
        QStringList ordem;
    } casos[] = {
        {&global, {"RadioButton1", "RadioButton2", "RadioButton3", "Word_Search", "DBGrid1"}},
        {&global2,
         {"ComboBox1", "ComboBox2", "Word_Search", "RadioMaiuscula", "RadioMinuscula", "RadioIdentico", "DBGrid1"}},
        {&global5,
         {"ComboBox1", "ComboBox2", "Word_Search", "RadioMaiuscula", "RadioMinuscula", "RadioIdentico", "DBGrid1"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.janela->objectName().toStdString());
        QStringList vistos = ordemDoTab(c.janela);
        // Buttons that take focus sit in the panel or tool bar; the order of the inputs is what matters.
        vistos.removeIf([](const QString &n) { return n.startsWith(QLatin1String("B_")); });
        EXPECT_EQ(vistos, c.ordem);
    }
}

} // namespace
