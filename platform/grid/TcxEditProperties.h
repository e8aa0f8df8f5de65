#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <QVector>

class TField;
class TImageList;

// How a grid column shows its values. Without properties a column shows the
// field's own text.
class TcxCustomEditProperties {
public:
    virtual ~TcxCustomEditProperties() = default;
    virtual QString DisplayText(const QVariant &value, const TField *field) const;
    // The picture for a value; a null image when the column shows text.
    virtual QImage ImageFor(const QVariant &) const { return {}; }
    virtual bool ShowsImages() const { return false; }
};

// A date shown as the short date format (dd/mm/yyyy), without its time.
class TcxDateEditProperties : public TcxCustomEditProperties {
public:
    QString DisplayText(const QVariant &value, const TField *field) const override;
};

struct TcxImageComboBoxItem {
    QVariant Value;
    int ImageIndex = -1;
    QString Description;
};

// Values mapped to pictures of an image list: each item pairs a value with an
// image index. A value no item has shows nothing.
class TcxImageComboBoxProperties : public TcxCustomEditProperties {
public:
    TImageList *Images = nullptr;
    QVector<TcxImageComboBoxItem> Items;
    bool ShowDescriptions = false; // the item's description beside the picture

    void AddItem(const QVariant &value, int imageIndex, const QString &description = {});
    const TcxImageComboBoxItem *ItemFor(const QVariant &value) const;
    int ImageIndexOf(const QVariant &value) const; // -1 when no item has the value

    QString DisplayText(const QVariant &value, const TField *field) const override;
    QImage ImageFor(const QVariant &value) const override;
    bool ShowsImages() const override { return true; }
};

// Equal as the grid compares values: numerically when both are numbers (a
// database number 2.0 equals an item value 2), otherwise as text.
bool cxValuesEqual(const QVariant &a, const QVariant &b);
