#pragma once

#include <QByteArray>
#include <QFile>

// A figure in kB of this process's /proc status ("VmRSS:", "VmHWM:"), or -1.
inline long KbDoStatus(const char *chave)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith(chave))
            return linha.mid(int(qstrlen(chave))).trimmed().split(' ').value(0).toLong();
    return -1;
}
