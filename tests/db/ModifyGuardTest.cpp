// Which modify statements get the check that the row is still as read, and
// which of their columns it compares: a wrong reading would compare the wrong
// column (a conflict that is none) or skip the statement's own columns.
#include "ModifyGuard.h"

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
    const auto guard = ModifyGuard::Of(QStringLiteral("update loja.item\n   set codigo = :codigo, nome = :nome\n"
                                                      " where codigo = :OLD_codigo;"),
                                       tipos);
    ASSERT_TRUE(guard);
    EXPECT_EQ(guard->Sql(), QStringLiteral("SELECT 1 FROM loja.item WHERE (codigo = :OLD_codigo)\n"
                                           "   AND (\"codigo\" = CAST(:OLD_codigo AS numeric) OR \"codigo\" IS NULL AND :OLD_codigo IS NULL)\n"
                                           "   AND (\"nome\" = CAST(:OLD_nome AS character varying(40)) OR \"nome\" IS NULL AND :OLD_nome IS NULL)\n"
                                           "   FOR UPDATE"));
}

TEST(ModifyGuard, WhatItComparesAndWhereItStandsAside)
{
    const struct {
        const char *sql;
        const char *compared;   // columns compared, in order; null: no check at all
    } casos[] = {
        // An expression is written as computed: that column is left unchecked.
        {"update loja.item set preco = nvl(:preco, 0), nome = :nome where codigo = :OLD_codigo", "nome"},
        {"UPDATE loja.item SET \"Obs\" = :obs /* nota */, PRECO = :preco WHERE codigo = :old_codigo", "Obs,preco"},
        {"update loja.item set nome = :nome", nullptr},                             // no WHERE: not one row
        {"update loja.item i set nome = :nome where i.codigo = :OLD_codigo", nullptr}, // an alias
        {"/* inserido para permitir alterar */", nullptr},
        {"update outra.tabela set nome = :nome where codigo = :OLD_codigo", nullptr},  // unknown table
        {"update loja.item set sumiu = :sumiu where codigo = :OLD_codigo", nullptr},   // unknown column
        {"update loja.item set nome = :OLD_nome where codigo = :OLD_codigo", nullptr}, // nothing new written
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sql);
        const auto guard = ModifyGuard::Of(QString::fromUtf8(c.sql), tipos);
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
