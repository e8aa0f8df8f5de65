/*
 * Brings the gauging module up as the host would. It connects through libpq, writes the hand-over
 * rows, opens the session role, initialises the module, hands it the connection in DBSync, then
 * creates and prepares the hidden list form. Message boxes are answered with OK and their texts
 * are kept, so Pesquisa can turn an aborted search into an exception carrying the last message.
 * The destructor undoes these steps in reverse: form, module, connection.
 */
#include "TelaSemJanela.h"

#include "AfericaoModule.h"
#include "Exception.h"
#include "HandOverRows.h"
#include "SessionRole.h"
#include "TApplication.h"
#include "U_AfericaoTemperaturaVeicular.h"
#include "U_Datamodule_Library.h"

#include <cstdint>

TelaSemJanela::TelaSemJanela(const QString &conninfo)
{
    conn_ = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString erro = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        // The error text is copied before PQfinish frees the connection it belongs to.
        PQfinish(conn_);
        conn_ = nullptr;
        throw Exception(QStringLiteral("sem conexão com o banco de dados: ") + erro);
    }
    WriteHandOverRows(conn_,
                      {QStringLiteral("SERVER NAME=") + QString::fromUtf8(PQdb(conn_)),
                       QStringLiteral("USER NAME=") + QString::fromUtf8(PQuser(conn_)), QStringLiteral("LANGUAGE=1")});
    OpenSessionRole(conn_);
    AfericaoModule::Inicializa();
    moduloIniciado_ = true;
    AfericaoModule::DBSync(reinterpret_cast<std::intptr_t>(conn_));
    Application()->MessageBoxAnswerer = [this](const TMessageRequest &r) {
        mensagens_ << r.text;
        return int(mrOk);
    };
    lista_ = new TF_AfericaoTemperaturaVeicular(Application());
    // The module's global form pointer is set to this hidden form.
    F_AfericaoTemperaturaVeicular = lista_;
    lista_->FormShow(lista_); // what showing the screen does, without the window
}

TelaSemJanela::~TelaSemJanela()
{
    delete lista_;
    // LibExit runs only if Inicializa was reached.
    if (moduloIniciado_)
        AfericaoModule::LibExit();
    if (conn_)
        PQfinish(conn_);
}

void TelaSemJanela::SelecionaEmpresa(double empresa)
{
    // The error prints the company with no decimals, so 12.0 appears as 12.
    if (!lista_->SelecionaEmpresa(empresa))
        throw Exception(QStringLiteral("Empresa %1 não encontrada ou não permitida a este usuário.")
                            .arg(QString::number(empresa, 'f', 0)));
    // The session works in that company, as the ERP's would (the sheet's logo is the session company's).
    DataModule_Library->SetEmpresa(empresa);
}

void TelaSemJanela::Pesquisa(bool todas, const QString &placa)
{
    try {
        lista_->InformaPesquisa(todas ? ModoAfericoes::Todas : ModoAfericoes::UltimaPorPlaca, placa);
    } catch (const EAbort &) {
        throw Exception(UltimaMensagem() + QStringLiteral(" (placa \"") + placa + QStringLiteral("\")"));
    }
    lista_->B_LocalizaClick(lista_->B_Localiza);
}
