#pragma once

#include "TBevel.h"
#include "TForm.h"
#include "TPanel.h"
#include "TToolBar.h"

#include <QVBoxLayout>

// The framework's visual template: a white tool bar across the top, underlined
// by a bevel, above the client area that descendants fill.
class TF_Global_Form5 : public TForm {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QObject *owner = nullptr);

    TPanel *Panel_ToolBar;
    TPanel *Panel_TopToolBar;
    TToolBar *ToolBar1;
    TPanel *Panel_Separator_1;
    TBevel *Bevel_Panel;

    // Where a descendant places its controls, below the tool bar.
    QWidget *ClientArea() const { return client_; }

private:
    QWidget *client_;
};
