#pragma once

#include "TForm.h"

#include <QChar>
#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <functional>

// A one-line edit for one decimal number. The text is the value: while focused
// it shows the plain number for editing and lets through only keystrokes that
// keep it a valid number with at most Decimals decimals; unfocused it paints the
// number itself, with thousands separators, in the chosen alignment. Leaving it
// checks the optional range [MinValue, MaxValue] (both 0: no range).
//
// Separators come from FormatSettings(), never from the machine's locale.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };

    // Key is the Qt key code; a handler sets it to 0 to keep a key that types no
    // character (arrows, Delete, Home, ...) from acting in the edit.
    using TKeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
    using TMouseEvent =
        std::function<void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TMouseMoveEvent = std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

    explicit TNumEdit(QWidget *parent = nullptr);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    std::uint8_t Decimals() const { return decimals_; }
    void SetDecimals(std::uint8_t decimals);
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool show);
    long double MaxValue() const { return maxValue_; }
    void SetMaxValue(long double value) { maxValue_ = value; }
    long double MinValue() const { return minValue_; }
    void SetMinValue(long double value) { minValue_ = value; }
    long double Value() const;
    void SetValue(long double value);

    // What the control paints while it does not have the focus.
    QString DisplayText() const;

    // The number as text with `decimals` decimals (rounded half away from zero),
    // with or without thousands separators.
    static QString FormatValue(long double value, int decimals, bool thousandSeparators);
    // The number a text stands for: its digits and its first decimal separator,
    // negative when the text starts with "-"; everything else is skipped.
    static long double ParseValue(const QString &text);

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnOutOfRange;

protected:
    // The default system beep; tests count the refusals through it.
    virtual void Beep();

    bool event(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // Selection in the edit's own terms: start of the selection, or the caret.
    int SelStart() const;
    int SelLength() const { return selectionLength(); }
    void SetSelStart(int position);
    bool WhollySelected() const { return SelLength() == text().length(); }
    void WriteFixedText();

    bool InRange() const;
    void RefuseExit();

    void TypeCharacter(QChar character);
    QChar FilterKey(QChar key);
    QChar FilterCharacter(QChar key);
    QChar ToggleSign(QChar key);
    QChar PlaceDecimalSeparator(QChar key);
    QChar LimitDecimals(QChar key);
    void ApplyKey(QChar key);
    void InsertFitting(QString inserted);
    void PasteFitting();
    bool FitsWidth(const QString &candidate) const;
    QRect TextLineRect() const;
    void Reject(QChar &key);

    TAlignment alignment_ = taRightJustify;
    std::uint8_t decimals_ = 2;
    long double maxValue_ = 0;
    long double minValue_ = 0;
    bool showSeparator_ = true;

    bool entered_ = false;          // entered and not yet left (window switches don't count)
    bool clickCausedFocus_ = false; // the pending mouse press is the one that focused the control
};
