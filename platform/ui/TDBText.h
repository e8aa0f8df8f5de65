#pragma once

#include "TFieldDataLink.h"

#include <QLabel>

// Shows a field's text as stored, never as markup; never edits it.
class TDBText : public QLabel {
    Q_OBJECT
public:
    explicit TDBText(QWidget *parent = nullptr) : QLabel(parent), link_(new TFieldDataLink(this))
    {
        setTextFormat(Qt::PlainText);
        link_->ReadOnly = true;
        link_->ShowField = [this](TField *f) { setText(f ? f->AsString() : QString()); };
    }
    void SetDataSource(TDataSource *s) { link_->SetDataSource(s); }
    void SetDataField(const QString &name)
    {
        link_->FieldName = name;
        link_->Reset();
    }

private:
    TFieldDataLink *link_;
};
