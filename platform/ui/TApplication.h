#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

// Message box flags, as the module's callers pass them.
enum TMessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// What a message box asked; tests answer it through the seam below.
struct TMessageRequest {
    QString text;
    QString caption;
    unsigned flags = MB_OK;
};

// The module's own application object: owner of the module-wide objects, holder
// of the exception handler, and the one place through which every event handler
// runs, so that no exception reaches Qt's event loop. It lives inside the host's
// QApplication and never creates one.
class TApplication : public QObject {
    Q_OBJECT
public:
    TApplication();
    ~TApplication() override;

    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &e)>;
    ExceptionHandler OnException;

    // Runs an event handler: a silent abort is dropped; any other exception goes
    // to OnException or, while none is installed, to a plain message box.
    void Dispatch(QObject *sender, const std::function<void()> &handler);
    void HandleException(QObject *sender, const std::exception &e);
    void ShowException(const std::exception &e);

    // The application's window, created on first need.
    bool HandleAllocated() const { return !window_.isNull(); }
    QWidget *Handle();

    // The message-box seam: the real path is QMessageBox; tests install an answerer.
    std::function<int(const TMessageRequest &)> MessageBoxAnswerer;
    int MessageBox(const QString &text, const QString &caption, unsigned flags);
    // A box of one kind (its icon flag), titled by that kind: what the module's
    // own messages use.
    int MessageDlg(const QString &text, unsigned flags);
    QString MessageTitle(unsigned flags) const;   // in the active language; Title without a kind
    QString ButtonCaption(int modalResult) const; // in the active language
    // The application's name: the caption of its window and of a message box
    // of no kind. Unset, the host process's own name.
    QString Title = QCoreApplication::applicationName();
    // What the documents it writes name as their creator (a PDF's Creator);
    // unset, they name none.
    QString DocumentCreator;

    // The user-interface language (1 Portuguese, 2 Spanish, 3 English): message
    // box buttons speak it.
    int Language = 1;

    // A style's standard icon, made once per style and kind while the module is
    // loaded. Each icon made anew puts its pixmaps into Qt's process-wide pixmap
    // cache under keys of its own: a window that made its icons at every
    // opening left those entries behind, never to be used again.
    QIcon StandardIcon(const QStyle *style, QStyle::StandardPixmap which);

private:
    QPointer<QWidget> window_;
    QHash<QString, QIcon> icons_; // by the style's name and the kind
};

// The module's application object; exists while the module is loaded.
TApplication *Application();
void SetApplication(TApplication *app);

// Runs an event handler through the application object; without one (a control
// used on its own), an escaping exception is written to the error output instead
// of reaching Qt's event loop.
void DispatchEvent(QObject *sender, const std::function<void()> &handler);

// The standard icon of `widget`'s style, through the application object's
// icons while there is one.
QIcon StandardIcon(const QWidget *widget, QStyle::StandardPixmap which);

// Text of any exception, for display.
QString ExceptionMessage(const std::exception &e);
