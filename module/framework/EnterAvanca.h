#pragma once

#include <QChar>

class TForm;

// Enter as field advance on the framework's forms: in a data grid the selected
// column moves right, wrapping from the last to the first, and the key goes on;
// in a memo (when memos keep their Enter) nothing happens, so a new line starts;
// anywhere else the key is swallowed and the focus moves to the next control.
void EnterAvanca(TForm *form, QChar &Key, bool memosKeepEnter);
