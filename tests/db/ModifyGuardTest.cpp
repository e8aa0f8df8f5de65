// Which modify statements get the check that the row is still as read, and
// which of their columns it compares: a wrong reading would compare the wrong
// column (a conflict that is none) or skip the statement's own columns.
#include "ModifyGuard.h"
#include "SavedRowCheck.h"

#include <gtest/gtest.h>

namespace {

// The catalog of a test database: one table, its columns' declared types.
QHash<QString, QString> tipos(const QString &tabela)
{
    if (tabela != QLatin1String("loja.item"))
        return {};
    return {{"codigo", "numeric"}, {"nome", "character varying(40)"}, {"preco", "numeric(10,2)"}, {"Obs", "text"}};
}

TEST(ModifyGuard, PlainStatementComparesEveryColumnItSetsCastToItsType)
{
    const auto guard = ModifyGuard::of(QStringLiteral("update loja.item\n   set codigo = :codigo, nome = :nome\n"
                                                      " where codigo = :OLD_codigo;"),
                                       tipos);
    ASSERT_TRUE(guard);
    EXPECT_EQ(
        guard->Sql(),
        QStringLiteral(
            "WITH guarda AS (SELECT 1 FROM loja.item WHERE (codigo = :OLD_codigo)\n"
            "   AND (\"codigo\" = CAST(:OLD_codigo AS numeric) OR \"codigo\" IS NULL AND :OLD_codigo IS NULL)\n"
            "   AND (\"nome\" = CAST(:OLD_nome AS character varying(40)) OR \"nome\" IS NULL AND :OLD_nome IS NULL)\n"
            "   FOR UPDATE)\n"
            "update loja.item\n   set codigo = :codigo, nome = :nome\n"
            " where (codigo = :OLD_codigo) AND EXISTS (SELECT 1 FROM guarda);"));
}

TEST(ModifyGuard, WhatItComparesAndWhereItStandsAside)
{
    const struct {
        const char *sql;
        const char *compared; // columns compared, in order; null: no check at all
    } casos[] = {
        // An expression is written as computed: that column is left unchecked.
        {"update loja.item set preco = nvl(:preco, 0), nome = :nome where codigo = :OLD_codigo", "nome"},
        {"UPDATE loja.item SET \"Obs\" = :obs /* nota */, PRECO = :preco WHERE codigo = :old_codigo", "Obs,preco"},
        {"update loja.item set nome = :nome", nullptr},                                // no WHERE: not one row
        {"update loja.item i set nome = :nome where i.codigo = :OLD_codigo", nullptr}, // an alias
        {"/* inserido para permitir alterar */", nullptr},
        {"update outra.tabela set nome = :nome where codigo = :OLD_codigo", nullptr},  // unknown table
        {"update loja.item set sumiu = :sumiu where codigo = :OLD_codigo", nullptr},   // unknown column
        {"update loja.item set nome = :OLD_nome where codigo = :OLD_codigo", nullptr}, // nothing new written
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sql);
        const auto guard = ModifyGuard::of(QString::fromUtf8(c.sql), tipos);
        ASSERT_EQ(bool(guard), c.compared != nullptr);
        if (!guard)
            continue;
        QStringList colunas;
        for (const QString &linha : guard->Sql().split(QLatin1Char('\n')))
            if (linha.startsWith(QLatin1String("   AND (\"")))
                colunas << linha.section(QLatin1Char('"'), 1, 1);
        EXPECT_EQ(colunas.join(QLatin1Char(',')), QString::fromUtf8(c.compared));
    }
}

} // namespace

namespace {

// The check of a change after its COMMIT lost its answer: every column the
// change writes from a parameter, found by the row's key, or for a delete the
// row's absence. A wrong reading would report a saved record lost, or the
// reverse.
TEST(SavedRowCheck, FindsTheRowByWhatEachKindOfChangeWrote)
{
    const struct {
        const char *sql;
        const char *where;    // the text after WHERE, as far as the comparisons; null: no check
        const char *compared; // columns compared with their new values, in order
        bool savedWhenFound;
    } casos[] = {
        {"insert into loja.item (codigo, nome, preco) values (:codigo, :nome, :preco)", "TRUE", "codigo,nome,preco",
         true},
        // An expression is written as computed: that column is not compared.
        {"INSERT INTO loja.item (codigo, \"Obs\", preco) VALUES (:codigo, :obs, nvl(:preco, 0));", "TRUE", "codigo,Obs",
         true},
        {"update loja.item set nome = :nome, preco = :preco where codigo = :OLD_codigo", "(codigo = :OLD_codigo)",
         "nome,preco", true},
        {"delete from loja.item where codigo = :OLD_codigo", "(codigo = :OLD_codigo)", "", false},
        {"delete loja.item where codigo = :OLD_codigo", "(codigo = :OLD_codigo)", "", false},
        {"insert into loja.item values (:codigo, :nome)", nullptr, "", true},         // no column list
        {"insert into loja.item (codigo, nome) values (:codigo)", nullptr, "", true}, // lists that differ
        {"insert into loja.item (codigo) select 1 from dual", nullptr, "", true},
        {"insert into outra.tabela (codigo) values (:codigo)", nullptr, "", true}, // unknown table
        {"insert into loja.item (sumiu) values (:sumiu)", nullptr, "", true},      // unknown column
        {"delete from loja.item", nullptr, "", false},                             // every row
        {"update loja.item i set nome = :nome where i.codigo = :OLD_codigo", nullptr, "", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sql);
        const auto check = SavedRowCheck::of(QString::fromUtf8(c.sql), tipos);
        ASSERT_EQ(bool(check), c.where != nullptr);
        if (!check)
            continue;
        const QStringList linhas = check->Sql().split(QLatin1Char('\n'));
        EXPECT_EQ(linhas.first(), QStringLiteral("SELECT 1 FROM loja.item WHERE %1").arg(QString::fromUtf8(c.where)));
        QStringList colunas;
        for (const QString &linha : linhas.mid(1)) {
            colunas << linha.section(QLatin1Char('"'), 1, 1);
            EXPECT_FALSE(linha.contains(QLatin1String(":OLD_"))) << "compared with what was written, not read";
        }
        EXPECT_EQ(colunas.join(QLatin1Char(',')), QString::fromUtf8(c.compared));
        EXPECT_EQ(check->SavedWhenFound(), c.savedWhenFound);
    }
}

} // namespace
