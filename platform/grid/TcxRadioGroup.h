#pragma once

#include <QFrame>
#include <QPointer>
#include <QVariant>
#include <QVector>
#include <functional>

class QButtonGroup;
class QGridLayout;
class QRadioButton;
#include "TDataSource.h"
class TField;

struct TcxRadioGroupItem {
    QString Caption;
    QVariant Value; // what a data radio group writes to its field
};

// Radio buttons in columns, filled column by column. OnClick runs when the user
// picks another item; setting ItemIndex from code runs nothing.
class TcxRadioGroup : public QFrame {
    Q_OBJECT
public:
    explicit TcxRadioGroup(QWidget *parent = nullptr);

    int Columns() const { return columns_; }
    void SetColumns(int columns);

    // Properties.Items
    const QVector<TcxRadioGroupItem> &Items() const { return items_; }
    void SetItems(const QVector<TcxRadioGroupItem> &items);
    void AddItem(const QString &caption, const QVariant &value = {});
    QRadioButton *Buttons(int i) const; // the item's button

    int ItemIndex() const { return itemIndex_; } // -1: none chosen
    void SetItemIndex(int index);

    // A frame around the buttons; without it, and transparent, the group shows
    // only its buttons on the parent's background.
    void SetBorder(bool border);
    void SetTransparent(bool transparent);

    std::function<void(QObject *sender)> OnClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The user picked item `index`; the default takes it and runs OnClick.
    virtual void ItemPicked(int index);
    void showItem(int index); // checks the button only, nothing else

private:
    void rebuild();
    void buttonClicked(int index);

    QVector<TcxRadioGroupItem> items_;
    QVector<QRadioButton *> buttons_;
    QButtonGroup *group_;
    QGridLayout *grid_;
    int columns_ = 1;
    int itemIndex_ = -1;
};

// A radio group bound to a field: it shows the item whose value equals the
// field's, and picking an item puts the dataset in edit mode through the data
// source and writes the item's value.
class TcxDBRadioGroup : public TcxRadioGroup {
    Q_OBJECT
public:
    explicit TcxDBRadioGroup(QWidget *parent = nullptr);

    // DataBinding.DataSource / DataBinding.DataField
    TDataSource *DataSource() const { return source_; }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return field_; }
    void SetDataField(const QString &field);
    TField *Field() const;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

protected:
    void ItemPicked(int index) override;

private:
    void showFieldValue();

    QPointer<TDataSource> source_;
    QMetaObject::Connection data_, state_;
    QString field_;
    bool readOnly_ = false;
    bool writing_ = false;
};
