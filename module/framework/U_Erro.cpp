#include "U_Erro.h"

#include "EDatabaseError.h"
#include "TClipboard.h"
#include "TQuery.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <memory>

TF_Erro *F_Erro = nullptr;

namespace {

const QColor kAzul(0x1F, 0x4E, 0x9B);
const QColor kMarinho(0, 0, 128);

// The background: a window frame with a blue border, a blue band on the left
// carrying the product name, and a white area on the right.
QPixmap fundo()
{
    QPixmap p(479, 209);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setPen(QPen(kAzul, 2));
    g.drawRect(1, 1, 476, 206);
    g.fillRect(2, 2, 120, 205, kAzul);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(22);
    f.setItalic(true);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.translate(70, 190);
    g.rotate(-90);
    g.drawText(0, 0, QStringLiteral("VERAN"));
    return p;
}

// A navy disc with a white exclamation mark.
QPixmap icone()
{
    QPixmap p(48, 49);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(kMarinho);
    g.setPen(Qt::NoPen);
    g.drawEllipse(1, 1, 46, 46);
    g.setBrush(Qt::white);
    g.drawRoundedRect(21, 9, 6, 22, 3, 3);
    g.drawEllipse(21, 35, 6, 6);
    return p;
}

} // namespace

TF_Erro::TF_Erro(QObject *owner)
    : TForm(owner),
      Image1(new QLabel(this)),
      Image2(new QLabel(this)),
      Memo1(new QPlainTextEdit(this)),
      SpeedButton1(new TSpeedButton(this)),
      PopupMenu1(new TPopupMenu(this))
{
    setObjectName(QStringLiteral("F_Erro"));
    SetCaption(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(fundo());
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(150, 12, 53, 57);
    Image2->setPixmap(icone());

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(150, 72, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Text, kMarinho);
    memo.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memo);

    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("&OK"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton1->setGeometry(390, 172, 65, 26);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setFocusPolicy(Qt::NoFocus); // the memo alone takes the focus, so Enter closes
    SpeedButton1->OnClick = [this](QObject *s) { SpeedButton1Click(s); };

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->AddItem(QStringLiteral("Copiarinformaestcnicas1"),
                                                  QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->OnClick = [this](QObject *s) { Copiarinformaestcnicas1Click(s); };
    Fechar1 = PopupMenu1->AddItem(QStringLiteral("Fechar1"), QStringLiteral("Fechar"), QKeySequence(Qt::Key_Return));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->OnClick = [this](QObject *s) { SpeedButton1Click(s); };
    PopupMenu1->AttachTo(Memo1);
    setFocusProxy(Memo1);
}

void TF_Erro::TranslateTexts(TsiLangDispatcher *dispatcher)
{
    delete siLang_F_Erro;
    siLang_F_Erro = new TsiLang(this, dispatcher, {QStringLiteral("F_Erro")});
    siLang_F_Erro->setObjectName(QStringLiteral("siLang_F_Erro"));
    siLang_F_Erro->Attach();
}

QString TF_Erro::FalhaNaTraducao() { return QStringLiteral("(O banco de dados não pôde traduzir esta mensagem.)"); }

void TF_Erro::SpeedButton1Click(QObject *) { SetModalResult(mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    // The memo's text as a whole: each of its lines ends with a line break.
    QString mostrada;
    QStringList linhas = Memo1->toPlainText().split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    for (QString &linha : linhas) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        mostrada += linha + QStringLiteral("\r\n");
    }
    const QStringList itens{QStringLiteral("****** Mensagem Exibida ******"), mostrada, QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString texto;
    for (const QString &item : itens)
        texto += item + QStringLiteral("\r\n");
    TClipboard::SetAsText(texto);
}

void TF_Erro::executaBloco(const QString &bloco)
{
    TQuery q;
    q.DatabaseName = QStringLiteral("Data_Base");
    q.SQL().Add(bloco); // one line: the pieces run together
    q.ExecSQL();
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    const QString mensagem = ExceptionMessage(E);
    if (mensagem.contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive))
        caminhoContabil();
    else
        caminhoComum(mensagem);
}

void TF_Erro::caminhoContabil()
{
    executaBloco(QStringLiteral("BEGIN")
                 + QStringLiteral("  VERAN_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
                 + QStringLiteral("END;"));
    // The clean-up runs whatever happens while the list is made or shown.
    std::exception_ptr falha;
    try {
        F_ProcessarContabilizacaoInconsistencia = new TF_ProcessarContabilizacaoInconsistencia(Application());
        TQuery *q = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia;
        q->Close();
        q->Open();
        if (!q->IsEmpty())
            F_ProcessarContabilizacaoInconsistencia->ShowModal();
    } catch (...) {
        // Catches everything to rethrow it after the clean-up: the clean-up talks to the
        // database and may fail itself, which a scope guard's destructor could not carry.
        falha = std::current_exception();
    }
    TF_ProcessarContabilizacaoInconsistencia *lista = F_ProcessarContabilizacaoInconsistencia;
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    delete lista;
    executaBloco(QStringLiteral("BEGIN")
                 + QStringLiteral("  VERAN_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
                 + QStringLiteral("  DELETE VERAN_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;"));
    if (falha)
        std::rethrow_exception(falha);
}

QString TF_Erro::traduz(const QString &mensagem)
{
    auto q = std::make_unique<TQuery>(this);
    q->DatabaseName = QStringLiteral("Data_Base");
    q->SQL().Add(QStringLiteral("select veran.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    q->ParamByName(QStringLiteral("1")).SetAsString(mensagem);
    q->Open();
    return q->FieldByName(QStringLiteral("mensagem"))->AsString();
}

void TF_Erro::caminhoComum(const QString &mensagem)
{
    sMensagemTecnica = mensagem;
    QString texto;
    try {
        texto = traduz(mensagem);
    } catch (...) {
        // Catches everything: the dialog shows whatever came. The database could
        // not give its words (connection gone, function missing): the user still
        // reads what happened, and nothing is retried.
        texto = mensagem + QStringLiteral("\n\n") + FalhaNaTraducao();
    }
    Memo1->setPlainText(texto);
    // An error raised while the dialog is already up shows in it; a second
    // modal loop inside the first could never be ended.
    if (Modal())
        return;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Memo1->setFocus();
    ShowModal();
}
