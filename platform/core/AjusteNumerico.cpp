/*
 * Turns one environment variable into a bounded number: unset gives the default, a plain decimal
 * within range gives its value, and anything else throws an Exception quoting the setting's name
 * and its raw text.
 */
#include "AjusteNumerico.h"

#include "Exception.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

double AjusteNumerico(const char *nome, double padrao, double minimo, double maximo)
{
    if (!qEnvironmentVariableIsSet(nome))
        return padrao;
    const QString texto = qEnvironmentVariable(nome);
    // Digits with at most one decimal separator, comma or point; no thousands
    // separators, no exponent, no words ("nan", "inf") that toDouble would take.
    static const QRegularExpression numero(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    bool ok = numero.match(texto.trimmed()).hasMatch();
    const double valor = ok ? QLocale::c().toDouble(texto.trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok)
                            : 0;
    if (!ok || !std::isfinite(valor) || valor < minimo || valor > maximo) {
        // With the default maximum the message states only the lower bound, formatted the
        // Brazilian way: minimo 0 reads "um número a partir de 0".
        const QString faixa = maximo == std::numeric_limits<double>::max()
                                  ? QStringLiteral("um número a partir de %1")
                                        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(minimo))
                                  : QStringLiteral("um número de %1 a %2")
                                        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(minimo),
                                             QLocale(QLocale::Portuguese, QLocale::Brazil).toString(maximo));
        throw Exception(QStringLiteral("O ajuste %1 tem o valor \"%2\", que não é %3 (use vírgula ou ponto "
                                       "para os decimais).")
                            .arg(QString::fromLatin1(nome), texto, faixa));
    }
    return valor;
}
