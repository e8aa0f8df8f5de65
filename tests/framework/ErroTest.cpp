// The error dialog on a real database: the ordinary road through the database's
// translation, the accounting road through the inconsistency list, the
// technical text on the clipboard, and a translation that itself fails.
#include "U_Erro.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "EDatabaseError.h"
#include "QuandoModal.h"
#include "TClipboard.h"
#include "TDatabase.h"
#include "TQuery.h"
#include "ModuleFixture.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The replaced translation function answers NULL for any text containing this marker.
const QString kSemTraducao = QStringLiteral("<sem tradução>");

// The fixture wraps two package procedures with call spies and the translation function with a
// NULL-returning version, once per suite; per test it makes a fresh F_Erro, sends the
// application's exceptions to it, and catches clipboard text in copiado.
class ErroTest : public ModuleFixture {
protected:
    ErroTest() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("erro"));
        // Spies: each call of the two package procedures leaves its name behind.
        db->Admin(QStringLiteral("create table public.chamada_pacote(seq serial, rotina text);"
                                 "grant all on public.chamada_pacote, public.chamada_pacote_seq_seq to veran_user"));
        // Each procedure is renamed to original_<name> and replaced by a wrapper that logs its
        // name and then performs the original, so chamadas() reports the calls in order.
        for (const char *rotina : {"grava_inconsistencia", "zera_inconsistencia"}) {
            const QString nome = QString::fromLatin1(rotina);
            db->Admin(QStringLiteral("alter function veran_fis.pkg_inconsistencia_contabil__%1() rename to original_%1")
                          .arg(nome));
            db->Admin(
                QStringLiteral(
                    "create function veran_fis.pkg_inconsistencia_contabil__%1() returns void language plpgsql as "
                    "$$ begin insert into public.chamada_pacote(rotina) values ('%1'); "
                    "perform veran_fis.original_%1(); end $$")
                    .arg(nome));
        }
        // A text the database has no words for: its translation is NULL.
        db->Admin(
            QStringLiteral("alter function veran.pkg_erro__mensagem_erro(text) rename to mensagem_erro_original"));
        // For example "falha <sem tradução>" gets NULL, which the null translation case expects as
        // an empty shown text; every other text goes to the renamed original.
        db->Admin(QStringLiteral(
                      "create function veran.pkg_erro__mensagem_erro(p text) returns varchar language sql as "
                      "$$ select case when strpos(p, '%1') > 0 then null else veran.mensagem_erro_original(p) end $$")
                      .arg(kSemTraducao));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        // Both tables are emptied so that counts and the call log start at zero in every test.
        db->Exec(QStringLiteral("delete from veran_fis.inconsistencia_contabilizacao"));
        db->Exec(QStringLiteral("delete from public.chamada_pacote"));
        F_Erro = new TF_Erro(app.get());
        // HandleException reaches the dialog through this handler, which is how the tests drive
        // the ordinary road.
        app->OnException = [](QObject *s, const std::exception &e) { F_Erro->Translate(s, e); };
        TClipboard::SetObserver([this](const QString &t) { copiado = t; });
    }
    void TearDown() override
    {
        // The observer is dropped before F_Erro is deleted, because its lambda captures this
        // fixture.
        TClipboard::SetObserver(nullptr);
        delete F_Erro;
        F_Erro = nullptr;
    }

    // The error a statement raises on the module's connection.
    static EDatabaseError erroDe(const QString &sql, const std::function<void(TQuery &)> &parametros = {})
    {
        // The query runs on the connection named Data_Base; only an EDatabaseError is caught, and
        // any other exception leaves the helper.
        TQuery q;
        q.DatabaseName = QStringLiteral("Data_Base");
        q.SQL().Add(sql);
        if (parametros)
            parametros(q);
        try {
            q.ExecSQL();
        } catch (const EDatabaseError &e) {
            return e;
        }
        // With no error the test is marked failed and an empty error is returned, so the caller
        // can carry on.
        ADD_FAILURE() << "no error from " << sql.toStdString();
        return EDatabaseError(QString());
    }

    // The accounting check notes what it found and refuses the document, in one
    // statement, as the ERP's check does.
    static EDatabaseError rejeicaoContabil(const QStringList &descricoes)
    {
        // One anota_inconsistencia call per description, each with its own :chaveN and
        // :descricaoN, then the rejection, all in a single block.
        QString bloco = QStringLiteral("BEGIN ");
        for (int i = 0; i < descricoes.size(); ++i)
            bloco += QStringLiteral(
                         "VERAN_FIS.PKG_INCONSISTENCIA_CONTABIL.anota_inconsistencia(:empresa, SYSDATE, :chave%1, "
                         "'NF-e', :documento, :descricao%1); ")
                         .arg(i);
        bloco += QStringLiteral("VERAN_FIS.PKG_INCONSISTENCIA_CONTABIL.rejeita_contabilizacao(:documento); END;");
        return erroDe(bloco, [&](TQuery &q) {
            // With no descriptions the block names only :documento, so only that parameter is
            // bound.
            if (descricoes.isEmpty()) {
                q.ParamByName(QStringLiteral("documento")).SetAsString(QStringLiteral("000.000.777"));
                return;
            }
            q.ParamByName(QStringLiteral("empresa")).SetAsFloat(1);
            q.ParamByName(QStringLiteral("documento")).SetAsString(QStringLiteral("000.000.777"));
            for (int i = 0; i < descricoes.size(); ++i) {
                // Keys are numbered from 700: two descriptions get chave0 = 700 and chave1 = 701.
                q.ParamByName(QStringLiteral("chave%1").arg(i)).SetAsFloat(700 + i);
                q.ParamByName(QStringLiteral("descricao%1").arg(i)).SetAsString(descricoes[i]);
            }
        });
    }

    static QString chamadas()
    {
        // coalesce turns "no calls" into an empty string instead of NULL.
        return db->Scalar(
            QStringLiteral("select coalesce(string_agg(rotina, ',' order by seq), '') from public.chamada_pacote"));
    }
    static int inconsistenciasGravadas()
    {
        return db->Scalar(QStringLiteral("select count(*) from veran_fis.inconsistencia_contabilizacao")).toInt();
    }
    // The dialog is up and has the keyboard. The offscreen platform never tells
    // a hidden window it lost activation, so a second showing of the same
    // window is not activated again there: do what a window system would.
    static bool erroAtivo()
    {
        if (!F_Erro->isVisible())
            return false;
        if (QApplication::activeWindow() != F_Erro)
            QApplication::setActiveWindow(F_Erro);
        return QApplication::activeWindow() == F_Erro;
    }

    static TestDatabase *db;
    QString copiado;
};

TestDatabase *ErroTest::db = nullptr;

TEST_F(ErroTest, AccountingErrorShowsTheRecordedListInsteadOfTheDialogAndEmptiesTheTable)
{
    const EDatabaseError erro = rejeicaoContabil(
        {QStringLiteral("conta 312 sem cadastro"), QStringLiteral("centro de custo inativo")});
    // The upper-case marker in the message is what sends Translate down the accounting road; the
    // lower-case case further on takes the ordinary one.
    ASSERT_TRUE(erro.Message().contains(QStringLiteral("CTB_ONLINE"))) << erro.Message().toStdString();

    int linhas = -1;
    bool dialogoVisivel = true;
    QPointer<TF_ProcessarContabilizacaoInconsistencia> lista;
    {
        // The braces limit the watcher to the Translate call; its action records what the list
        // holds and whether the dialog is up, then closes the list.
        QuandoModal fechaLista(
            [] {
                return F_ProcessarContabilizacaoInconsistencia && F_ProcessarContabilizacaoInconsistencia->isVisible();
            },
            [&] {
                lista = F_ProcessarContabilizacaoInconsistencia;
                linhas = lista->Q_Inconsistencia->RecordCount();
                dialogoVisivel = F_Erro->isVisible();
                lista->B_Sair->Click();
            });
        F_Erro->Translate(nullptr, erro);
    }
    // Two descriptions were noted before the rejection, so the list shows two rows.
    EXPECT_EQ(linhas, 2); // the notes survived the failed statement
    EXPECT_FALSE(dialogoVisivel);
    EXPECT_TRUE(lista.isNull()) << "the list is released";
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    // Both spies ran, grava before zera, and the table is empty afterwards.
    EXPECT_EQ(chamadas(), QStringLiteral("grava_inconsistencia,zera_inconsistencia"));
    EXPECT_EQ(inconsistenciasGravadas(), 0);
    EXPECT_TRUE(F_Erro->MensagemTecnica().isEmpty()) << "the accounting road keeps no technical text";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(ErroTest, AccountingErrorWithNothingRecordedShowsNothingAndStillCleansUp)
{
    const EDatabaseError erro = rejeicaoContabil({});
    ASSERT_TRUE(erro.Message().contains(QStringLiteral("CTB_ONLINE")));
    {
        // Neither window may appear; the events are processed inside the block so a late showing
        // would still trip the failure.
        QuandoModal nadaAparece([] { return F_Erro->isVisible() || F_ProcessarContabilizacaoInconsistencia; },
                                [] { ADD_FAILURE() << "a window was shown"; }, false);
        F_Erro->Translate(nullptr, erro);
        QApplication::processEvents();
    }
    EXPECT_EQ(chamadas(), QStringLiteral("grava_inconsistencia,zera_inconsistencia"));
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ErroTest, CleanUpRunsWhenTheListCannotBeMade)
{
    // This first rejection leaves "fica pendente" noted and is never translated, so the list would
    // hold two rows.
    rejeicaoContabil({QStringLiteral("fica pendente")});
    const EDatabaseError erro = rejeicaoContabil({QStringLiteral("outra")});
    // The list reads the session's company while it is made: take that away.
    db->Admin(QStringLiteral("alter function veran.pkg_veran__get_empresa() rename to get_empresa_fora"));
    // The error escapes Translate, yet both package calls still ran, both notes were removed and
    // no window stayed up.
    EXPECT_THROW(F_Erro->Translate(nullptr, erro), EDatabaseError);
    db->Admin(QStringLiteral("alter function veran.get_empresa_fora() rename to pkg_veran__get_empresa"));
    EXPECT_EQ(chamadas(), QStringLiteral("grava_inconsistencia,zera_inconsistencia"));
    EXPECT_EQ(inconsistenciasGravadas(), 0);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_FALSE(F_Erro->isVisible());
}

TEST_F(ErroTest, DialogShowsTheTranslationAndCopiesBothTexts)
{
    const EDatabaseError divisao = erroDe(QStringLiteral("select 1 / 0 from dual"));
    const struct {
        const char *rotulo;
        QString bruta;
        QString mostrada;
        // copia is the shown text with each newline turned into CR LF; for example "linha
        // um\nlinha dois" becomes "linha um\r\nlinha dois\r\n\r\n\r\n", and an empty shown text
        // leaves "\r\n\r\n".
        QString copia; // after the header line
    } casos[] = {
        {"translated", divisao.Message(), QStringLiteral("Divisão por zero."),
         QStringLiteral("Divisão por zero.\r\n\r\n\r\n")},
        {"lower-case marker takes the ordinary road", QStringLiteral("ORA-20900: ctb_online - recusado"),
         QStringLiteral("ORA-20900: ctb_online - recusado"),
         QStringLiteral("ORA-20900: ctb_online - recusado\r\n\r\n\r\n")},
        {"two lines", QStringLiteral("linha um\nlinha dois"), QStringLiteral("linha um\nlinha dois"),
         QStringLiteral("linha um\r\nlinha dois\r\n\r\n\r\n")},
        {"null translation", QStringLiteral("falha ") + kSemTraducao, QString(), QStringLiteral("\r\n\r\n")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.rotulo);
        // Cleared so that a copy which never happened shows up as a mismatch.
        copiado.clear();
        QString memo;
        {
            // Inside the dialog's loop the action reads the memo, copies through the menu item and
            // closes with Return.
            QuandoModal copiaEFecha(erroAtivo, [&] {
                memo = F_Erro->Memo1->toPlainText();
                F_Erro->Copiarinformaestcnicas1->trigger();
                QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
            });
            app->HandleException(nullptr, Exception(c.bruta));
        }
        EXPECT_EQ(memo, c.mostrada);
        EXPECT_EQ(F_Erro->MensagemTecnica(), c.bruta);
        // The copy is the shown-text header, the shown text, the technical header and the raw
        // message with CR LF.
        EXPECT_EQ(copiado, QStringLiteral("****** Mensagem Exibida ******\r\n") + c.copia
                               + QStringLiteral("****** Mensagem Técnica ******\r\n") + c.bruta
                               + QStringLiteral("\r\n"));
        EXPECT_EQ(F_Erro->ModalResult(), int(mrOk));
        EXPECT_FALSE(F_Erro->isVisible());
    }
    // No case, the lower-case marker included, reached the accounting procedures.
    EXPECT_EQ(chamadas(), QString()) << "no accounting block on the ordinary road";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ErroTest, OkEnterAndTheMenuCloseTheDialog)
{
    const struct {
        const char *rotulo;
        std::function<void()> fecha;
    } casos[] = {
        {"Enter", [] { QTest::keyClick(F_Erro->Memo1, Qt::Key_Return); }},
        {"keypad Enter", [] { QTest::keyClick(F_Erro->Memo1, Qt::Key_Enter); }},
        {"OK", [] { QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton); }},
        {"Fechar", [] { F_Erro->Fechar1->trigger(); }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.rotulo);
        // Every way of closing expects the memo to hold focus when the dialog comes up and leaves
        // ModalResult at mrOk.
        bool memoComFoco = false;
        {
            QuandoModal fecha(erroAtivo, [&] {
                memoComFoco = F_Erro->Memo1->hasFocus();
                c.fecha();
            });
            F_Erro->Translate(nullptr, Exception(QStringLiteral("qualquer")));
        }
        EXPECT_TRUE(memoComFoco);
        EXPECT_EQ(F_Erro->ModalResult(), int(mrOk));
        EXPECT_FALSE(F_Erro->isVisible());
    }
    EXPECT_EQ(F_Erro->Fechar1->text(), QStringLiteral("Fechar"));
    EXPECT_EQ(F_Erro->Copiarinformaestcnicas1->text(), QStringLiteral("Copiar informações técnicas"));
    // The OK button never takes focus, which is why Return and Enter reach the memo.
    EXPECT_EQ(F_Erro->SpeedButton1->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(F_Erro->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(ErroTest, FailedTranslationStillShowsTheRawMessageOnce)
{
    // The same raw text is used for both kinds of breakage.
    const QString bruta = QStringLiteral("ORA-00001: restrição exclusiva violada");
    const struct {
        const char *rotulo;
        std::function<void()> estraga, conserta;
    } casos[] = {
        {"function missing",
         [] {
             db->Admin(
                 QStringLiteral("alter function veran.pkg_erro__mensagem_erro(text) rename to mensagem_erro_fora"));
         },
         [] {
             db->Admin(
                 QStringLiteral("alter function veran.mensagem_erro_fora(text) rename to pkg_erro__mensagem_erro"));
         }},
        {"connection killed",
         [this] {
             // The module is given a fresh connection, and that connection's backend is then
             // terminated.
             PGconn *outra = db->Connect();
             database->SetHandle(outra);
             // The second argument makes the call wait up to 5000 ms for the backend to end, so
             // the connection is dead before the error is handled.
             db->Admin(QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(PQbackendPID(outra)));
         },
         [this] {
             // The dead handle is read before Adopt, which the final check shows leaves the module
             // answering again, and is then freed with PQfinish.
             PGconn *morta = database->Handle();
             db->Adopt(*database);
             PQfinish(morta);
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.rotulo);
        // The database is broken before the error is raised and mended only after the dialog has
        // closed.
        c.estraga();
        int vezes = 0;
        QString memo;
        {
            QuandoModal fecha(erroAtivo, [&] {
                ++vezes;
                memo = F_Erro->Memo1->toPlainText();
                F_Erro->SpeedButton1->Click();
            });
            app->HandleException(nullptr, Exception(bruta));
        }
        c.conserta();
        EXPECT_EQ(vezes, 1);
        // The raw text, a blank line and the fixed failure note: for example "ORA-00001: …"
        // followed by "\n\n" and FalhaNaTraducao().
        EXPECT_EQ(memo, bruta + QStringLiteral("\n\n") + TF_Erro::FalhaNaTraducao());
        EXPECT_EQ(F_Erro->MensagemTecnica(), bruta);
        EXPECT_TRUE(messages.isEmpty()) << "no second box: " << messages.join(QLatin1Char('|')).toStdString();
    }
    // The database answers again afterwards.
    QString memo;
    {
        QuandoModal fecha(erroAtivo, [&] {
            memo = F_Erro->Memo1->toPlainText();
            F_Erro->SpeedButton1->Click();
        });
        F_Erro->Translate(nullptr, erroDe(QStringLiteral("select 1 / 0 from dual")));
    }
    EXPECT_EQ(memo, QStringLiteral("Divisão por zero."));
}

TEST_F(ErroTest, AnErrorWhileTheDialogIsUpShowsInItWithoutASecondLoop)
{
    bool voltou = false;
    QString memo;
    {
        QuandoModal segunda(erroAtivo, [&] {
            // The second Translate runs inside the first dialog's loop; it must return so the
            // action can continue, and the memo and technical text then hold the second message.
            F_Erro->Translate(nullptr, Exception(QStringLiteral("segunda")));
            voltou = true;
            memo = F_Erro->Memo1->toPlainText();
            // One click closes the dialog, since no second loop was started.
            F_Erro->SpeedButton1->Click();
        });
        F_Erro->Translate(nullptr, Exception(QStringLiteral("primeira")));
    }
    EXPECT_TRUE(voltou);
    EXPECT_EQ(memo, QStringLiteral("segunda"));
    EXPECT_EQ(F_Erro->MensagemTecnica(), QStringLiteral("segunda"));
    EXPECT_FALSE(F_Erro->isVisible());
}

} // namespace
