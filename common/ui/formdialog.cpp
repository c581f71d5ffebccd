/*
 * Builds a data-entry dialog at run time. AddField stacks rows of a label and a control from the
 * top, widening and heightening the window after each row and moving Сохранить and Отменить to its
 * bottom right. Fields are kept in m_fields in the order they were added and are found by name;
 * FieldText, FieldColor and FieldFont read them back. Colour and font fields are read-only edits
 * that open a picker on a click or Space through the dialog's event filter. Сохранить accepts only
 * after Validate passes, and one shared instance is made on demand.
 */
#include "formdialog.h"

#include "common/model/messages.h"
#include "common/ui/enterbutton.h"
#include "common/ui/gridutil.h"
#include "common/ui/pickdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

#include <new>

namespace {

// Property set on every field control holding the field's name; eventFilter treats a watched
// widget carrying it as a field.
const char *const kFieldName = "fieldName";
// Client height below the last row: the gap, the buttons and the margin.
constexpr int kButtonArea = 50;
constexpr int kMargin = 8;

QString chooserText()
{
    return QStringLiteral("Щелкните для выбора");
}

// Accepts "True" or "False" in any case, or an integer where anything but 0 is true; any other
// text fails and leaves value untouched.
bool readBool(const QString &text, bool *value)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        *value = n != 0;
    return ok;
}

// The shared dialog; QPointer turns null when the dialog is deleted, so FormDialog then makes a
// new one.
QPointer<TFormDialog> &instance()
{
    static QPointer<TFormDialog> dialog;
    return dialog;
}

} // namespace

// Packs red into the low byte and blue into the high one: pure red is 255 and pure blue is
// 0xFF0000, which is 16711680.
int ColorToNumber(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor NumberToColor(int number)
{
    return QColor(number & 0xff, (number >> 8) & 0xff, (number >> 16) & 0xff);
}

// Reads "$FF" or "0xFF" as hex and other digits as decimal, in NumberToColor's byte order, so
// "$FF" is red; a number outside 0..0xFFFFFF gives an invalid colour. Any other text is taken as a
// colour name; a leading "cl" is dropped when the whole name is unknown, so "clRed" is looked up
// as "Red".
QColor ReadColor(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int n = -1;
    if (t.startsWith(u'$'))
        n = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        n = t.mid(2).toInt(&ok, 16);
    else
        n = t.toInt(&ok, 10);
    if (ok)
        return (n >= 0 && n <= 0xffffff) ? NumberToColor(n) : QColor();
    QString name = t;
    if (name.startsWith(QStringLiteral("cl"), Qt::CaseInsensitive) && name.size() > 2 && !QColor::isValidColorName(name))
        name = name.mid(2);
    return QColor::isValidColorName(name) ? QColor::fromString(name) : QColor();
}

TFormDialog::TFormDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    BSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BSave->setObjectName(QStringLiteral("BSave"));
    BSave->setToolTip(QStringLiteral("Сохранить изменения"));
    BCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setToolTip(QStringLiteral("Отменить редактирование"));
    // Enter saves, except on a focused "Отменить", which it presses.
    SetEnterButton(this, BSave);
    connect(BSave, &QPushButton::clicked, this, &TFormDialog::BSaveClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // ClearFields gives the empty dialog its starting size and places the buttons.
    ClearFields();
}

// Deletes every field's widgets and returns to the empty size of 350 by 90, so the next AddField
// starts again at the top.
void TFormDialog::ClearFields()
{
    for (Field &f : m_fields) {
        delete f.label;
        delete f.control;
    }
    m_fields.clear();
    m_width = 350;
    m_height = 90;
    placeButtons();
}

void TFormDialog::SetTitle(const QString &title)
{
    setWindowTitle(title);
}

void TFormDialog::placeButtons()
{
    // m_height is the next row's top plus 82, so the client area ends kButtonArea below the last
    // row; when empty it is 90 - 82 + 50 = 58 high.
    const int clientHeight = m_height - 82 + kButtonArea;
    setFixedSize(m_width, clientHeight);
    // Both buttons get one size, at least 90 wide; with that width in a 350-wide dialog Отменить
    // starts at x 252 and Сохранить at x 154.
    const QSize b = BSave->sizeHint().expandedTo(BCancel->sizeHint()).expandedTo(QSize(90, 0));
    const int top = clientHeight - kMargin - b.height();
    BCancel->setGeometry(m_width - kMargin - b.width(), top, b.width(), b.height());
    BSave->setGeometry(m_width - 2 * kMargin - 2 * b.width(), top, b.width(), b.height());
}

bool TFormDialog::AddField(int kind, const QString &label, bool blueLabel, int width, bool enabled, bool required,
                           const QString &initial, const QString &name)
{
    const QString caption = QStringLiteral("Создание диалога");
    // MaxFields caps the rows; past it nothing is added and false is returned.
    if (m_fields.size() >= MaxFields) {
        ShowError(caption, QStringLiteral("Количество создаваемых объектов перевышено."));
        return false;
    }
    // A kind outside the known range becomes a text field.
    if (kind < KindLabel || kind > KindFont)
        kind = KindText;

    Field f;
    f.kind = kind;
    f.name = name;
    f.enabled = enabled;
    f.required = required;
    try {
        // Label: left 8, top at the window height - 82, sized to its text.
        f.label = new QLabel(label, this);
        // The first row's top is 90 - 82 = 8; each later row starts below the height the earlier
        // rows added.
        const int top = m_height - 82;
        if (blueLabel) {
            QPalette pal = f.label->palette();
            pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
            f.label->setPalette(pal);
        }
        // A KindLabel row is wrapped text, width wide, with no control; other rows keep the
        // label's natural size and put the control after it.
        if (kind == KindLabel) {
            f.label->setWordWrap(true);
            const int w = qMax(1, width);
            f.label->setGeometry(kMargin, top, w, f.label->heightForWidth(w));
        } else {
            f.label->setGeometry(QRect(QPoint(kMargin, top), f.label->sizeHint()));
        }
        // A row takes the label's height plus 10, but 20 when the label is 10 or less high, such
        // as an empty one.
        const int rowHeight = f.label->height() <= 10 ? 20 : f.label->height() + 10;
        int right = f.label->geometry().right() + 1;

        if (kind != KindLabel) {
            QWidget *control = nullptr;
            int controlWidth = width;
            switch (kind) {
            case KindText: {
                auto *e = new QLineEdit(initial, this);
                control = e;
                break;
            }
            case KindCombo: {
                auto *c = new QComboBox(this);
                c->setEditable(true);
                c->setInsertPolicy(QComboBox::NoInsert);
                c->setEditText(initial);
                control = c;
                break;
            }
            case KindDate: {
                auto *d = new QDateEdit(this);
                d->setCalendarPopup(true);
                d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
                // The locale's short date is tried first, then dd.MM.yyyy; a text neither reads
                // shows today.
                QDate date = QLocale().toDate(initial.trimmed(), QLocale::ShortFormat);
                if (!date.isValid())
                    date = QDate::fromString(initial.trimmed(), QStringLiteral("dd.MM.yyyy"));
                d->setDate(date.isValid() ? date : QDate::currentDate());
                control = d;
                break;
            }
            case KindCheck: {
                auto *c = new QCheckBox(QStringLiteral("  "), this);
                bool on = false;
                // Checked only when initial reads as true; unreadable text leaves the box
                // unchecked.
                c->setChecked(readBool(initial, &on) && on);
                controlWidth = 20;
                control = c;
                break;
            }
            case KindColor:
            case KindFont: {
                // Colour and font fields show a prompt instead of a value and take no typing; the
                // dialog's event filter opens their picker.
                auto *e = new QLineEdit(chooserText(), this);
                e->setReadOnly(true);
                e->setCursor(Qt::PointingHandCursor);
                e->installEventFilter(this);
                // Wide enough for the prompt whatever the font.
                controlWidth = qMax(kind == KindColor ? 130 : 200,
                                    e->fontMetrics().horizontalAdvance(chooserText()) + 16);
                e->setCursorPosition(0);
                if (kind == KindColor) {
                    // An unreadable initial colour becomes black; a font field starts with the
                    // dialog's font and ignores initial.
                    f.color = ReadColor(initial);
                    if (!f.color.isValid())
                        f.color = Qt::black;
                } else {
                    f.font = font();
                }
                control = e;
                break;
            }
            default: break;
            }
            control->setObjectName(name);
            // The property marks the widget as a field for eventFilter.
            control->setProperty(kFieldName, name);
            const int h = control->sizeHint().height();
            // The control sits kMargin to the right of the label and 2 pixels higher than its top.
            control->setGeometry(right + kMargin, top - 2, qMax(1, controlWidth), h);
            control->setEnabled(enabled);
            f.control = control;
            right = control->geometry().right() + 1;
        }
        m_fields.append(f);
        Field &added = m_fields.last();
        if (kind == KindColor)
            showColor(added);
        else if (kind == KindFont)
            added.control->setFont(added.font);
        added.label->show();
        if (added.control)
            added.control->show();
        // The window widens to fit the rightmost widget and grows by the row's height before the
        // buttons move down.
        m_width = qMax(m_width, right + kMargin);
        m_height += rowHeight;
        placeButtons();
    } catch (const std::bad_alloc &) {
        delete f.label;
        delete f.control;
        ShowError(caption, QStringLiteral("Недостаточно памяти для создания объекта."));
        return false;
    }
    return true;
}

void TFormDialog::showColor(Field &f)
{
    auto *e = qobject_cast<QLineEdit *>(f.control);
    if (!e)
        return;
    // The prompt stays readable on any colour: white on dark ones, black on light ones.
    const QColor text = qGray(f.color.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; }").arg(f.color.name(), text.name()));
}

// Appends lines to a named combo while keeping what it showed: the old text is selected when it
// matches an item exactly; otherwise no item is selected and the text is put back. Nothing happens
// when Control finds no combo of that name.
void TFormDialog::AddItems(const QString &name, const QStringList &lines)
{
    auto *combo = Control<QComboBox>(name);
    if (!combo)
        return;
    const QString text = combo->currentText();
    combo->addItems(lines);
    const int at = combo->findText(text, Qt::MatchExactly);
    combo->setCurrentIndex(at);
    if (at < 0)
        combo->setEditText(text);
}

// Marks a text field so that Validate rejects it when it reads as zero; an unknown name is
// ignored.
void TFormDialog::SetNonZero(const QString &name, bool nonZero)
{
    if (Field *f = field(name))
        f->nonZero = nonZero;
}

void TFormDialog::SetDigitsOnly(const QString &name)
{
    // textEdited fires only on the user's edits, so text set from code is not filtered.
    if (auto *e = Control<QLineEdit>(name))
        connect(e, &QLineEdit::textEdited, e, [e] { FilterControlText(e, QStringLiteral("0123456789")); });
}

// Only fields with a control are found, so plain labels never are; when names repeat, the field
// added first wins.
const TFormDialog::Field *TFormDialog::field(const QString &name) const
{
    for (const Field &f : m_fields)
        if (f.control && f.name == name)
            return &f;
    return nullptr;
}

TFormDialog::Field *TFormDialog::field(const QString &name)
{
    return const_cast<Field *>(std::as_const(*this).field(name));
}

QWidget *TFormDialog::FindControl(const QString &name) const
{
    const Field *f = field(name);
    return f ? f->control : nullptr;
}

// Each kind as text: a date as dd.MM.yyyy, a check as "True" or "False", a colour as
// ColorToNumber's number and a font as its family name; empty for an unknown name.
QString TFormDialog::FieldText(const QString &name) const
{
    const Field *f = field(name);
    if (!f)
        return QString();
    switch (f->kind) {
    case KindText: return static_cast<QLineEdit *>(f->control)->text();
    case KindCombo: return static_cast<QComboBox *>(f->control)->currentText();
    case KindDate: return static_cast<QDateEdit *>(f->control)->date().toString(QStringLiteral("dd.MM.yyyy"));
    case KindCheck:
        return static_cast<QCheckBox *>(f->control)->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    case KindColor: return QString::number(ColorToNumber(f->color));
    case KindFont: return f->font.family();
    default: return QString();
    }
}

QColor TFormDialog::FieldColor(const QString &name) const
{
    const Field *f = field(name);
    return f ? f->color : QColor();
}

QFont TFormDialog::FieldFont(const QString &name) const
{
    const Field *f = field(name);
    return f ? f->font : QFont();
}

// Focuses the first enabled control in adding order, or Сохранить when there is none; showEvent
// runs this on every showing.
void TFormDialog::FormShow()
{
    for (const Field &f : std::as_const(m_fields)) {
        if (f.control && f.enabled) {
            f.control->setFocus();
            return;
        }
    }
    BSave->setFocus();
}

void TFormDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Every required field is checked before any non-zero one, and the first failure warns, takes the
// focus and stops. A required text must not be empty, and a required combo needs text that exactly
// matches one of its items; required fields of other kinds are not checked.
bool TFormDialog::Validate()
{
    auto fault = [](QWidget *control, const QString &text) {
        ShowWarning(text);
        control->setFocus();
        return false;
    };
    for (const Field &f : std::as_const(m_fields)) {
        if (!f.required)
            continue;
        if (f.kind == KindText && static_cast<QLineEdit *>(f.control)->text().isEmpty())
            return fault(f.control, QStringLiteral("Не введено значение."));
        if (f.kind == KindCombo) {
            auto *c = static_cast<QComboBox *>(f.control);
            if (c->findText(c->currentText(), Qt::MatchExactly) < 0)
                return fault(f.control, QStringLiteral("Не введено значение."));
        }
    }
    for (const Field &f : std::as_const(m_fields)) {
        if (f.kind != KindText || !f.nonZero)
            continue;
        // A text that is not a number reads as 0.
        if (static_cast<QLineEdit *>(f.control)->text().trimmed().toLongLong() == 0)
            return fault(f.control, QStringLiteral("Значение не может быть равным нулю."));
    }
    return true;
}

void TFormDialog::BSaveClick()
{
    if (Validate())
        accept();
}

// Opens the colour or font picker for the field that owns control; a disabled field or a cancelled
// picker changes nothing.
void TFormDialog::pickFor(QWidget *control)
{
    for (Field &f : m_fields) {
        if (f.control != control || !f.enabled)
            continue;
        if (f.kind == KindColor) {
            if (const auto c = PickColor(this, f.color)) {
                f.color = *c;
                showColor(f);
            }
        } else if (f.kind == KindFont) {
            if (const auto font = PickFont(this, f.font)) {
                f.font = *font;
                f.control->setFont(f.font);
            }
        }
        return;
    }
}

// Only widgets carrying the field-name property react: a mouse press or Space opens the picker and
// is consumed, and every other event passes on.
bool TFormDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (w && w->property(kFieldName).isValid()) {
        if (event->type() == QEvent::MouseButtonPress) {
            pickFor(w);
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
            pickFor(w);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Makes the shared dialog, without a parent, on first use or after the previous one was deleted.
TFormDialog *FormDialog()
{
    if (!instance())
        instance() = new TFormDialog;
    return instance();
}

// Makes the shared dialog with parent only if none exists; an existing dialog keeps its old
// parent.
void CreateFormDialog(QWidget *parent)
{
    if (!instance())
        instance() = new TFormDialog(parent);
}
