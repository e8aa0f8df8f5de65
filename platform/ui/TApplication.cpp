#include "TApplication.h"

#include "Exception.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
TApplication *theApplication = nullptr;
}

TApplication *Application() { return theApplication; }
void SetApplication(TApplication *app) { theApplication = app; }

QString ExceptionMessage(const std::exception &e)
{
    if (const auto *ours = dynamic_cast<const Exception *>(&e))
        return ours->Message();
    return QString::fromUtf8(e.what());
}

TApplication::TApplication() { setObjectName(QStringLiteral("Application")); }

TApplication::~TApplication() { delete window_.data(); }

QWidget *TApplication::Handle()
{
    if (!window_) {
        window_ = new QWidget;
        window_->setObjectName(QStringLiteral("ApplicationWindow"));
        window_->setWindowTitle(Title);
    }
    return window_;
}

void TApplication::Dispatch(QObject *sender, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const EAbort &) {
        // the handler already told the user
    } catch (const std::exception &e) {
        HandleException(sender, e);
    } catch (...) {
        HandleException(sender, Exception(QStringLiteral("Erro desconhecido")));
    }
}

void TApplication::HandleException(QObject *sender, const std::exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return;
    try {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (const std::exception &second) {
        // The handler itself failed: show both, never loop or let it escape.
        ShowException(Exception(ExceptionMessage(e) + QStringLiteral("\n\n") + ExceptionMessage(second)));
    } catch (...) {
        ShowException(e);
    }
}

void TApplication::ShowException(const std::exception &e)
{
    MessageBox(ExceptionMessage(e), Title, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    const TMessageRequest request{text, caption, flags};
    if (MessageBoxAnswerer)
        return MessageBoxAnswerer(request);

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button {
        const char *caption;
        int result;
        QMessageBox::ButtonRole role;
    };
    std::vector<Button> buttons;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = {{"OK", mrOk, QMessageBox::AcceptRole}, {"Cancelar", mrCancel, QMessageBox::RejectRole}}; break;
    case MB_YESNO: buttons = {{"&Sim", mrYes, QMessageBox::YesRole}, {"&Não", mrNo, QMessageBox::NoRole}}; break;
    case MB_YESNOCANCEL:
        buttons = {{"&Sim", mrYes, QMessageBox::YesRole}, {"&Não", mrNo, QMessageBox::NoRole},
                   {"Cancelar", mrCancel, QMessageBox::RejectRole}};
        break;
    default: buttons = {{"OK", mrOk, QMessageBox::AcceptRole}}; break;
    }
    std::vector<std::pair<QAbstractButton *, int>> made;
    for (const Button &b : buttons)
        made.emplace_back(box.addButton(QString::fromUtf8(b.caption), b.role), b.result);
    box.exec();
    for (const auto &[button, result] : made)
        if (box.clickedButton() == button)
            return result;
    return (flags & 0x0F) == MB_OK ? mrOk : mrCancel;
}
