#pragma once

#include "TForm.h"

#include <QPointer>

class QComboBox;
class TLabel;
class TMenuItem;
class TNumEdit;
class TPanel;
class TPopupMenu;
class TRpReport;
class TRpViewer;
class TSpeedButton;
class TToolBar;

// The framework's report preview: a maximized window with a tool bar (exit,
// print, page navigation with a page box, zoom), the screen viewer and a
// status line. Execute shows a report in it, modally; the report is generated
// when the page box first takes the focus, as the window opens.
class TF_Preview : public TForm {
    Q_OBJECT
public:
    explicit TF_Preview(QObject *owner = nullptr);

    // Assigns the report to the viewer and shows the window modally.
    void Execute(TRpReport *Report);

    TRpViewer *ppViewer1;
    TPanel *Panel1;
    TLabel *L_Status;
    TToolBar *ToolBar1;
    TSpeedButton *B_Sair;
    TSpeedButton *B_Imprime;
    QWidget *ToolButton7;
    TPanel *Panel4;
    TPanel *Panel2;
    TLabel *Label2;
    TSpeedButton *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6;
    TNumEdit *NumEdit1;
    TPanel *Panel3;
    TLabel *Label3;
    QComboBox *AdrockComboBox1;
    TPopupMenu *PopupMenu1;
    TMenuItem *Imprime1, *N1, *Irparapgina1, *Zoom1, *N3, *Sair1;

    bool Executed() const { return Executed_; }

    virtual void FormShow(QObject *Sender);
    virtual void NumEdit1Enter(QObject *Sender);
    virtual void NumEdit1Exit(QObject *Sender);
    virtual void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void ppViewer1PageChange(QObject *Sender);
    virtual void ppViewer1StatusChange(QObject *Sender);
    virtual void AdrockComboBox1Change(QObject *Sender);
    virtual void SpeedButton3Click(QObject *Sender);
    virtual void SpeedButton4Click(QObject *Sender);
    virtual void SpeedButton5Click(QObject *Sender);
    virtual void SpeedButton6Click(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    virtual void Imprime1Click(QObject *Sender);
    virtual void Irparapgina1Click(QObject *Sender);
    virtual void Zoom1Click(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);

private:
    void buildToolBar();
    void buildMenu();
    bool Executed_ = false;
};

// The preview of the print under way.
extern TF_Preview *F_Preview;
