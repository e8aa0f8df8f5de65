#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFileDevice;

// Where a command writes its output: standard output ("-"), a file that is not
// a regular one (a terminal, a device, a FIFO) written in place, or a regular
// file written beside it and renamed over it only once whole, so that a
// failure leaves the old file as it was; the new file keeps the old one's
// permissions. Every write is checked: a failure raises, naming the target and
// the reason.
class ArquivoDeSaida {
public:
    explicit ArquivoDeSaida(const QString &nome);
    ~ArquivoDeSaida(); // without Conclui, a file written beside is dropped
    ArquivoDeSaida(const ArquivoDeSaida &) = delete;
    ArquivoDeSaida &operator=(const ArquivoDeSaida &) = delete;

    void Grava(const QByteArray &bytes);
    // The output is complete: flushed and, for a regular file, put in place.
    void Conclui();

private:
    [[noreturn]] void falhou() const;

    QString nome_;
    std::unique_ptr<QFileDevice> arquivo_;
};
