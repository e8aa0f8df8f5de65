#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

// Where an equipment's next gauging stands, by its latest one (the "Última"
// rule of the gauging list): overdue, due today, due within the days asked, or
// with no interval configured for its company (listed apart, never hidden).
enum class SituacaoVencimento { Vencida, VenceHoje, AVencer, SemIntervalo };

QString TextoSituacao(SituacaoVencimento situacao);

struct Vencimento {
    double equipamento = 0;
    QString placa;
    QString descricao;
    double ultimaAfericao = 0;
    QDate dataUltima;
    QString status;             // the latest gauging's verdict
    QDate proximaAcao;          // null without an interval
    int dias = 0;               // days to the next action (negative: overdue)
    SituacaoVencimento situacao = SituacaoVencimento::SemIntervalo;
    QVariant diferencaTermometro; // of the latest gauging
    bool ultimasTresDerivaram = false; // the last three readings all above the tolerance
};

struct ListaVencimentos {
    double empresa = 0;
    QString razaoEmpresa;
    QDate hoje;      // the server's date
    int diasAviso = 3;
    double tolerancia = 2.0;
    std::vector<Vencimento> itens;       // most urgent first
    std::vector<Vencimento> semIntervalo; // apart
    int contagem(SituacaoVencimento situacao) const;
};

// The company's equipment whose latest gauging is overdue or due within
// `diasAviso` days of the server's date, most urgent first.
ListaVencimentos LeVencimentos(double empresa, int diasAviso, double tolerancia);
