#pragma once

#include <QString>
#include <cstdio>

// What each host of the load program records, the same for the screen and its
// bare twin, so that the database can be checked against it afterwards.
//
// Company 91 of the load database has a pool of equipment that only new
// gaugings use (91001..91040) and a few shared pieces (91101..) whose latest
// gauging every host changes now and then; now and then a host deletes the
// latest gauging of a shared piece and records a new one for it, so that
// another host still holding the deleted one loses its race.
namespace PlanoDeCarga {

constexpr int kEmpresa = 91;
constexpr int kEquipamentosLivres = 40;
constexpr int kPrimeiroLivre = 91001;
constexpr int kPrimeiroComum = 91101;

enum class Tipo { Nova, Altera, ExcluiERecria };

// Recording `ordem` of host `host`, everything the user types.
struct Gravacao {
    Tipo tipo = Tipo::Nova;
    int equipamento = 0;   // the code typed, or the shared piece changed
    QString data;          // "dd/mm/yyyy"
    int motorista = 0;     // an employee: the name comes from the database
    QString nomeMotorista; // that name, as the database keeps it
    int transportadora = 0;
    QString marca; // unique per recording: tells its versions apart
    int horimetro = 0;
    double temperaturaVeiculo = 0;    // typed before the automatic save
    double temperaturaTermometro = 0; // typed after it, saved by "&Grava"
    QString observacao;               // idem
};

inline Gravacao De(int host, int ordem, int comuns)
{
    Gravacao g;
    if (ordem % 8 == 7)
        g.tipo = Tipo::ExcluiERecria;
    else if (ordem % 4 == 3)
        g.tipo = Tipo::Altera;
    g.equipamento = g.tipo == Tipo::Nova ? kPrimeiroLivre + (host * 13 + ordem) % kEquipamentosLivres
                                         : kPrimeiroComum + (host + ordem / 4) % comuns;
    g.data = QStringLiteral("%1/01/2026").arg(1 + (host + ordem) % 28, 2, 10, QLatin1Char('0'));
    g.motorista = 91001 + ordem % 2;
    g.nomeMotorista = ordem % 2 ? QStringLiteral("MOTORISTA DOIS") : QStringLiteral("MOTORISTA UM");
    g.transportadora = 91001 + (host + ordem) % 2;
    g.marca = QStringLiteral("H%1 R%2").arg(host).arg(ordem);
    g.horimetro = 1000 * host + ordem;
    g.temperaturaVeiculo = -20.0 + ((host * 7 + ordem) % 41) * 0.5;
    g.temperaturaTermometro = g.temperaturaVeiculo + 0.5;
    g.observacao = QStringLiteral("Obs H%1 R%2").arg(host).arg(ordem);
    return g;
}

// A number as the dock operator types it: decimal comma, no trailing zeros.
inline QString Digitado(double v)
{
    return QString::number(v, 'f', 1)
        .replace(QLatin1String(".0"), QString())
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// The plate of a piece of equipment of the load database.
inline QString Placa(int equipamento)
{
    return QStringLiteral("CRG-%1").arg(equipamento % 10000, 4, 10, QLatin1Char('0'));
}

// What a host was told of one save: saved, lost a race to another host,
// failed (nothing kept), or not told which.
enum class Desfecho { Salva, Perdeu, Falhou, Incerto };

inline QString Nome(Desfecho d)
{
    switch (d) {
    case Desfecho::Salva:
        return QStringLiteral("salva");
    case Desfecho::Perdeu:
        return QStringLiteral("perdeu");
    case Desfecho::Falhou:
        return QStringLiteral("falhou");
    case Desfecho::Incerto:
        break;
    }
    return QStringLiteral("incerto");
}

inline Desfecho DesfechoDe(const QString &nome)
{
    for (const Desfecho d : {Desfecho::Salva, Desfecho::Perdeu, Desfecho::Falhou})
        if (nome == Nome(d))
            return d;
    return Desfecho::Incerto;
}

// Who committed a version: the host's own application_name, which the log's
// trigger records with it. It travels with the host's sessions, through a
// pooler and a reconnection alike, where a backend's pid does not.
inline QByteArray Origem(int host) { return "carga-h" + QByteArray::number(host); }

// One line to the load program, at once: it reads the hosts' lines as they come.
inline void Diz(const QString &linha)
{
    std::fputs((linha + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace PlanoDeCarga
