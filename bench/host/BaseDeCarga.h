#pragma once

#include <QByteArray>
#include <QStringList>

// The load program's database: "afericao_carga", made afresh from the demo
// database "erp" (or $ERP_TEMPLATE_DB) by the cluster's superuser
// ($ERP_DB_ADMIN, default postgres), with company 91 and its equipment,
// drivers and carriers, one gauging per shared piece, and a log that keeps
// every committed version of every gauging (a trigger writes it inside the
// saving transaction, so a version is there exactly when its save committed).
namespace BaseDeCarga {

constexpr const char *kNome = "afericao_carga";

void Prepara(int comuns);              // raises std::runtime_error
QByteArray Conninfo();                 // the load database, the rest from the PG* environment

// Checks the hosts' reports (the lines of HostNaCarga) against the log and the
// final rows; gives back one line per violation, empty when all holds.
QStringList Confere(const QStringList &relatos, int hosts, int gravacoes, int comuns);

} // namespace BaseDeCarga
