/*
 * Declares the bound check box. Setting the field name resets the link, so the box shows the new
 * field at once.
 */
#pragma once

#include "TFieldDataLink.h"

#include <QCheckBox>

// A check box bound to a field holding ValueChecked or ValueUnchecked.
class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(const QString &caption = {}, QWidget *parent = nullptr);
    // Any field text other than ValueChecked, a null field included, shows the box unchecked.
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    void SetDataSource(TDataSource *s) { link_->SetDataSource(s); }
    void SetDataField(const QString &name)
    {
        link_->FieldName = name;
        link_->Reset();
    }

protected:
    void nextCheckState() override;

private:
    TFieldDataLink *link_;
};
