#include "TMapeamento.h"

#include <gtest/gtest.h>

// Run only by the sanitizer build, which expects LeakSanitizer to report this
// table: proof that a leaked entry would fail the lifecycle tests there.
TEST(LeakCanary, DISABLED_ATableNeverFreedIsReported)
{
    auto *tabela = new TMapeamento;
    tabela->AddObject(QStringLiteral("VALOR"),
                      new TDeDadosParaJSON(QStringLiteral("VALOR"), QStringLiteral("TituloValor"), tpMoney));
    EXPECT_EQ(tabela->Count(), 1);
    tabela = nullptr;
}
