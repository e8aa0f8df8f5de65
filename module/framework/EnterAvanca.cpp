/*
 * Makes Enter act as field advance from a form's key-press handler. A Key set to null tells the
 * caller that the key was consumed.
 */
#include "EnterAvanca.h"

#include "TDBGrid.h"
#include "TForm.h"

#include <QPlainTextEdit>
#include <QTextEdit>

void EnterAvanca(TForm *form, QChar &Key, bool memosKeepEnter)
{
    if (Key != QChar(13))
        return;
    QWidget *focused = form->ActiveControl();
    if (auto *grid = qobject_cast<TDBGrid *>(focused)) {
        const int next = grid->SelectedIndex() + 1;
        grid->SetSelectedIndex(next < grid->ColumnCount() ? next : 0);
        return;
    }
    if (memosKeepEnter && (qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused)))
        return;
    Key = QChar(0);
    form->SelectNext();
}
