#pragma once

#include "C_Global_Form5.h"
#include "TDataSource.h"
#include "TPopupMenu.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TUpdateSQL.h"
#include "TsiLang.h"

class TDBGrid;
class TcxGridDBTableView;
class TcxGridDBBandedTableView;
class TcxGridDBColumn;
class TF_FiltroGlobal2;

// The base of every list-and-maintenance screen: a tool bar with New, Change,
// Delete, Locate, Filter, Print and Exit over a grid bound to one main query.
// It keeps the buttons in step with the query and the user's rights, sorts by a
// clicked column title, runs the filter builder and prints any grid as a plain
// listing. A descendant's handlers hand the main query to a detail form.
class TF_EntryGrid5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QObject *owner = nullptr);
    ~TF_EntryGrid5() override;

    TSpeedButton *B_Novo, *B_Altera, *B_Exclui, *B_Localiza, *B_Pesquisa_Principal, *B_Filtro, *B_Print, *B_Sair;
    TPopupMenu *PopupMenu1;
    TMenuItem *Novo1, *Altera1, *Exclui1, *Filtro1, *Imprime1, *Sair1;

    TQuery *MainTable;
    TDataSource *DS_MainTable;
    TUpdateSQL *UPD_MainTable;
    TQuery *Q_Criterio_Filtro2;
    TUpdateSQL *Upd_Criterio;
    TsiLang *siLang_F_EntryGrid5 = nullptr;

    // The grid the print button lists, whichever a descendant sets.
    TDBGrid *Grid = nullptr;
    TcxGridDBTableView *cxGridTV = nullptr;
    TcxGridDBBandedTableView *cxGridBandTV = nullptr;

    void Ativa_Desativa_Botoes();

    virtual void FormCreate(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    virtual void FormClose(QObject *Sender, TCloseAction &Action);
    virtual void FormDestroy(QObject *Sender);
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void MainTableAfterOpen(TDataSet *DataSet);
    virtual void MainTableAfterPost(TDataSet *DataSet);
    virtual void MainTableAfterDelete(TDataSet *DataSet);
    virtual void B_AlteraClick(QObject *Sender);
    virtual void B_ExcluiClick(QObject *Sender);
    virtual void B_LocalizaClick(QObject *Sender);
    virtual void B_FiltroClick(QObject *Sender);
    virtual void B_PrintClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    // Opens the list at show. A descendant whose FormShow runs its own search
    // right after (its parameters bound then) overrides it to wait for that
    // search, rather than read a list known to be empty.
    virtual void AbreListaAoMostrar();
    // Asks what showing the form opens to be read ahead, so that it comes in
    // the round trip its caller makes next (the server's time, before the
    // form is shown): the kept criteria and the permissions; a descendant
    // adds what its own FormShow opens.
    virtual void LeAdianteAoMostrar();

    // Title-click sorting through the query's section markers.
    void CliqueTitulo(TDBGrid *grid, int column);
    void CliqueTituloCxGrid(TcxGridDBTableView *pGrid, TcxGridDBColumn *Column);

    void Translate(TsiLangDispatcher *dispatcher, const QStringList &contexts = {});
    QString IDS_0() const; // "Listagem "

    bool NO_Insert = false, NO_Update = false, NO_Delete = false;

private:
    TF_FiltroGlobal2 *F_FiltroGlobal2 = nullptr;
};
