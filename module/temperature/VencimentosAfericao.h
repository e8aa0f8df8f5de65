#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

// Where an equipment's next gauging stands, by its latest one by date (then
// key): not cleared because that gauging failed (whatever its date), overdue,
// due today, due within the days asked, or with no interval configured for its
// company (listed apart, never hidden). Equipment out of service (written off,
// or inactive) is not listed.
enum class SituacaoVencimento { Reprovada, Vencida, VenceHoje, AVencer, SemIntervalo };

QString TextoSituacao(SituacaoVencimento situacao);

struct Vencimento {
    double equipamento = 0;
    QString placa;
    QString descricao;
    double ultimaAfericao = 0;
    QDateTime dataUltima;
    QString status;    // the latest gauging's verdict
    QDate proximaAcao; // null without an interval
    int dias = 0;      // days to the next action (negative: overdue)
    SituacaoVencimento situacao = SituacaoVencimento::SemIntervalo;
    QVariant diferencaTermometro;      // of the latest gauging
    bool ultimaDerivou = false;        // that difference is above the tolerance
    bool ultimasTresDerivaram = false; // the last three readings all above the tolerance
};

struct ListaVencimentos {
    double empresa = 0;
    QString razaoEmpresa;
    QDate hoje; // the server's date
    int diasAviso = 3;
    double tolerancia = 2.0;
    std::vector<Vencimento> itens;        // most urgent first
    std::vector<Vencimento> semIntervalo; // apart
    int contagem(SituacaoVencimento situacao) const;
};

// The company's equipment whose latest gauging failed, is overdue or is due
// within `diasAviso` days of the server's date, most urgent first. Raises when
// the company does not exist or the user may not work with it. Two statements.
ListaVencimentos LeVencimentos(double empresa, int diasAviso, double tolerancia);
