#pragma once

#include "TDateTime.h"

#include <QString>
#include <QStringList>
#include <memory>

class TQuery;

// The gauging screens' SQL texts, as lines ready for a query's SQL list, and the
// one place that knows the gauging list's segments and parameters. The texts
// live in resources beside this unit, written with every segment switched on.

// The list's two modes, as its radio group orders them.
enum class ModoAfericoes { Todas = 0, UltimaPorPlaca = 1 };

// One search of the gauging list.
struct PesquisaAfericoes {
    double empresa = 0;
    ModoAfericoes modo = ModoAfericoes::UltimaPorPlaca;
    QString placa; // as recorded (PlacaComoGravada); empty: every plate
};

// The gauging list (also the sheet and the single-record refresh), every segment
// switched off, as the list stands before its first search.
QStringList ConsultaAfericoes();
// Prepares a closed query holding the list's text for one search: the plate
// segment on only with a plate, the key segment off, the values bound.
void AplicaPesquisa(TQuery &lista, const PesquisaAfericoes &pesquisa);

// The list narrowed to one gauging: the plate segment off, the key segment on.
QStringList ConsultaUmaAfericao();
// Binds a closed query holding that text to one gauging, read in the given
// company and mode.
void AplicaUmaAfericao(TQuery &consulta, double empresa, ModoAfericoes modo, double chave);

// The narrowed list is also installed on the server as a routine of its own
// (`afericao-cli routine-sql`): a routine's statement keeps its plan in the
// server session that runs it, where a text sent from here is planned at every
// run. Its name carries a digest of the text it holds, so that a routine
// installed from another version of the text is never called.
QString RotinaUmaAfericao();         // the routine's qualified name
QString AssinaturaUmaAfericao();     // with its argument types, as to_regprocedure reads it
QStringList ParametrosUmaAfericao(); // its arguments, in order: the narrowed text's parameters
// The gauging read through the routine, bound as the narrowed text (AplicaUmaAfericao).
QStringList ChamadaUmaAfericao();
// One row, column INSTALADA: whether the routine is on the server. Bind with
// AplicaRotinaInstalada.
QStringList ConsultaRotinaInstalada();
void AplicaRotinaInstalada(TQuery &consulta);

QStringList ConsultaEmpresas();   // the companies the user may see, with their display names
QStringList ConsultaParametros(); // a company's six range bounds
void AplicaParametros(TQuery &parametros, double empresa);

// The questions across gaugings. History and due list classify each row by the
// gauging list itself, put in narrowed to the row (every mode, every plate).
// Each returns its query open.
std::unique_ptr<TQuery> AbreHistorico(double equipamento, TDateTime de, TDateTime ateExclusivo);
std::unique_ptr<TQuery> AbreVencimentos(double empresa);

// The statements that write a gauging back: each column from the parameter of its
// name; modify and delete find the row by the key as it was read (:old_…).
QStringList InsereAfericao();
QStringList AlteraAfericao();
QStringList ExcluiAfericao();
