/*
 * Translates the texts of one form. Attach records the design text and tooltip of the form and of
 * its named children in design_, then calls Retranslate. Retranslate writes the translations back
 * and is also connected to the dispatcher's LanguageChanged signal. Because every switch
 * translates from the recorded design texts, a text that is already translated is never translated
 * again.
 */
#include "TsiLang.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>

namespace {

// Components that are no widgets (a grid's columns) show a text through a
// "Caption" property.
bool hasCaption(const QObject *object) { return object->metaObject()->indexOfProperty("Caption") >= 0; }

} // namespace

// Contexts are kept as UTF-8 byte arrays because the dispatcher takes a const char* context; the
// arrays live as long as this component.
TsiLang::TsiLang(QWidget *form, TsiLangDispatcher *dispatcher, const QStringList &contexts)
    : QObject(form), form_(form), dispatcher_(dispatcher)
{
    for (const QString &c : contexts)
        contexts_ << c.toUtf8();
    // Without a dispatcher nothing is connected, and translate returns every design text
    // unchanged.
    if (dispatcher)
        connect(dispatcher, &TsiLangDispatcher::LanguageChanged, this, &TsiLang::Retranslate);
}

// Only the form itself records its window title as text. The casts are tried from button through
// action, and the "Caption" property is used only for objects that are none of those.
void TsiLang::remember(QObject *object)
{
    DesignTexts d;
    if (auto *w = qobject_cast<QWidget *>(object)) {
        d.hint = w->toolTip();
        if (w == form_)
            d.text = w->windowTitle();
    }
    if (auto *b = qobject_cast<QAbstractButton *>(object))
        d.text = b->text();
    else if (auto *l = qobject_cast<QLabel *>(object))
        d.text = l->text();
    else if (auto *g = qobject_cast<QGroupBox *>(object))
        d.text = g->title();
    else if (auto *a = qobject_cast<QAction *>(object))
        d.text = a->text();
    else if (hasCaption(object))
        d.text = object->property("Caption").toString();
    // Objects with neither a text nor a hint are not recorded, so Retranslate only touches objects
    // that had something to translate.
    if (!d.text.isEmpty() || !d.hint.isEmpty())
        design_.insert(object, d);
}

void TsiLang::Attach()
{
    // Clearing first makes a second Attach replace the earlier record instead of adding to it.
    // Children without an object name are skipped.
    design_.clear();
    remember(form_);
    for (QObject *child : form_->findChildren<QObject *>())
        if (!child->objectName().isEmpty())
            remember(child);
    Retranslate();
}

QString TsiLang::translate(const QString &designText) const
{
    if (!dispatcher_)
        return designText;
    // The first context whose result differs from the design text wins. A translation equal to the
    // design text falls through to the later contexts, and finally the design text itself is
    // returned.
    for (const QByteArray &context : contexts_) {
        const QString t = dispatcher_->Translate(context.constData(), designText);
        if (t != designText)
            return t;
    }
    return designText;
}

QString TsiLang::Text(const QString &designText) const { return translate(designText); }

void TsiLang::Retranslate()
{
    for (auto it = design_.cbegin(); it != design_.cend(); ++it) {
        QObject *object = it.key();
        const DesignTexts &d = it.value();
        if (auto *w = qobject_cast<QWidget *>(object)) {
            if (!d.hint.isEmpty())
                w->setToolTip(translate(d.hint));
            // The form's title is set from its recorded text even when that text is empty, and an
            // empty text comes back empty from the dispatcher.
            if (w == form_)
                w->setWindowTitle(translate(d.text));
        }
        // An entry that has only a hint stops here, after its tooltip has been set.
        if (d.text.isEmpty())
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(object))
            b->setText(translate(d.text));
        else if (auto *l = qobject_cast<QLabel *>(object))
            l->setText(translate(d.text));
        else if (auto *g = qobject_cast<QGroupBox *>(object))
            g->setTitle(translate(d.text));
        else if (auto *a = qobject_cast<QAction *>(object))
            a->setText(translate(d.text));
        else if (hasCaption(object))
            object->setProperty("Caption", translate(d.text));
    }
}
