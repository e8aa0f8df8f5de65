#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The load program's database: "afericao_carga", made afresh from the demo
// database "erp" (or $ERP_TEMPLATE_DB) by the cluster's superuser
// ($ERP_DB_ADMIN, default postgres), with company 91 and its equipment,
// drivers and carriers, one gauging per shared piece, and a log that keeps
// every committed version of every gauging (a trigger writes it inside the
// saving transaction, so a version is there exactly when its save committed).
namespace BaseDeCarga {

constexpr const char *kNome = "afericao_carga";

void Prepara(int comuns); // raises std::runtime_error
// Host `host`'s connection to the load database, named by its Origem; the
// rest from the PG* environment.
QByteArray Conninfo(int host);

// Ends every session of the load database but the caller's; how many.
int TerminaSessoes(); // raises std::runtime_error

// The hosts' reports checked against the log and the final rows.
struct Conferencia {
    QStringList Falhas;     // one line per violation; empty when all holds
    int Contados[4] = {};   // saves by what the host was told (PlanoDeCarga::Desfecho)
    int NoBanco[4][2] = {}; // the same, [not committed, committed]
    // Saves told "incerto" and later what became of them: [not saved, saved][not committed, committed].
    int Resolvidas[2][2] = {};
    int Avisos = 0; // messages outside any save
    QString Resumo() const;
};

// Every "salva" is the host's next committed version, as typed; every
// "perdeu" touched a key another host changed and committed nothing; every
// "falhou" committed nothing; every "incerto" is a violation (the host was
// never told), reported with what the database holds, unless a RESOLVE line
// told it later: then that answer is checked as if it had come at once; nothing committed that
// no save reported; no key inserted twice. A message outside any save is a
// violation unless `comFalha` (the server was cut on purpose): then it is
// counted.
Conferencia Confere(const QStringList &relatos, int hosts, int gravacoes, int comuns, bool comFalha);

} // namespace BaseDeCarga
