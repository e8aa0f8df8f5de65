/*
 * Holds the module's application object and routes event handlers through a try/catch, so that an
 * exception becomes a message box, an OnException call or a warning instead of reaching Qt's event
 * loop. Dispatch catches the exception and passes it to HandleException, which calls OnException
 * if one is installed and otherwise calls ShowException. ShowException goes through MessageDlg,
 * MessageTitle and MessageBox. MessageBox either asks MessageBoxAnswerer or builds a QMessageBox
 * whose buttons are captioned in Language. The object also caches standard icons per style and
 * kind, and creates its window only on first need.
 */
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
    // An Exception supplies its own Message(); any other exception's what() is read as UTF-8.
    if (const auto *ours = dynamic_cast<const Exception *>(&e))
        return ours->Message();
    return QString::fromUtf8(e.what());
}

void DispatchEvent(QObject *sender, const std::function<void()> &handler)
{
    // With an application object, errors take its full handling; without one, EAbort stays silent
    // and anything else only becomes a warning.
    if (TApplication *app = Application()) {
        app->Dispatch(sender, handler);
        return;
    }
    try {
        handler();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        qWarning("%s", qUtf8Printable(ExceptionMessage(e)));
    } catch (...) { // catches everything: nothing may reach Qt's event loop
        qWarning("unknown exception in an event handler");
    }
}

TApplication::TApplication() { setObjectName(QStringLiteral("Application")); }

// window_ is a QPointer, so a window already deleted elsewhere reads as null here and nothing is
// deleted twice.
TApplication::~TApplication() { delete window_.data(); }

QIcon TApplication::StandardIcon(const QStyle *style, QStyle::StandardPixmap which)
{
    // The key joins the style name and the kind number, so style "fusion" with kind 5 gives
    // "fusion/5", and two styles never share an entry.
    const QString chave = style->name() + QLatin1Char('/') + QString::number(int(which));
    auto it = icons_.find(chave);
    if (it == icons_.end())
        it = icons_.insert(chave, style->standardIcon(which));
    return *it;
}

QIcon StandardIcon(const QWidget *widget, QStyle::StandardPixmap which)
{
    if (TApplication *app = Application())
        return app->StandardIcon(widget->style(), which);
    return widget->style()->standardIcon(which);
}

QWidget *TApplication::Handle()
{
    // The QPointer turns null if the window is deleted, so a later call makes a new one; Title is
    // read only when the window is created.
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
    } catch (...) { // catches everything: nothing may reach Qt's event loop
        HandleException(sender, Exception(QStringLiteral("Erro desconhecido")));
    }
}

void TApplication::HandleException(QObject *sender, const std::exception &e)
{
    // An EAbort passed in directly is dropped too, as in Dispatch.
    if (dynamic_cast<const EAbort *>(&e))
        return;
    try {
        // An installed OnException replaces the message box entirely.
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (const std::exception &second) {
        // The handler itself failed: show both, never loop or let it escape.
        ShowException(Exception(ExceptionMessage(e) + QStringLiteral("\n\n") + ExceptionMessage(second)));
    } catch (...) { // catches everything: a failing handler must not escape the dispatch either
        ShowException(e);
    }
}

void TApplication::ShowException(const std::exception &e) { MessageDlg(ExceptionMessage(e), MB_OK | MB_ICONERROR); }

QString TApplication::MessageTitle(unsigned flags) const
{
    // Portuguese, Spanish, English. Spanish has no words of its own for a
    // confirmation or a warning: the Portuguese ones stay.
    static const struct {
        unsigned kind;
        const char *titles[3];
    } table[] = {
        {MB_ICONQUESTION, {"Confirmação", "Confirmação", "Confirm"}},
        {MB_ICONINFORMATION, {"Informação", "Informacíon", "Information"}},
        {MB_ICONWARNING, {"Advertência", "Advertência", "Warning"}},
        {MB_ICONERROR, {"Erro", "Error", "Error"}},
    };
    // Language values outside 1 to 3, such as 0 or 4, fall back to the first column.
    const int language = (Language >= 1 && Language <= 3) ? Language : 1;
    // Only the icon bits pick the row: MB_YESNO | MB_ICONQUESTION is 0x24, masked to 0x20, which
    // gives "Confirm" when Language is 3; flags with no icon bits fall through to Title.
    for (const auto &row : table)
        if (row.kind == (flags & 0xF0))
            return QString::fromUtf8(row.titles[language - 1]);
    return Title;
}

int TApplication::MessageDlg(const QString &text, unsigned flags)
{
    return MessageBox(text, MessageTitle(flags), flags);
}

QString TApplication::ButtonCaption(int result) const
{
    // Portuguese, Spanish, English: the framework's own button words.
    static const struct {
        int result;
        const char *captions[3];
    } table[] = {
        {mrOk, {"OK", "OK", "OK"}},
        {mrCancel, {"Cancela", "Cancela", "Cancel"}},
        {mrYes, {"&Sim", "&Si", "&Yes"}},
        {mrNo, {"&Não", "&No", "&No"}},
    };
    const int language = (Language >= 1 && Language <= 3) ? Language : 1;
    for (const auto &row : table)
        if (row.result == result)
            return QString::fromUtf8(row.captions[language - 1]);
    // A result with no row, such as mrNone, gets an empty caption.
    return {};
}

int TApplication::MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    const TMessageRequest request{text, caption, flags};
    // An installed answerer replaces the dialog, and its return value is the box's result.
    if (MessageBoxAnswerer)
        return MessageBoxAnswerer(request);

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText); // a message may carry what the user typed
    box.setText(text);
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Button {
        int result;
        QMessageBox::ButtonRole role;
    };
    std::vector<Button> buttons;
    // Only the low four bits choose the buttons; a value with no case, such as 0x2, gets a single
    // OK like MB_OK.
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        buttons = {{mrOk, QMessageBox::AcceptRole}, {mrCancel, QMessageBox::RejectRole}};
        break;
    case MB_YESNO:
        buttons = {{mrYes, QMessageBox::YesRole}, {mrNo, QMessageBox::NoRole}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{mrYes, QMessageBox::YesRole}, {mrNo, QMessageBox::NoRole}, {mrCancel, QMessageBox::RejectRole}};
        break;
    default:
        buttons = {{mrOk, QMessageBox::AcceptRole}};
        break;
    }
    std::vector<std::pair<QAbstractButton *, int>> made;
    for (const Button &b : buttons)
        made.emplace_back(box.addButton(ButtonCaption(b.result), b.role), b.result);
    box.exec();
    for (const auto &[button, result] : made)
        if (box.clickedButton() == button)
            return result;
    // When none of the added buttons was clicked, a box with only OK returns mrOk and every other
    // box returns mrCancel.
    return (flags & 0x0F) == MB_OK ? mrOk : mrCancel;
}
