#pragma once

#include "TDateTime.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TDataSet;
class TQuery;

// Small routines shared by the screens. Each one that touches the database runs
// one temporary query on "Data_Base" and frees it; none keeps state.

// A query on "Data_Base" with this text, freed with its owner.
std::unique_ptr<TQuery> ConsultaTemporaria(const QStringList &lines);

TDateTime DataHoraServidor();
// `antes`, when given, is a query its caller opens first: it opens in the
// same round trip (TQuery::OpenTogether).
QVariant EmpresaAtual(TQuery *antes = nullptr);
// Asks EmpresaAtual's query to be read ahead (TQuery::ReadAhead).
void LeEmpresaAtualAdiante();
QString UsuarioBanco();
QString NomeEmpresa(double Codigo);
QImage LogotipoEmpresa(); // a null image when there is no logo or it cannot be read
// UsuarioBanco and LogotipoEmpresa in two steps, for a caller that opens
// their queries together with its own: the query, then what it read once open.
std::unique_ptr<TQuery> ConsultaUsuarioBanco();
QString UsuarioLido(TQuery &consulta);
std::unique_ptr<TQuery> ConsultaLogotipoEmpresa();
QImage LogotipoLido(TQuery &consulta);
double ProximoSequencial(const QString &Sequencia);
// What a new record takes from the server, asked in one round trip: the same
// as ProximoSequencial(Sequencia) and DataHoraServidor() one after the other,
// each failure included.
struct SequencialEHora {
    double sequencial;
    TDateTime hora;
};
SequencialEHora ProximoSequencialEHora(const QString &Sequencia);
QVariant BuscaValor(const QString &Tabela, const QString &Campo, const QString &Chave, const QString &Condicao,
                    const QVariant &Valor);
QString LeParametrosSessao();
bool RegistroAlterado(TDataSet *Query);
QString SubstituiTexto(const QString &Texto, const QString &Antigo, const QString &Novo);
void AlternaFiltrosSQL(TQuery *Query, const QStringList &Nomes, bool Ativar);
QVariant Iif(const QVariant &Condicao, const QVariant &SeVerdadeiro, const QVariant &SeFalso);
