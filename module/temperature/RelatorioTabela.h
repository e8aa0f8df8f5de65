#pragma once

#include "TFieldType.h"
#include "TMemDataSet.h"
#include "TRpReport.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

// Rows under a few header lines: printed as a report (preview, printer, PDF)
// and written as CSV from the same columns and values.
struct RelatorioTabela {
    struct Coluna {
        // A text column needs only its title and width.
        Coluna(QString titulo = {}, double largura = 20, TFieldType tipo = TFieldType::ftString,
               TRpAlignment alinhamento = TRpAlignment::taLeftJustify, QString formato = {})
            : titulo(std::move(titulo)),
              largura(largura),
              tipo(tipo),
              alinhamento(alinhamento),
              formato(std::move(formato))
        {
        }
        QString titulo;
        double largura; // millimetres
        TFieldType tipo;
        TRpAlignment alinhamento;
        QString formato; // numbers and dates in the report
    };

    QString titulo;
    QStringList cabecalho; // lines under the title
    QVector<Coluna> colunas;
    std::vector<QVector<QVariant>> linhas;
    // Rows that need the reader's eye first (as many as `linhas`, or none):
    // printed bold in dark red; CSV has no emphasis.
    std::vector<bool> destacadas;

    // A report over these rows; `acimaDaTabela` (height in millimetres, and
    // what to put there on the page header) leaves room above the column
    // titles of the first page only. The rows live in `dados`, which must
    // outlive the report.
    std::unique_ptr<TRpReport> Monta(TMemDataSet &dados, double alturaAcima = 0,
                                     const std::function<void(TRpBand *pagina, double topo)> &acimaDaTabela = {}) const;
};
