#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>

class QLabel;
class QPushButton;

// A dialog that callers build at run time from a list of labelled fields and
// whose controls they read by name afterwards. One instance is reused: clear
// and rebuild the fields before each use.
class TFormDialog : public QDialog
{
    Q_OBJECT
public:
    enum FieldKind {
        KindLabel = -1,  // a label only, word-wrapped to the width
        KindText = 0,
        KindCombo = 1,   // drop-down with free text; items come from AddItems
        KindDate = 2,
        KindCheck = 3,
        KindColor = 4,
        KindFont = 5,
    };
    static constexpr int MaxFields = 21;

    explicit TFormDialog(QWidget *parent = nullptr);

    // Destroys all fields and sets the window to 350 by 90 pixels.
    void ClearFields();
    void SetTitle(const QString &title);
    // Appends a row. False (with an error box) when the dialog already holds
    // MaxFields fields or the control cannot be made.
    bool AddField(int kind, const QString &label, bool blueLabel, int width, bool enabled, bool required,
                  const QString &initial, const QString &name);
    // Adds the lines to the drop-down of that name and selects the item equal to its text.
    void AddItems(const QString &name, const QStringList &lines);
    // A text field whose number must not be 0 on "Сохранить".
    void SetNonZero(const QString &name, bool nonZero = true);
    // Restricts a text field to the digits 0 to 9 while typing.
    void SetDigitsOnly(const QString &name);

    int FieldCount() const { return int(m_fields.size()); }
    QLabel *FieldLabel(int index) const { return m_fields.value(index).label; }
    // The control of the field of that name (nullptr when none), e.g.
    // Control<QCheckBox>("B1")->isChecked().
    QWidget *FindControl(const QString &name) const;
    template <class T> T *Control(const QString &name) const { return qobject_cast<T *>(FindControl(name)); }
    // The value as text: the text, the drop-down's text, the date (dd.MM.yyyy),
    // "True"/"False", the colour as a number (red + green*256 + blue*65536), the font's family.
    QString FieldText(const QString &name) const;
    QColor FieldColor(const QString &name) const;
    QFont FieldFont(const QString &name) const;

    // Focuses the first enabled field that is not a label, else "Сохранить".
    void FormShow();
    // Checks the fields in order; on a fault warns, focuses the control and
    // returns false.
    bool Validate();
    // "Сохранить": closes as confirmed when Validate passes.
    void BSaveClick();

    QPushButton *BSave = nullptr;
    QPushButton *BCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field
    {
        int kind = KindText;
        QString name;
        QLabel *label = nullptr;
        QWidget *control = nullptr;
        bool enabled = true;
        bool required = false;
        bool nonZero = false;
        QColor color;
        QFont font;
    };
    const Field *field(const QString &name) const;
    Field *field(const QString &name);
    void pickFor(QWidget *control);
    void showColor(Field &f);
    void placeButtons();

    QList<Field> m_fields;
    int m_width = 350;
    int m_height = 90;  // grows by each row; the next row starts at m_height - 82
};

// The dialog created at start-up (made on first use when a program has none yet).
TFormDialog *FormDialog();
void CreateFormDialog(QWidget *parent = nullptr);

// A colour as a whole number: red + green * 256 + blue * 65536.
int ColorToNumber(const QColor &color);
QColor NumberToColor(int number);
// A colour given as a name ("red", "clRed", "#ff0000") or a number (decimal,
// "$00FF0000" or "0x..."); invalid when it does not read.
QColor ReadColor(const QString &text);
