/*
 * Shows one rubric's data in a read-only tool window. addLine appends a markup line and then
 * aligns the last block of the document. The constructor uses it to stack the rubric's full name
 * centred, its remedies, its book reference at the right, and blank lines in between. PlainText
 * returns the shown text without its formatting.
 */
#include "formsymptominfo.h"

#include "repertory/model/repertory.h"

#include "common/model/markup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

void addLine(QTextDocument *doc, const QString &text, Qt::Alignment align)
{
    AddMarkupLine(doc, text);
    // The cursor moved to End lands in the document's last block, and only that block takes the
    // alignment. Each call therefore aligns the line it has just added.
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    QTextBlockFormat f = c.blockFormat();
    f.setAlignment(align);
    c.setBlockFormat(f);
}

} // namespace

TFormSymptomInfo::TFormSymptomInfo(const TRepertory &repertory, const TSymptom *symptom, const QFont &font,
                                   QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormSymptomInfo"));
    setWindowTitle(QStringLiteral("Препараты, имеющие данный симптом"));
    // The Close button calls close, which deletes the window; the creator keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    m_text = new QTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setFont(font);
    m_text->document()->setDefaultFont(font);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("BClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);

    QTextDocument *doc = m_text->document();
    addLine(doc, repertory.SymptomFullName(symptom->Id(), false, false), Qt::AlignHCenter);
    addLine(doc, QString(), Qt::AlignLeft);
    addLine(doc, symptom->Remedies(), Qt::AlignLeft);
    addLine(doc, QString(), Qt::AlignLeft);
    addLine(doc, symptom->BookRef(), Qt::AlignRight);
    // The view opens at the rubric's name instead of at the end of the text.
    m_text->moveCursor(QTextCursor::Start);
    resize(520, 300);
}

QString TFormSymptomInfo::PlainText() const
{
    return m_text->toPlainText();
}
