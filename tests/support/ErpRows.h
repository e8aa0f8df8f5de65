#pragma once

#include "TestDatabase.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Inserts the ERP's own rows a test needs (companies with their gauging
// ranges, owners, carriers, employees, equipment, gaugings), every value bound
// as a parameter. Each row has defaults for what a test does not look at; a
// test spells out only the values its checks depend on. Insere returns the
// row's key.
class ErpRows {
public:
    explicit ErpRows(const TestDatabase &db) : db_(db), conn_(db.Connection()) {}

    struct Faixas {
        QVariant resfriadoIni = 0, resfriadoFim = 5;
        QVariant congeladoMiIni = -18, congeladoMiFim = -12;
        QVariant congeladoMeIni = -25, congeladoMeFim = -15;
    };
    // A company and, unless told otherwise, its parameter row (ranges and the
    // days between two gaugings).
    struct Empresa {
        int codigo;
        QString razaoSocial; // "Empresa <codigo>" when empty
        QByteArray logotipo; // the stored bitmap's bytes; null: none
        bool comParametros = true;
        Faixas faixas;
        QVariant diasInspecao = 10;
    };
    struct Proprietario {
        int codigo;
        QString nome = QStringLiteral("Dono");
        QVariant cnpjCpf;
    };
    struct Transportadora {
        int sequencial;
        QString razaoSocial; // "Transportadora <sequencial>" when empty
        QVariant cgc;
    };
    struct Funcionario {
        int codigo;
        QString nome; // "Funcionário <codigo>" when empty
        QVariant demissao;
    };
    struct Equipamento {
        int codigo;
        QString placa;
        int proprietario;
        QString descricao = QStringLiteral("Carreta frigorífica");
        QVariant modelo;
        QVariant baixa;
    };
    // A gauging; its date is `data` or, without one, `diasAtras` days before
    // the server's today at `hora`.
    struct Afericao {
        int id;
        int empresa;
        int equipamento;
        int transportadora;
        int tipo = 1;
        QDateTime data;
        int diasAtras = 0;
        QString hora = QStringLiteral("00:00");
        QVariant temperaturaVeiculo, temperaturaTermometro;
        QVariant motorista, nomeMotorista; // employee code; name as typed
        QVariant finalizacao;
        QVariant odometro, marcaFrio, observacao;
    };

    int Insere(const Empresa &e) const;
    int Insere(const Proprietario &p) const;
    int Insere(const Transportadora &t) const;
    int Insere(const Funcionario &f) const;
    int Insere(const Equipamento &e) const;
    int Insere(const Afericao &a) const;
    // The ranges of a company that has its parameter row.
    void AlteraFaixas(int empresa, const Faixas &f) const;

private:
    void exec(const char *sql, const QVariantList &values) const;

    const TestDatabase &db_;
    PGconn *conn_;
};
