#include "NumEdit.h"

#include "FormatSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace {

// Characters the key-press stage deals with besides digits and separators.
constexpr char16_t kCopy = 3; // Ctrl+C
constexpr char16_t kBackspace = 8;
constexpr char16_t kPaste = 22; // Ctrl+V
constexpr char16_t kCut = 24;   // Ctrl+X

// The number is kept as an 80-bit float; its text carries this many significant
// digits before it is rounded to the decimals shown.
constexpr int kSignificantDigits = 20;

// QLineEdit's own inner margin around its text line.
constexpr int kLineEditHorizontalMargin = 2;

QChar DecimalSeparator() { return FormatSettings().DecimalSeparator; }

bool IsAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// The character a key press delivers to the edit, as the key-press stage knows it:
// Backspace is 8, Ctrl+letter its control code (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24),
// Enter 13, Esc 27, any other key its printable text. Keys that type nothing
// (arrows, Delete, Home, End, function keys, Alt combinations) have none and keep
// their plain editing meaning, so they never pass the filter.
std::optional<QChar> TypedCharacter(const QKeyEvent &e)
{
    const Qt::KeyboardModifiers mods = e.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const int key = e.key();
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    if (mods & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        if (key == Qt::Key_Backspace)
            return QChar(char16_t(0x7F));
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return QChar(char16_t(10));
        return std::nullopt;
    }
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(kBackspace);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(char16_t(13));
    case Qt::Key_Escape:
        return QChar(char16_t(27));
    default:
        break;
    }
    const QString typed = e.text();
    if (typed.size() == 1 && typed.at(0).isPrint())
        return typed.at(0);
    return std::nullopt;
}

// Keeps a widget from hearing about focus it is given and taken back within one
// refused exit: it never really had the focus, so it must see neither event.
class FocusEventSwallower : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    }
};

// A decimal digit string of |value| with the position of its decimal point.
struct DecimalDigits {
    std::string digits; // no leading sign, at least one digit before the point
    int point = 1;      // digits before the decimal point
};

DecimalDigits SignificantDigits(long double magnitude)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                       kSignificantDigits - 1);
    DecimalDigits result;
    const char *p = buffer;
    for (; p != written.ptr && *p != 'e'; ++p)
        if (*p != '.')
            result.digits += *p;
    int exponent = 0;
    if (p != written.ptr) {
        ++p; // 'e'
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        std::from_chars(p, written.ptr, exponent);
        if (negative)
            exponent = -exponent;
    }
    result.point = exponent + 1;
    if (result.point < 1) {
        result.digits.insert(0, std::size_t(1 - result.point), '0');
        result.point = 1;
    }
    return result;
}

// Rounds half away from zero (on the decimal digits) to `decimals` places.
void RoundToDecimals(DecimalDigits &d, int decimals)
{
    const std::size_t wanted = std::size_t(d.point) + std::size_t(decimals);
    if (d.digits.size() <= wanted) {
        d.digits.append(wanted - d.digits.size(), '0');
        return;
    }
    const bool roundUp = d.digits[wanted] >= '5';
    d.digits.resize(wanted);
    if (!roundUp)
        return;
    int i = int(wanted) - 1;
    while (i >= 0 && d.digits[std::size_t(i)] == '9')
        d.digits[std::size_t(i--)] = '0';
    if (i < 0) {
        d.digits.insert(0, 1, '1');
        ++d.point;
    } else {
        ++d.digits[std::size_t(i)];
    }
}

QString GroupThousands(const QString &integral, QChar separator)
{
    QString grouped;
    for (int i = 0; i < integral.size(); ++i) {
        if (i > 0 && (integral.size() - i) % 3 == 0)
            grouped += separator;
        grouped += integral.at(i);
    }
    return grouped;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Typed text comes only through the key filter: nothing is dropped in.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            DispatchEvent(this, [this] { OnChange(this); });
    });
}

// ---- number <-> text ----------------------------------------------------------

QString TNumEdit::FormatValue(long double value, int decimals, bool thousandSeparators)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // Always plain digits, never an exponent form: reading takes every digit,
    // so "1,5E+20" would come back as another number.
    DecimalDigits d = SignificantDigits(std::fabs(value));
    RoundToDecimals(d, decimals);

    QString integral = QString::fromLatin1(d.digits.data(), d.point);
    while (integral.size() > 1 && integral.at(0) == u'0')
        integral.remove(0, 1);
    const QString fraction = QString::fromLatin1(d.digits.data() + d.point, decimals);

    const TFormatSettings &settings = FormatSettings();
    QString text;
    // A value that rounds to zero shows no sign.
    if (value < 0 && d.digits.find_first_not_of('0') != std::string::npos)
        text += u'-';
    text += thousandSeparators ? GroupThousands(integral, settings.ThousandSeparator) : integral;
    if (decimals > 0)
        text += settings.DecimalSeparator + fraction;
    return text;
}

long double TNumEdit::ParseValue(const QString &text)
{
    const QChar separator = DecimalSeparator();
    std::string number = "0";
    bool separatorTaken = false;
    bool nonZeroIntegral = false;
    for (const QChar c : text) {
        if (IsAsciiDigit(c)) {
            number += char(c.unicode());
            nonZeroIntegral = nonZeroIntegral || (!separatorTaken && c != u'0');
        } else if (c == separator && !separatorTaken) {
            number += '.';
            separatorTaken = true;
        }
    }
    long double value = 0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    if (parsed.ec == std::errc::result_out_of_range)
        value = nonZeroIntegral ? HUGE_VALL : 0.0L; // thousands of pasted digits
    if (number != "0" && text.startsWith(u'-'))
        value = -value;
    return value;
}

long double TNumEdit::Value() const
{
    // A control whose text is still its own name (as a newly placed edit gets) holds 0.
    if (text() == objectName())
        return 0;
    return ParseValue(text());
}

void TNumEdit::SetValue(long double value)
{
    // There is no design mode here, so the text is always the number itself.
    setText(FormatValue(value, decimals_, false));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::DisplayText() const { return FormatValue(Value(), decimals_, showSeparator_); }

void TNumEdit::WriteFixedText() { setText(FormatValue(Value(), decimals_, false)); }

// ---- properties ---------------------------------------------------------------

void TNumEdit::SetAlignment(TAlignment alignment)
{
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    const Qt::Alignment horizontal = alignment == taLeftJustify    ? Qt::AlignLeft
                                     : alignment == taRightJustify ? Qt::AlignRight
                                                                   : Qt::AlignHCenter;
    QLineEdit::setAlignment(horizontal | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetDecimals(std::uint8_t decimals)
{
    decimals_ = decimals;
    WriteFixedText();
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetShowSeparator(bool show)
{
    if (show == showSeparator_)
        return;
    showSeparator_ = show;
    update();
}

// ---- selection in the edit's terms ---------------------------------------------

int TNumEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

// Like the edit's own selection start: places the caret and drops any selection.
void TNumEdit::SetSelStart(int position) { setCursorPosition(qBound(0, position, int(text().length()))); }

// ---- focus ---------------------------------------------------------------------

void TNumEdit::focusInEvent(QFocusEvent *e)
{
    clickCausedFocus_ = e->reason() == Qt::MouseFocusReason;
    if (entered_) {
        // Back from another window or a menu, or the focus taken back on a
        // refused exit: the control was never left.
        QLineEdit::focusInEvent(e);
        return;
    }
    entered_ = true;
    WriteFixedText();
    QLineEdit::focusInEvent(e);
    if (OnEnter)
        DispatchEvent(this, [this] { OnEnter(this); });
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent *e)
{
    clickCausedFocus_ = false;
    const Qt::FocusReason reason = e->reason();
    // Switching to another window or opening a menu does not leave the control.
    const bool staysInControl = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
                                || reason == Qt::MenuBarFocusReason;
    if (!entered_ || staysInControl) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    // A control being hidden or disabled cannot keep the focus: it is left as is.
    const bool canKeepFocus = isVisible() && isEnabled();
    if (canKeepFocus && !InRange()) {
        RefuseExit();
        return;
    }
    entered_ = false;
    update();
    QLineEdit::focusOutEvent(e);
    if (OnExit)
        DispatchEvent(this, [this] { OnExit(this); });
}

void TNumEdit::hideEvent(QHideEvent *e)
{
    // Hidden by code, the control has been left; the next showing enters it anew.
    if (!e->spontaneous())
        entered_ = false;
    QLineEdit::hideEvent(e);
}

bool TNumEdit::InRange() const
{
    if (maxValue_ == 0 && minValue_ == 0)
        return true;
    const long double value = Value();
    return minValue_ <= value && value <= maxValue_;
}

void TNumEdit::RefuseExit()
{
    // The widget the focus was going to has not been told; it is kept out of the
    // whole refusal, a message box shown by OnOutOfRange included.
    QPointer<QWidget> next = QApplication::focusWidget();
    if (next == this)
        next = nullptr;
    FocusEventSwallower swallower;
    if (next)
        next->installEventFilter(&swallower);

    if (OnOutOfRange)
        DispatchEvent(this, [this] { OnOutOfRange(this); });
    else
        Beep();
    selectAll();
    setFocus(Qt::OtherFocusReason);
    selectAll();

    if (next)
        next->removeEventFilter(&swallower);
}

void TNumEdit::Beep() { QApplication::beep(); }

// ---- keys ----------------------------------------------------------------------

bool TNumEdit::event(QEvent *e)
{
    // The window's shortcuts come before the edit's own keys (Ctrl+Z, Ctrl+C, digits
    // bound as shortcuts...): a key no shortcut takes arrives as a key press as usual.
    if (e->type() == QEvent::ShortcutOverride) {
        e->ignore();
        return true;
    }
    return QLineEdit::event(e);
}

void TNumEdit::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    if (OnKeyDown)
        DispatchEvent(this, [&] { OnKeyDown(this, key, e->modifiers()); });

    const std::optional<QChar> typed = TypedCharacter(*e);
    if (!typed) {
        e->accept();
        if (key == 0)
            return;                            // kept by OnKeyDown
        if (e->matches(QKeySequence::Paste)) { // Shift+Insert
            if (!isReadOnly())
                PasteFitting();
            return;
        }
        const QString text = e->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            e->ignore(); // Alt+digit and such type nothing here
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }

    e->accept();
    TypeCharacter(*typed);
}

void TNumEdit::inputMethodEvent(QInputMethodEvent *e)
{
    // Text composed by an input method is typed text as well.
    e->accept();
    for (const QChar c : e->commitString())
        TypeCharacter(c);
}

// The character stage: OnKeyPress may change or swallow the key (as `Key := #0`,
// here a null QChar), then the filter has its say.
void TNumEdit::TypeCharacter(QChar character)
{
    if (OnKeyPress)
        DispatchEvent(this, [&] { OnKeyPress(this, character); });
    if (isReadOnly()) {
        if (character == QChar(kCopy))
            copy();
        return;
    }
    ApplyKey(FilterKey(character));
}

void TNumEdit::keyReleaseEvent(QKeyEvent *e)
{
    int key = e->key();
    if (OnKeyUp)
        DispatchEvent(this, [&] { OnKeyUp(this, key, e->modifiers()); });
    if (key == 0) {
        e->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(e);
}

void TNumEdit::Reject(QChar &key)
{
    Beep();
    key = QChar();
}

QChar TNumEdit::FilterKey(QChar key)
{
    key = FilterCharacter(key);
    if (key == u'-')
        key = ToggleSign(key);
    if (!key.isNull() && key == DecimalSeparator())
        key = PlaceDecimalSeparator(key);
    if (!key.isNull())
        key = LimitDecimals(key);
    return key;
}

// Stage 1: only keys that can belong to a number, and nothing typed before the sign.
QChar TNumEdit::FilterCharacter(QChar key)
{
    if (key.isNull())
        return key;
    const QChar separator = DecimalSeparator();
    if (key == u',' || key == u'.')
        key = separator;
    const char16_t c = key.unicode();
    const bool accepted = c == kCopy || c == kBackspace || c == kPaste || c == kCut || c == u',' || c == u'-'
                          || c == u'.' || key == separator || IsAsciiDigit(key);
    if (!accepted)
        Reject(key);
    else if (Value() < 0 && SelStart() == 0 && SelLength() == 0 && key != u'-')
        Reject(key);
    else if (key == separator && decimals_ == 0)
        Reject(key);
    return key;
}

// Stage 2: "-" replaces a whole selection, otherwise it toggles the sign in place.
QChar TNumEdit::ToggleSign(QChar key)
{
    if (WhollySelected())
        return key;
    const QString before = text();
    const int start = SelStart();
    const long double value = Value();
    QString after = before;
    if (value > 0)
        after.prepend(u'-');
    else if (value < 0)
        after.remove(0, 1);
    setText(after);
    SetSelStart(start + int(after.length()) - int(before.length()));
    return QChar();
}

// Stage 3: a second separator only moves the caret behind the first one; a new one
// keeps at most Decimals digits after it.
QChar TNumEdit::PlaceDecimalSeparator(QChar key)
{
    const QString current = text();
    const int existing = current.indexOf(key);
    if (existing >= 0 && !WhollySelected()) {
        SetSelStart(existing + 1);
        return QChar();
    }
    const int start = SelStart();
    if (!WhollySelected() && start + decimals_ < current.length()) {
        setText(current.left(start + decimals_));
        SetSelStart(start);
    }
    return key;
}

// Stage 4: with the decimals full, a digit typed among them pushes the last one out
// and one typed at the end is refused.
QChar TNumEdit::LimitDecimals(QChar key)
{
    const QString current = text();
    const int separator = current.indexOf(DecimalSeparator());
    const int start = SelStart();
    if (separator < 0 || start <= separator || current.length() - separator - 1 < decimals_ || SelLength() != 0)
        return key;
    if (start < current.length()) {
        // Only a character that takes a place makes room; Backspace and the
        // clipboard keys must not cost the last decimal.
        if (key.unicode() >= u' ') {
            setText(current.left(current.length() - 1));
            SetSelStart(start);
        }
        return key;
    }
    if (key.unicode() != kBackspace)
        Reject(key);
    return key;
}

// Stage 5: the key that is left does what it does in any edit.
void TNumEdit::ApplyKey(QChar key)
{
    if (key.isNull())
        return;
    switch (key.unicode()) {
    case kCopy:
        copy();
        break;
    case kCut:
        cut();
        break;
    case kPaste:
        PasteFitting();
        break;
    case kBackspace:
        backspace();
        break;
    default:
        InsertFitting(QString(key));
        break;
    }
}

// The edit does not scroll: typing stops at the box's width, and a paste keeps
// only as much as fits.
void TNumEdit::InsertFitting(QString inserted)
{
    const QString current = text();
    const int start = SelStart();
    const int length = SelLength();
    while (!inserted.isEmpty() && !FitsWidth(QString(current).replace(start, length, inserted)))
        inserted.chop(1);
    if (!inserted.isEmpty())
        insert(inserted);
}

void TNumEdit::PasteFitting() { InsertFitting(QGuiApplication::clipboard()->text()); }

bool TNumEdit::FitsWidth(const QString &candidate) const
{
    // One pixel stays free for the caret.
    return fontMetrics().horizontalAdvance(candidate) < TextLineRect().width();
}

QRect TNumEdit::TextLineRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    r = r.marginsRemoved(textMargins());
    return r.adjusted(kLineEditHorizontalMargin, 0, -kLineEditHorizontalMargin, 0);
}

// ---- mouse ---------------------------------------------------------------------

void TNumEdit::mousePressEvent(QMouseEvent *e)
{
    // Qt focuses the control before it delivers the press; the press that did so
    // is the first click, which selects the whole text.
    const bool firstClick = clickCausedFocus_ && e->button() == Qt::LeftButton;
    clickCausedFocus_ = false;
    QLineEdit::mousePressEvent(e);
    if (OnMouseDown) {
        const QPoint at = e->position().toPoint();
        DispatchEvent(this, [&] { OnMouseDown(this, e->button(), e->modifiers(), at.x(), at.y()); });
    }
    if (firstClick)
        selectAll();
}

void TNumEdit::mouseMoveEvent(QMouseEvent *e)
{
    QLineEdit::mouseMoveEvent(e);
    if (OnMouseMove) {
        const QPoint at = e->position().toPoint();
        DispatchEvent(this, [&] { OnMouseMove(this, e->modifiers(), at.x(), at.y()); });
    }
}

void TNumEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QLineEdit::mouseReleaseEvent(e);
    const QPoint at = e->position().toPoint();
    if (OnMouseUp)
        DispatchEvent(this, [&] { OnMouseUp(this, e->button(), e->modifiers(), at.x(), at.y()); });
    if (OnClick && e->button() == Qt::LeftButton && rect().contains(at))
        DispatchEvent(this, [this] { OnClick(this); });
}

void TNumEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    if (OnDblClick)
        DispatchEvent(this, [this] { OnDblClick(this); });
}

// ---- painting ------------------------------------------------------------------

void TNumEdit::paintEvent(QPaintEvent *e)
{
    // Focused, the edit shows the text as typed. Qt paints a copy (grab, render)
    // through this same path, so a copy shows what the screen shows.
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QString shown = DisplayText();
    const QFontMetrics metrics = fontMetrics();
    const QRect line = TextLineRect();
    const int width = metrics.horizontalAdvance(shown);
    const int right = line.left() + line.width(); // one past the last pixel
    int x = line.left();
    if (alignment_ == taRightJustify)
        x = right - width - 1;
    else if (alignment_ == taCenter)
        x = (line.left() + right - width) / 2;
    // Vertically where the edit itself puts its text, so that taking the focus
    // does not move the number.
    const int top = line.top() + (line.height() - metrics.height() + 1) / 2;

    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setClipRect(line);
    painter.drawText(x, top + metrics.ascent(), shown);
}
