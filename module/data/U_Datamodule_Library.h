#pragma once

#include "TDatabase.h"
#include "TImageList.h"
#include "TcxLocalizer.h"
#include "TcxStyleRepository.h"
#include "TsiLangDispatcher.h"

#include <QObject>
#include <optional>

// The one non-visual container every screen and routine shares: the database
// connection "Data_Base", the language dispatcher, the grid localizer, and the
// shared grid styles and image lists.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *owner);
    ~TDataModule_Library() override;

    TsiLangDispatcher *siLangDispatcher_Main;
    TDatabase *Database1;
    TcxLocalizer *cxLocalizer;
    TcxStyleRepository *Main_StyleRepository;
    TImageList *imageListVeiculos;
    TImageList *ImageListCheckListVeiculos;
    TImageList *ImageListPneus;

    void DataModuleCreate(QObject *Sender);
    void Database1AfterConnect(TDatabase *Sender);
    void SetEmpresa(double codigo_empresa);

    // The translation file of the grid suite, beside the host executable.
    static QString TranslationFilePath();

private:
    void buildStyles();

    // The company the session was last set to: a self-made connection opened
    // again (the server restarted) gets it back rather than the default.
    std::optional<double> empresa_;
};

extern TDataModule_Library *DataModule_Library;

// The VERAN_USER role password of a self-made connection: a deployment setting,
// read from the file named by AFERICAO_ROLE_PASSWORD_FILE or from
// AFERICAO_ROLE_PASSWORD. Raises, naming the settings, when neither is set.
QString RolePasswordSetting();
