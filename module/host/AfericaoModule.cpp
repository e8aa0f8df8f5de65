#include "AfericaoModule.h"

#include "Exception.h"
#include "ExibeFormulario.h"
#include "FormatSettings.h"
#include "GridSuite.h"
#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "JsonUnits.h"
#include "SoapBindings.h"
#include "Rotinas.h"
#include "ScopeExit.h"
#include "SessaoDoHost.h"
#include "TApplication.h"
#include "U_AfericaoTemperaturaVeicular.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"

#include <QApplication>
#include <QPointer>
#include <libpq-fe.h>

namespace AfericaoModule {

namespace {

Estado estado = Estado::Falhou;
QString falhaNaCarga;

// Unit initialisations, in the order of the units; finalisations run in the
// reverse order when the library unloads.
struct Unidade {
    const char *nome;
    void (*inicializa)();
    void (*finaliza)();
};
const Unidade kUnidades[] = {
    {"SOAP", RegisterSoapBindings, UnregisterSoapBindings},
    {"uJSON", uJSON_Initialization, uJSON_Finalization},
    {"UDeDadosParaJSON", UDeDadosParaJSON_Initialization, UDeDadosParaJSON_Finalization},
};

void exigeEstado(const char *exportacao)
{
    if (estado == Estado::Falhou)
        throw Exception(
            QStringLiteral("%1: o módulo não foi iniciado (%2)").arg(QLatin1String(exportacao), falhaNaCarga));
    if (estado == Estado::Finalizado)
        throw Exception(QStringLiteral("%1 chamado depois de LibExit").arg(QLatin1String(exportacao)));
}

template <class T>
void libera(T *&referencia)
{
    T *objeto = referencia;
    referencia = nullptr;
    delete objeto;
}

} // namespace

Estado EstadoAtual() { return estado; }

void Inicializa()
{
    falhaNaCarga = QStringLiteral("a inicialização foi interrompida");
    estado = Estado::Falhou;
    for (const Unidade &u : kUnidades)
        if (u.inicializa)
            u.inicializa();
    GridSuite::dxInitialize();

    // Forms need the host's QApplication; the module never makes one of its own.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        falhaNaCarga = QStringLiteral("o host não criou a QApplication antes de carregar o módulo");
        estado = Estado::Falhou;
        return;
    }
    SetApplication(new TApplication);
    Application()->Title = QStringLiteral("Aferição Temperatura Veicular");
    Application()->DocumentCreator = QStringLiteral("VERAN - Sistemas Corporativos");
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5(Application());
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2(Application());
    F_PesquisaGlobal = new TF_PesquisaGlobal(Application());
    F_Erro = new TF_Erro(Application());
    DataModule_Library = new TDataModule_Library(Application());
    F_Erro->TranslateTexts(DataModule_Library->siLangDispatcher_Main);
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    estado = Estado::Carregado;
}

void Descarrega()
{
    // Widgets may only go while the host's QApplication is still there.
    if (Application() && QCoreApplication::instance())
        delete Application();
    SetApplication(nullptr);
    for (auto it = std::rbegin(kUnidades); it != std::rend(kUnidades); ++it)
        if (it->finaliza)
            it->finaliza();
}

void DBSync(std::intptr_t handle)
{
    exigeEstado("DBSync");
    PGconn *conexao = reinterpret_cast<PGconn *>(handle);
    if (!conexao)
        throw Exception(QStringLiteral("DBSync: o host não entregou uma conexão"));
    VerificaSessaoDoHost(conexao); // before anything changes: a refused hand-over leaves the module as it was

    Application()->Handle();
    // Every exception escaping a handler of the module's windows reaches the error dialog.
    Application()->OnException = [](QObject *sender, const std::exception &e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
        else
            Application()->ShowException(e);
    };
    TDatabase *Database1 = DataModule_Library->Database1;
    Database1->CloseDataSets();
    Database1->Close();
    Database1->SetHandle(conexao);
    estado = Estado::Conectado;
    const QString linhas = LeParametrosSessao();
    Database1->SetHandle(nullptr);
    Database1->Params.SetText(linhas);
    Database1->SetHandle(conexao);

    bool inteiro = false;
    int idioma = Database1->Params.Value(QStringLiteral("LANGUAGE")).toInt(&inteiro);
    if (!inteiro)
        idioma = 1;
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(idioma);
}

void Ex_F_AfericaoTemperaturaVeicular(bool Modal)
{
    exigeEstado("Ex_F_AfericaoTemperaturaVeicular");
    // Nothing read ahead outlives the host's call: the host may use its
    // connection as soon as it has returned.
    TDatabase *Database1 = DataModule_Library->Database1;
    ScopeExit fimDaChamada([Database1] { Database1->DropReadAhead(); });
    F_AfericaoTemperaturaVeicular = new TF_AfericaoTemperaturaVeicular(Application());
    // What showing it opens comes in the round trip of the server's time.
    F_AfericaoTemperaturaVeicular->LeAdianteAoMostrar();
    ExibeFormulario(F_AfericaoTemperaturaVeicular, Modal);
}

void LibExit()
{
    exigeEstado("LibExit");
    // Screens the host left open go first: none may outlive the library's code.
    QList<QPointer<TF_AfericaoTemperaturaVeicular>> telas;
    for (QWidget *janela : QApplication::topLevelWidgets())
        if (auto *tela = qobject_cast<TF_AfericaoTemperaturaVeicular *>(janela))
            telas << tela;
    for (const auto &tela : telas)
        delete tela.data(); // each takes its own entry form along
    // Each reference is emptied before its object goes, in creation order.
    libera(F_PesquisaGlobal5);
    libera(F_PesquisaGlobal2);
    libera(F_PesquisaGlobal);
    libera(F_Erro);
    libera(DataModule_Library);
    GridSuite::dxFinalize();
    estado = Estado::Finalizado;
}

} // namespace AfericaoModule
