/*
 * Searches a TQuesGrid one step at a time. Typing in the field enables the find button, and each
 * click runs one SearchGrid call on the grid given at construction. PlaceNear positions the dialog
 * over the grid.
 */
#include "formquessearch.h"

#include "analysis/model/quesgrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TFormQuesSearch::TFormQuesSearch(TQuesGrid *grid, QWidget *parent)
    : QDialog(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("FormQuesSearch"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Что: "), this);
    EFind = new QLineEdit(this);
    EFind->setObjectName(QStringLiteral("EFind"));
    EFind->setToolTip(QStringLiteral("Слово для поиска. Можно задавать целиком или только его часть."));
    EFind->setMinimumWidth(220);
    label->setBuddy(EFind);
    row->addWidget(label);
    row->addWidget(EFind, 1);
    layout->addLayout(row);

    auto *where = new QGroupBox(QStringLiteral("Где"), this);
    auto *whereLayout = new QVBoxLayout(where);
    RadioHeads = new QRadioButton(QStringLiteral("В названиях разделов"), where);
    RadioSymptoms = new QRadioButton(QStringLiteral("Симптом"), where);
    RadioSymptoms->setChecked(true);
    whereLayout->addWidget(RadioHeads);
    whereLayout->addWidget(RadioSymptoms);
    layout->addWidget(where);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BFind = new QPushButton(QStringLiteral("Найти далее"), this);
    BFind->setObjectName(QStringLiteral("BFind"));
    BFind->setDefault(true);
    // Disabled until the field holds text; the textChanged handler below keeps it in step.
    BFind->setEnabled(false);
    BCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(BFind);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);

    connect(EFind, &QLineEdit::textChanged, this, [this](const QString &t) { BFind->setEnabled(!t.isEmpty()); });
    connect(BFind, &QPushButton::clicked, this, &TFormQuesSearch::BFindClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormQuesSearch::BFindClick()
{
    // The method is public, so it checks the grid and the text itself rather than relying on the
    // button's state.
    if (!m_grid || EFind->text().isEmpty())
        return false;
    // The second argument is true when section titles are searched and false for symptoms, the
    // default choice.
    return m_grid->SearchGrid(EFind->text(), RadioHeads->isChecked());
}

void TFormQuesSearch::PlaceNear(QWidget *gridWidget)
{
    // Sizes the dialog first, so width() and height() below are its final size.
    adjustSize();
    if (!gridWidget)
        return;
    QPoint at = gridWidget->mapToGlobal(QPoint(gridWidget->width() - width() - 30, 30));
    if (const QScreen *screen = gridWidget->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the dialog inside the screen's free area. std::max keeps the upper bound at least
        // the lower one when the dialog is larger than the area. With an area from 0 to 1919 and a
        // width of 300, an x of 1800 becomes 1619.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
}
