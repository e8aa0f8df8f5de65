/*
 * Builds radio buttons from a list of items and keeps their checked state in step with an item
 * index, optionally bound to a dataset field. Every change of items or columns deletes all buttons
 * and creates them again, with each button's id equal to its item index, then checks the current
 * item again. A click on a new item goes through ItemPicked. The plain group takes the item and
 * runs OnClick through the dispatcher; the data-bound group writes the item's value to the field
 * and then shows the field again.
 */
#include "TcxRadioGroup.h"

#include "TApplication.h"
#include "TDataSource.h"
#include "TField.h"
#include "TcxEditProperties.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QRadioButton>

TcxRadioGroup::TcxRadioGroup(QWidget *parent)
    : QFrame(parent), group_(new QButtonGroup(this)), grid_(new QGridLayout(this))
{
    // In exclusive mode, checking one button unchecks the others.
    group_->setExclusive(true);
    grid_->setContentsMargins(4, 2, 4, 2);
    SetBorder(true);
    connect(group_, &QButtonGroup::idClicked, this, &TcxRadioGroup::buttonClicked);
}

void TcxRadioGroup::SetColumns(int columns)
{
    // Fewer than one column counts as one.
    columns_ = qMax(1, columns);
    rebuild();
}

void TcxRadioGroup::SetItems(const QVector<TcxRadioGroupItem> &items)
{
    items_ = items;
    // An index past the end of the new list resets to none.
    if (itemIndex_ >= items_.size())
        itemIndex_ = -1;
    rebuild();
}

void TcxRadioGroup::AddItem(const QString &caption, const QVariant &value)
{
    items_.append({caption, value});
    rebuild();
}

QRadioButton *TcxRadioGroup::Buttons(int i) const { return buttons_.value(i); }

void TcxRadioGroup::rebuild()
{
    for (QRadioButton *b : std::as_const(buttons_)) {
        group_->removeButton(b);
        delete b;
    }
    buttons_.clear();
    // Column by column: the first column fills before the second starts.
    const int count = int(items_.size());
    // Rows per column, rounded up: 7 items in 3 columns give 3 rows, so items 0–2 go in column 0,
    // 3–5 in column 1 and 6 in column 2.
    const int perColumn = qMax(1, (count + columns_ - 1) / columns_);
    for (int i = 0; i < count; ++i) {
        auto *b = new QRadioButton(items_[i].Caption, this);
        // The group watches each button's focus events through eventFilter.
        b->installEventFilter(this);
        group_->addButton(b, i);
        grid_->addWidget(b, i % perColumn, i / perColumn);
        buttons_.append(b);
    }
    // Checks the current item again on the new buttons.
    showItem(itemIndex_);
}

bool TcxRadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    // Tab or Shift+Tab into the group lands on the chosen item, not on the first
    // one; the arrows then move between the items.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        QAbstractButton *chosen = group_->checkedButton();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && chosen && chosen != watched
            && chosen->isEnabled()) {
            // Focus moves to the checked button, and the original focus event is consumed.
            chosen->setFocus(reason);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TcxRadioGroup::SetItemIndex(int index)
{
    // Any out-of-range index means none.
    itemIndex_ = index >= 0 && index < items_.size() ? index : -1;
    showItem(itemIndex_);
}

void TcxRadioGroup::showItem(int index)
{
    if (index >= 0 && index < buttons_.size()) {
        buttons_[index]->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its last button by itself.
    group_->setExclusive(false);
    for (QRadioButton *b : std::as_const(buttons_))
        b->setChecked(false);
    group_->setExclusive(true);
}

void TcxRadioGroup::SetBorder(bool border) { setFrameStyle(border ? QFrame::Box | QFrame::Sunken : QFrame::NoFrame); }

void TcxRadioGroup::SetTransparent(bool transparent)
{
    setAutoFillBackground(!transparent);
    setAttribute(Qt::WA_NoSystemBackground, transparent);
}

void TcxRadioGroup::buttonClicked(int index)
{
    // Clicking the item that is already chosen does nothing, and OnClick does not run.
    if (index == itemIndex_)
        return;
    ItemPicked(index);
}

void TcxRadioGroup::ItemPicked(int index)
{
    itemIndex_ = index;
    showItem(index);
    // OnClick is handed to the dispatcher rather than called directly from the click handler.
    if (OnClick)
        DispatchEvent(this, [this] { OnClick(this); });
}

TcxDBRadioGroup::TcxDBRadioGroup(QWidget *parent) : TcxRadioGroup(parent) {}

void TcxDBRadioGroup::SetDataSource(TDataSource *source)
{
    disconnect(data_);
    disconnect(state_);
    source_ = source;
    if (source) {
        data_ = connect(source, &TDataSource::DataChange, this, &TcxDBRadioGroup::showFieldValue);
        state_ = connect(source, &TDataSource::StateChange, this, &TcxDBRadioGroup::showFieldValue);
    }
    showFieldValue();
}

void TcxDBRadioGroup::SetDataField(const QString &field)
{
    field_ = field;
    showFieldValue();
}

TField *TcxDBRadioGroup::Field() const
{
    TDataSet *ds = source_ ? source_->DataSet() : nullptr;
    // No field when there is no source, no dataset, a closed dataset or no field name.
    return ds && ds->Active() && !field_.isEmpty() ? ds->FindField(field_) : nullptr;
}

void TcxDBRadioGroup::showFieldValue()
{
    // While this group writes the field, the source's change signals are ignored; the value is
    // shown once the write is over.
    if (writing_)
        return;
    int shown = -1;
    // A null field, or a value that no item holds, leaves no item checked.
    if (TField *field = Field(); field && !field->IsNull()) {
        const QVariant value = field->Value();
        for (int i = 0; i < Items().size(); ++i)
            if (cxValuesEqual(Items()[i].Value, value)) {
                shown = i;
                break;
            }
    }
    SetItemIndex(shown);
}

void TcxDBRadioGroup::ItemPicked(int index)
{
    TField *field = Field();
    // The clicked button is already checked; showing the field again puts the field's own value
    // back on screen.
    if (readOnly_ || !field) {
        showFieldValue(); // the field keeps its value: show it again
        return;
    }
    writing_ = true;
    bool written = false;
    // If the source's Edit returns false, nothing is written and written stays false, so OnClick
    // is skipped.
    DispatchEvent(this, [&] {
        if (!source_->Edit())
            return;
        Field()->SetValue(Items()[index].Value);
        written = true;
    });
    writing_ = false;
    // Shows the field's value afterwards, whether or not the write happened.
    showFieldValue();
    if (written && OnClick)
        DispatchEvent(this, [this] { OnClick(this); });
}
