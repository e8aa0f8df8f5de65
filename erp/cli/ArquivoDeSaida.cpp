#include "ArquivoDeSaida.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

ArquivoDeSaida::ArquivoDeSaida(const QString &nome) : nome_(nome)
{
    // Unbuffered: a failing write reports itself, with its reason, at once.
    if (nome == QLatin1String("-")) {
        auto padrao = std::make_unique<QFile>();
        const bool aberto = padrao->open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                                         QFileDevice::DontCloseHandle);
        arquivo_ = std::move(padrao);
        if (!aberto)
            falhou();
        return;
    }
    const QFileInfo existente(nome);
    if (existente.exists() && !existente.isFile()) {
        // A device or a FIFO is the target itself: a file renamed over it would replace it.
        arquivo_ = std::make_unique<QFile>(nome);
        if (!arquivo_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            falhou();
        return;
    }
    arquivo_ = std::make_unique<QSaveFile>(nome);
    if (!arquivo_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        falhou();
    // The owner's, group's and others' bits only: Qt adds the "user" bits of
    // whoever runs us (root may write anything), which would widen a 444 file to 644.
    const QFileDevice::Permissions modo = existente.permissions()
                                          & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther
                                             | QFileDevice::ExeOther);
    if (existente.exists() && !arquivo_->setPermissions(modo))
        falhou();
}

ArquivoDeSaida::~ArquivoDeSaida() = default;

void ArquivoDeSaida::Grava(const QByteArray &bytes)
{
    // A short write gives no reason; the next one fails with it (disk full, file too large).
    for (qint64 gravados = 0; gravados < bytes.size();) {
        const qint64 n = arquivo_->write(bytes.constData() + gravados, bytes.size() - gravados);
        if (n <= 0)
            falhou();
        gravados += n;
    }
}

void ArquivoDeSaida::Conclui()
{
    if (auto *salvo = qobject_cast<QSaveFile *>(arquivo_.get())) {
        if (!salvo->commit())
            falhou();
    } else if (!arquivo_->flush()) {
        falhou();
    }
}

void ArquivoDeSaida::falhou() const
{
    const QString alvo = nome_ == QLatin1String("-") ? QStringLiteral("a saída padrão") : nome_;
    throw Exception(QStringLiteral("não foi possível gravar %1: %2").arg(alvo, arquivo_->errorString()));
}
