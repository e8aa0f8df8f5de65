#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

// One gauging in the history of a piece of equipment, classified by the
// gauging list's own query (the same rule as the screen shows).
struct LeituraHistorico {
    double id = 0;
    QDateTime data;
    double empresa = 0;
    QString razaoEmpresa;
    QVariant temperaturaVeiculo;
    QVariant temperaturaTermometro;
    bool classificada = true; // false: its company has no parameters row, so no ranges
    QString status;           // "Aprovado …", "Reprovado", or "Sem faixas na empresa"
    QString statusResfriado, statusCongeladoMi, statusCongeladoMe;
    QString motorista; // "code - name"
    // The company's ranges the reading was judged by (null where not set).
    QVariant resfriadoIni, resfriadoFim, congeladoMiIni, congeladoMiFim, congeladoMeIni, congeladoMeFim;
    QVariant diferencaTermometro; // |vehicle - thermometer|
    bool reprovada = false;
    bool derivou = false; // the difference is above the tolerance
};

struct HistoricoEquipamento {
    double equipamento = 0;
    QString placa;
    QString descricao;
    QDate de, ate; // the period asked (null: open)
    double tolerancia = 2.0;
    std::vector<LeituraHistorico> leituras; // oldest first
    int reprovadas = 0, derivadas = 0;
};

// The equipment of a plate as typed or picked ("AZF 3921" is "AZF-3921");
// raises "Placa informada não encontrada!" when there is none.
double EquipamentoDaPlaca(const QString &placa);

// Every gauging of the equipment in [de, ate] (either null: open), whatever
// its company, oldest by date first (then by key). Raises when the equipment
// does not exist. Two round trips, whatever the number of companies.
HistoricoEquipamento LeHistoricoEquipamento(double equipamento, const QDate &de, const QDate &ate, double tolerancia);
