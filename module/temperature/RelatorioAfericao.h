#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class TDataSource;
class TQuery;
class TRpBand;
class TRpDBMemo;
class TRpDBText;
class TRpImage;
class TRpLabel;
class TRpReport;

// The gauging sheet: a one-page A4 report of one gauging read from a data
// source whose data set holds that gauging (the list query narrowed to its
// key). It builds the report's bands and items once; the list form owns it,
// fills the logo and the user name before the header prints, and previews it.
class RelatorioAfericao : public QObject {
    Q_OBJECT
public:
    RelatorioAfericao(TDataSource *dsRelatorio, QObject *owner = nullptr);
    ~RelatorioAfericao() override;

    TRpReport *ppRelatorio;
    TRpBand *ppHeaderBand1;
    TRpBand *ppDetailBand1;
    TRpBand *ppFooterBand1;
    TRpImage *ppLogoEmpresa;
    TRpLabel *pplblNomeUsuario;

    // What the header needs before it prints: the logo of the session's
    // company, read once in the life of this object (its tag marks the
    // attempt; a failed read leaves the image empty and is not retried), and
    // the database user's name, read at every header. The header band's
    // BeforePrint runs it.
    void PreencheCabecalho();
    // The queries the next header reads, closed, for the caller to open with
    // the sheet's own gauging (one round trip): that header then reads
    // nothing itself. Left closed, it reads them as always.
    std::vector<TQuery *> LeiturasDoCabecalho();

private:
    // Points the report and every data item at the data source's current
    // data set (it may be set or replaced after this object was built).
    void LigaDados();

    QPointer<TDataSource> dsRelatorio_;
    std::vector<TRpDBText *> textosDados_;
    TRpDBMemo *ppObservacao_ = nullptr;
    std::unique_ptr<TQuery> logotipo_, usuario_; // LeiturasDoCabecalho's, open once read
};
